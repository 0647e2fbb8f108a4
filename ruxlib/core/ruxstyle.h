/* Styles: the colours, font, graphics contexts and background pixmaps a
 * widget draws with, and the class of operations that draw bevels, boxes,
 * arrows and the other widget parts.
 *
 * A style is built without X resources (rux_style_new, rux_style_copy)
 * and becomes usable for drawing once it is attached to a window:
 * rux_style_attach realises a copy for that window's colour map and depth
 * (light, dark and mid shades of each background, allocated colours,
 * graphics contexts from the shared cache) and answers the style to draw
 * with, which may be another record than the one passed.  Keep that one
 * and detach it when done.
 *
 * Widgets never call a class's operations directly; they call the
 * rux_paint_* entry points (clip area, widget and detail string passed
 * through) or the rux_draw_* ones (none of the three), which dispatch
 * through the style's class, so that a theme engine that installs its own
 * class takes over all drawing. */
#ifndef RUX_STYLE_H
#define RUX_STYLE_H

#include <noxlib/nox.h>
#include <ruxlib/core/ruxenums.h>

ILVO_BEGIN_DECLS

/* Also declared by the headers that define these records; whichever
 * comes first declares the name. */
#ifndef RUX_WIDGET_TYPE_DECLARED
#define RUX_WIDGET_TYPE_DECLARED
typedef struct _RuxWidget RuxWidget;
#endif
#ifndef RUX_THEME_ENGINE_TYPE_DECLARED
#define RUX_THEME_ENGINE_TYPE_DECLARED
typedef struct _RuxThemeEngine RuxThemeEngine;
#endif
#ifndef RUX_RC_STYLE_TYPE_DECLARED
#define RUX_RC_STYLE_TYPE_DECLARED
typedef struct _RuxRcStyle RuxRcStyle;
#endif

typedef struct _RuxStyle RuxStyle;
typedef struct _RuxStyleClass RuxStyleClass;

/* In bg_pixmap in place of a pixmap: the window shows its parent's
 * background. */
#define RUX_PARENT_RELATIVE_BG ((NoxPixmap *)1)

/* The arrays of five are indexed by RuxStateType. */
struct _RuxStyle {
  RuxStyleClass *klass;

  /* fg, bg, text and base are the creator's; light, dark and mid are
   * shaded from bg when the style is realised. */
  NoxColor fg[5];
  NoxColor bg[5];
  NoxColor light[5];
  NoxColor dark[5];
  NoxColor mid[5];
  NoxColor text[5];
  NoxColor base[5];

  NoxColor black;
  NoxColor white;
  /* The style holds one reference. */
  NoxFont *font;

  /* From the graphics-context cache; NULL while not realised. */
  NoxGC *fg_gc[5];
  NoxGC *bg_gc[5];
  NoxGC *light_gc[5];
  NoxGC *dark_gc[5];
  NoxGC *mid_gc[5];
  NoxGC *text_gc[5];
  NoxGC *base_gc[5];
  NoxGC *black_gc;
  NoxGC *white_gc;

  /* NULL, a pixmap or RUX_PARENT_RELATIVE_BG.  A style and its copies
   * share these pointers and none of them releases them. */
  NoxPixmap *bg_pixmap[5];

  ilvoint32 ref_count;
  /* Attachments of this record; each attached record holds one more
   * reference for all its attachments. */
  ilvoint32 attach_count;

  /* What the record was last realised for: -1 and NULL before. */
  ilvoint32 depth;
  NoxColormap *colormap;

  /* A theme engine and its private data, or NULL. */
  RuxThemeEngine *engine;
  ilvopointer engine_data;

  /* The resource-file style this one was made from, or NULL. */
  RuxRcStyle *rc_style;

  /* The records realised for other colour maps or depths, this one
   * included, shared by all of them; NULL until first attached. */
  IlvoSList *styles;
};

/* Every operation takes the drawable (a window or a pixmap) after the
 * style, a clip area or NULL, the widget drawn for or NULL, and a detail
 * string naming the purpose of the drawing or NULL.  A width or height of
 * -1 stands for the drawable's own size where an operation resolves
 * sizes. */
struct _RuxStyleClass {
  /* Bevel widths: along x for vertical lines and the left and right
   * edges, along y for horizontal lines and the top and bottom edges. */
  ilvoint32 xthickness;
  ilvoint32 ythickness;

  void (*draw_hline)(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                     NoxRectangle *area, RuxWidget *widget, const ilvochar *detail, ilvoint x1,
                     ilvoint x2, ilvoint y);
  void (*draw_vline)(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                     NoxRectangle *area, RuxWidget *widget, const ilvochar *detail, ilvoint y1,
                     ilvoint y2, ilvoint x);
  void (*draw_shadow)(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                      RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                      const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height);
  void (*draw_polygon)(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                       RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                       const ilvochar *detail, NoxPoint *points, ilvoint npoints, ilvoboolean fill);
  void (*draw_arrow)(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                     RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                     const ilvochar *detail, RuxArrowType arrow_type, ilvoboolean fill, ilvoint x,
                     ilvoint y, ilvoint width, ilvoint height);
  void (*draw_diamond)(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                       RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                       const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height);
  void (*draw_oval)(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                    RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                    const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height);
  void (*draw_string)(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                      NoxRectangle *area, RuxWidget *widget, const ilvochar *detail, ilvoint x,
                      ilvoint y, const ilvochar *string);
  void (*draw_box)(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                   RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                   const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height);
  void (*draw_flat_box)(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                        RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                        const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width,
                        ilvoint height);
  void (*draw_check)(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                     RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                     const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height);
  void (*draw_option)(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                      RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                      const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height);
  void (*draw_cross)(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                     RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                     const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height);
  /* The default class draws nothing; the five integers are the class's to
   * interpret. */
  void (*draw_ramp)(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                    RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                    const ilvochar *detail, ilvoint arg1, ilvoint arg2, ilvoint arg3, ilvoint arg4,
                    ilvoint arg5);
  void (*draw_tab)(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                   RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                   const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height);
  /* A bevel around the rectangle leaving out gap_width pixels of the side
   * gap_side, gap_x pixels from that side's start. */
  void (*draw_shadow_gap)(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                          RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                          const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width,
                          ilvoint height, RuxPositionType gap_side, ilvoint gap_x,
                          ilvoint gap_width);
  void (*draw_box_gap)(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                       RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                       const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height,
                       RuxPositionType gap_side, ilvoint gap_x, ilvoint gap_width);
  /* A tab open on gap_side. */
  void (*draw_extension)(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                         RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                         const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width,
                         ilvoint height, RuxPositionType gap_side);
  void (*draw_focus)(RuxStyle *style, NoxWindow *window, NoxRectangle *area, RuxWidget *widget,
                     const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height);
  void (*draw_slider)(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                      RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                      const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height,
                      RuxOrientation orientation);
  void (*draw_handle)(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                      RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                      const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height,
                      RuxOrientation orientation);
};

/* Lifetime. */

/* A new unrealised style with one reference, the default class, the
 * default colours and the shared default font.  The first call loads that
 * font; a display without it or "fixed" ends the program. */
RuxStyle *rux_style_new(void);
/* A new style with the colours, background pixmaps, font, resource-file
 * style and theme engine of the given one, and the default class (which
 * the engine may change). */
RuxStyle *rux_style_copy(RuxStyle *style);
RuxStyle *rux_style_ref(RuxStyle *style);
/* The last reference frees the style; a style still attached is refused
 * with a critical message. */
void rux_style_unref(RuxStyle *style);

/* The style to draw with on the window (a window, not a pixmap): a record
 * of this style's family already realised for the window's colour map and
 * depth, or an unattached one realised anew, or a new copy. */
RuxStyle *rux_style_attach(RuxStyle *style, NoxWindow *window);
/* The last detachment releases the graphics contexts and the reference
 * the attachments held.  Allocated colours stay allocated. */
void rux_style_detach(RuxStyle *style);

/* Backgrounds. */

/* The window's background for the state: the state's pixmap (or the
 * parent's background), else its colour. */
void rux_style_set_background(RuxStyle *style, NoxWindow *window, RuxStateType state_type);
/* Paints the state's background into the rectangle, clipped to the area
 * when one is given.  Without a background pixmap, on a pixmap, and for a
 * pixmap that set_bg does not install, the rectangle is filled (tiled with
 * the pixmap where there is one); otherwise the window is cleared there,
 * set_bg first making the pixmap (or the parent's background) the
 * window's background. */
void rux_style_apply_default_background(RuxStyle *style, NoxWindow *window, ilvoboolean set_bg,
                                        RuxStateType state_type, NoxRectangle *area, ilvoint x,
                                        ilvoint y, ilvoint width, ilvoint height);

/* Drawing entry points without clip area, widget and detail. */

void rux_draw_hline(RuxStyle *style, NoxWindow *window, RuxStateType state_type, ilvoint x1,
                    ilvoint x2, ilvoint y);
void rux_draw_vline(RuxStyle *style, NoxWindow *window, RuxStateType state_type, ilvoint y1,
                    ilvoint y2, ilvoint x);
void rux_draw_shadow(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                     RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width,
                     ilvoint height);
void rux_draw_polygon(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                      RuxShadowType shadow_type, NoxPoint *points, ilvoint npoints,
                      ilvoboolean fill);
void rux_draw_arrow(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                    RuxShadowType shadow_type, RuxArrowType arrow_type, ilvoboolean fill, ilvoint x,
                    ilvoint y, ilvoint width, ilvoint height);
void rux_draw_diamond(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                      RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width,
                      ilvoint height);
void rux_draw_oval(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                   RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width, ilvoint height);
void rux_draw_string(RuxStyle *style, NoxWindow *window, RuxStateType state_type, ilvoint x,
                     ilvoint y, const ilvochar *string);
void rux_draw_box(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                  RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width, ilvoint height);
void rux_draw_flat_box(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                       RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width,
                       ilvoint height);
void rux_draw_check(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                    RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width, ilvoint height);
void rux_draw_option(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                     RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width,
                     ilvoint height);
void rux_draw_cross(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                    RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width, ilvoint height);
void rux_draw_ramp(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                   RuxShadowType shadow_type, ilvoint arg1, ilvoint arg2, ilvoint arg3,
                   ilvoint arg4, ilvoint arg5);
void rux_draw_tab(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                  RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width, ilvoint height);
void rux_draw_shadow_gap(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                         RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width,
                         ilvoint height, RuxPositionType gap_side, ilvoint gap_x,
                         ilvoint gap_width);
void rux_draw_box_gap(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                      RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width,
                      ilvoint height, RuxPositionType gap_side, ilvoint gap_x, ilvoint gap_width);
void rux_draw_extension(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                        RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width,
                        ilvoint height, RuxPositionType gap_side);
void rux_draw_focus(RuxStyle *style, NoxWindow *window, ilvoint x, ilvoint y, ilvoint width,
                    ilvoint height);
void rux_draw_slider(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                     RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width, ilvoint height,
                     RuxOrientation orientation);
void rux_draw_handle(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                     RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width, ilvoint height,
                     RuxOrientation orientation);

/* Drawing entry points that pass every argument through. */

void rux_paint_hline(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                     NoxRectangle *area, RuxWidget *widget, const ilvochar *detail, ilvoint x1,
                     ilvoint x2, ilvoint y);
void rux_paint_vline(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                     NoxRectangle *area, RuxWidget *widget, const ilvochar *detail, ilvoint y1,
                     ilvoint y2, ilvoint x);
void rux_paint_shadow(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                      RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                      const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height);
void rux_paint_polygon(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                       RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                       const ilvochar *detail, NoxPoint *points, ilvoint npoints, ilvoboolean fill);
void rux_paint_arrow(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                     RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                     const ilvochar *detail, RuxArrowType arrow_type, ilvoboolean fill, ilvoint x,
                     ilvoint y, ilvoint width, ilvoint height);
void rux_paint_diamond(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                       RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                       const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height);
void rux_paint_oval(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                    RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                    const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height);
void rux_paint_string(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                      NoxRectangle *area, RuxWidget *widget, const ilvochar *detail, ilvoint x,
                      ilvoint y, const ilvochar *string);
void rux_paint_box(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                   RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                   const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height);
void rux_paint_flat_box(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                        RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                        const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width,
                        ilvoint height);
void rux_paint_check(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                     RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                     const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height);
void rux_paint_option(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                      RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                      const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height);
void rux_paint_cross(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                     RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                     const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height);
void rux_paint_ramp(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                    RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                    const ilvochar *detail, ilvoint arg1, ilvoint arg2, ilvoint arg3, ilvoint arg4,
                    ilvoint arg5);
void rux_paint_tab(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                   RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                   const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height);
void rux_paint_shadow_gap(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                          RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                          const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width,
                          ilvoint height, RuxPositionType gap_side, ilvoint gap_x,
                          ilvoint gap_width);
void rux_paint_box_gap(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                       RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                       const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height,
                       RuxPositionType gap_side, ilvoint gap_x, ilvoint gap_width);
void rux_paint_extension(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                         RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                         const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width,
                         ilvoint height, RuxPositionType gap_side);
void rux_paint_focus(RuxStyle *style, NoxWindow *window, NoxRectangle *area, RuxWidget *widget,
                     const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height);
void rux_paint_slider(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                      RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                      const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height,
                      RuxOrientation orientation);
void rux_paint_handle(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                      RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                      const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height,
                      RuxOrientation orientation);

ILVO_END_DECLS

#endif /* RUX_STYLE_H */
