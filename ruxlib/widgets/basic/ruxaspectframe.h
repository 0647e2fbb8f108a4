/* The aspect frame: a frame that keeps its child at a fixed ratio of
 * width to height, its own or the child's requested one, and places the
 * child's area in the free space by an alignment.  The border is drawn
 * tightly around the child's area, not around the whole allocation. */
#ifndef RUX_ASPECT_FRAME_H
#define RUX_ASPECT_FRAME_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/basic/ruxframe.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_ASPECT_FRAME (rux_aspect_frame_get_type())
#define RUX_ASPECT_FRAME(obj) RUX_CHECK_CAST((obj), RUX_TYPE_ASPECT_FRAME, RuxAspectFrame)
#define RUX_ASPECT_FRAME_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_ASPECT_FRAME, RuxAspectFrameClass)
#define RUX_IS_ASPECT_FRAME(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_ASPECT_FRAME)
#define RUX_IS_ASPECT_FRAME_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_ASPECT_FRAME)

typedef struct _RuxAspectFrame RuxAspectFrame;
typedef struct _RuxAspectFrameClass RuxAspectFrameClass;

struct _RuxAspectFrame {
  RuxFrame frame;

  /* 0.0 .. 1.0: where the child's area sits in the free space. */
  ilvofloat xalign;
  ilvofloat yalign;
  /* Width / height, within 0.0001 .. 10000.0. */
  ilvofloat ratio;
  /* Non-zero: the ratio is the child's requested one instead. */
  ilvoint obey_child;
  /* The area the border is drawn around, set by each size allocation. */
  RuxAllocation center_allocation;
};

struct _RuxAspectFrameClass {
  RuxFrameClass parent_class;
};

RuxType rux_aspect_frame_get_type(void);
RuxWidget *rux_aspect_frame_new(const ilvochar *label, ilvofloat xalign, ilvofloat yalign,
                                ilvofloat ratio, ilvoint obey_child);
void rux_aspect_frame_set(RuxAspectFrame *aspect_frame, ilvofloat xalign, ilvofloat yalign,
                          ilvofloat ratio, ilvoint obey_child);

ILVO_END_DECLS

#endif /* RUX_ASPECT_FRAME_H */
