/* The bin: the abstract container that holds at most one child.
 *
 * It supplies the container operations for a single child and passes
 * mapping, drawing and exposure on to it.  It has no window of its own
 * unless a subclass gives it one; there is no constructor. */
#ifndef RUX_BIN_H
#define RUX_BIN_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxcontainer.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_BIN (rux_bin_get_type())
#define RUX_BIN(obj) RUX_CHECK_CAST((obj), RUX_TYPE_BIN, RuxBin)
#define RUX_BIN_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_BIN, RuxBinClass)
#define RUX_IS_BIN(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_BIN)
#define RUX_IS_BIN_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_BIN)

typedef struct _RuxBin RuxBin;
typedef struct _RuxBinClass RuxBinClass;

struct _RuxBin {
  RuxContainer container;

  /* The only child, or NULL. */
  RuxWidget *child;
};

struct _RuxBinClass {
  RuxContainerClass parent_class;
};

RuxType rux_bin_get_type(void);

ILVO_END_DECLS

#endif /* RUX_BIN_H */
