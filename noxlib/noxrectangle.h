/* Rectangle arithmetic. */
#ifndef NOX_RECTANGLE_H
#define NOX_RECTANGLE_H

#include "noxtypes.h"

ILVO_BEGIN_DECLS

/* dest becomes the smallest rectangle that holds both. */
void nox_rectangle_union(NoxRectangle *src1, NoxRectangle *src2, NoxRectangle *dest);
/* TRUE when the two share an area; dest receives it. */
ilvoboolean nox_rectangle_intersect(NoxRectangle *src1, NoxRectangle *src2,
                                    NoxRectangle *dest);

ILVO_END_DECLS

#endif /* NOX_RECTANGLE_H */
