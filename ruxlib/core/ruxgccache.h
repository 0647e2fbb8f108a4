/* Shared, read-only graphics contexts.
 *
 * Every caller that asks for the same depth, colour map, values and value
 * mask receives the same NoxGC; the context is destroyed when its last
 * user releases it.  Styles take all their contexts from here, so that
 * styles with equal colours share X graphics contexts too.
 *
 * A context obtained here is shared: draw with it, and change its clip,
 * fill or tile only for the length of one drawing operation, putting them
 * back afterwards. */
#ifndef RUX_GC_CACHE_H
#define RUX_GC_CACHE_H

#include <noxlib/nox.h>

ILVO_BEGIN_DECLS

/* The context for drawables of the depth; only the fields of values that
 * values_mask names count, and of its colours only the pixels.  The colour
 * map is compared by identity and never read.  Each call adds one user. */
NoxGC *rux_gc_get(ilvoint depth, NoxColormap *colormap, NoxGCValues *values,
                  NoxGCValuesMask values_mask);
/* One user less; the last release destroys the context.  A context that
 * did not come from rux_gc_get is refused with a warning. */
void rux_gc_release(NoxGC *gc);

ILVO_END_DECLS

#endif /* RUX_GC_CACHE_H */
