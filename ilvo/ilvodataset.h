#ifndef ILVO_DATASET_H
#define ILVO_DATASET_H

#include "ilvotypes.h"

#endif /* ILVO_DATASET_H */
