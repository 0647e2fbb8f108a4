#ifndef ILVO_QUARK_H
#define ILVO_QUARK_H

#include "ilvotypes.h"

#endif /* ILVO_QUARK_H */
