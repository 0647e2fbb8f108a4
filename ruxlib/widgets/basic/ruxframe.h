/* The frame: a bin that draws a bevelled border around its child, with an
 * optional text label set into the top edge of the border.
 *
 * The frame has no window of its own; it draws into its parent's.  The
 * label's room is measured in the style's font and measured again when
 * the style changes. */
#ifndef RUX_FRAME_H
#define RUX_FRAME_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxbin.h>
#include <ruxlib/core/ruxenums.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_FRAME (rux_frame_get_type())
#define RUX_FRAME(obj) RUX_CHECK_CAST((obj), RUX_TYPE_FRAME, RuxFrame)
#define RUX_FRAME_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_FRAME, RuxFrameClass)
#define RUX_IS_FRAME(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_FRAME)
#define RUX_IS_FRAME_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_FRAME)

typedef struct _RuxFrame RuxFrame;
typedef struct _RuxFrameClass RuxFrameClass;

struct _RuxFrame {
  RuxBin bin;

  /* Owned copy, or NULL. */
  ilvochar *label;
  ilvoint16 shadow_type; /* RuxShadowType */
  /* The label's room: its text's width plus 7, the font's height plus 1;
   * 0 x 0 without a label. */
  ilvoint16 label_width;
  ilvoint16 label_height;
  /* 0.0 .. 1.0: where the label sits along the top edge.  The vertical
   * alignment is kept for those who ask but places nothing. */
  ilvofloat label_xalign;
  ilvofloat label_yalign;
};

struct _RuxFrameClass {
  RuxBinClass parent_class;
};

RuxType rux_frame_get_type(void);
/* The label may be NULL. */
RuxWidget *rux_frame_new(const ilvochar *label);
void rux_frame_set_label(RuxFrame *frame, const ilvochar *label);
/* Both values are clamped to 0.0 .. 1.0. */
void rux_frame_set_label_align(RuxFrame *frame, ilvofloat xalign, ilvofloat yalign);
void rux_frame_set_shadow_type(RuxFrame *frame, RuxShadowType type);

ILVO_END_DECLS

#endif /* RUX_FRAME_H */
