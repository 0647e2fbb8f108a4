#ifndef ILVO_LIST_H
#define ILVO_LIST_H

#include "ilvotypes.h"

#endif /* ILVO_LIST_H */
