/* The Ilvo utility library. */
#ifndef ILVO_H
#define ILVO_H

#include "ilvotypes.h"
#include "ilvomem.h"
#include "ilvostrfuncs.h"
#include "ilvolog.h"
#include "ilvothread.h"
#include "ilvomemchunk.h"
#include "ilvolist.h"
#include "ilvonode.h"
#include "ilvohash.h"
#include "ilvoquark.h"
#include "ilvodataset.h"
#include "ilvohook.h"
#include "ilvocache.h"
#include "ilvomain.h"
#include "ilvoiochannel.h"
#include "ilvoscanner.h"
#include "ilvomodule.h"
#include "ilvoplatform.h"
#include "ilvocompletion.h"

#endif /* ILVO_H */
