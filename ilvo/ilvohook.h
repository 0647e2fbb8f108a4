#ifndef ILVO_HOOK_H
#define ILVO_HOOK_H

#include "ilvotypes.h"

#endif /* ILVO_HOOK_H */
