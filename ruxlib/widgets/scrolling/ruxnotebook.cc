// The notebook: pages and their order, switching, keyboard focus among
// tabs and pages, default labels, the size negotiation and tab layout,
// drawing, the scroll arrows with their repeat timer, the window shape
// and the pop-up menu of page names.
#include "ruxlib/widgets/scrolling/ruxnotebook.h"

#include <X11/keysym.h>
#include <libintl.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvostrfuncs.h>

#include "ruxlib/core/ruxmain.h"
#include "ruxlib/core/ruxmainprivate.h"
#include "ruxlib/core/ruxmisc.h"
#include "ruxlib/core/ruxstyle.h"
#include "ruxlib/object/ruxmarshallers.h"
#include "ruxlib/object/ruxsignal.h"
#include "ruxlib/object/ruxtypebuiltins.h"
#include "ruxlib/widgets/basic/ruxlabel.h"
#include "ruxlib/widgets/menus/ruxmenu.h"
#include "ruxlib/widgets/menus/ruxmenuitem.h"

namespace {

// LAST_SIGNAL sizes notebook_signals and is the count handed to rux_object_class_add_signals, so a
// new signal goes in front of it.
enum { SWITCH_PAGE, LAST_SIGNAL };
// ARG_0 holds the value 0, so the real arguments start at 1. The ids given at registration in
// notebook_class_init come back as arg_id in notebook_set_arg and notebook_get_arg.
enum { ARG_0, ARG_TAB_POS, ARG_SHOW_TABS, ARG_SHOW_BORDER, ARG_SCROLLABLE, ARG_TAB_BORDER,
       ARG_TAB_HBORDER, ARG_TAB_VBORDER, ARG_PAGE, ARG_ENABLE_POPUP };
// Ids of the arguments that belong to one page rather than to the notebook; the two child argument
// handlers switch on them.
enum { CHILD_ARG_0, CHILD_ARG_TAB_LABEL, CHILD_ARG_MENU_LABEL, CHILD_ARG_POSITION,
       CHILD_ARG_TAB_EXPAND, CHILD_ARG_TAB_FILL, CHILD_ARG_TAB_PACK };

// Two arrows side by side make a window of 24 by 12. The size request, tabs_layout and
// create_arrow_window also use 24, 12 and 14 as plain numbers, so a change here has to be made
// there too.
constexpr ilvoint ARROW_SIZE = 12;
constexpr ilvoint ARROW_SPACING = 0;
// A held arrow waits for the first delay once, then repeats at the shorter second interval;
// repeat_timeout swaps one timer for the other.
constexpr ilvouint32 REPEAT_FIRST = 200;
constexpr ilvouint32 REPEAT_NEXT = 100;

// Filled in by notebook_class_init, and read by switch_page and menu_switch_page when they emit.
ilvouint notebook_signals[LAST_SIGNAL] = {0};
// Kept so that the overriding handlers can pass on to the container's own set_focus_child, destroy
// and unrealize.
RuxContainerClass *parent_class = nullptr;

// The cast is unchecked. Entry points that may get a foreign pointer test it with RUX_IS_NOTEBOOK
// themselves.
RuxNotebook *as_nb(ilvopointer object) { return static_cast<RuxNotebook *>(object); }
RuxWidget *as_widget(RuxNotebook *nb) { return reinterpret_cast<RuxWidget *>(nb); }
RuxNotebookPage *page_of(IlvoList *node) { return static_cast<RuxNotebookPage *>(node->data); }
// A page counts as visible by its child's flag, not by its tab label's. Stepping, layout,
// switching and the menu items go by this test, and the labels are made to follow it.
bool child_visible(RuxNotebookPage *page) { return RUX_WIDGET_VISIBLE(page->child); }
bool horizontal_tabs(RuxNotebook *nb) {
  return nb->tab_pos == RUX_POS_TOP || nb->tab_pos == RUX_POS_BOTTOM;
}
ilvoint xthick(RuxWidget *w) { return w->style->klass->xthickness; }
ilvoint ythick(RuxWidget *w) { return w->style->klass->ythickness; }
ilvoint border_of(RuxNotebook *nb) { return nb->container.border_width; }

// Matches page children and not tab labels, so NULL also comes back for a widget that is a tab
// label; notebook_remove relies on that difference.
IlvoList *node_of_child(RuxNotebook *nb, RuxWidget *child) {
  for (IlvoList *node = nb->pages; node; node = node->next)
    if (page_of(node)->child == child) return node;
  return nullptr;
}

RuxNotebookPage *page_of_child(RuxNotebook *nb, RuxWidget *child) {
  IlvoList *node = node_of_child(nb, child);
  return node ? page_of(node) : nullptr;
}

// The index is in list order, which differs from tab order once a page is packed at the END. A
// page that is not in the list gives a negative number.
ilvoint index_of(RuxNotebook *nb, RuxNotebookPage *page) {
  return ilvo_list_index(nb->pages, page);
}

// Tab order: START-packed pages in list order, then END-packed pages from
// the last one backwards (they fill the strip from its far end).
std::vector<IlvoList *> tab_order(RuxNotebook *nb) {
  // With pages A start, B end, C start and D end, the first loop yields A, C and the second D, B,
  // so the order is A, C, D, B.
  std::vector<IlvoList *> order;
  for (IlvoList *node = nb->pages; node; node = node->next)
    if (page_of(node)->tab_pack == RUX_PACK_START) order.push_back(node);
  for (IlvoList *node = ilvo_list_last(nb->pages); node; node = node->prev)
    if (page_of(node)->tab_pack == RUX_PACK_END) order.push_back(node);
  return order;
}

// The next (or previous) tab in tab order from a node, or from an end when
// the node is NULL; optionally only tabs whose child is visible.
IlvoList *step_tab(RuxNotebook *nb, IlvoList *from, bool forward, bool visible_only) {
  // The order is rebuilt on each call, so a step sees the present packing and page list, at the
  // cost of a walk over the pages.
  std::vector<IlvoList *> order = tab_order(nb);
  ilvoint n = ilvoint(order.size());
  ilvoint at = -1;
  if (from) {
    for (ilvoint i = 0; i < n; i++)
      if (order[size_t(i)] == from) at = i;
    // A node that is not in the list gives NULL instead of a restart from one end.
    if (at < 0) return nullptr;
  }
  // The walk starts one past the given node, so that node is not returned itself. There is no
  // wrap: running off either end gives NULL.
  ilvoint i = from ? (forward ? at + 1 : at - 1) : (forward ? 0 : n - 1);
  for (; i >= 0 && i < n; i += forward ? 1 : -1)
    if (!visible_only || child_visible(page_of(order[size_t(i)]))) return order[size_t(i)];
  return nullptr;
}

ilvoint tab_position(RuxNotebook *nb, RuxNotebookPage *page) {
  // Finds the page's index in tab order without building the order. A START page has just the
  // START pages before it in front. An END page has the START pages on both sides and the END
  // pages after it. For A start, B end, C start, D end, page B gets 1 + 2 = 3, the last place.
  ilvoint starts_before = 0, after = 0;
  bool seen = false;
  for (IlvoList *node = nb->pages; node; node = node->next) {
    RuxNotebookPage *p = page_of(node);
    if (p == page) {
      seen = true;
      continue;
    }
    if (!seen && p->tab_pack == RUX_PACK_START) starts_before++;
    // Both packings are counted here: after an END page, START pages and later END pages alike
    // come before it in tab order.
    if (seen) after++;
  }
  return page->tab_pack == RUX_PACK_START ? starts_before : starts_before + after;
}

// Whether a translated page name can take the place of "Page %u" as a
// format: exactly one %u and no other conversion ("%%" is a plain '%').
bool takes_one_number(const ilvochar *format) {
  // The translated text is used as a printf format with a single unsigned argument, so another
  // conversion would read an argument that was not passed. A width as in "%3u" is refused too,
  // because the character after '%' has to be 'u' or '%'.
  int numbers = 0;
  for (const ilvochar *p = format; *p; p++) {
    if (*p != '%') continue;
    // For a '%' at the very end this lands on the terminator, which is neither 'u' nor '%', so the
    // function returns before the loop could step past the string.
    p++;
    if (*p == 'u')
      numbers++;
    else if (*p != '%')
      return false;
  }
  return numbers == 1;
}

// The buffer must hold at least 32 characters; the callers pass arrays of exactly that size.
void page_name(ilvouint number, ilvochar *buffer) {
  const ilvochar *format = dgettext("rux+", "Page %u");
  // An unsuitable translation falls back to the English text, which passes the test by
  // construction.
  if (!takes_one_number(format)) format = "Page %u";
  // Cut to 31 characters whatever the translation says.
  std::snprintf(buffer, 32, format, number);
}

// The text stays the label's own; callers that hand it out copy it first. NULL means there is no
// widget or it is not a plain label, for instance a box with an icon, and callers then use a
// fallback.
const ilvochar *label_text(RuxWidget *widget) {
  if (widget && RUX_IS_LABEL(widget)) return RUX_LABEL(widget)->label;
  return nullptr;
}

// Declared ahead because the focus code, the page code and the drawing code call each other.
void switch_page(RuxNotebook *nb, RuxNotebookPage *page, ilvoint page_num);
void tabs_layout(RuxNotebook *nb);
void expose_tabs(RuxNotebook *nb);
void update_shape(RuxNotebook *nb);
void menu_item_create(RuxNotebook *nb, RuxNotebookPage *page);
void draw_tab(RuxNotebook *nb, RuxNotebookPage *page, NoxRectangle *area);
void draw_arrow(RuxNotebook *nb, ilvouint arrow);
void paint(RuxWidget *widget, NoxRectangle *area);

// Brings the default labels back in line with the tab order. It has to run after whatever changes
// that order or the set of pages: insertion, removal, reordering, a new packing, or showing the
// tabs again.
void update_labels(RuxNotebook *nb) {
  RuxWidget *widget = as_widget(nb);
  // The number goes up for hidden pages too, so with the second of three pages hidden the tabs
  // read 1 and 3.
  ilvouint number = 0;
  for (IlvoList *node : tab_order(nb)) {
    RuxNotebookPage *page = page_of(node);
    ilvochar name[32];
    page_name(++number, name);
    // While the tabs are hidden no default tab label is made. rux_notebook_set_show_tabs comes
    // back here when they are shown, and the missing labels are created then.
    if (nb->show_tabs) {
      if (page->default_tab_label) {
        if (!page->tab_label) {
          page->tab_label = rux_label_new(name);
          rux_widget_set_parent(page->tab_label, widget);
        } else {
          rux_label_set_text(RUX_LABEL(page->tab_label), name);
        }
      }
      if (page->tab_label) {
        // The label's visibility follows the page child, so a hidden page leaves no tab behind.
        if (child_visible(page) && !RUX_WIDGET_VISIBLE(page->tab_label))
          rux_widget_show(page->tab_label);
        else if (!child_visible(page) && RUX_WIDGET_VISIBLE(page->tab_label))
          rux_widget_hide(page->tab_label);
      }
    }
    // A default menu label repeats the tab's text, so the menu reads like the strip. A tab without
    // a plain text label gives the numbered name instead. This step comes after the tab label was
    // brought up to date above.
    if (nb->popup_menu && page->default_menu_label && page->menu_label) {
      const ilvochar *text = label_text(page->tab_label);
      rux_label_set_text(RUX_LABEL(page->menu_label), text ? text : name);
    }
  }
}

// ---- focus moves among the tabs ----

bool has_visible_before(RuxNotebook *nb) {
  // With no focused tab both tests answer false. Callers that want to allow a move from nowhere
  // check focused_tab separately, as arrow_focus_move does.
  return nb->focused_tab && step_tab(nb, nb->focused_tab, false, true) != nullptr;
}
bool has_visible_after(RuxNotebook *nb) {
  return nb->focused_tab && step_tab(nb, nb->focused_tab, true, true) != nullptr;
}

// Repaints just the two tabs whose focus frame can have changed. It reads focused_tab, so the
// caller stores the new value first and passes the previous one.
void redraw_focused(RuxNotebook *nb, IlvoList *old_focus) {
  RuxWidget *widget = as_widget(nb);
  if (!RUX_WIDGET_DRAWABLE(widget) || !nb->show_tabs) return;
  for (IlvoList *node : {old_focus, nb->focused_tab}) {
    if (!node) continue;
    RuxNotebookPage *page = page_of(node);
    // An unmapped label means the tab is scrolled off the strip, so there is nothing to repaint.
    if (!page->tab_label || !RUX_WIDGET_MAPPED(page->tab_label)) continue;
    RuxAllocation &a = page->tab_label->allocation;
    // One pixel more on each side than the label, because draw_tab puts the focus frame one pixel
    // outside it. A label at x 10 with width 40 gives an area from 9 with width 42.
    NoxRectangle area = {ilvoint16(a.x - 1), ilvoint16(a.y - 1), ilvouint16(a.width + 2),
                         ilvouint16(a.height + 2)};
    draw_tab(nb, page, &area);
  }
}

// Moves the focus mark along the tabs without switching the page. NULL takes the mark away.
void set_focused_tab(RuxNotebook *nb, IlvoList *node) {
  if (nb->focused_tab == node) return;
  IlvoList *old_focus = nb->focused_tab;
  // Taken before focused_tab changes, since both tests read it; the comparison below needs the
  // state before and after.
  bool had_before = has_visible_before(nb), had_after = has_visible_after(nb);
  nb->focused_tab = node;
  RuxWidget *widget = as_widget(nb);
  if (nb->scrollable && RUX_WIDGET_DRAWABLE(widget) && nb->arrow_window) {
    // Without a focused tab neither arrow is drawn as exhausted, so going to or from that state
    // can alter both. Otherwise an arrow is redrawn only when its end of the strip was reached or
    // left.
    if ((old_focus == nullptr) != (node == nullptr)) {
      nox_window_clear(nb->arrow_window);
      draw_arrow(nb, RUX_ARROW_LEFT);
      draw_arrow(nb, RUX_ARROW_RIGHT);
    } else {
      if (had_before != has_visible_before(nb)) draw_arrow(nb, RUX_ARROW_LEFT);
      if (had_after != has_visible_after(nb)) draw_arrow(nb, RUX_ARROW_RIGHT);
    }
  }
  if (nb->show_tabs && node) {
    RuxNotebookPage *page = page_of(node);
    // A mapped label means the tab is on the strip and a repaint is enough. If it is scrolled off,
    // tabs_layout runs again, and as it uses the focused tab as its anchor it brings the tab into
    // view.
    if (page->tab_label && RUX_WIDGET_MAPPED(page->tab_label)) {
      redraw_focused(nb, old_focus);
    } else {
      tabs_layout(nb);
      expose_tabs(nb);
    }
    update_shape(nb);
  }
}

// Switches to the page of the focused tab and then tries to move the keyboard focus into it. The
// result says whether the focus was taken there, not whether the page changed.
ilvoboolean select_focused_page(RuxNotebook *nb) {
  if (!nb->focused_tab) return FALSE;
  RuxNotebookPage *page = page_of(nb->focused_tab);
  switch_page(nb, page, -1);
  // Hidden children are tested after the request to switch, because real_switch_page refuses such
  // a page and nothing in it could take the focus.
  if (!child_visible(page)) return FALSE;
  // A container passes the focus to something inside it; another widget takes it directly if it
  // can.
  if (RUX_IS_CONTAINER(page->child))
    return rux_container_focus(RUX_CONTAINER(page->child), RUX_DIR_TAB_FORWARD) != 0;
  if (RUX_WIDGET_CAN_FOCUS(page->child)) {
    rux_widget_grab_focus(page->child);
    return TRUE;
  }
  return FALSE;
}

// ---- pages ----

void switch_page(RuxNotebook *nb, RuxNotebookPage *page, ilvoint page_num) {
  // The change itself is not made here: the signal's class handler, real_switch_page, does it.
  // Asking for the page that is already current emits nothing.
  if (nb->current_page == page) return;
  // A negative number is the caller's way of leaving the index to be looked up, so that handlers
  // still get the place in the list.
  if (page_num < 0) page_num = index_of(nb, page);
  rux_signal_emit(reinterpret_cast<RuxObject *>(nb), notebook_signals[SWITCH_PAGE], page,
                  ilvouint(page_num));
}

// Does the actual change of page when the signal is emitted: unmaps the old child, records the new
// page, lays out the tabs and maps the new child.
void real_switch_page(RuxNotebook *nb, RuxNotebookPage *page, ilvouint) {
  ilvo_return_if_fail(nb != NULL);
  ilvo_return_if_fail(RUX_IS_NOTEBOOK (nb));
  ilvo_return_if_fail(page != NULL);
  // A page whose child is hidden cannot become current, whoever emitted the signal; the old page
  // then stays.
  if (nb->current_page == page || !child_visible(page)) return;
  // The old child goes first, so that two page children do not share the same area on the screen.
  if (nb->current_page && RUX_WIDGET_MAPPED(nb->current_page->child))
    rux_widget_unmap(nb->current_page->child);
  // This has to come before tabs_layout, which takes the depth of the strip from the current page
  // and sets the other tabs back.
  nb->current_page = page;
  IlvoList *node = ilvo_list_find(nb->pages, page);
  // The focused tab follows the page directly, without set_focused_tab, since the whole strip is
  // laid out and exposed right below.
  if (nb->focused_tab != node) nb->focused_tab = node;
  tabs_layout(nb);
  expose_tabs(nb);
  RuxWidget *widget = as_widget(nb);
  if (RUX_WIDGET_MAPPED(widget)) {
    // Read before the child is mapped, because mapping can realize it. A child that was realized
    // just now goes through the allocation again, so that its new window gets its place.
    bool was_realized = RUX_WIDGET_REALIZED(page->child);
    rux_widget_map(page->child);
    if (!was_realized) {
      // A copy, because notebook_size_allocate writes widget->allocation while it reads from its
      // argument.
      RuxAllocation allocation = widget->allocation;
      rux_widget_size_allocate(widget, &allocation);
    }
  }
  if (RUX_WIDGET_DRAWABLE(widget)) rux_widget_queue_draw(widget);
  update_shape(nb);
}

// Removes a page and frees its node. The order matters: the replacement is looked up while the
// node is still linked, the saved pointers are moved next, and the memory is freed last.
void remove_node(RuxNotebook *nb, IlvoList *node) {
  RuxNotebookPage *page = page_of(node);
  // The neighbour before in tab order is preferred, then the one after. Of tabs A, B, C, removing
  // B leads to A and removing A leads to B; with no other visible page the result is NULL.
  IlvoList *next = step_tab(nb, node, false, true);
  if (!next) next = step_tab(nb, node, true, true);
  if (nb->current_page == page) {
    // Cleared first, so that the switch does not unmap the departing child, and so that no page is
    // current when there is no replacement.
    nb->current_page = nullptr;
    if (next) switch_page(nb, page_of(next), -1);
  }
  // first_shown_tab and focused_tab point at list nodes, so they must leave this one before it is
  // freed.
  if (nb->first_shown_tab == node) nb->first_shown_tab = next;
  if (nb->focused_tab == node) nb->focused_tab = next;
  RuxWidget *widget = as_widget(nb);
  // Worked out before the child is unparented, since the child may be gone afterwards.
  bool need_resize = child_visible(page) && RUX_WIDGET_VISIBLE(widget);
  rux_widget_unparent(page->child);
  if (page->tab_label) rux_widget_unparent(page->tab_label);
  if (nb->popup_menu) {
    if (page->menu_label && page->menu_label->parent) {
      RuxWidget *item = page->menu_label->parent;
      // The label leaves its item first, so that removing the item from the menu does not take the
      // label along.
      rux_container_remove(RUX_CONTAINER(item), page->menu_label);
      rux_container_remove(RUX_CONTAINER(nb->popup_menu), item);
    }
    rux_widget_queue_resize(nb->popup_menu);
  }
  // A label given by the application carries the reference taken when it was set, and it is given
  // back here. Default labels have no such reference.
  if (!page->default_menu_label && page->menu_label) rux_widget_unref(page->menu_label);
  // The node is unlinked before it is freed. The page record is separate memory and is freed on
  // its own.
  nb->pages = ilvo_list_remove_link(nb->pages, node);
  ilvo_list_free_1(node);
  ilvo_free(page);
  // Comes after the removal, so the default names close the gap: with Page 2 removed, the former
  // Page 3 is named Page 2.
  update_labels(nb);
  if (need_resize) rux_widget_queue_resize(widget);
}

// ---- the pop-up menu ----

void menu_switch_page(RuxWidget *item, ilvopointer data) {
  // The page was attached as signal data in menu_item_create, so no search from item to page is
  // needed.
  auto *page = static_cast<RuxNotebookPage *>(data);
  // The notebook is reached through the menu's attachment, which rux_notebook_popup_enable sets
  // up; an item in an unattached menu does nothing.
  RuxWidget *attach = rux_menu_get_attach_widget(RUX_MENU(item->parent));
  if (!attach || !RUX_IS_NOTEBOOK(attach)) return;
  RuxNotebook *nb = RUX_NOTEBOOK(attach);
  if (nb->current_page == page) return;
  ilvoint index = index_of(nb, page);
  // The page may no longer be in the list, and then there is no index to report.
  if (index < 0) return;
  rux_signal_emit(reinterpret_cast<RuxObject *>(nb), notebook_signals[SWITCH_PAGE], page,
                  ilvouint(index));
}

void menu_item_create(RuxNotebook *nb, RuxNotebookPage *page) {
  // A fresh default label takes the tab's text, or stays empty for the moment; update_labels
  // writes the numbered name when the tab has no text of its own.
  if (page->default_menu_label) {
    const ilvochar *text = label_text(page->tab_label);
    page->menu_label = rux_label_new(text ? text : "");
    rux_misc_set_alignment(RUX_MISC(page->menu_label), 0.0f, 0.5f);
  }
  rux_widget_show(page->menu_label);
  RuxWidget *item = rux_menu_item_new();
  rux_widget_lock_accelerators(item);
  rux_container_add(RUX_CONTAINER(item), page->menu_label);
  // The place in tab order is also the place in the menu, so the page must already be in the list.
  // rux_notebook_popup_enable goes through the pages in tab order, so there each item lands behind
  // the previous ones.
  rux_menu_insert(RUX_MENU(nb->popup_menu), item, tab_position(nb, page));
  rux_signal_connect(reinterpret_cast<RuxObject *>(item), "activate",
                     RUX_SIGNAL_FUNC(menu_switch_page), page);
  // The item of a hidden page stays hidden; the size request shows or hides it when the child's
  // state changes later.
  if (child_visible(page)) rux_widget_show(item);
}

// Takes the menu label out of its item and drops the item.
void menu_item_remove(RuxNotebook *nb, RuxNotebookPage *page) {
  // A label without a parent is not in an item at present, so there is nothing to take apart.
  if (!nb->popup_menu || !page->menu_label || !page->menu_label->parent) return;
  RuxWidget *item = page->menu_label->parent;
  rux_container_remove(RUX_CONTAINER(item), page->menu_label);
  // The notebook holds no reference to a default label, so its pointer is dropped once it has left
  // the item. An application's label stays recorded for the next item.
  if (page->default_menu_label) page->menu_label = nullptr;
  rux_container_remove(RUX_CONTAINER(nb->popup_menu), item);
  rux_widget_queue_resize(nb->popup_menu);
}

// Given to the menu in rux_notebook_popup_enable as its detach callback. It is the place where
// popup_menu goes back to NULL, and that pointer doubles as the flag for whether the pop-up is
// enabled.
void menu_detacher(RuxWidget *attach_widget, RuxMenu *menu) {
  ilvo_return_if_fail(attach_widget != NULL);
  ilvo_return_if_fail(RUX_IS_NOTEBOOK (attach_widget));
  RuxNotebook *nb = RUX_NOTEBOOK(attach_widget);
  ilvo_return_if_fail(nb->popup_menu == (RuxWidget *) menu);
  nb->popup_menu = nullptr;
}

// ---- object and child arguments ----

void notebook_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  // Values go through the public setters, so a change made as an argument gets the same checks and
  // resize requests as a direct call.
  RuxNotebook *nb = as_nb(object);
  switch (arg_id) {
    case ARG_SHOW_TABS: rux_notebook_set_show_tabs(nb, RUX_VALUE_BOOL(*arg)); break;
    case ARG_SHOW_BORDER: rux_notebook_set_show_border(nb, RUX_VALUE_BOOL(*arg)); break;
    case ARG_SCROLLABLE: rux_notebook_set_scrollable(nb, RUX_VALUE_BOOL(*arg)); break;
    case ARG_ENABLE_POPUP:
      if (RUX_VALUE_BOOL(*arg))
        rux_notebook_popup_enable(nb);
      else
        rux_notebook_popup_disable(nb);
      break;
    case ARG_PAGE: rux_notebook_set_page(nb, RUX_VALUE_INT(*arg)); break;
    case ARG_TAB_POS:
      rux_notebook_set_tab_pos(nb, RuxPositionType(RUX_VALUE_ENUM(*arg)));
      break;
    case ARG_TAB_BORDER: rux_notebook_set_tab_border(nb, RUX_VALUE_UINT(*arg)); break;
    case ARG_TAB_HBORDER: rux_notebook_set_tab_hborder(nb, RUX_VALUE_UINT(*arg)); break;
    case ARG_TAB_VBORDER: rux_notebook_set_tab_vborder(nb, RUX_VALUE_UINT(*arg)); break;
    default: break;
  }
}

void notebook_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxNotebook *nb = as_nb(object);
  switch (arg_id) {
    case ARG_SHOW_TABS: RUX_VALUE_BOOL(*arg) = nb->show_tabs; break;
    case ARG_SHOW_BORDER: RUX_VALUE_BOOL(*arg) = nb->show_border; break;
    case ARG_SCROLLABLE: RUX_VALUE_BOOL(*arg) = nb->scrollable; break;
    // There is no separate flag: the existence of the menu is the answer.
    case ARG_ENABLE_POPUP: RUX_VALUE_BOOL(*arg) = nb->popup_menu != nullptr; break;
    case ARG_PAGE: RUX_VALUE_INT(*arg) = rux_notebook_get_current_page(nb); break;
    case ARG_TAB_POS: RUX_VALUE_ENUM(*arg) = nb->tab_pos; break;
    case ARG_TAB_HBORDER: RUX_VALUE_UINT(*arg) = nb->tab_hborder; break;
    case ARG_TAB_VBORDER: RUX_VALUE_UINT(*arg) = nb->tab_vborder; break;
    // ARG_TAB_BORDER ends up here too. It sets both borders at once, and as the two can differ
    // afterwards there is no single value to report.
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

void notebook_set_child_arg(RuxContainer *container, RuxWidget *child, RuxArg *arg,
                            ilvouint arg_id) {
  RuxNotebook *nb = as_nb(container);
  RuxNotebookPage *page = page_of_child(nb, child);
  // A widget that is not a page child is ignored without a message.
  if (!page) return;
  // The packing setter takes the three values together, so the two that are not being changed are
  // read from the page and passed back as they are.
  ilvoboolean expand = page->tab_expand, fill = page->tab_fill;
  RuxPackType pack = RuxPackType(page->tab_pack);
  switch (arg_id) {
    case CHILD_ARG_TAB_LABEL:
      rux_notebook_set_tab_label_text(nb, child, RUX_VALUE_STRING(*arg));
      break;
    case CHILD_ARG_MENU_LABEL:
      rux_notebook_set_menu_label_text(nb, child, RUX_VALUE_STRING(*arg));
      break;
    // The position is an index in list order, not in tab order.
    case CHILD_ARG_POSITION: rux_notebook_reorder_child(nb, child, RUX_VALUE_INT(*arg)); break;
    case CHILD_ARG_TAB_EXPAND:
      rux_notebook_set_tab_label_packing(nb, child, RUX_VALUE_BOOL(*arg), fill, pack);
      break;
    case CHILD_ARG_TAB_FILL:
      rux_notebook_set_tab_label_packing(nb, child, expand, RUX_VALUE_BOOL(*arg), pack);
      break;
    case CHILD_ARG_TAB_PACK:
      // As an argument the packing is a boolean: true packs the tab at the END.
      rux_notebook_set_tab_label_packing(nb, child, expand, fill,
                                         RUX_VALUE_BOOL(*arg) ? RUX_PACK_END : RUX_PACK_START);
      break;
    default: break;
  }
}

void notebook_get_child_arg(RuxContainer *container, RuxWidget *child, RuxArg *arg,
                            ilvouint arg_id) {
  RuxNotebook *nb = as_nb(container);
  IlvoList *node = node_of_child(nb, child);
  if (!node) {
    arg->type = RUX_TYPE_INVALID;
    return;
  }
  RuxNotebookPage *page = page_of(node);
  switch (arg_id) {
    case CHILD_ARG_TAB_LABEL: {
      // A default label is reported as NULL. Setting NULL gives a default label again, so reading
      // the value and writing it back does not freeze a numbered name into fixed text.
      const ilvochar *text = page->default_tab_label ? nullptr : label_text(page->tab_label);
      RUX_VALUE_STRING(*arg) = ilvo_strdup(text);
      break;
    }
    case CHILD_ARG_MENU_LABEL: {
      const ilvochar *text = page->default_menu_label ? nullptr : label_text(page->menu_label);
      // The reader gets its own copy, so a later change of the label does not affect it.
      RUX_VALUE_STRING(*arg) = ilvo_strdup(text);
      break;
    }
    case CHILD_ARG_POSITION: RUX_VALUE_INT(*arg) = ilvo_list_position(nb->pages, node); break;
    case CHILD_ARG_TAB_EXPAND: RUX_VALUE_BOOL(*arg) = page->tab_expand; break;
    case CHILD_ARG_TAB_FILL: RUX_VALUE_BOOL(*arg) = page->tab_fill; break;
    case CHILD_ARG_TAB_PACK: RUX_VALUE_BOOL(*arg) = page->tab_pack; break;
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

// ---- container operations ----

void notebook_add(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_NOTEBOOK (container));
  ilvo_return_if_fail(widget != NULL);
  // The generic way to add a child appends a page with default tab and menu labels.
  rux_notebook_insert_page_menu(as_nb(container), widget, nullptr, nullptr, -1);
}

void notebook_remove(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_NOTEBOOK (container));
  ilvo_return_if_fail(widget != NULL);
  RuxNotebook *nb = as_nb(container);
  // A page child takes its whole page along; remove_node frees the node, so nothing may use it
  // afterwards.
  if (IlvoList *node = node_of_child(nb, widget)) {
    remove_node(nb, node);
    return;
  }
  // A tab label destroyed on its own: forget it rather than keep a
  // dangling pointer.
  for (IlvoList *node = nb->pages; node; node = node->next)
    if (page_of(node)->tab_label == widget) {
      page_of(node)->tab_label = nullptr;
      rux_widget_unparent(widget);
      if (RUX_WIDGET_VISIBLE(as_widget(nb))) rux_widget_queue_resize(as_widget(nb));
      return;
    }
}

// Calls back for the page children, and with include_internals for the tab and menu labels as
// well.
void notebook_forall(RuxContainer *container, ilvoboolean include_internals,
                     RuxCallback callback, ilvopointer data) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_NOTEBOOK (container));
  ilvo_return_if_fail(callback != NULL);
  RuxNotebook *nb = as_nb(container);
  // The callback may remove the page: read the next node first.
  for (IlvoList *node = nb->pages; node;) {
    // Kept as a bare pointer for the lookups below. ilvo_list_find compares it with the list's
    // data and does not read the page, so the test also works when the page has been freed.
    RuxNotebookPage *page = page_of(node);
    node = node->next;
    callback(page->child, data);
    // The page is gone when the callback removed its child.
    if (include_internals && ilvo_list_find(nb->pages, page)) {
      if (page->tab_label) callback(page->tab_label, data);
      // Looked up a second time, because the callback for the tab label may have removed the page
      // as well.
      if (ilvo_list_find(nb->pages, page) && page->menu_label) callback(page->menu_label, data);
    }
  }
}

RuxType notebook_child_type(RuxContainer *) { return RUX_TYPE_WIDGET; }

RuxDirectionType notebook_focus(RuxContainer *container, RuxDirectionType direction) {
  ilvo_return_val_if_fail(container != NULL, RuxDirectionType(FALSE));
  ilvo_return_val_if_fail(RUX_IS_NOTEBOOK (container), RuxDirectionType(FALSE));
  RuxNotebook *nb = as_nb(container);
  RuxWidget *widget = as_widget(nb);
  // The container's focus slot is declared to return a direction, but the value is read as true or
  // false, hence the conversion.
  auto result = [](bool b) { return RuxDirectionType(b ? TRUE : FALSE); };
  if (!RUX_WIDGET_DRAWABLE(widget) || !RUX_WIDGET_IS_SENSITIVE(widget) || !nb->pages ||
      !nb->current_page)
    return result(false);
  RuxWidget *current = nb->current_page->child;
  // Without tabs there is no strip to stop at, so the focus goes straight into the current page or
  // passes the notebook by.
  if (!nb->show_tabs) {
    if (RUX_WIDGET_DRAWABLE(current) && RUX_WIDGET_IS_SENSITIVE(current)) {
      if (RUX_IS_CONTAINER(current)) return rux_container_focus(RUX_CONTAINER(current), direction);
      // If the page is the focus child already, the focus is on its way out, and the false below
      // lets it go on to the next widget.
      if (RUX_WIDGET_CAN_FOCUS(current) && !container->focus_child) {
        rux_widget_grab_focus(current);
        return result(true);
      }
    }
    return result(false);
  }
  // The focus is inside the page of the focused tab. It first tries to move on within the page,
  // and when the page has nothing further it comes back to the strip.
  if (nb->focused_tab && container->focus_child == page_of(nb->focused_tab)->child &&
      nb->page_has_focus) {
    RuxWidget *child = container->focus_child;
    if (RUX_WIDGET_DRAWABLE(child)) {
      if (RUX_IS_CONTAINER(child) && !RUX_WIDGET_HAS_FOCUS(child) &&
          rux_container_focus(RUX_CONTAINER(child), direction))
        return result(true);
      // The grab puts the focus on the notebook itself, and notebook_focus_in then clears
      // page_has_focus, so the next move goes along the tabs.
      rux_widget_grab_focus(widget);
      return result(true);
    }
    nb->focused_tab = nullptr;
    return result(false);
  }
  // When the focus arrives from outside, the old mark is dropped, so step_tab starts from an end:
  // the first visible tab going forward, the last one going backward.
  if (!RUX_WIDGET_HAS_FOCUS(widget)) nb->focused_tab = nullptr;
  IlvoList *old_focus = nb->focused_tab;
  // Down and right count as forward like Tab, so one rule serves strips on all four sides.
  bool forward = direction == RUX_DIR_TAB_FORWARD || direction == RUX_DIR_DOWN ||
                 direction == RUX_DIR_RIGHT;
  IlvoList *next = step_tab(nb, old_focus, forward, true);
  nb->focused_tab = next;
  if (next) {
    if (!RUX_WIDGET_HAS_FOCUS(widget)) rux_widget_grab_focus(widget);
    RuxNotebookPage *page = page_of(next);
    // As in set_focused_tab, a repaint is enough for a tab on the strip, while one that is
    // scrolled off needs a new layout.
    if (page->tab_label && RUX_WIDGET_MAPPED(page->tab_label)) {
      redraw_focused(nb, old_focus);
    } else {
      tabs_layout(nb);
      expose_tabs(nb);
    }
    return result(true);
  }
  // The last tab was passed. focused_tab is NULL by now, so this repaints the old tab without its
  // frame, and the false result lets the focus leave the notebook.
  redraw_focused(nb, old_focus);
  return result(false);
}

void notebook_set_focus_child(RuxContainer *container, RuxWidget *child) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_NOTEBOOK (container));
  RuxNotebook *nb = as_nb(container);
  if (child) {
    ilvo_return_if_fail(RUX_IS_WIDGET (child));
    // Marks the focus as being inside a page instead of on the strip. notebook_focus reads it to
    // decide between moving in the page and moving along the tabs; notebook_focus_in clears it.
    nb->page_has_focus = TRUE;
    // Focus that entered a page without passing the strip, for example by a click, gets a matching
    // focused tab, so leaving the page returns to the right place. An existing mark is kept.
    if (!nb->focused_tab) {
      for (IlvoList *node = nb->pages; node; node = node->next)
        if (page_of(node)->child == child || page_of(node)->tab_label == child)
          set_focused_tab(nb, node);
    }
  }
  parent_class->set_focus_child(container, child);
}

// ---- size negotiation ----

void notebook_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_NOTEBOOK (widget));
  ilvo_return_if_fail(requisition != NULL);
  RuxNotebook *nb = as_nb(widget);
  // Adds up from the inside: the largest visible child in each direction, then the frame, the tab
  // strip and the container border. On the way it also brings mapped children, tab labels and menu
  // items in line with the visibility of the pages.
  ilvoint w = 0, h = 0, vis_pages = 0;
  bool switch_needed = false;
  for (IlvoList *node = nb->pages; node; node = node->next) {
    RuxNotebookPage *page = page_of(node);
    // The menu item is reached as the parent of the menu label; it is NULL when the pop-up is
    // disabled.
    RuxWidget *item = nb->popup_menu && page->menu_label ? page->menu_label->parent : nullptr;
    if (child_visible(page)) {
      vis_pages++;
      RuxRequisition r;
      rux_widget_size_request(page->child, &r);
      w = std::max(w, ilvoint(r.width));
      h = std::max(h, ilvoint(r.height));
      // Just the current page's child may stay mapped, since the children are all given the same
      // area.
      if (RUX_WIDGET_MAPPED(page->child) && page != nb->current_page)
        rux_widget_unmap(page->child);
      if (item && !RUX_WIDGET_VISIBLE(item)) rux_widget_show(item);
    } else {
      // The switch waits until the end, because it would lay out the tabs while their requisitions
      // are still being worked out.
      if (page == nb->current_page) switch_needed = true;
      if (item && RUX_WIDGET_VISIBLE(item)) rux_widget_hide(item);
    }
  }
  ilvoint xt = xthick(widget), yt = ythick(widget);
  // The frame is also counted when only the tabs are shown, to match the test in
  // notebook_size_allocate.
  if (nb->show_border || nb->show_tabs) {
    w += 2 * xt;
    h += 2 * yt;
  }
  if (nb->show_tabs) {
    ilvoint tab_width = 0, tab_height = 0, tab_max = 0;
    bool horiz = horizontal_tabs(nb);
    for (IlvoList *node = nb->pages; node; node = node->next) {
      RuxNotebookPage *page = page_of(node);
      if (child_visible(page)) {
        if (!RUX_WIDGET_VISIBLE(page->tab_label)) rux_widget_show(page->tab_label);
        RuxRequisition r;
        rux_widget_size_request(page->tab_label, &r);
        // With thickness 2 and both borders 2, a label of 40 by 14 gives 44 by 18. A horizontal
        // strip adds 2 * 2 + 2 to the height here, making 24, and the same kind of padding to the
        // width in the second pass, making 50.
        ilvoint tw = r.width + 2 * xt, th = r.height + 2 * yt;
        if (horiz) {
          th += 2 * nb->tab_vborder + 2;
          tab_height = std::max(tab_height, th);
          tab_max = std::max(tab_max, tw);
        } else {
          tw += 2 * nb->tab_hborder + 2;
          tab_width = std::max(tab_width, tw);
          tab_max = std::max(tab_max, th);
        }
        page->tab_requisition.width = ilvoint16(tw);
        page->tab_requisition.height = ilvoint16(th);
      } else if (page->tab_label && RUX_WIDGET_VISIBLE(page->tab_label)) {
        rux_widget_hide(page->tab_label);
      }
    }
    if (vis_pages > 0) {
      if (horiz && tab_height != 0) {
        // The second pass knows the largest tab. The tabs all get the same depth, and along the
        // strip they get their own size plus padding or, when homogeneous, that of the largest.
        // Widths 44 and 64 become 50 and 70, or 70 and 70.
        ilvoint padding = 2 * nb->tab_hborder + 2;
        tab_max += padding;
        tab_width = 0;
        for (IlvoList *node = nb->pages; node; node = node->next) {
          RuxNotebookPage *page = page_of(node);
          if (!child_visible(page)) continue;
          page->tab_requisition.width = ilvoint16(
              nb->homogeneous_tabs ? tab_max : page->tab_requisition.width + padding);
          page->tab_requisition.height = ilvoint16(tab_height);
          tab_width += page->tab_requisition.width;
        }
        // A scrolling strip need not show the tabs together, so it asks for the widest one plus 24
        // for the arrow pair. Ten tabs of 70 over a child of 200 ask for 94 instead of 700, and
        // the child's width decides.
        if (nb->scrollable && vis_pages > 1 && tab_width > w) tab_width = tab_max + 24;
        // The extra 2 is for the last tab: tabs_layout makes a tab 2 longer than its requisition
        // and overlaps neighbours by 2, so a strip ends 2 beyond the sum.
        if (nb->homogeneous_tabs && !nb->scrollable)
          w = std::max(w, vis_pages * tab_max + 2);
        else
          w = std::max(w, tab_width + 2);
        h += tab_height;
      } else if (!horiz && tab_width != 0) {
        // The same calculation turned by a quarter: widths are made equal and heights are added
        // up.
        ilvoint padding = 2 * nb->tab_vborder + 2;
        tab_max += padding;
        tab_height = 0;
        for (IlvoList *node = nb->pages; node; node = node->next) {
          RuxNotebookPage *page = page_of(node);
          if (!child_visible(page)) continue;
          page->tab_requisition.width = ilvoint16(tab_width);
          page->tab_requisition.height = ilvoint16(
              nb->homogeneous_tabs ? tab_max : page->tab_requisition.height + padding);
          tab_height += page->tab_requisition.height;
        }
        // The arrows sit side by side under a vertical strip too, so they take 12 of its length
        // and not 24.
        if (nb->scrollable && vis_pages > 1 && tab_height > h) tab_height = tab_max + 12;
        w += tab_width;
        if (nb->homogeneous_tabs && !nb->scrollable) {
          h = std::max(h, vis_pages * tab_max + 2);
        } else {
          h = std::max(h, tab_height + 2);
          // The longest single tab must fit, whatever the total came to.
          h = std::max(h, tab_max + 2);
        }
      }
    }
  }
  ilvoint bw = border_of(nb);
  w += 2 * bw;
  h += 2 * bw;
  // The current page's child was hidden. The first visible page in list order takes over, now that
  // the requisitions are complete.
  if (switch_needed) {
    bool found = false;
    for (IlvoList *node = nb->pages; node; node = node->next)
      if (child_visible(page_of(node))) {
        switch_page(nb, page_of(node), -1);
        found = true;
        break;
      }
    // With no visible page left, the frame and the strip are dropped from the request and the
    // border alone remains.
    if (!found && RUX_WIDGET_VISIBLE(widget)) w = h = 2 * bw;
  }
  // Pages can be added while hidden, which leaves the notebook without a current page. Once one is
  // visible, the first in tab order becomes current.
  if (vis_pages > 0 && !nb->current_page) {
    if (IlvoList *first = step_tab(nb, nullptr, true, true)) {
      nb->first_shown_tab = first;
      switch_page(nb, page_of(first), -1);
    }
  }
  requisition->width = ilvouint16(w);
  requisition->height = ilvouint16(h);
}

void notebook_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_NOTEBOOK (widget));
  ilvo_return_if_fail(allocation != NULL);
  RuxNotebook *nb = as_nb(widget);
  // Stored before anything else, because tabs_layout and update_shape below work from
  // widget->allocation and not from the argument.
  widget->allocation = *allocation;
  if (RUX_WIDGET_REALIZED(widget))
    nox_window_move_resize(widget->window, allocation->x, allocation->y, allocation->width,
                           allocation->height);
  if (nb->pages) {
    ilvoint bw = border_of(nb);
    // The notebook has a window of its own, so the children's coordinates start at the border and
    // not at allocation->x.
    ilvoint x = bw, y = bw;
    ilvoint w = std::max(1, allocation->width - 2 * bw);
    ilvoint h = std::max(1, allocation->height - 2 * bw);
    if (nb->show_tabs || nb->show_border) {
      x += xthick(widget);
      y += ythick(widget);
      w = std::max(1, w - 2 * xthick(widget));
      h = std::max(1, h - 2 * ythick(widget));
      if (nb->show_tabs && nb->current_page) {
        // The size request gave the visible tabs one common depth, so the current page's tab can
        // stand for the strip. Tabs at the top or left both move and shrink the page. With height
        // 300, thickness 2, no border and a top strip of 24, y is 26 and the height 272.
        RuxRequisition &t = nb->current_page->tab_requisition;
        switch (nb->tab_pos) {
          case RUX_POS_TOP: y += t.height; [[fallthrough]];
          case RUX_POS_BOTTOM: h = std::max(1, h - t.height); break;
          case RUX_POS_LEFT: x += t.width; [[fallthrough]];
          case RUX_POS_RIGHT: w = std::max(1, w - t.width); break;
        }
      }
    }
    RuxAllocation child = {ilvoint16(x), ilvoint16(y), ilvouint16(w), ilvouint16(h)};
    for (IlvoList *node = nb->pages; node; node = node->next) {
      RuxNotebookPage *page = page_of(node);
      // Visible pages get the area even when they are not current, so a later switch has to
      // allocate again only for a child that was not yet realized.
      if (child_visible(page)) rux_widget_size_allocate(page->child, &child);
    }
    tabs_layout(nb);
  }
  update_shape(nb);
}

// ---- tab layout ----

void page_allocate(RuxNotebook *nb, RuxNotebookPage *page, RuxAllocation *area) {
  RuxWidget *widget = as_widget(nb);
  ilvoint xt = xthick(widget), yt = ythick(widget), bw = border_of(nb);
  // Places one tab and its label. The area is the full depth of the strip; the stored allocation
  // may be smaller, as tabs other than the current one are cut back below.
  RuxAllocation &old = page->tab_allocation;
  RuxAllocation &al = widget->allocation;
  if (old.width != area->width || old.height != area->height) {
    // The strip is cleared to the larger of the old and new depth, so that nothing of a larger old
    // tab stays on the screen.
    ilvoint mh = std::max(old.height, area->height), mw = std::max(old.width, area->width);
    switch (nb->tab_pos) {
      case RUX_POS_TOP: rux_widget_queue_clear_area(widget, 0, bw, al.width, yt + mh); break;
      case RUX_POS_BOTTOM:
        rux_widget_queue_clear_area(widget, 0, al.height - yt - mh - bw, al.width + xt, yt + mh);
        break;
      case RUX_POS_LEFT: rux_widget_queue_clear_area(widget, bw, 0, xt + mw, al.height); break;
      case RUX_POS_RIGHT:
        rux_widget_queue_clear_area(widget, al.width - xt - mw - bw, 0, xt + mw, al.height);
        break;
    }
  }
  page->tab_allocation = *area;
  RuxAllocation &t = page->tab_allocation;
  // Tabs behind the current one are set back by the frame thickness on their outer side, which
  // makes the current tab stand out. At the top with thickness 2, y 0 and height 24 become y 2 and
  // height 22. At the bottom and right the outer side is the far one, so the size alone changes.
  if (page != nb->current_page) {
    switch (nb->tab_pos) {
      case RUX_POS_TOP:
        t.y = ilvoint16(t.y + yt);
        t.height = ilvouint16(std::max(0, t.height - yt));
        break;
      case RUX_POS_BOTTOM: t.height = ilvouint16(std::max(0, t.height - yt)); break;
      case RUX_POS_LEFT:
        t.x = ilvoint16(t.x + xt);
        t.width = ilvouint16(std::max(0, t.width - xt));
        break;
      case RUX_POS_RIGHT: t.width = ilvouint16(std::max(0, t.width - xt)); break;
    }
  }
  // A tab without a label still keeps the allocation stored above.
  if (!page->tab_label) return;
  RuxRequisition r;
  rux_widget_get_child_requisition(page->tab_label, &r);
  ilvoint lx, ly, lw, lh;
  if (horizontal_tabs(nb)) {
    // A filling label takes the tab's length less thickness, border and 1 at both ends: of 52 with
    // thickness 2 and border 2 it gets 52 - 2 * 5 = 42. Otherwise it keeps the size it asked for
    // and is centred.
    if (page->tab_fill) {
      lx = t.x + xt + nb->tab_hborder + 1;
      lw = t.width - 2 * (xt + nb->tab_hborder + 1);
    } else {
      lx = t.x + (t.width - r.width) / 2;
      lw = r.width;
    }
    // The frame has thickness on the outer side but is open towards the page, so it is counted
    // once, and it moves the label only when the outer side is the top.
    ly = t.y + nb->tab_vborder + 1 + (nb->tab_pos == RUX_POS_TOP ? yt : 0);
    lh = t.height - yt - 2 * nb->tab_vborder - 2;
  } else {
    if (page->tab_fill) {
      ly = t.y + yt + nb->tab_vborder + 2;
      lh = t.height - 2 * (yt + nb->tab_vborder + 2);
    } else {
      ly = t.y + (t.height - r.height) / 2;
      lh = r.height;
    }
    // As above, sideways: the thickness shifts the label only for tabs at the left.
    lx = t.x + nb->tab_hborder + 1 + (nb->tab_pos == RUX_POS_LEFT ? xt : 0);
    lw = t.width - xt - 2 * nb->tab_hborder - 2;
  }
  // The unsigned size fields could not hold a negative result from a very small tab, so the label
  // gets at least 1 by 1.
  RuxAllocation label = {ilvoint16(lx), ilvoint16(ly), ilvouint16(std::max(1, lw)),
                         ilvouint16(std::max(1, lh))};
  rux_widget_size_allocate(page->tab_label, &label);
}

// The tab's size in the direction in which the strip runs, so the layout can treat horizontal and
// vertical strips alike.
ilvoint req_along(RuxNotebook *nb, RuxNotebookPage *page) {
  return horizontal_tabs(nb) ? page->tab_requisition.width : page->tab_requisition.height;
}

// Called for the tabs that tabs_layout has placed. Together with the unmapping there, it makes a
// mapped label mean that the tab is on the strip; drawing, clicks and the window shape go by this.
void map_tab_label(RuxNotebook *nb, RuxNotebookPage *page) {
  if (RUX_WIDGET_REALIZED(as_widget(nb)) && page->tab_label &&
      RUX_WIDGET_VISIBLE(page->tab_label) && !RUX_WIDGET_MAPPED(page->tab_label))
    rux_widget_map(page->tab_label);
}

void tabs_layout(RuxNotebook *nb) {
  RuxWidget *widget = as_widget(nb);
  // The current page is needed because the depth of the strip is taken from its tab.
  if (!nb->show_tabs || !nb->pages || !nb->current_page) return;
  RuxAllocation &al = widget->allocation;
  ilvoint bw = border_of(nb);
  bool horiz = horizontal_tabs(nb);
  RuxNotebookPage *cur = nb->current_page;
  // A template shared by the tabs: the switch fills in the position and size across the strip, and
  // the loops further down replace the values along it.
  RuxAllocation area = {ilvoint16(bw), ilvoint16(bw), 0, 0};
  switch (nb->tab_pos) {
    case RUX_POS_BOTTOM: area.y = ilvoint16(al.height - cur->tab_requisition.height - bw);
      [[fallthrough]];
    case RUX_POS_TOP: area.height = ilvouint16(cur->tab_requisition.height); break;
    case RUX_POS_RIGHT: area.x = ilvoint16(al.width - cur->tab_requisition.width - bw);
      [[fallthrough]];
    case RUX_POS_LEFT: area.width = ilvouint16(cur->tab_requisition.width); break;
  }

  // The visible tabs in tab order.
  std::vector<IlvoList *> vis;
  for (IlvoList *node : tab_order(nb))
    if (child_visible(page_of(node))) vis.push_back(node);
  if (vis.empty()) return;
  ilvoint total = 0;
  for (IlvoList *node : vis) total += req_along(nb, page_of(node));
  ilvoint length = horiz ? al.width : al.height;
  // The 2 is the amount by which the last tab extends past the sum of the requisitions.
  ilvoint bound = length - 2 * bw - 2;
  // The arrows appear only when scrolling is on and the tabs do not fit. In the other cases the
  // tabs are laid out in full, even if they run past the end.
  bool arrows = nb->scrollable && bound >= 0 && total > bound;

  size_t run_begin = 0, run_end = vis.size();
  ilvoint space = 0, n = 0;
  if (arrows) {
    // Show a run of tabs that fits beside the arrows and holds the
    // anchor (the focused tab, else the first shown one).
    IlvoList *anchor = nb->focused_tab ? nb->focused_tab
                       : nb->first_shown_tab ? nb->first_shown_tab
                                             : vis.front();
    // Both indices stay 0 when the node they look for is not among the visible tabs, so the run
    // then starts from the first tab.
    size_t a = 0, first = 0;
    for (size_t i = 0; i < vis.size(); i++) {
      if (vis[i] == anchor) a = i;
      if (vis[i] == nb->first_shown_tab) first = i;
    }
    // The length left for tabs beside the arrows: a horizontal strip gives up 24 for the pair and
    // 2 for the overlap, a vertical one 12 and 2.
    ilvoint room = horiz ? al.width - 2 - 2 * bw - 24 : al.height - 2 * bw - 14;
    // An anchor before the run pulls its start back; one behind it moves the start forward until
    // the run fits. With six tabs of 60, room 200, start 0 and anchor 4, the start goes to 2,
    // since tabs 2 to 4 take 180, and tab 5 no longer fits.
    if (first > a) first = a;
    // Both ends are included, so run_size(2, 4) adds three tabs.
    auto run_size = [&](size_t from, size_t to) {
      ilvoint sum = 0;
      for (size_t i = from; i <= to; i++) sum += req_along(nb, page_of(vis[i]));
      return sum;
    };
    while (first < a && run_size(first, a) > room) first++;
    // Fill backward when there is room left at the end of the strip.
    size_t last = a;
    while (last + 1 < vis.size() && run_size(first, last + 1) <= room) last++;
    // When the run reaches the last tab, earlier tabs are taken in as long as they fit, so
    // scrolling to the end leaves no needless gap.
    if (last + 1 == vis.size())
      while (first > 0 && run_size(first - 1, last) <= room) first--;
    run_begin = first;
    run_end = last + 1;
    nb->first_shown_tab = vis[first];
    // What the run leaves over is spread over its tabs. A single tab longer than the room makes
    // this negative, and then nothing is spread.
    space = room - run_size(first, last);
    n = space > 0 ? ilvoint(run_end - run_begin) : 0;
    if (space < 0) space = 0;
    ilvoint ax, ay;
    // The arrow window goes to the far end of the strip and is centred in its depth: with tabs 24
    // deep at the top, it starts 6 below the border.
    if (horiz) {
      ilvoint h1 = page_of(nb->pages)->tab_requisition.height;
      ax = al.width - bw - 24;
      ay = nb->tab_pos == RUX_POS_TOP ? bw + (h1 - 12) / 2 : al.height - bw - 12 - (h1 - 12) / 2;
    } else {
      ilvoint w1 = page_of(nb->pages)->tab_requisition.width;
      ay = al.height - bw - 12;
      ax = nb->tab_pos == RUX_POS_LEFT ? bw + (w1 - 24) / 2 : al.width - bw - 24 - (w1 - 24) / 2;
    }
    // Before the notebook is realized there is no arrow window; notebook_map runs the layout again
    // for a scrollable notebook.
    if (RUX_WIDGET_REALIZED(widget) && nb->arrow_window) {
      nox_window_move(nb->arrow_window, ax, ay);
      nox_window_show(nb->arrow_window);
    }
    // Labels outside the run are unmapped, which takes their tabs off the strip for drawing,
    // clicks and shape. They stay visible, so they can be mapped again when scrolled in.
    for (size_t i = 0; i < vis.size(); i++) {
      RuxNotebookPage *page = page_of(vis[i]);
      if ((i < run_begin || i >= run_end) && page->tab_label &&
          RUX_WIDGET_MAPPED(page->tab_label))
        rux_widget_unmap(page->tab_label);
    }
  } else {
    // c counts the visible tabs and n those that want extra space. In a homogeneous strip one such
    // tab is enough for the space to go to them all, so that they stay the same size.
    ilvoint c = 0;
    for (IlvoList *node : vis) {
      c++;
      if (page_of(node)->tab_expand) n++;
    }
    space = length - total - 2 * bw - 2;
    nb->first_shown_tab = vis.front();
    if (nb->homogeneous_tabs && n > 0) n = c;
    if (RUX_WIDGET_REALIZED(widget) && nb->arrow_window) nox_window_hide(nb->arrow_window);
  }

  ilvoint i = 0, old_fill = 0;
  // Hands out the spare space by running total instead of a fixed share, so rounding loses
  // nothing: 10 over 3 tabs gives totals 3, 6 and 10, hence shares 3, 3 and 4. It has to be called
  // once per tab, in the order they are placed.
  auto share = [&](RuxNotebookPage *page) {
    ilvoint delta = 0;
    if (n > 0 && (arrows || page->tab_expand || nb->homogeneous_tabs)) {
      ilvoint new_fill = space * ++i / n;
      delta = new_fill - old_fill;
      old_fill = new_fill;
    }
    return delta;
  };
  ilvoint pos = horiz ? area.x : area.y;
  size_t k = run_begin;
  for (; k < run_end; k++) {
    RuxNotebookPage *page = page_of(vis[k]);
    // Tab order puts the START tabs first, so the first END tab finishes this loop. With arrows
    // the packing is ignored and the run goes from the near end.
    if (!arrows && page->tab_pack == RUX_PACK_END) break;
    // A tab is 2 longer than its requisition, and the next one starts 2 before its end.
    // Requisitions of 50 give tabs from 0 to 52 and from 50 to 102.
    ilvoint size = req_along(nb, page) + 2 + share(page);
    RuxAllocation t = area;
    if (horiz) {
      t.x = ilvoint16(pos);
      t.width = ilvouint16(size);
    } else {
      t.y = ilvoint16(pos);
      t.height = ilvouint16(size);
    }
    page_allocate(nb, page, &t);
    pos += size - 2;
    map_tab_label(nb, page);
  }
  if (!arrows && k < run_end) {
    // END tabs are placed from the far edge inwards. In a width of 200 without a border,
    // requisitions of 50 give 148 to 200 and then 98 to 150.
    pos = horiz ? al.width - bw : al.height - bw;
    // Walks the list and not the tab order, because the first END page in the list is the
    // outermost one.
    for (IlvoList *node = nb->pages; node; node = node->next) {
      RuxNotebookPage *page = page_of(node);
      if (page->tab_pack != RUX_PACK_END || !child_visible(page)) continue;
      ilvoint delta = (page->tab_expand || nb->homogeneous_tabs) ? share(page) : 0;
      ilvoint size = req_along(nb, page) + 2 + delta;
      pos -= size;
      RuxAllocation t = area;
      if (horiz) {
        t.x = ilvoint16(pos);
        t.width = ilvouint16(size);
      } else {
        t.y = ilvoint16(pos);
        t.height = ilvouint16(size);
      }
      page_allocate(nb, page, &t);
      // Gives back 2, so that the next tab overlaps this one.
      pos += 2;
      map_tab_label(nb, page);
    }
  }
  update_shape(nb);
}

void expose_tabs(RuxNotebook *nb) {
  RuxWidget *widget = as_widget(nb);
  // Repaints the strip at once by sending the notebook a made-up expose event, which goes through
  // notebook_expose to paint. Without a first shown tab there is no area to work out.
  if (!RUX_WIDGET_MAPPED(widget) || !nb->first_shown_tab) return;
  RuxNotebookPage *first = page_of(nb->first_shown_tab);
  RuxAllocation &f = first->tab_allocation;
  RuxAllocation &al = widget->allocation;
  ilvoint bw = border_of(nb), xt = xthick(widget), yt = ythick(widget);
  // Tabs other than the current one were cut back by the thickness in page_allocate, so it is
  // added again to reach the full depth of the strip.
  bool not_current = first != nb->current_page;
  NoxEventExpose event = {};
  event.type = NOX_EXPOSE;
  event.window = widget->window;
  event.send_event = FALSE;
  event.count = 0;
  ilvoint x = bw, y = bw, w, h;
  if (horizontal_tabs(nb)) {
    w = al.width - 2 * bw;
    // One more thickness takes in the edge of the page frame, which changes with the tab that
    // opens into it.
    h = f.height + yt + (not_current ? yt : 0);
    if (nb->tab_pos == RUX_POS_BOTTOM) y = al.height - bw - f.height - yt - (not_current ? yt : 0);
  } else {
    w = f.width + xt + (not_current ? xt : 0);
    h = al.height - 2 * bw;
    if (nb->tab_pos == RUX_POS_RIGHT) x = al.width - bw - f.width - xt - (not_current ? xt : 0);
  }
  event.area = {ilvoint16(x), ilvoint16(y), ilvouint16(std::max(0, w)),
                ilvouint16(std::max(0, h))};
  rux_widget_event(widget, reinterpret_cast<NoxEvent *>(&event));
}

void update_shape(RuxNotebook *nb) {
  RuxWidget *widget = as_widget(nb);
  // Builds a one-bit mask of the parts that belong to the notebook's window: the page area, the
  // arrow window and the tabs on the strip. The empty rest of the strip stays outside the shape.
  if (!widget->window || RUX_WIDGET_NO_WINDOW(widget)) return;
  RuxAllocation &al = widget->allocation;
  // Before the first real allocation there is no area to build a mask for.
  if (al.width == 0 || al.height == 0) return;
  NoxPixmap *mask = nox_pixmap_new(nullptr, al.width, al.height, 1);
  if (!mask) return;
  NoxGC *gc = nox_gc_new(mask);
  NoxColor color = {};
  color.pixel = 0;
  nox_gc_set_foreground(gc, &color);
  // Pixel 0 is outside the shape and 1 inside: the whole mask is cleared first, and then the parts
  // are added.
  nox_draw_rectangle(mask, gc, TRUE, 0, 0, al.width, al.height);
  color.pixel = 1;
  nox_gc_set_foreground(gc, &color);
  ilvoint bw = border_of(nb), xt = xthick(widget);
  ilvoint x = bw, y = bw, w = al.width - 2 * bw, h = al.height - 2 * bw;
  // Without a current page, the first page in the list supplies the depth of the strip.
  RuxNotebookPage *page = nb->current_page ? nb->current_page
                          : nb->pages       ? page_of(nb->pages)
                                            : nullptr;
  if (nb->show_tabs && page) {
    bool unmapped = !page->tab_label || !RUX_WIDGET_MAPPED(page->tab_label);
    RuxAllocation &t = page->tab_allocation;
    switch (nb->tab_pos) {
      case RUX_POS_TOP: y += t.height; [[fallthrough]];
      case RUX_POS_BOTTOM: h -= t.height; break;
      case RUX_POS_LEFT:
        if (unmapped) {
          x -= 2 * xt;
          w += 2 * xt;
        }
        x += t.width;
        w -= t.width;
        break;
      case RUX_POS_RIGHT:
        if (unmapped) w += 2 * xt;
        w -= t.width;
        break;
    }
  }
  nox_draw_rectangle(mask, gc, TRUE, x, y, w, h);
  // The arrows are a child window, so their area has to be in the mask to be seen at all. The
  // geometry is asked from the window, as tabs_layout moves it.
  if (nb->arrow_window) {
    ilvoint ax, ay, aw, ah, depth;
    nox_window_get_geometry(nb->arrow_window, &ax, &ay, &aw, &ah, &depth);
    nox_draw_rectangle(mask, gc, TRUE, ax, ay, aw, ah);
  }
  if (nb->show_tabs)
    for (IlvoList *node = nb->pages; node; node = node->next) {
      RuxNotebookPage *p = page_of(node);
      // Tabs that are scrolled off keep their last allocation, so the mapped test is what keeps
      // them out of the shape.
      if (p->tab_label && RUX_WIDGET_MAPPED(p->tab_label)) {
        RuxAllocation &t = p->tab_allocation;
        nox_draw_rectangle(mask, gc, TRUE, t.x, t.y, t.width, t.height);
      }
    }
  nox_window_shape_combine_mask(widget->window, mask, 0, 0);
  // The mask and its context are made anew for each call and released here; nothing is kept
  // between calls.
  nox_gc_destroy(gc);
  nox_pixmap_unref(mask);
}

// ---- window and drawing ----

void create_arrow_window(RuxNotebook *nb) {
  // Needs the notebook's own window and an attached style, so it is called at the end of
  // notebook_realize, or from rux_notebook_set_scrollable once the notebook is realized.
  RuxWidget *widget = as_widget(nb);
  ilvoint bw = border_of(nb);
  NoxWindowAttr attributes = {};
  attributes.window_type = NOX_WINDOW_CHILD;
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.width = 2 * ARROW_SIZE + ARROW_SPACING;
  attributes.height = ARROW_SIZE;
  // The position is provisional and the window is not shown here; tabs_layout moves and shows it
  // when the tabs do not fit.
  attributes.x = ilvoint16(nb->tab_pos == RUX_POS_LEFT ? bw
                                                       : widget->allocation.width - bw - 24);
  attributes.y = ilvoint16(nb->tab_pos == RUX_POS_TOP ? bw
                                                      : widget->allocation.height - bw - 12);
  attributes.visual = rux_widget_get_visual(widget);
  attributes.colormap = rux_widget_get_colormap(widget);
  // Motion comes as hints, so notebook_motion_notify asks for the pointer position itself. Enter
  // and leave are needed to highlight the arrow under the pointer.
  attributes.event_mask = rux_widget_get_events(widget) | NOX_EXPOSURE_MASK |
                          NOX_POINTER_MOTION_MASK | NOX_POINTER_MOTION_HINT_MASK |
                          NOX_BUTTON_PRESS_MASK | NOX_BUTTON_RELEASE_MASK |
                          NOX_ENTER_NOTIFY_MASK | NOX_LEAVE_NOTIFY_MASK;
  nb->arrow_window = nox_window_new(widget->window, &attributes,
                                    NOX_WA_X | NOX_WA_Y | NOX_WA_VISUAL | NOX_WA_COLORMAP);
  // Ties the window to the notebook, so its events arrive at the notebook's handlers, which tell
  // the two windows apart by event->window.
  nox_window_set_user_data(nb->arrow_window, widget);
  rux_style_set_background(widget->style, nb->arrow_window, RUX_STATE_NORMAL);
  nox_window_set_back_pixmap(widget->window, nullptr, TRUE);
}

void notebook_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_NOTEBOOK (widget));
  RuxNotebook *nb = as_nb(widget);
  RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);
  NoxWindowAttr attributes = {};
  attributes.window_type = NOX_WINDOW_CHILD;
  attributes.x = widget->allocation.x;
  attributes.y = widget->allocation.y;
  attributes.width = ilvoint16(widget->allocation.width);
  attributes.height = ilvoint16(widget->allocation.height);
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.visual = rux_widget_get_visual(widget);
  attributes.colormap = rux_widget_get_colormap(widget);
  attributes.event_mask = rux_widget_get_events(widget) | NOX_EXPOSURE_MASK |
                          NOX_BUTTON_PRESS_MASK | NOX_BUTTON_RELEASE_MASK | NOX_KEY_PRESS_MASK;
  widget->window = nox_window_new(rux_widget_get_parent_window(widget), &attributes,
                                  NOX_WA_X | NOX_WA_Y | NOX_WA_VISUAL | NOX_WA_COLORMAP);
  // Lets events on this window find the notebook; notebook_expose and the button handlers depend
  // on it.
  nox_window_set_user_data(widget->window, widget);
  // The style is attached to the new window before it is used to set the backgrounds, here and in
  // create_arrow_window.
  widget->style = rux_style_attach(widget->style, widget->window);
  rux_style_set_background(widget->style, widget->window, RUX_STATE_NORMAL);
  nox_window_set_back_pixmap(widget->window, nullptr, TRUE);
  // Comes last, because the arrow window is a child of the window made above. A notebook made
  // scrollable later gets it from the setter.
  if (nb->scrollable) create_arrow_window(nb);
}

void notebook_map(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_NOTEBOOK (widget));
  RuxNotebook *nb = as_nb(widget);
  RUX_WIDGET_SET_FLAGS(widget, RUX_MAPPED);
  // Only the current page's child is mapped; the others wait for real_switch_page.
  if (nb->current_page && child_visible(nb->current_page) &&
      !RUX_WIDGET_MAPPED(nb->current_page->child))
    rux_widget_map(nb->current_page->child);
  // In a scrolling strip only some of the tabs may be on show, so tabs_layout chooses which labels
  // to map. Otherwise the visible labels are all mapped here.
  if (nb->scrollable) {
    tabs_layout(nb);
  } else {
    for (IlvoList *node = nb->pages; node; node = node->next) {
      RuxWidget *tab = page_of(node)->tab_label;
      if (tab && RUX_WIDGET_VISIBLE(tab) && !RUX_WIDGET_MAPPED(tab)) rux_widget_map(tab);
    }
  }
  // The first allocation came before the window, and the shape holds the
  // tabs only once their labels are mapped.
  update_shape(nb);
  // Shown last, when the child, the labels and the shape are in place.
  nox_window_show(widget->window);
}

void notebook_unmap(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_NOTEBOOK (widget));
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_MAPPED);
  nox_window_hide(widget->window);
  // The arrow window is hidden on its own; the next layout shows it again if it is still needed.
  if (as_nb(widget)->arrow_window) nox_window_hide(as_nb(widget)->arrow_window);
}

void draw_arrow(RuxNotebook *nb, ilvouint arrow) {
  RuxWidget *widget = as_widget(nb);
  if (!RUX_WIDGET_DRAWABLE(widget) || !nb->arrow_window) return;
  RuxStateType state = RUX_STATE_NORMAL;
  // arrow_pressed and arrow_under_pointer hold RUX_ARROW_LEFT, RUX_ARROW_RIGHT or 0 for none, so
  // comparing them with the arrow tells whether this one is meant.
  RuxShadowType shadow = nb->arrow_pressed == arrow ? RUX_SHADOW_IN : RUX_SHADOW_OUT;
  if (nb->arrow_under_pointer == arrow)
    state = nb->arrow_pressed == arrow ? RUX_STATE_ACTIVE : RUX_STATE_PRELIGHT;
  bool left = arrow == RUX_ARROW_LEFT;
  // With no further visible tab on that side the arrow is drawn flat and without highlight,
  // whatever the pointer does. Without a focused tab both arrows stay live, since a click then
  // starts from an end.
  if (nb->focused_tab && !(left ? has_visible_before(nb) : has_visible_after(nb))) {
    shadow = RUX_SHADOW_ETCHED_IN;
    state = RUX_STATE_NORMAL;
  }
  RuxArrowType type = RuxArrowType(arrow);
  // LEFT and RIGHT stand for back and forward throughout the code; for a vertical strip only the
  // drawn shape changes to up and down.
  if (!horizontal_tabs(nb)) type = left ? RUX_ARROW_UP : RUX_ARROW_DOWN;
  ilvoint x = left ? 0 : ARROW_SIZE + ARROW_SPACING;
  nox_window_clear_area(nb->arrow_window, x, 0, ARROW_SIZE, ARROW_SIZE);
  rux_paint_arrow(widget->style, nb->arrow_window, state, shadow, nullptr, widget, "notebook",
                  type, TRUE, x, 0, ARROW_SIZE, ARROW_SIZE);
}

void draw_tab(RuxNotebook *nb, RuxNotebookPage *page, NoxRectangle *area) {
  RuxWidget *widget = as_widget(nb);
  // An unmapped label means the tab is off the strip, where its old allocation must not be drawn.
  if (!page->tab_label || !RUX_WIDGET_MAPPED(page->tab_label)) return;
  RuxAllocation &t = page->tab_allocation;
  if (t.width == 0 || t.height == 0) return;
  NoxRectangle tab = {t.x, t.y, t.width, t.height}, dest;
  // Tabs outside the area to repaint are skipped.
  if (!nox_rectangle_intersect(&tab, area, &dest)) return;
  // Gives the side on which the tab is open towards the page, which is opposite to where the strip
  // lies. The entries are in the order of the position values, so tab_pos has to stay between 0
  // and 3.
  static const RuxPositionType gap[] = {RUX_POS_RIGHT, RUX_POS_LEFT, RUX_POS_BOTTOM,
                                        RUX_POS_TOP};
  rux_paint_extension(widget->style, widget->window,
                      page == nb->current_page ? RUX_STATE_NORMAL : RUX_STATE_ACTIVE,
                      RUX_SHADOW_OUT, area, widget, "tab", t.x, t.y, t.width, t.height,
                      gap[nb->tab_pos]);
  // The focus frame appears only while the notebook itself has the keyboard focus, not while a
  // widget in the page has it.
  if (RUX_WIDGET_HAS_FOCUS(widget) && nb->focused_tab && page_of(nb->focused_tab) == page) {
    RuxAllocation &l = page->tab_label->allocation;
    rux_paint_focus(widget->style, widget->window, area, widget, "tab", l.x - 1, l.y - 1,
                    l.width + 1, l.height + 1);
  }
  NoxRectangle child_area;
  // The label is drawn after the tab's background, which would otherwise cover it.
  if (rux_widget_intersect(page->tab_label, area, &child_area))
    rux_widget_draw(page->tab_label, &child_area);
}

void paint(RuxWidget *widget, NoxRectangle *area) {
  RuxNotebook *nb = as_nb(widget);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  RuxNotebookPage *cur = nb->current_page;
  // With no frame, no tabs or no visible page there is nothing to draw, and the area is just
  // cleared of what was there.
  if ((!nb->show_tabs && !nb->show_border) || !cur || !child_visible(cur)) {
    nox_window_clear_area(widget->window, area->x, area->y, area->width, area->height);
    return;
  }
  ilvoint bw = border_of(nb);
  ilvoint x = bw, y = bw, w = widget->allocation.width - 2 * bw,
          h = widget->allocation.height - 2 * bw;
  // Without tabs the frame is a closed box.
  if (nb->show_border && (!nb->show_tabs || !nb->pages)) {
    rux_paint_box(widget->style, widget->window, RUX_STATE_NORMAL, RUX_SHADOW_OUT, area, widget,
                  "notebook", x, y, w, h);
    return;
  }
  if (cur->tab_label && RUX_WIDGET_MAPPED(cur->tab_label)) {
    RuxAllocation &t = cur->tab_allocation;
    switch (nb->tab_pos) {
      case RUX_POS_TOP: y += t.height; [[fallthrough]];
      case RUX_POS_BOTTOM: h -= t.height; break;
      case RUX_POS_LEFT: x += t.width; [[fallthrough]];
      case RUX_POS_RIGHT: w -= t.width; break;
    }
    bool horiz = horizontal_tabs(nb);
    // The box is left open where the current tab meets it. The gap is measured from the corner of
    // the box, so the border is taken off: a tab at x 80 with a border of 10 opens at 70.
    rux_paint_box_gap(widget->style, widget->window, RUX_STATE_NORMAL, RUX_SHADOW_OUT, area,
                      widget, "notebook", x, y, w, h, RuxPositionType(nb->tab_pos),
                      horiz ? t.x - bw : t.y - bw, horiz ? t.width : t.height);
  } else if (nb->first_shown_tab) {
    // The current tab is scrolled off, so the box stays closed. The depth comes from the first
    // shown tab, which was cut back by the thickness as it is not current, and so the thickness is
    // added again.
    RuxAllocation &t = page_of(nb->first_shown_tab)->tab_allocation;
    ilvoint xt = xthick(widget), yt = ythick(widget);
    switch (nb->tab_pos) {
      case RUX_POS_TOP: y += t.height + yt; [[fallthrough]];
      case RUX_POS_BOTTOM: h -= t.height + yt; break;
      case RUX_POS_LEFT: x += t.width + xt; [[fallthrough]];
      case RUX_POS_RIGHT: w -= t.width + xt; break;
    }
    rux_paint_box(widget->style, widget->window, RUX_STATE_NORMAL, RUX_SHADOW_OUT, area, widget,
                  "notebook", x, y, w, h);
  }
  bool arrows_needed = false;
  // The tabs are drawn from the last to the first, so that where neighbours overlap the earlier
  // one lies on top. The current tab is left for the end.
  for (IlvoList *node = step_tab(nb, nullptr, false, true); node;
       node = step_tab(nb, node, false, true)) {
    RuxNotebookPage *page = page_of(node);
    if (page == cur) continue;
    // A visible page whose tab is not mapped has been scrolled off the strip, which is when the
    // arrows are in use.
    if (!page->tab_label || !RUX_WIDGET_MAPPED(page->tab_label)) arrows_needed = true;
    draw_tab(nb, page, area);
  }
  if (arrows_needed && nb->scrollable) {
    draw_arrow(nb, RUX_ARROW_LEFT);
    draw_arrow(nb, RUX_ARROW_RIGHT);
  }
  // Drawn last, so it covers the edges of its neighbours and joins the gap in the page frame.
  draw_tab(nb, cur, area);
}

void notebook_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_NOTEBOOK (widget));
  ilvo_return_if_fail(area != NULL);
  RuxNotebook *nb = as_nb(widget);
  if (!RUX_WIDGET_DRAWABLE(widget)) {
    nb->had_visible_page = FALSE;
    return;
  }
  bool visible = nb->current_page && child_visible(nb->current_page);
  NoxRectangle whole = {0, 0, widget->allocation.width, widget->allocation.height};
  // When a visible page appears or disappears, the frame and the tabs change as a whole, so the
  // entire widget is repainted instead of the requested area.
  if (visible != bool(nb->had_visible_page)) {
    nb->had_visible_page = visible;
    area = &whole;
  }
  paint(widget, area);
  rux_widget_draw_focus(widget);
  NoxRectangle child_area;
  if (nb->current_page && rux_widget_intersect(nb->current_page->child, area, &child_area))
    rux_widget_draw(nb->current_page->child, &child_area);
}

ilvoint notebook_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_NOTEBOOK (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxNotebook *nb = as_nb(widget);
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  // Both windows report to this handler; for the arrow window the two arrows are the whole
  // content.
  if (event->window == nb->arrow_window) {
    draw_arrow(nb, RUX_ARROW_LEFT);
    draw_arrow(nb, RUX_ARROW_RIGHT);
    return FALSE;
  }
  paint(widget, &event->area);
  RuxNotebookPage *cur = nb->current_page;
  NoxRectangle ignored;
  // Painting the current tab may have touched the focus frame, so the focus is drawn once more if
  // the area reaches its label.
  if (nb->show_tabs && cur && cur->tab_label &&
      rux_widget_intersect(cur->tab_label, &event->area, &ignored))
    rux_widget_draw_focus(widget);
  // A page child without a window gets no expose event of its own, so a copy of this one is passed
  // on with the area cut to the child. Children with windows are left out.
  NoxEventExpose child_event = *event;
  if (cur && RUX_WIDGET_NO_WINDOW(cur->child) && RUX_WIDGET_DRAWABLE(cur->child) &&
      rux_widget_intersect(cur->child, &event->area, &child_event.area))
    rux_widget_event(cur->child, reinterpret_cast<NoxEvent *>(&child_event));
  return FALSE;
}

void notebook_draw_focus(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_NOTEBOOK (widget));
  RuxNotebook *nb = as_nb(widget);
  // NULL stands for no previous tab, so just the focused one is repainted; draw_tab decides from
  // the focus flag whether it gets a frame.
  if (RUX_WIDGET_DRAWABLE(widget) && nb->show_tabs && nb->focused_tab)
    redraw_focused(nb, nullptr);
}

void notebook_style_set(RuxWidget *widget, RuxStyle *) {
  RuxNotebook *nb = as_nb(widget);
  if (RUX_WIDGET_REALIZED(widget)) {
    rux_style_set_background(widget->style, widget->window, RuxStateType(widget->state));
    if (RUX_WIDGET_DRAWABLE(widget)) nox_window_clear(widget->window);
  }
  // The shape depends on the tab sizes and the style's thickness, so it is built again for the new
  // style.
  update_shape(nb);
}

// ---- events ----

void arrow_focus_move(RuxNotebook *nb, ilvouint arrow) {
  bool left = arrow == RUX_ARROW_LEFT;
  // At the end of the strip a further move would take the focus out of the notebook, so the arrows
  // stop there. Without a focused tab the move is allowed, and notebook_focus begins at an end.
  if (!nb->focused_tab || (left ? has_visible_before(nb) : has_visible_after(nb)))
    rux_container_focus(RUX_CONTAINER(nb), left ? RUX_DIR_LEFT : RUX_DIR_RIGHT);
}

// Ends a press on an arrow: its repeat, its grab and its state.  The
// arrow is not redrawn.
void end_arrow_press(RuxNotebook *nb) {
  if (nb->repeat_timer) rux_timeout_remove(nb->repeat_timer);
  nb->repeat_timer = 0;
  nb->repeat_pending = FALSE;
  // pressed_button tells whether a press is running, so the grab is given back only once. With no
  // press or timer running the function just clears fields, and it is therefore called from
  // destroy, unrealize and the scrollable setter without a test.
  if (nb->pressed_button) rux_grab_remove(as_widget(nb));
  nb->arrow_pressed = 0;
  nb->pressed_button = 0;
}

ilvoint repeat_timeout(ilvopointer data) {
  RuxGlobalLock lock;
  RuxNotebook *nb = as_nb(data);
  // The press has ended, so this timer is not continued.
  if (!nb->repeat_timer) return FALSE;
  arrow_focus_move(nb, nb->arrow_pressed);
  // The first call replaces the long delay by the short interval: it stores a new timer's id and
  // returns FALSE to end the old one. A held arrow moves at 0, 200, 300, 400 and so on.
  if (nb->repeat_pending) {
    nb->repeat_pending = FALSE;
    nb->repeat_timer = rux_timeout_add(REPEAT_NEXT, RuxFunction(repeat_timeout), nb);
    return FALSE;
  }
  // The timer in use has the short interval already and goes on.
  return TRUE;
}

ilvoint arrow_button_press(RuxNotebook *nb, NoxEventButton *event) {
  RuxWidget *widget = as_widget(nb);
  if (!RUX_WIDGET_HAS_FOCUS(widget)) rux_widget_grab_focus(widget);
  // The grab makes sure the release reaches the notebook even if the pointer has left the arrows
  // by then; end_arrow_press removes it.
  rux_grab_add(widget);
  nb->pressed_button = event->button & 3;
  ilvouint arrow = event->x <= ARROW_SIZE ? RUX_ARROW_LEFT : RUX_ARROW_RIGHT;
  nb->arrow_pressed = arrow;
  bool left = arrow == RUX_ARROW_LEFT;
  // Button 1 moves one tab and repeats while held, button 2 opens the focused tab's page, and
  // button 3 jumps to the first or last visible tab.
  if (event->button == 1) {
    arrow_focus_move(nb, arrow);
    // The timer starts after the first move, so a short click moves by exactly one tab.
    if (!nb->repeat_timer) {
      nb->repeat_timer = rux_timeout_add(REPEAT_FIRST, RuxFunction(repeat_timeout), nb);
      nb->repeat_pending = TRUE;
    }
  } else if (event->button == 2) {
    select_focused_page(nb);
  } else if (event->button == 3) {
    set_focused_tab(nb, left ? step_tab(nb, nullptr, true, true)
                             : step_tab(nb, nullptr, false, true));
  }
  draw_arrow(nb, arrow);
  update_shape(nb);
  return TRUE;
}

ilvoint notebook_button_press(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_NOTEBOOK (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxNotebook *nb = as_nb(widget);
  // Double and triple clicks have other event types and are ignored here, and while an arrow is
  // held a further press does nothing.
  if (event->type != NOX_BUTTON_PRESS || !nb->pages || nb->arrow_pressed) return FALSE;
  if (nb->arrow_window && event->window == nb->arrow_window) return arrow_button_press(nb, event);
  if (event->window != widget->window) return FALSE;
  // Button 3 opens the page menu anywhere on the notebook's own window; without a menu it falls
  // through and acts on a tab like the other buttons.
  if (event->button == 3 && nb->popup_menu) {
    rux_menu_popup(RUX_MENU(nb->popup_menu), nullptr, nullptr, nullptr, nullptr, 3,
                   event->time);
    return TRUE;
  }
  bool hit = false;
  for (IlvoList *node = nb->pages; node; node = node->next) {
    RuxNotebookPage *page = page_of(node);
    RuxAllocation &t = page->tab_allocation;
    // Tabs that are hidden or scrolled off are passed over, since their allocation may be out of
    // date. The edges count as inside, so in the overlap of two tabs the first in the list wins.
    if (!child_visible(page) || !page->tab_label || !RUX_WIDGET_MAPPED(page->tab_label) ||
        event->x < t.x || event->y < t.y || event->x > t.x + t.width ||
        event->y > t.y + t.height)
      continue;
    hit = true;
    // Clicking the current page's tab while another tab has the mark only moves the mark back. In
    // the other cases the notebook also takes the focus and the page is switched.
    if (page == nb->current_page && nb->focused_tab != node && RUX_WIDGET_HAS_FOCUS(widget)) {
      nb->page_has_focus = FALSE;
      set_focused_tab(nb, node);
    } else {
      set_focused_tab(nb, node);
      rux_widget_grab_focus(widget);
      switch_page(nb, page, ilvo_list_position(nb->pages, node));
    }
    break;
  }
  // A click beside the tabs still gives the notebook the focus.
  if (!hit && !RUX_WIDGET_HAS_FOCUS(widget)) rux_widget_grab_focus(widget);
  update_shape(nb);
  return FALSE;
}

ilvoint notebook_button_release(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_NOTEBOOK (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxNotebook *nb = as_nb(widget);
  // Only the release of the button that started the press ends it; other buttons are ignored.
  if (event->type != NOX_BUTTON_RELEASE || !nb->pressed_button ||
      (event->button & 3) != nb->pressed_button)
    return FALSE;
  // Saved because end_arrow_press sets it to 0; the arrow is then drawn again in its released
  // look.
  ilvouint arrow = nb->arrow_pressed;
  end_arrow_press(nb);
  draw_arrow(nb, arrow);
  return TRUE;
}

ilvoint notebook_enter_notify(RuxWidget *widget, NoxEventCrossing *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_NOTEBOOK (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxNotebook *nb = as_nb(widget);
  if (!nb->arrow_window || event->window != nb->arrow_window) return FALSE;
  // The left arrow takes x up to and including 12, as in arrow_button_press and the motion
  // handler, so the highlighted arrow is the one a click works on.
  nb->arrow_under_pointer = event->x > ARROW_SIZE ? RUX_ARROW_RIGHT : RUX_ARROW_LEFT;
  // While an arrow is held the look stays as it is; the release redraws it.
  if (!nb->arrow_pressed) draw_arrow(nb, nb->arrow_under_pointer);
  return FALSE;
}

ilvoint notebook_leave_notify(RuxWidget *widget, NoxEventCrossing *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_NOTEBOOK (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxNotebook *nb = as_nb(widget);
  // During a press the arrow under the pointer is kept, so the held arrow does not change its look
  // when the pointer slips off.
  if (!nb->arrow_window || event->window != nb->arrow_window || nb->arrow_pressed) return FALSE;
  ilvouint arrow = nb->arrow_under_pointer;
  // Cleared before the redraw, since draw_arrow reads it to choose the highlight.
  nb->arrow_under_pointer = 0;
  if (arrow) draw_arrow(nb, arrow);
  return FALSE;
}

ilvoint notebook_motion_notify(RuxWidget *widget, NoxEventMotion *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_NOTEBOOK (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxNotebook *nb = as_nb(widget);
  if (nb->pressed_button || !nb->arrow_window || event->window != nb->arrow_window) return FALSE;
  ilvoint x = ilvoint(event->x);
  // A hint event does not carry a dependable position, so the window is asked; asking also allows
  // the next hint to be sent.
  if (event->is_hint) {
    ilvoint y;
    NoxModifierType mask;
    nox_window_get_pointer(nb->arrow_window, &x, &y, &mask);
  }
  ilvouint now = x > ARROW_SIZE ? RUX_ARROW_RIGHT : RUX_ARROW_LEFT;
  // Redraws only when the pointer crosses from one arrow to the other: first the one gained, then
  // the one left.
  if (now != nb->arrow_under_pointer) {
    ilvouint old = nb->arrow_under_pointer;
    nb->arrow_under_pointer = now;
    draw_arrow(nb, now);
    if (old) draw_arrow(nb, old);
  }
  return FALSE;
}

ilvoint notebook_key_press(RuxWidget *widget, NoxEventKey *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_NOTEBOOK (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxNotebook *nb = as_nb(widget);
  if (!nb->pages || !nb->show_tabs) return FALSE;
  // For each key, what it does with the tabs on each side (LEFT, RIGHT,
  // TOP, BOTTOM): 0 not handled, 1 select the page, else a focus move.
  enum { NO = 0, SEL = 1 };
  // Turns the focus move into the handler's result, so when the focus has run off the strip the
  // key is reported as unhandled.
  auto focus = [&](RuxDirectionType dir) {
    return ilvoint(rux_container_focus(RUX_CONTAINER(nb), dir) != 0);
  };
  ilvouint pos = nb->tab_pos;
  // The arrow key that points from the strip into the page opens the focused page, the opposite
  // one is left to others, and the two along the strip move the focus. With tabs at the top, Down
  // opens, Up is not handled, and Left and Right move.
  switch (event->keyval) {
    case XK_Up:
      if (pos == RUX_POS_TOP) return FALSE;
      if (pos == RUX_POS_BOTTOM) return select_focused_page(nb), TRUE;
      return focus(RUX_DIR_UP);
    case XK_Down:
      if (pos == RUX_POS_BOTTOM) return FALSE;
      if (pos == RUX_POS_TOP) return select_focused_page(nb), TRUE;
      return focus(RUX_DIR_DOWN);
    case XK_Left:
      if (pos == RUX_POS_LEFT) return FALSE;
      if (pos == RUX_POS_RIGHT) return select_focused_page(nb), TRUE;
      return focus(RUX_DIR_LEFT);
    case XK_Right:
      if (pos == RUX_POS_RIGHT) return FALSE;
      if (pos == RUX_POS_LEFT) return select_focused_page(nb), TRUE;
      return focus(RUX_DIR_RIGHT);
    case XK_Tab:
    // Shift with Tab may arrive as this separate key, so both are handled and the Shift state
    // gives the direction.
    case XK_ISO_Left_Tab:
      return focus((event->state & NOX_SHIFT_MASK) ? RUX_DIR_TAB_BACKWARD
                                                    : RUX_DIR_TAB_FORWARD);
    // Home and End move only the focus mark; the page changes when Return or space is pressed.
    case XK_Home: set_focused_tab(nb, step_tab(nb, nullptr, true, true)); return TRUE;
    case XK_End: set_focused_tab(nb, step_tab(nb, nullptr, false, true)); return TRUE;
    case XK_Return:
    case XK_space: select_focused_page(nb); return TRUE;
    default: return FALSE;
  }
  (void) NO;
  (void) SEL;
}

ilvoint notebook_focus_in(RuxWidget *widget, NoxEventFocus *) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_NOTEBOOK (widget), FALSE);
  // The focus is now on the notebook itself, that is on the tabs, so the next move in
  // notebook_focus goes along the strip.
  as_nb(widget)->page_has_focus = FALSE;
  RUX_WIDGET_SET_FLAGS(widget, RUX_HAS_FOCUS);
  rux_widget_draw_focus(widget);
  return FALSE;
}

ilvoint notebook_focus_out(RuxWidget *widget, NoxEventFocus *) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_NOTEBOOK (widget), FALSE);
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_HAS_FOCUS);
  // The flag is already off, so this repaints the focused tab without its frame. focused_tab is
  // kept.
  rux_widget_draw_focus(widget);
  return FALSE;
}

void notebook_destroy(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_NOTEBOOK (object));
  RuxNotebook *nb = as_nb(object);
  // Done before the parent's destroy, because it goes through the pages to take their labels out
  // of the menu items.
  if (nb->popup_menu) rux_notebook_popup_disable(nb);
  end_arrow_press(nb);
  reinterpret_cast<RuxObjectClass *>(parent_class)->destroy(object);
}

void notebook_unrealize(RuxWidget *widget) {
  RuxNotebook *nb = as_nb(widget);
  // The arrows go with the windows, and a press on them ends.
  end_arrow_press(nb);
  if (nb->arrow_window) {
    // Unties the window from the notebook before it is destroyed, so a late event for it does not
    // lead back here.
    nox_window_set_user_data(nb->arrow_window, nullptr);
    nox_window_destroy(nb->arrow_window);
    nb->arrow_window = nullptr;
  }
  // Comes after the arrow window is gone, as that is a child of the window the parent's handler
  // takes care of.
  reinterpret_cast<RuxWidgetClass *>(parent_class)->unrealize(widget);
}

void notebook_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *container_class = static_cast<RuxContainerClass *>(klass);
  auto *notebook_class = static_cast<RuxNotebookClass *>(klass);
  // Stored first, since notebook_destroy, notebook_unrealize and notebook_set_focus_child call
  // through it.
  parent_class = static_cast<RuxContainerClass *>(rux_type_class(RUX_TYPE_CONTAINER));

  rux_object_add_arg_type("RuxNotebook::page", RUX_TYPE_INT, RUX_ARG_READWRITE, ARG_PAGE);
  rux_object_add_arg_type("RuxNotebook::tab_pos", RUX_TYPE_POSITION_TYPE, RUX_ARG_READWRITE,
                          ARG_TAB_POS);
  // Writable only, because it sets both the horizontal and the vertical border, and those two can
  // be read separately.
  rux_object_add_arg_type("RuxNotebook::tab_border", RUX_TYPE_UINT, RUX_ARG_WRITABLE,
                          ARG_TAB_BORDER);
  rux_object_add_arg_type("RuxNotebook::tab_hborder", RUX_TYPE_UINT, RUX_ARG_READWRITE,
                          ARG_TAB_HBORDER);
  rux_object_add_arg_type("RuxNotebook::tab_vborder", RUX_TYPE_UINT, RUX_ARG_READWRITE,
                          ARG_TAB_VBORDER);
  rux_object_add_arg_type("RuxNotebook::show_tabs", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                          ARG_SHOW_TABS);
  rux_object_add_arg_type("RuxNotebook::show_border", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                          ARG_SHOW_BORDER);
  rux_object_add_arg_type("RuxNotebook::scrollable", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                          ARG_SCROLLABLE);
  rux_object_add_arg_type("RuxNotebook::enable_popup", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                          ARG_ENABLE_POPUP);
  rux_container_add_child_arg_type("RuxNotebook::tab_label", RUX_TYPE_STRING,
                                   RUX_ARG_READWRITE, CHILD_ARG_TAB_LABEL);
  rux_container_add_child_arg_type("RuxNotebook::menu_label", RUX_TYPE_STRING,
                                   RUX_ARG_READWRITE, CHILD_ARG_MENU_LABEL);
  rux_container_add_child_arg_type("RuxNotebook::position", RUX_TYPE_INT, RUX_ARG_READWRITE,
                                   CHILD_ARG_POSITION);
  rux_container_add_child_arg_type("RuxNotebook::tab_fill", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                                   CHILD_ARG_TAB_FILL);
  rux_container_add_child_arg_type("RuxNotebook::tab_pack", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                                   CHILD_ARG_TAB_PACK);

  // Ties the signal to the class's switch_page slot, so emitting it runs real_switch_page.
  // Handlers receive the page record and its index in the list.
  notebook_signals[SWITCH_PAGE] = rux_signal_new(
      "switch_page", RUX_RUN_LAST, object_class->type,
      RUX_SIGNAL_OFFSET(RuxNotebookClass, switch_page), rux_marshal_none__pointer_int,
      RUX_TYPE_NONE, 2, RUX_TYPE_POINTER, RUX_TYPE_UINT);
  rux_object_class_add_signals(object_class, notebook_signals, LAST_SIGNAL);

  object_class->set_arg = notebook_set_arg;
  object_class->get_arg = notebook_get_arg;
  object_class->destroy = notebook_destroy;
  widget_class->map = notebook_map;
  widget_class->unmap = notebook_unmap;
  widget_class->realize = notebook_realize;
  widget_class->unrealize = notebook_unrealize;
  widget_class->size_request = notebook_size_request;
  widget_class->size_allocate = notebook_size_allocate;
  widget_class->draw = notebook_draw;
  widget_class->expose_event = notebook_expose;
  widget_class->button_press_event = notebook_button_press;
  widget_class->button_release_event = notebook_button_release;
  widget_class->enter_notify_event = notebook_enter_notify;
  widget_class->leave_notify_event = notebook_leave_notify;
  widget_class->motion_notify_event = notebook_motion_notify;
  widget_class->key_press_event = notebook_key_press;
  widget_class->focus_in_event = notebook_focus_in;
  widget_class->focus_out_event = notebook_focus_out;
  widget_class->draw_focus = notebook_draw_focus;
  widget_class->style_set = notebook_style_set;
  container_class->add = notebook_add;
  container_class->remove = notebook_remove;
  container_class->forall = notebook_forall;
  container_class->focus = notebook_focus;
  container_class->set_focus_child = notebook_set_focus_child;
  container_class->set_child_arg = notebook_set_child_arg;
  container_class->get_child_arg = notebook_get_child_arg;
  container_class->child_type = notebook_child_type;
  // This handler does the real work: without it an emission would leave the current page
  // unchanged.
  notebook_class->switch_page = real_switch_page;
}

void notebook_init(ilvopointer object, ilvopointer) {
  RuxNotebook *nb = as_nb(object);
  // The notebook takes the keyboard focus itself for its tabs. rux_notebook_set_show_tabs takes
  // the flag away together with the tabs.
  RUX_WIDGET_SET_FLAGS(as_widget(nb), RUX_CAN_FOCUS);
  // A window of its own is needed for the shape mask, the arrow window and the button and key
  // events on the strip.
  RUX_WIDGET_UNSET_FLAGS(as_widget(nb), RUX_NO_WINDOW);
  nb->tab_hborder = 2;
  nb->tab_vborder = 2;
  nb->show_tabs = TRUE;
  nb->show_border = TRUE;
  nb->tab_pos = RUX_POS_TOP;
}

}  // namespace

RuxType rux_notebook_get_type(void) {
  // The type is registered on the first call and kept, so later calls return the same id.
  static RuxType notebook_type = 0;
  if (!notebook_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxNotebook";
    info.object_size = sizeof(RuxNotebook);
    info.class_size = sizeof(RuxNotebookClass);
    info.class_init_func = notebook_class_init;
    info.object_init_func = notebook_init;
    notebook_type = rux_type_unique(RUX_TYPE_CONTAINER, &info);
  }
  return notebook_type;
}

RuxWidget *rux_notebook_new(void) {
  return static_cast<RuxWidget *>(rux_type_new(rux_notebook_get_type()));
}

// The checks return without a value, so these macros fit only functions returning void; the others
// spell the tests out with their own failure value.
#define CHECK_NOTEBOOK()                  \
  ilvo_return_if_fail(notebook != NULL);  \
  ilvo_return_if_fail(RUX_IS_NOTEBOOK (notebook))
#define CHECK_CHILD()                     \
  CHECK_NOTEBOOK();                       \
  ilvo_return_if_fail(child != NULL)

void rux_notebook_append_page(RuxNotebook *notebook, RuxWidget *child, RuxWidget *tab_label) {
  CHECK_CHILD();
  // Position -1 means behind the last page; the append and prepend functions all lead to
  // rux_notebook_insert_page_menu.
  rux_notebook_insert_page_menu(notebook, child, tab_label, nullptr, -1);
}

void rux_notebook_append_page_menu(RuxNotebook *notebook, RuxWidget *child,
                                   RuxWidget *tab_label, RuxWidget *menu_label) {
  CHECK_CHILD();
  rux_notebook_insert_page_menu(notebook, child, tab_label, menu_label, -1);
}

void rux_notebook_prepend_page(RuxNotebook *notebook, RuxWidget *child, RuxWidget *tab_label) {
  CHECK_CHILD();
  rux_notebook_insert_page_menu(notebook, child, tab_label, nullptr, 0);
}

void rux_notebook_prepend_page_menu(RuxNotebook *notebook, RuxWidget *child,
                                    RuxWidget *tab_label, RuxWidget *menu_label) {
  CHECK_CHILD();
  rux_notebook_insert_page_menu(notebook, child, tab_label, menu_label, 0);
}

void rux_notebook_insert_page(RuxNotebook *notebook, RuxWidget *child, RuxWidget *tab_label,
                              ilvoint position) {
  CHECK_CHILD();
  rux_notebook_insert_page_menu(notebook, child, tab_label, nullptr, position);
}

void rux_notebook_insert_page_menu(RuxNotebook *notebook, RuxWidget *child,
                                   RuxWidget *tab_label, RuxWidget *menu_label,
                                   ilvoint position) {
  CHECK_CHILD();
  RuxNotebook *nb = notebook;
  RuxWidget *widget = as_widget(nb);
  // Builds the page record and brings it into the notebook. The other ways of adding a page end
  // here, notebook_add included, so this is where a new page field gets its start value.
  auto *page = ilvo_new0(RuxNotebookPage, 1);
  page->child = child;
  ilvoint n_pages = ilvoint(ilvo_list_length(nb->pages));
  // A negative or too large position appends: with 3 pages, both -1 and 7 become 3.
  if (position < 0 || position > n_pages) position = n_pages;
  // The page has to be in the list before the menu item and the labels are made, since both depend
  // on its place in tab order.
  nb->pages = ilvo_list_insert(nb->pages, page, position);
  if (!tab_label) {
    page->default_tab_label = TRUE;
    // The empty label is filled by update_labels below. With the tabs hidden none is made, and
    // page->tab_label stays NULL until they are shown.
    if (nb->show_tabs) tab_label = rux_label_new("");
  }
  page->tab_label = tab_label;
  page->menu_label = menu_label;
  page->tab_expand = FALSE;
  page->tab_fill = TRUE;
  page->tab_pack = RUX_PACK_START;
  if (!menu_label) {
    page->default_menu_label = TRUE;
  } else {
    // The notebook keeps its own reference to a menu label from the application, because the label
    // moves in and out of menu items as the pop-up comes and goes. remove_node and
    // rux_notebook_set_menu_label give it back.
    rux_widget_ref(menu_label);
    rux_object_sink(reinterpret_cast<RuxObject *>(menu_label));
  }
  // Before update_labels, so that a default menu label exists by the time the names are written.
  if (nb->popup_menu) menu_item_create(nb, page);
  rux_widget_set_parent(child, widget);
  if (tab_label) rux_widget_set_parent(tab_label, widget);
  update_labels(nb);
  if (!nb->first_shown_tab) nb->first_shown_tab = nb->pages;
  if (!nb->current_page) {
    // The first page becomes current if its child is visible; if not, real_switch_page refuses it
    // and the size request picks a page later.
    switch_page(nb, page, 0);
    // The switch also marked the tab as focused, but inserting a page must not count as keyboard
    // focus, so the mark is removed.
    nb->focused_tab = nullptr;
  }
  if (RUX_WIDGET_VISIBLE(widget)) {
    // The new child catches up with the state of the notebook: realized if that is realized, but
    // mapped only if it is the current page.
    if (RUX_WIDGET_REALIZED(widget) && !RUX_WIDGET_REALIZED(child)) rux_widget_realize(child);
    if (RUX_WIDGET_MAPPED(widget) && !RUX_WIDGET_MAPPED(child) && nb->current_page == page)
      rux_widget_map(child);
    if (tab_label) {
      if (nb->show_tabs && child_visible(page)) {
        if (!RUX_WIDGET_VISIBLE(tab_label)) rux_widget_show(tab_label);
        if (RUX_WIDGET_REALIZED(widget) && !RUX_WIDGET_REALIZED(tab_label))
          rux_widget_realize(tab_label);
        if (RUX_WIDGET_MAPPED(widget) && !RUX_WIDGET_MAPPED(tab_label))
          rux_widget_map(tab_label);
      } else if (RUX_WIDGET_VISIBLE(tab_label)) {
        rux_widget_hide(tab_label);
      }
    }
  }
  if (child_visible(page) && RUX_WIDGET_VISIBLE(widget)) rux_widget_queue_resize(child);
}

void rux_notebook_remove_page(RuxNotebook *notebook, ilvoint page_num) {
  CHECK_NOTEBOOK();
  // A negative number means the last page, and a number past the end finds nothing and is ignored.
  IlvoList *node = page_num >= 0 ? ilvo_list_nth(notebook->pages, ilvouint(page_num))
                                 : ilvo_list_last(notebook->pages);
  // Goes through the container's remove, which finds the page by its child and calls remove_node.
  if (node) rux_container_remove(RUX_CONTAINER(notebook), page_of(node)->child);
}

ilvoint rux_notebook_get_current_page(RuxNotebook *notebook) {
  ilvo_return_val_if_fail(notebook != NULL, -1);
  ilvo_return_val_if_fail(RUX_IS_NOTEBOOK (notebook), -1);
  // -1 stands for no current page, as in an empty notebook or one whose pages are all hidden from
  // the start.
  if (!notebook->current_page) return -1;
  return index_of(notebook, notebook->current_page);
}

RuxWidget *rux_notebook_get_nth_page(RuxNotebook *notebook, ilvoint page_num) {
  ilvo_return_val_if_fail(notebook != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_NOTEBOOK (notebook), NULL);
  // Unlike in rux_notebook_set_page and rux_notebook_remove_page, a negative number does not mean
  // the last page here.
  if (page_num < 0) return nullptr;
  IlvoList *node = ilvo_list_nth(notebook->pages, ilvouint(page_num));
  return node ? page_of(node)->child : nullptr;
}

ilvoint rux_notebook_page_num(RuxNotebook *notebook, RuxWidget *child) {
  ilvo_return_val_if_fail(notebook != NULL, -1);
  ilvo_return_val_if_fail(RUX_IS_NOTEBOOK (notebook), -1);
  ilvo_return_val_if_fail(child != NULL, -1);
  IlvoList *node = node_of_child(notebook, child);
  return node ? ilvo_list_position(notebook->pages, node) : -1;
}

void rux_notebook_set_page(RuxNotebook *notebook, ilvoint page_num) {
  CHECK_NOTEBOOK();
  IlvoList *node;
  if (page_num >= 0) {
    node = ilvo_list_nth(notebook->pages, ilvouint(page_num));
  } else {
    node = ilvo_list_last(notebook->pages);
    // The true index is worked out, because a given number goes unchanged to the signal handlers:
    // with 4 pages, -1 becomes 3.
    page_num = ilvoint(ilvo_list_length(notebook->pages)) - 1;
  }
  if (node) switch_page(notebook, page_of(node), page_num);
}

void rux_notebook_next_page(RuxNotebook *notebook) {
  CHECK_NOTEBOOK();
  IlvoList *from = notebook->current_page
                       ? ilvo_list_find(notebook->pages, notebook->current_page)
                       : nullptr;
  if (!from) return;
  // Follows the tab order and skips hidden pages. At the last tab nothing happens; there is no
  // wrap to the first.
  if (IlvoList *node = step_tab(notebook, from, true, true)) switch_page(notebook, page_of(node), -1);
}

void rux_notebook_prev_page(RuxNotebook *notebook) {
  CHECK_NOTEBOOK();
  IlvoList *from = notebook->current_page
                       ? ilvo_list_find(notebook->pages, notebook->current_page)
                       : nullptr;
  if (!from) return;
  // The same walk backwards, stopping at the first visible tab.
  if (IlvoList *node = step_tab(notebook, from, false, true))
    switch_page(notebook, page_of(node), -1);
}

void rux_notebook_set_show_border(RuxNotebook *notebook, ilvoboolean show_border) {
  CHECK_NOTEBOOK();
  // Turns any non-zero value into 1, so that it compares properly with the stored flag: passing 5
  // while the flag is on changes nothing.
  ilvouint wanted = show_border != FALSE;
  if (notebook->show_border == wanted) return;
  notebook->show_border = wanted;
  if (RUX_WIDGET_VISIBLE(as_widget(notebook))) rux_widget_queue_resize(as_widget(notebook));
}

void rux_notebook_set_show_tabs(RuxNotebook *notebook, ilvoboolean show_tabs) {
  CHECK_NOTEBOOK();
  ilvouint wanted = show_tabs != FALSE;
  if (notebook->show_tabs == wanted) return;
  notebook->show_tabs = wanted;
  RuxWidget *widget = as_widget(notebook);
  if (wanted) {
    // Only the tabs need the notebook itself to take focus, so the flag comes and goes with them.
    RUX_WIDGET_SET_FLAGS(widget, RUX_CAN_FOCUS);
    // Creates the default labels that were destroyed when the tabs were hidden and shows the
    // others again.
    update_labels(notebook);
  } else {
    RUX_WIDGET_UNSET_FLAGS(widget, RUX_CAN_FOCUS);
    for (IlvoList *node = notebook->pages; node; node = node->next) {
      RuxNotebookPage *page = page_of(node);
      if (!page->tab_label) continue;
      if (page->default_tab_label) {
        // Default labels can be made again at any time, so they are destroyed; labels from the
        // application are hidden and kept.
        rux_widget_destroy(page->tab_label);
        page->tab_label = nullptr;
      } else {
        rux_widget_hide(page->tab_label);
      }
    }
    if (notebook->arrow_window) nox_window_hide(notebook->arrow_window);
  }
  rux_widget_queue_resize(widget);
}

void rux_notebook_set_tab_pos(RuxNotebook *notebook, RuxPositionType pos) {
  CHECK_NOTEBOOK();
  // The mask keeps the value between 0 and 3, the range of the table in draw_tab.
  if (notebook->tab_pos == ilvouint(pos & 3)) return;
  notebook->tab_pos = pos & 3;
  if (RUX_WIDGET_VISIBLE(as_widget(notebook))) rux_widget_queue_resize(as_widget(notebook));
}

void rux_notebook_set_homogeneous_tabs(RuxNotebook *notebook, ilvoboolean homogeneous) {
  CHECK_NOTEBOOK();
  ilvouint wanted = homogeneous != FALSE;
  if (notebook->homogeneous_tabs == wanted) return;
  notebook->homogeneous_tabs = wanted;
  rux_widget_queue_resize(as_widget(notebook));
}

namespace {
void queue_tab_resize(RuxNotebook *nb) {
  // While the tabs are hidden their borders take no part in the size, so a resize would change
  // nothing.
  if (RUX_WIDGET_VISIBLE(as_widget(nb)) && nb->show_tabs)
    rux_widget_queue_resize(as_widget(nb));
}
}  // namespace

void rux_notebook_set_tab_border(RuxNotebook *notebook, ilvouint border_width) {
  CHECK_NOTEBOOK();
  // Kept in 16 bits, so larger values are cut. Both directions are set, which is why the border
  // cannot be read back as one value.
  notebook->tab_hborder = ilvouint16(border_width);
  notebook->tab_vborder = ilvouint16(border_width);
  queue_tab_resize(notebook);
}

void rux_notebook_set_tab_hborder(RuxNotebook *notebook, ilvouint tab_hborder) {
  CHECK_NOTEBOOK();
  if (notebook->tab_hborder == tab_hborder) return;
  notebook->tab_hborder = ilvouint16(tab_hborder);
  queue_tab_resize(notebook);
}

void rux_notebook_set_tab_vborder(RuxNotebook *notebook, ilvouint tab_vborder) {
  CHECK_NOTEBOOK();
  if (notebook->tab_vborder == tab_vborder) return;
  notebook->tab_vborder = ilvouint16(tab_vborder);
  queue_tab_resize(notebook);
}

void rux_notebook_set_scrollable(RuxNotebook *notebook, ilvoboolean scrollable) {
  CHECK_NOTEBOOK();
  ilvouint wanted = scrollable != FALSE;
  if (notebook->scrollable == wanted) return;
  notebook->scrollable = wanted;
  RuxWidget *widget = as_widget(notebook);
  // Without scrolling there are no arrows to hold.
  if (!wanted) end_arrow_press(notebook);
  // The arrow window exists only while the notebook is realized. In an unrealized one just the
  // flag changes, and notebook_realize looks at it later.
  if (RUX_WIDGET_REALIZED(widget)) {
    if (wanted) {
      create_arrow_window(notebook);
    } else if (notebook->arrow_window) {
      nox_window_set_user_data(notebook->arrow_window, nullptr);
      nox_window_destroy(notebook->arrow_window);
      notebook->arrow_window = nullptr;
    }
  }
  if (RUX_WIDGET_VISIBLE(widget)) rux_widget_queue_resize(widget);
}

void rux_notebook_popup_enable(RuxNotebook *notebook) {
  CHECK_NOTEBOOK();
  if (notebook->popup_menu) return;
  // Stored before the items are made, since menu_item_create inserts into nb->popup_menu.
  notebook->popup_menu = rux_menu_new();
  for (IlvoList *node : tab_order(notebook)) menu_item_create(notebook, page_of(node));
  // Gives the default items their final text, including numbered names for pages without a text
  // tab.
  update_labels(notebook);
  // The attachment lets menu_switch_page find the notebook from an item, and menu_detacher clears
  // the pointer when the menu goes.
  rux_menu_attach_to_widget(RUX_MENU(notebook->popup_menu), as_widget(notebook), menu_detacher);
}

void rux_notebook_popup_disable(RuxNotebook *notebook) {
  CHECK_NOTEBOOK();
  if (!notebook->popup_menu) return;
  // The labels are taken out of their items before the menu is destroyed, so that labels from the
  // application outlive it and can be used when the pop-up is enabled again.
  for (IlvoList *node = notebook->pages; node; node = node->next) {
    RuxNotebookPage *page = page_of(node);
    if (!page->menu_label || !page->menu_label->parent) continue;
    RuxWidget *item = page->menu_label->parent;
    rux_widget_unparent(page->menu_label);
    // Unparenting the label alone leaves the item still pointing at it, so the link is cut by hand
    // before the item is destroyed.
    RUX_BIN(item)->child = nullptr;
    if (page->default_menu_label) page->menu_label = nullptr;
  }
  // popup_menu is not cleared here: that is left to menu_detacher, which checks that it still
  // points at this menu.
  rux_widget_destroy(notebook->popup_menu);
}

RuxWidget *rux_notebook_get_tab_label(RuxNotebook *notebook, RuxWidget *child) {
  ilvo_return_val_if_fail(notebook != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_NOTEBOOK (notebook), NULL);
  ilvo_return_val_if_fail(child != NULL, NULL);
  RuxNotebookPage *page = page_of_child(notebook, child);
  // A default label is not handed out, so NULL tells the caller that the application has set none.
  if (!page || page->default_tab_label) return nullptr;
  return page->tab_label;
}

void rux_notebook_set_tab_label(RuxNotebook *notebook, RuxWidget *child, RuxWidget *tab_label) {
  CHECK_CHILD();
  RuxNotebookPage *page = page_of_child(notebook, child);
  if (!page) return;
  RuxWidget *widget = as_widget(notebook);
  // The old label has to leave before the new one takes its place on the page.
  if (page->tab_label) rux_widget_unparent(page->tab_label);
  if (tab_label) {
    page->default_tab_label = FALSE;
    page->tab_label = tab_label;
    rux_widget_set_parent(tab_label, widget);
  } else {
    // Going back to the default makes the numbered label at once if the tabs are shown; otherwise
    // update_labels makes it when they are.
    page->default_tab_label = TRUE;
    page->tab_label = nullptr;
    if (notebook->show_tabs) {
      // Counts in tab order with hidden pages included, as update_labels does, so both arrive at
      // the same number.
      ilvouint number = 0;
      for (IlvoList *node : tab_order(notebook)) {
        number++;
        if (page_of(node) == page) break;
      }
      ilvochar name[32];
      page_name(number, name);
      page->tab_label = rux_label_new(name);
      rux_widget_set_parent(page->tab_label, widget);
    }
  }
  if (notebook->show_tabs && child_visible(page) && page->tab_label) {
    rux_widget_show(page->tab_label);
    rux_widget_queue_resize(widget);
  }
}

void rux_notebook_set_tab_label_text(RuxNotebook *notebook, RuxWidget *child,
                                     const ilvochar *tab_text) {
  CHECK_CHILD();
  // NULL as text brings back the numbered default label.
  rux_notebook_set_tab_label(notebook, child, tab_text ? rux_label_new(tab_text) : nullptr);
}

RuxWidget *rux_notebook_get_menu_label(RuxNotebook *notebook, RuxWidget *child) {
  ilvo_return_val_if_fail(notebook != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_NOTEBOOK (notebook), NULL);
  ilvo_return_val_if_fail(child != NULL, NULL);
  RuxNotebookPage *page = page_of_child(notebook, child);
  // As for the tab label, a default one is reported as NULL.
  if (!page || page->default_menu_label) return nullptr;
  return page->menu_label;
}

void rux_notebook_set_menu_label(RuxNotebook *notebook, RuxWidget *child,
                                 RuxWidget *menu_label) {
  CHECK_CHILD();
  RuxNotebookPage *page = page_of_child(notebook, child);
  if (!page) return;
  if (page->menu_label) {
    menu_item_remove(notebook, page);
    // Taking the label out of its item clears the pointer of a default label, so what is left here
    // is the application's label with the notebook's reference on it.
    if (!page->default_menu_label && page->menu_label) rux_widget_unref(page->menu_label);
  }
  if (menu_label) {
    page->menu_label = menu_label;
    // The same ownership as for a label passed at insertion: one reference held by the notebook
    // until the label is replaced or the page removed.
    rux_widget_ref(menu_label);
    rux_object_sink(reinterpret_cast<RuxObject *>(menu_label));
    page->default_menu_label = FALSE;
  } else {
    page->menu_label = nullptr;
    page->default_menu_label = TRUE;
  }
  if (notebook->popup_menu) menu_item_create(notebook, page);
}

void rux_notebook_set_menu_label_text(RuxNotebook *notebook, RuxWidget *child,
                                      const ilvochar *menu_text) {
  CHECK_CHILD();
  rux_notebook_set_menu_label(notebook, child, menu_text ? rux_label_new(menu_text) : nullptr);
}

void rux_notebook_query_tab_label_packing(RuxNotebook *notebook, RuxWidget *child,
                                          ilvoboolean *expand, ilvoboolean *fill,
                                          RuxPackType *pack_type) {
  CHECK_CHILD();
  RuxNotebookPage *page = page_of_child(notebook, child);
  if (!page) return;
  // Any of the three result pointers may be NULL if the caller does not want that value.
  if (expand) *expand = page->tab_expand;
  if (fill) *fill = page->tab_fill;
  if (pack_type) *pack_type = RuxPackType(page->tab_pack);
}

namespace {
// Rebuilds a page's menu item after its tab position changed.
void rebuild_menu_item(RuxNotebook *nb, RuxNotebookPage *page) {
  if (!nb->popup_menu) return;
  RuxWidget *label = page->menu_label;
  if (label && !page->default_menu_label) {
    // The extra reference keeps the application's label alive between leaving the old item and
    // entering the new one.
    rux_widget_ref(label);
    menu_item_remove(nb, page);
    page->menu_label = label;
    menu_item_create(nb, page);
    rux_widget_unref(label);
  } else {
    // A default label is thrown away with its item and made anew, so the callers run update_labels
    // afterwards to give it its final text.
    menu_item_remove(nb, page);
    menu_item_create(nb, page);
  }
  rux_widget_queue_resize(nb->popup_menu);
}
}  // namespace

void rux_notebook_set_tab_label_packing(RuxNotebook *notebook, RuxWidget *child,
                                        ilvoboolean expand, ilvoboolean fill,
                                        RuxPackType pack_type) {
  CHECK_CHILD();
  RuxNotebookPage *page = page_of_child(notebook, child);
  if (!page) return;
  // Reduced to 0 or 1 for comparison with the stored flags. A packing other than RUX_PACK_END
  // counts as START.
  ilvouint e = expand != FALSE, f = fill != FALSE, p = pack_type == RUX_PACK_END;
  if (page->tab_expand == e && page->tab_fill == f && page->tab_pack == p) return;
  page->tab_expand = e;
  page->tab_fill = f;
  // Only the packing changes the tab order, and with it the place in the menu and the page
  // numbers; expand and fill affect the layout alone.
  if (page->tab_pack != p) {
    page->tab_pack = p;
    rebuild_menu_item(notebook, page);
    update_labels(notebook);
  }
  if (notebook->show_tabs) {
    tabs_layout(notebook);
    expose_tabs(notebook);
  }
}

void rux_notebook_reorder_child(RuxNotebook *notebook, RuxWidget *child, ilvoint position) {
  CHECK_CHILD();
  ilvo_return_if_fail(RUX_IS_WIDGET (child));
  IlvoList *node = node_of_child(notebook, child);
  if (!node) return;
  if (ilvo_list_position(notebook->pages, node) == position) return;
  RuxNotebookPage *page = page_of(node);
  notebook->pages = ilvo_list_remove_link(notebook->pages, node);
  ilvo_list_free_1(node);
  // Counted without the moved page, so the position is the index it ends up with: in A, B, C, D,
  // moving A to 2 inserts it into B, C, D and gives B, C, A, D.
  ilvoint remaining = ilvoint(ilvo_list_length(notebook->pages));
  // A negative position moves the page to the front, unlike in insertion, where it means the end.
  // One past the end is cut to the last place.
  if (position <= 0 || remaining == 0) position = 0;
  if (position > remaining) position = remaining;
  notebook->pages = ilvo_list_insert(notebook->pages, page, position);
  // The node was replaced: point the saved nodes at the new one.
  IlvoList *moved = ilvo_list_find(notebook->pages, page);
  if (notebook->first_shown_tab == node) notebook->first_shown_tab = moved;
  if (notebook->focused_tab == node) notebook->focused_tab = moved;
  // The page's place in tab order may have changed, so its menu item moves along; the renumbering
  // comes after, when list and menu agree.
  rebuild_menu_item(notebook, page);
  update_labels(notebook);
  if (notebook->show_tabs) {
    tabs_layout(notebook);
    expose_tabs(notebook);
  }
}
