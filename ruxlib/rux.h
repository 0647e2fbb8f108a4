/* The Rux+ toolkit. */
#ifndef RUX_H
#define RUX_H

#include <ilvo/ilvo.h>

#include <ruxlib/object/ruxtypeutils.h>
#include <ruxlib/object/ruxobject.h>

#endif /* RUX_H */
