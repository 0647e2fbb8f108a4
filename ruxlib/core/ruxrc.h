/* Resource files: styles, key bindings and theme engines set from text.
 *
 * Resource files (and strings in the same syntax) define rc styles (named,
 * partial style descriptions), attach them to widgets by widget path,
 * class path or class name, define key binding sets, and name the
 * directories where background images and theme engines are looked up.
 *
 * When a widget needs its style, rux_rc_get_style collects every rc style
 * that applies to it, highest precedence first (the widget's own, then
 * widget-path, class-path and class matches, later definitions before
 * earlier ones), merges them field by field so that the first one to set a
 * field decides it, and makes one style of the result.  Widgets with the
 * same collection share that style.
 *
 * rux_rc_init reads the default files (RUX_RC_FILES, a list separated by
 * ";", or the system file and ~/.ruxrc), each after its variants for the
 * current character-type locale, shortest first.  rux_rc_reparse_all
 * reads everything again when one of the files read so far changed. */
#ifndef RUX_RC_H
#define RUX_RC_H

#include <ilvo/ilvoscanner.h>
#include <noxlib/nox.h>
#include <ruxlib/core/ruxbindings.h>
#include <ruxlib/core/ruxstyle.h>

ILVO_BEGIN_DECLS

/* Which colours of a state an rc style sets. */
typedef enum {
  RUX_RC_FG = 1 << 0,
  RUX_RC_BG = 1 << 1,
  RUX_RC_TEXT = 1 << 2,
  RUX_RC_BASE = 1 << 3
} RuxRcFlags;

/* The keywords of the resource-file syntax, as the scanner delivers them. */
typedef enum {
  RUX_RC_TOKEN_INVALID = ILVO_TOKEN_LAST,
  RUX_RC_TOKEN_INCLUDE,
  RUX_RC_TOKEN_NORMAL,
  RUX_RC_TOKEN_ACTIVE,
  RUX_RC_TOKEN_PRELIGHT,
  RUX_RC_TOKEN_SELECTED,
  RUX_RC_TOKEN_INSENSITIVE,
  RUX_RC_TOKEN_FG,
  RUX_RC_TOKEN_BG,
  RUX_RC_TOKEN_BASE,
  RUX_RC_TOKEN_TEXT,
  RUX_RC_TOKEN_FONT,
  RUX_RC_TOKEN_FONTSET,
  RUX_RC_TOKEN_BG_PIXMAP,
  RUX_RC_TOKEN_PIXMAP_PATH,
  RUX_RC_TOKEN_STYLE,
  RUX_RC_TOKEN_BINDING,
  RUX_RC_TOKEN_BIND,
  RUX_RC_TOKEN_WIDGET,
  RUX_RC_TOKEN_WIDGET_CLASS,
  RUX_RC_TOKEN_CLASS,
  RUX_RC_TOKEN_LOWEST,
  RUX_RC_TOKEN_RUX,
  RUX_RC_TOKEN_APPLICATION,
  RUX_RC_TOKEN_RC,
  RUX_RC_TOKEN_HIGHEST,
  RUX_RC_TOKEN_ENGINE,
  RUX_RC_TOKEN_MODULE_PATH,
  RUX_RC_TOKEN_LAST
} RuxRcTokenType;

/* A partial style: only the fields it names are set.  The arrays of five
 * are indexed by RuxStateType; a colour counts where its RuxRcFlags bit is
 * set in color_flags.  bg_pixmap_name holds NULL, a full file name,
 * "<parent>" or "<none>".  All strings are owned copies. */
struct _RuxRcStyle {
  ilvochar *name;
  ilvochar *font_name;
  ilvochar *fontset_name;
  ilvochar *bg_pixmap_name[5];

  ilvouint32 color_flags[5];
  NoxColor fg[5];
  NoxColor bg[5];
  NoxColor text[5];
  NoxColor base[5];

  /* One engine reference is held; engine_data is the engine's. */
  RuxThemeEngine *engine;
  ilvopointer engine_data;

  ilvoint32 ref_count;
};

/* Loads a background image: (window, colour map, mask out-pointer,
 * transparent colour, file name) -> pixmap or NULL. */
typedef NoxPixmap *(*RuxImageLoader)(NoxWindow *window, NoxColormap *colormap, NoxBitmap **mask,
                                     NoxColor *transparent_color, const ilvochar *filename);

/* Loading. */

/* Called once by start-up: paths and default files, then the files. */
void rux_rc_init(void);
/* Reads the file (a relative name from the current directory) and marks it
 * for re-reading.  Missing or unreadable files are skipped quietly. */
void rux_rc_parse(const ilvochar *filename);
void rux_rc_parse_string(const ilvochar *rc_string);
/* TRUE when some file read so far changed and everything was read again
 * (all rc styles, patterns and cached styles are rebuilt). */
ilvoboolean rux_rc_reparse_all(void);

/* The default files, read by rux_rc_init.  At most 127; more are ignored. */
void rux_rc_add_default_file(const ilvochar *filename);
void rux_rc_set_default_files(ilvochar **filenames);
/* NULL-terminated, owned by the toolkit. */
ilvochar **rux_rc_get_default_files(void);

/* Newly allocated directory names; free them with ilvo_free. */
ilvochar *rux_rc_get_theme_dir(void);
ilvochar *rux_rc_get_module_dir(void);

/* The first path entry holding a readable regular file of that name, as a
 * newly allocated full name, or NULL.  The pixmap search warns when it
 * finds nothing, with the scanner's line when one is given. */
ilvochar *rux_rc_find_pixmap_in_path(IlvoScanner *scanner, const ilvochar *pixmap_file);
ilvochar *rux_rc_find_module_in_path(const ilvochar *module_file);

/* Background images: "<parent>" gives RUX_PARENT_RELATIVE_BG; other names
 * go to the loader set here (NULL: the XPM reader). */
void rux_rc_set_image_loader(RuxImageLoader loader);
NoxPixmap *rux_rc_load_image(NoxColormap *colormap, NoxColor *transparent_color,
                             const ilvochar *filename);

/* Parsing helpers for theme engines.  Each answers ILVO_TOKEN_NONE on
 * success, else the token expected. */

/* "[" state "]". */
ilvouint rux_rc_parse_state(IlvoScanner *scanner, RuxStateType *state);
/* "{" red "," green "," blue "}" (integers or fractions of 1) or a string
 * "#rgb", "#rrggbb", "#rrrgggbbb" or "#rrrrggggbbbb".  Only red, green
 * and blue are set. */
ilvouint rux_rc_parse_color(IlvoScanner *scanner, NoxColor *color);
/* lowest, rux, application, rc or highest. */
ilvouint rux_rc_parse_priority(IlvoScanner *scanner, RuxPathPriorityType *priority);

/* Rc styles. */

/* A new empty rc style with one reference. */
RuxRcStyle *rux_rc_style_new(void);
void rux_rc_style_ref(RuxRcStyle *rc_style);
void rux_rc_style_unref(RuxRcStyle *rc_style);

/* Attach the rc style to the widgets whose path, class path or class
 * ancestry matches the pattern.  The rc style is used without a reference:
 * keep it alive while it is attached. */
void rux_rc_add_widget_name_style(RuxRcStyle *rc_style, const ilvochar *pattern);
void rux_rc_add_widget_class_style(RuxRcStyle *rc_style, const ilvochar *pattern);
void rux_rc_add_class_style(RuxRcStyle *rc_style, const ilvochar *pattern);

/* The style made from every rc style that applies to the widget, or NULL
 * when none does.  The style is the cache's: take a reference to keep it. */
RuxStyle *rux_rc_get_style(RuxWidget *widget);

ILVO_END_DECLS

#endif /* RUX_RC_H */
