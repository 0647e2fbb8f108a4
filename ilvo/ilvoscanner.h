#ifndef ILVO_SCANNER_H
#define ILVO_SCANNER_H

#include "ilvotypes.h"

#endif /* ILVO_SCANNER_H */
