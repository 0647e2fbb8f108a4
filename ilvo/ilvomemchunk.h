#ifndef ILVO_MEMCHUNK_H
#define ILVO_MEMCHUNK_H

#include "ilvotypes.h"

#endif /* ILVO_MEMCHUNK_H */
