/* The Rux+ toolkit. */
#ifndef RUX_H
#define RUX_H

#include <ilvo/ilvo.h>

#include <ruxlib/object/ruxtypeutils.h>
#include <ruxlib/object/ruxarg.h>
#include <ruxlib/object/ruxobject.h>
#include <ruxlib/object/ruxsignal.h>
#include <ruxlib/object/ruxmarshallers.h>
#include <ruxlib/object/ruxdataobject.h>
#include <ruxlib/object/ruxadjustment.h>

#include <ruxlib/core/ruxenums.h>
#include <ruxlib/core/ruxmain.h>
#include <ruxlib/core/ruxaccelgroup.h>
#include <ruxlib/core/ruxgccache.h>
#include <ruxlib/core/ruxstyle.h>
#include <ruxlib/core/ruxwidget.h>
#include <ruxlib/core/ruxcontainer.h>
#include <ruxlib/core/ruxbin.h>
#include <ruxlib/core/ruxmisc.h>
#include <ruxlib/core/ruxitem.h>
#include <ruxlib/core/ruxinvisible.h>

#endif /* RUX_H */
