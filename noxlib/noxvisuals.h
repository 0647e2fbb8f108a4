/* The visuals of the default screen, best first.
 *
 * Visual records are made once at start-up and live as long as the
 * process; they are not reference counted. */
#ifndef NOX_VISUALS_H
#define NOX_VISUALS_H

#include "noxtypes.h"

ILVO_BEGIN_DECLS

NoxVisual *nox_visual_ref(NoxVisual *visual);
void nox_visual_unref(NoxVisual *visual);

/* The default screen's root visual. */
NoxVisual *nox_visual_get_system(void);
NoxVisual *nox_visual_get_best(void);
ilvoint nox_visual_get_best_depth(void);
NoxVisualType nox_visual_get_best_type(void);
/* The best visual with the depth, the type or both; NULL when none fits. */
NoxVisual *nox_visual_get_best_with_depth(ilvoint depth);
NoxVisual *nox_visual_get_best_with_type(NoxVisualType visual_type);
NoxVisual *nox_visual_get_best_with_both(ilvoint depth, NoxVisualType visual_type);

/* The layer's own arrays of the available depths and types, best first. */
void nox_query_depths(ilvoint **depths, ilvoint *count);
void nox_query_visual_types(NoxVisualType **visual_types, ilvoint *count);

/* A new list of every visual, best first; free the list, not the visuals. */
IlvoList *nox_list_visuals(void);

/* The record of an X visual, NULL when there is none. */
NoxVisual *nox_visual_lookup(Visual *xvisual);
NoxVisual *noxx_visual_get(VisualID xvisualid);

ILVO_END_DECLS

#endif /* NOX_VISUALS_H */
