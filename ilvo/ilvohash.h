#ifndef ILVO_HASH_H
#define ILVO_HASH_H

#include "ilvotypes.h"

#endif /* ILVO_HASH_H */
