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
#include <ruxlib/core/ruxwindow.h>
#include <ruxlib/core/ruxmisc.h>
#include <ruxlib/core/ruxitem.h>
#include <ruxlib/core/ruxinvisible.h>
#include <ruxlib/core/ruxselection.h>
#include <ruxlib/core/ruxplug.h>
#include <ruxlib/core/ruxsocket.h>
#include <ruxlib/core/ruxdnd.h>

#include <ruxlib/widgets/basic/ruxlabel.h>
#include <ruxlib/widgets/basic/ruxaccellabel.h>
#include <ruxlib/widgets/basic/ruxarrow.h>
#include <ruxlib/widgets/basic/ruxpixmap.h>
#include <ruxlib/widgets/basic/ruximage.h>
#include <ruxlib/widgets/basic/ruxseparator.h>
#include <ruxlib/widgets/basic/ruxhseparator.h>
#include <ruxlib/widgets/basic/ruxvseparator.h>
#include <ruxlib/widgets/basic/ruxdrawingarea.h>
#include <ruxlib/widgets/basic/ruxpreview.h>
#include <ruxlib/widgets/basic/ruxbutton.h>
#include <ruxlib/widgets/basic/ruxtogglebutton.h>
#include <ruxlib/widgets/basic/ruxcheckbutton.h>
#include <ruxlib/widgets/basic/ruxradiobutton.h>
#include <ruxlib/widgets/basic/ruxbox.h>
#include <ruxlib/widgets/basic/ruxhbox.h>
#include <ruxlib/widgets/basic/ruxvbox.h>
#include <ruxlib/widgets/basic/ruxbuttonbox.h>
#include <ruxlib/widgets/basic/ruxhbuttonbox.h>
#include <ruxlib/widgets/basic/ruxvbuttonbox.h>
#include <ruxlib/widgets/basic/ruxframe.h>
#include <ruxlib/widgets/basic/ruxaspectframe.h>
#include <ruxlib/widgets/basic/ruxhandlebox.h>
#include <ruxlib/widgets/basic/ruxstatusbar.h>
#include <ruxlib/widgets/basic/ruxtable.h>
#include <ruxlib/widgets/basic/ruxpacker.h>
#include <ruxlib/widgets/basic/ruxfixed.h>
#include <ruxlib/widgets/basic/ruxalignment.h>
#include <ruxlib/widgets/basic/ruxeventbox.h>
#include <ruxlib/widgets/basic/ruxtooltips.h>
#include <ruxlib/widgets/basic/ruxtipsquery.h>
#include <ruxlib/core/ruxbindings.h>
#include <ruxlib/core/ruxrc.h>
#include <ruxlib/core/ruxthemes.h>

#include <ruxlib/widgets/menus/ruxmenushell.h>
#include <ruxlib/widgets/menus/ruxmenu.h>
#include <ruxlib/widgets/menus/ruxmenuitem.h>
#include <ruxlib/widgets/menus/ruxcheckmenuitem.h>
#include <ruxlib/widgets/menus/ruxradiomenuitem.h>
#include <ruxlib/widgets/menus/ruxtearoffmenuitem.h>
#include <ruxlib/widgets/menus/ruxmenubar.h>
#include <ruxlib/widgets/menus/ruxoptionmenu.h>
#include <ruxlib/widgets/menus/ruxtoolbar.h>
#include <ruxlib/widgets/menus/ruxmenufactory.h>
#include <ruxlib/widgets/menus/ruxitemfactory.h>

#include <ruxlib/widgets/scrolling/ruxrange.h>
#include <ruxlib/widgets/scrolling/ruxscale.h>
#include <ruxlib/widgets/scrolling/ruxhscale.h>
#include <ruxlib/widgets/scrolling/ruxvscale.h>
#include <ruxlib/widgets/scrolling/ruxscrollbar.h>
#include <ruxlib/widgets/scrolling/ruxhscrollbar.h>
#include <ruxlib/widgets/scrolling/ruxvscrollbar.h>
#include <ruxlib/widgets/scrolling/ruxruler.h>
#include <ruxlib/widgets/scrolling/ruxhruler.h>
#include <ruxlib/widgets/scrolling/ruxvruler.h>
#include <ruxlib/widgets/scrolling/ruxprogress.h>
#include <ruxlib/widgets/scrolling/ruxprogressbar.h>
#include <ruxlib/widgets/scrolling/ruxscrolledwindow.h>
#include <ruxlib/widgets/scrolling/ruxnotebook.h>
#include <ruxlib/widgets/scrolling/ruxviewport.h>
#include <ruxlib/widgets/scrolling/ruxlayout.h>
#include <ruxlib/widgets/scrolling/ruxpaned.h>
#include <ruxlib/widgets/scrolling/ruxhpaned.h>
#include <ruxlib/widgets/scrolling/ruxvpaned.h>

#include <ruxlib/widgets/lists/ruxclist.h>
#include <ruxlib/widgets/lists/ruxctree.h>
#include <ruxlib/widgets/lists/ruxlistitem.h>
#include <ruxlib/widgets/lists/ruxlist.h>
#include <ruxlib/widgets/lists/ruxtree.h>
#include <ruxlib/widgets/lists/ruxtreeitem.h>

#include <ruxlib/widgets/dialogs/ruxdialog.h>
#include <ruxlib/widgets/dialogs/ruxcalendar.h>
#include <ruxlib/widgets/dialogs/ruxcurve.h>
#include <ruxlib/widgets/dialogs/ruxgamma.h>
#include <ruxlib/widgets/dialogs/ruxcolorsel.h>
#include <ruxlib/widgets/dialogs/ruxinputdialog.h>
#include <ruxlib/widgets/dialogs/ruxfilesel.h>
#include <ruxlib/widgets/dialogs/ruxfontsel.h>

#include <ruxlib/widgets/text/ruxeditable.h>
#include <ruxlib/widgets/text/ruxentry.h>
#include <ruxlib/widgets/text/ruxspinbutton.h>
#include <ruxlib/widgets/text/ruxcombo.h>
#include <ruxlib/widgets/text/ruxtext.h>

#endif /* RUX_H */
