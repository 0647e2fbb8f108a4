#ifndef ILVO_CACHE_H
#define ILVO_CACHE_H

#include "ilvotypes.h"

#endif /* ILVO_CACHE_H */
