/* The font selection: a notebook with three pages for choosing one X core
 * font.  The "Font" page offers the server's font families, the styles of
 * the chosen family and its sizes, and shows a sample text in the chosen
 * font; "Font Information" compares the requested name with the one the
 * server loaded; "Filter" narrows what the "Font" page offers.
 *
 * Two filters apply: the base filter, which only the application sets,
 * and the user filter, which the user edits on the "Filter" page.
 *
 * The font selection dialog is a top-level window holding one font
 * selection above the buttons "OK", "Apply" (hidden) and "Cancel"; the
 * application connects to the buttons. */
#ifndef RUX_FONTSEL_H
#define RUX_FONTSEL_H

#include <ilvo/ilvotypes.h>
#include <noxlib/nox.h>
#include <ruxlib/core/ruxwindow.h>
#include <ruxlib/widgets/scrolling/ruxnotebook.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_FONT_SELECTION (rux_font_selection_get_type())
#define RUX_FONT_SELECTION(obj) \
  RUX_CHECK_CAST((obj), RUX_TYPE_FONT_SELECTION, RuxFontSelection)
#define RUX_FONT_SELECTION_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_FONT_SELECTION, RuxFontSelectionClass)
#define RUX_IS_FONT_SELECTION(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_FONT_SELECTION)
#define RUX_IS_FONT_SELECTION_CLASS(klass) \
  RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_FONT_SELECTION)

#define RUX_TYPE_FONT_SELECTION_DIALOG (rux_font_selection_dialog_get_type())
#define RUX_FONT_SELECTION_DIALOG(obj) \
  RUX_CHECK_CAST((obj), RUX_TYPE_FONT_SELECTION_DIALOG, RuxFontSelectionDialog)
#define RUX_FONT_SELECTION_DIALOG_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_FONT_SELECTION_DIALOG, RuxFontSelectionDialogClass)
#define RUX_IS_FONT_SELECTION_DIALOG(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_FONT_SELECTION_DIALOG)
#define RUX_IS_FONT_SELECTION_DIALOG_CLASS(klass) \
  RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_FONT_SELECTION_DIALOG)

/* Font sizes count pixels or tenths of a point. */
typedef enum { RUX_FONT_METRIC_PIXELS = 0, RUX_FONT_METRIC_POINTS = 1 } RuxFontMetricType;

/* The kinds of font a name can stand for. */
typedef enum {
  RUX_FONT_BITMAP = 1 << 0,
  RUX_FONT_SCALABLE = 1 << 1,
  RUX_FONT_SCALABLE_BITMAP = 1 << 2,
  RUX_FONT_ALL = 0x07
} RuxFontType;

typedef enum { RUX_FONT_FILTER_BASE = 0, RUX_FONT_FILTER_USER = 1 } RuxFontFilterType;

/* The properties a filter can restrict, in the order of the value lists:
 * weight, slant, set width, spacing, charset, foundry. */
#define RUX_NUM_FONT_PROPERTIES 6
/* The properties that tell the styles of one family apart. */
#define RUX_NUM_STYLE_PROPERTIES 5
/* The fields of an X logical font description name. */
#define RUX_NUM_FONT_FIELDS 13

typedef struct _RuxFontFilter RuxFontFilter;
typedef struct _RuxFontSelection RuxFontSelection;
typedef struct _RuxFontSelectionClass RuxFontSelectionClass;
typedef struct _RuxFontSelectionDialog RuxFontSelectionDialog;
typedef struct _RuxFontSelectionDialogClass RuxFontSelectionDialogClass;

/* What a filter lets through: fonts of one of the kinds in font_types
 * whose value of each property is listed.  A property with no values is
 * not restricted.  Values are indices into the font catalogue's tables. */
struct _RuxFontFilter {
  ilvouint32 font_types; /* RuxFontType bits */
  ilvouint16 *values[RUX_NUM_FONT_PROPERTIES];
  ilvouint16 value_counts[RUX_NUM_FONT_PROPERTIES];
};

struct _RuxFontSelection {
  RuxNotebook notebook;

  /* The "Font" page. */
  RuxWidget *font_page;
  RuxWidget *font_label;
  RuxWidget *family_entry;
  RuxWidget *family_list;
  RuxWidget *style_entry;
  RuxWidget *style_list;
  RuxWidget *size_entry;
  RuxWidget *size_list;
  RuxWidget *pixels_button;
  RuxWidget *points_button;
  RuxWidget *clear_filter_button;
  RuxWidget *preview_entry;
  RuxWidget *message_label;

  /* The "Font Information" page. */
  RuxWidget *info_page;
  RuxWidget *info_list;
  RuxWidget *requested_name_entry;
  RuxWidget *actual_name_entry;

  /* The "Filter" page; the value lists by property. */
  RuxWidget *filter_page;
  RuxWidget *bitmap_toggle;
  RuxWidget *scalable_toggle;
  RuxWidget *scaled_bitmap_toggle;
  RuxWidget *filter_lists[RUX_NUM_FONT_PROPERTIES];

  /* The loaded font (one reference), or NULL. */
  NoxFont *font;
  /* The chosen family (catalogue index) and style (index within the
   * family); -1 when none. */
  ilvoint32 family_index;
  ilvoint32 style_index;
  ilvoint32 metric;         /* RuxFontMetricType */
  ilvoint32 size;           /* in use: pixels, or tenths of a point */
  ilvoint32 requested_size; /* the size last asked for */
  /* The chosen style's weight, slant, set width, spacing and charset, by
   * which the closest style of another family is found. */
  ilvouint16 property_values[RUX_NUM_STYLE_PROPERTIES];
  /* Indexed by RuxFontFilterType. */
  RuxFontFilter filters[2];
};

struct _RuxFontSelectionClass {
  RuxNotebookClass parent_class;
};

struct _RuxFontSelectionDialog {
  RuxWindow window;

  RuxWidget *fontsel;
  RuxWidget *main_vbox;
  RuxWidget *action_area;
  RuxWidget *ok_button;
  RuxWidget *apply_button; /* hidden until the application shows it */
  RuxWidget *cancel_button;

  /* The width of the first configuration, -1 before it. */
  ilvoint32 dialog_width;
  /* The window shrinks with its contents until the user resizes it. */
  ilvoboolean auto_resize;
};

struct _RuxFontSelectionDialogClass {
  RuxWindowClass parent_class;
};

RuxType rux_font_selection_get_type(void);
RuxWidget *rux_font_selection_new(void);
/* The name of the chosen font, a new string; NULL when no family is
 * chosen. */
ilvochar *rux_font_selection_get_font_name(RuxFontSelection *fontsel);
NoxFont *rux_font_selection_get_font(RuxFontSelection *fontsel);
/* Chooses the family, style and size of the name; FALSE when its family
 * and foundry are unknown. */
ilvoboolean rux_font_selection_set_font_name(RuxFontSelection *fontsel,
                                             const ilvochar *fontname);
/* Each list is NULL or a NULL-terminated list of values, e.g. "bold" for
 * a weight, "i" or "italic" for a slant. */
void rux_font_selection_set_filter(RuxFontSelection *fontsel, RuxFontFilterType filter_type,
                                   RuxFontType font_type, ilvochar **foundries,
                                   ilvochar **weights, ilvochar **slants,
                                   ilvochar **setwidths, ilvochar **spacings,
                                   ilvochar **charsets);
const ilvochar *rux_font_selection_get_preview_text(RuxFontSelection *fontsel);
void rux_font_selection_set_preview_text(RuxFontSelection *fontsel, const ilvochar *text);

RuxType rux_font_selection_dialog_get_type(void);
/* A NULL title gives "Font Selection". */
RuxWidget *rux_font_selection_dialog_new(const ilvochar *title);
ilvochar *rux_font_selection_dialog_get_font_name(RuxFontSelectionDialog *fsd);
NoxFont *rux_font_selection_dialog_get_font(RuxFontSelectionDialog *fsd);
ilvoboolean rux_font_selection_dialog_set_font_name(RuxFontSelectionDialog *fsd,
                                                    const ilvochar *fontname);
void rux_font_selection_dialog_set_filter(RuxFontSelectionDialog *fsd,
                                          RuxFontFilterType filter_type,
                                          RuxFontType font_type, ilvochar **foundries,
                                          ilvochar **weights, ilvochar **slants,
                                          ilvochar **setwidths, ilvochar **spacings,
                                          ilvochar **charsets);
const ilvochar *rux_font_selection_dialog_get_preview_text(RuxFontSelectionDialog *fsd);
void rux_font_selection_dialog_set_preview_text(RuxFontSelectionDialog *fsd,
                                                const ilvochar *text);

ILVO_END_DECLS

#endif /* RUX_FONTSEL_H */
