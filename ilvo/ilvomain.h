#ifndef ILVO_MAIN_H
#define ILVO_MAIN_H

#include "ilvotypes.h"

#endif /* ILVO_MAIN_H */
