/* The alignment: a bin that places its child inside its allocation.
 *
 * The alignments say where the child sits in the free space (0.0 at the
 * left or top, 1.0 at the right or bottom); the scales say how much of
 * the space beyond its request the child takes (0.0 none, 1.0 all).  The
 * alignment has no window of its own. */
#ifndef RUX_ALIGNMENT_H
#define RUX_ALIGNMENT_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxbin.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_ALIGNMENT (rux_alignment_get_type())
#define RUX_ALIGNMENT(obj) RUX_CHECK_CAST((obj), RUX_TYPE_ALIGNMENT, RuxAlignment)
#define RUX_ALIGNMENT_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_ALIGNMENT, RuxAlignmentClass)
#define RUX_IS_ALIGNMENT(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_ALIGNMENT)
#define RUX_IS_ALIGNMENT_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_ALIGNMENT)

typedef struct _RuxAlignment RuxAlignment;
typedef struct _RuxAlignmentClass RuxAlignmentClass;

/* Each value is kept within 0.0 .. 1.0. */
struct _RuxAlignment {
  RuxBin bin;

  ilvofloat xalign;
  ilvofloat yalign;
  ilvofloat xscale;
  ilvofloat yscale;
};

struct _RuxAlignmentClass {
  RuxBinClass parent_class;
};

RuxType rux_alignment_get_type(void);
RuxWidget *rux_alignment_new(ilvofloat xalign, ilvofloat yalign, ilvofloat xscale,
                             ilvofloat yscale);
/* Moves the child at once when a value changes. */
void rux_alignment_set(RuxAlignment *alignment, ilvofloat xalign, ilvofloat yalign,
                       ilvofloat xscale, ilvofloat yscale);

ILVO_END_DECLS

#endif /* RUX_ALIGNMENT_H */
