#ifndef ILVO_IOCHANNEL_H
#define ILVO_IOCHANNEL_H

#include "ilvotypes.h"

#endif /* ILVO_IOCHANNEL_H */
