// The tool bar: equal button sizes, spaces and widget elements along either
// orientation, element order, the display style switch, tips, the kinds of
// button, the space line on the screen, and the elements' lifetime.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "ruxlib/core/toolkit_child.h"
#include "ruxlib/core/window_test.h"
#include "ruxlib/widgets/basic/basic_widgets.h"

// Builds tool bars on a live X server and compares what the toolkit reports (requests,
// allocations, flags, tip data, pixels) with figures worked out from the sizes handed in. The
// bodies run through in_child and call start_toolkit before creating a widget. Two views of a bar
// are used: elements() gives the widgets a container walk reaches, while record_of() and direct
// list access read the bar's own records, which include spaces. A bar that never gets a parent is
// ended with discard(); the one placed in a window goes with that window.
RUX_TEST_X_SERVER();

namespace {

using basictest::discard;
using basictest::fixed_leaf;
using basictest::request;

RuxToolbar *bar_of(RuxWidget *widget) { return RUX_TOOLBAR(widget); }

// The walk takes a plain C callback, so the lambda captures nothing and the vector travels through
// the data pointer. Spaces contribute no entry, so the result can be shorter than num_children.
std::vector<RuxWidget *> elements(RuxWidget *toolbar) {
  std::vector<RuxWidget *> out;
  rux_container_forall(
      RUX_CONTAINER(toolbar),
      [](RuxWidget *w, ilvopointer data) { static_cast<std::vector<RuxWidget *> *>(data)->push_back(w); },
      &out);
  return out;
}

// Searches the bar's records by widget pointer and returns the bar's own record, not a copy, or
// nullptr when no record holds the widget.
RuxToolbarChild *record_of(RuxWidget *toolbar, RuxWidget *widget) {
  for (IlvoList *l = bar_of(toolbar)->children; l; l = l->next)
    if (static_cast<RuxToolbarChild *>(l->data)->widget == widget)
      return static_cast<RuxToolbarChild *>(l->data);
  return nullptr;
}

// The connected data must point to an int that outlives the connection.
void count_click(RuxWidget *, ilvopointer data) { ++*static_cast<int *>(data); }

}  // namespace

// Buttons share the largest button size, spaces add their length and widget
// elements keep their own size; across the bar everything is centred.
TEST(Toolbar, RequestAndAllocationInBothOrientations) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    for (RuxOrientation orientation : {RUX_ORIENTATION_HORIZONTAL, RUX_ORIENTATION_VERTICAL}) {
      SCOPED_TRACE(orientation);
      const bool horizontal = orientation == RUX_ORIENTATION_HORIZONTAL;
      RuxWidget *toolbar = rux_toolbar_new(orientation, RUX_TOOLBAR_ICONS);
      // The border lies on both sides, so it adds 4 to each dimension of the request and moves the
      // first element in by 2.
      rux_container_set_border_width(RUX_CONTAINER(toolbar), 2);
      RuxToolbar *bar = bar_of(toolbar);
      std::vector<RuxWidget *> buttons;
      // The leaves are 30x10, 40x20 and 35x15. The middle one is largest both ways, so its button
      // sets the shared size, and a bar that took the first or last button's size would fail.
      for (int w : {30, 40, 35})
        buttons.push_back(rux_toolbar_append_item(bar, "x", NULL, NULL, fixed_leaf(w, w - 20),
                                                  NULL, NULL));
      rux_toolbar_append_space(bar);
      RuxWidget *own = fixed_leaf(7, 9);
      rux_toolbar_append_widget(bar, own, NULL, NULL);
      rux_widget_show(toolbar);

      RuxRequisition widest = request(buttons[1]);
      for (RuxWidget *b : buttons) EXPECT_LE(request(b).width, widest.width);
      RuxRequisition r = request(toolbar);
      EXPECT_EQ(bar->button_max_width, widest.width);
      EXPECT_EQ(bar->button_max_height, widest.height);
      if (horizontal) {
        // Along the bar the lengths add up: three shared button widths, 5 for the space at its
        // initial size, 7 for the leaf and 4 for the border. Across it only the largest element
        // counts, plus the border.
        EXPECT_EQ(r.width, 3 * widest.width + 5 + 7 + 4);
        EXPECT_EQ(r.height, std::max<int>(widest.height, 9) + 4);
      } else {
        EXPECT_EQ(r.width, std::max<int>(widest.width, 7) + 4);
        EXPECT_EQ(r.height, 3 * widest.height + 5 + 9 + 4);
      }

      // The bar gets 20 pixels more than it asked for in each direction. Along the bar the surplus
      // stays unused after the last element; across it, it is split evenly. The casts are needed
      // because braces do not allow narrowing from int.
      RuxAllocation a = {10, 20, ilvouint16(r.width + 20), ilvouint16(r.height + 20)};
      rux_widget_size_allocate(toolbar, &a);
      // Running position of the next element on the bar's axis, starting inside the border. The
      // cross position needs no border term, since equal borders leave the centre where it was: a
      // horizontal bar's buttons land at y = 20 + 24 / 2 = 32.
      int along = (horizontal ? a.x : a.y) + 2;
      for (RuxWidget *b : buttons) {
        EXPECT_EQ(b->allocation.width, widest.width);
        EXPECT_EQ(b->allocation.height, widest.height);
        EXPECT_EQ(horizontal ? b->allocation.x : b->allocation.y, along);
        EXPECT_EQ(horizontal ? b->allocation.y : b->allocation.x,
                  horizontal ? a.y + (a.height - widest.height) / 2
                             : a.x + (a.width - widest.width) / 2);
        along += horizontal ? widest.width : widest.height;
      }
      // The space has no widget to check, so it shows only as a gap before the leaf.
      along += 5;
      EXPECT_EQ(own->allocation.width, 7);
      EXPECT_EQ(own->allocation.height, 9);
      EXPECT_EQ(horizontal ? own->allocation.x : own->allocation.y, along);
      EXPECT_EQ(horizontal ? own->allocation.y : own->allocation.x,
                horizontal ? a.y + (a.height - 9) / 2 : a.x + (a.width - 7) / 2);

      // Growing the space from 5 to 11 must add 6 along the bar and nothing across it.
      rux_toolbar_set_space_size(bar, 11);
      EXPECT_EQ(request(toolbar).width - r.width, horizontal ? 6 : 0);
      EXPECT_EQ(request(toolbar).height - r.height, horizontal ? 0 : 6);
      discard(toolbar);
    }
  });
}

TEST(Toolbar, OrientationSignalSwitchesTheLayout) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *toolbar = rux_toolbar_new(RUX_ORIENTATION_HORIZONTAL, RUX_TOOLBAR_TEXT);
    RuxToolbar *bar = bar_of(toolbar);
    rux_toolbar_append_item(bar, "One", NULL, NULL, NULL, NULL, NULL);
    rux_toolbar_append_item(bar, "Two", NULL, NULL, NULL, NULL, NULL);
    rux_widget_show(toolbar);
    RuxRequisition h = request(toolbar);
    rux_toolbar_set_orientation(bar, RUX_ORIENTATION_VERTICAL);
    EXPECT_EQ(bar->orientation, RUX_ORIENTATION_VERTICAL);
    RuxRequisition v = request(toolbar);
    // Halving and doubling are exact only because the bar holds two equally sized buttons and has
    // no border or space: 2W by H becomes W by 2H.
    EXPECT_EQ(v.width, h.width / 2);
    EXPECT_EQ(v.height, h.height * 2);
    discard(toolbar);
  });
}

TEST(Toolbar, ElementOrderAndRemoval) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *toolbar = rux_toolbar_new(RUX_ORIENTATION_HORIZONTAL, RUX_TOOLBAR_BOTH);
    RuxToolbar *bar = bar_of(toolbar);
    RuxWidget *a = fixed_leaf(5, 5), *b = fixed_leaf(5, 5), *c = fixed_leaf(5, 5);
    RuxWidget *d = fixed_leaf(5, 5);
    // The order develops as item; item a; b item a; b space item a; b space c item a; and finally
    // d at the end. Insert positions count spaces too, which is why c at position 2 lands behind
    // the space.
    RuxWidget *item = rux_toolbar_append_item(bar, "Item", NULL, NULL, NULL, NULL, NULL);
    rux_toolbar_append_widget(bar, a, NULL, NULL);
    rux_toolbar_prepend_widget(bar, b, NULL, NULL);
    rux_toolbar_insert_space(bar, 1);
    rux_toolbar_insert_widget(bar, c, NULL, NULL, 2);
    rux_container_add(RUX_CONTAINER(toolbar), d);
    // Five widgets and one space; the count covers records, not widgets.
    EXPECT_EQ(bar->num_children, 6);
    EXPECT_EQ(elements(toolbar), (std::vector<RuxWidget *>{b, c, item, a, d}))
        << "the space has no widget; add appends";
    EXPECT_EQ(static_cast<RuxToolbarChild *>(ilvo_list_nth_data(bar->children, 1))->type,
              RUX_TOOLBAR_CHILD_SPACE);
    EXPECT_EQ(c->parent, toolbar);

    // The extra reference keeps c valid once the bar lets go of it, so that its parent can still
    // be read. It is given back after the destroy below.
    rux_object_ref(RUX_OBJECT(c));
    rux_container_remove(RUX_CONTAINER(toolbar), c);
    EXPECT_EQ(c->parent, nullptr);
    // Only c's record goes. The space stays, so the count is 5 while the walk finds four widgets.
    EXPECT_EQ(bar->num_children, 5);
    EXPECT_EQ(elements(toolbar), (std::vector<RuxWidget *>{b, item, a, d}));
    rux_widget_destroy(c);
    rux_object_unref(RUX_OBJECT(c));

    // Destroying the bar destroys its elements.
    bool destroyed = false;
    // Connected before the bar is discarded, with a flag that outlives the bar. The flag is read
    // straight after discard(), so the destruction must not wait for the main loop.
    rux_signal_connect(RUX_OBJECT(a), "destroy",
                       RUX_SIGNAL_FUNC(+[](RuxWidget *, ilvopointer flag) {
                         *static_cast<bool *>(flag) = true;
                       }),
                       &destroyed);
    discard(toolbar);
    EXPECT_TRUE(destroyed);
  });
}

// Icons and labels follow the style; switching to the current style leaves
// what the caller changed alone.
TEST(Toolbar, StyleShowsIconsTextOrBoth) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      RuxToolbarStyle style;
      bool icon, label;
    } cases[] = {{RUX_TOOLBAR_ICONS, true, false},
                 {RUX_TOOLBAR_TEXT, false, true},
                 {RUX_TOOLBAR_BOTH, true, true}};
    // Each starting style gets a fresh bar that then steps through all three styles in order. The
    // inner loop therefore ends on BOTH whatever the start, which the check after it depends on.
    for (const Case &initial : cases) {
      RuxWidget *toolbar = rux_toolbar_new(RUX_ORIENTATION_HORIZONTAL, initial.style);
      RuxToolbar *bar = bar_of(toolbar);
      RuxWidget *icon = fixed_leaf(16, 16);
      // Hidden beforehand, so that an icon seen under ICONS or BOTH was shown by the bar and not
      // left visible from its creation.
      rux_widget_hide(icon);
      RuxWidget *button = rux_toolbar_append_item(bar, "Open", NULL, NULL, icon, NULL, NULL);
      RuxWidget *plain = rux_toolbar_append_item(bar, "Plain", NULL, NULL, NULL, NULL, NULL);
      RuxToolbarChild *child = record_of(toolbar, button);
      ASSERT_NE(child, nullptr);
      EXPECT_EQ(child->icon, icon);
      ASSERT_NE(child->label, nullptr);
      EXPECT_EQ(bool(RUX_WIDGET_VISIBLE(icon)), initial.icon);
      EXPECT_EQ(bool(RUX_WIDGET_VISIBLE(child->label)), initial.label);
      // The icon sits above the text.
      IlvoList *box_children = RUX_BOX(child->label->parent)->children;
      // The check reads the icon's place in the box's child list, not its coordinates on the
      // screen.
      EXPECT_EQ(static_cast<RuxBoxChild *>(ilvo_list_last(box_children)->data)->widget, icon);
      for (const Case &next : cases) {
        rux_toolbar_set_style(bar, next.style);
        EXPECT_EQ(bar->style, next.style);
        EXPECT_EQ(bool(RUX_WIDGET_VISIBLE(icon)), next.icon) << next.style;
        EXPECT_EQ(bool(RUX_WIDGET_VISIBLE(child->label)), next.label) << next.style;
        // An item made without an icon keeps a null one through each switch, so changing the style
        // has to cope with records that lack it.
        EXPECT_EQ(record_of(toolbar, plain)->icon, nullptr);
      }
      // The bar is already in BOTH here. A switch that reapplied the style would show the label
      // again.
      rux_widget_hide(child->label);
      rux_toolbar_set_style(bar, RUX_TOOLBAR_BOTH);
      EXPECT_FALSE(RUX_WIDGET_VISIBLE(child->label)) << "the same style changes nothing";
      discard(toolbar);
    }
  });
}

TEST(Toolbar, ButtonKindsCallbacksReliefAndTips) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *toolbar = rux_toolbar_new(RUX_ORIENTATION_HORIZONTAL, RUX_TOOLBAR_TEXT);
    RuxToolbar *bar = bar_of(toolbar);
    int clicks = 0;
    // The two strings after the label become the tip's text and its private text, checked
    // separately further down.
    RuxWidget *push = rux_toolbar_append_item(bar, "Push", "Push it", "more", NULL,
                                              RUX_SIGNAL_FUNC(count_click), &clicks);
    RuxWidget *toggle = rux_toolbar_append_element(bar, RUX_TOOLBAR_CHILD_TOGGLEBUTTON, NULL,
                                                   "Toggle", NULL, NULL, NULL, NULL, NULL);
    RuxWidget *r1 = rux_toolbar_append_element(bar, RUX_TOOLBAR_CHILD_RADIOBUTTON, NULL, "R1",
                                               NULL, NULL, NULL, NULL, NULL);
    // For a radio element the widget argument is a member of the group to join, not content to
    // display. r2 joins r1's group, while r3 passes NULL and stays alone in its own.
    RuxWidget *r2 = rux_toolbar_append_element(bar, RUX_TOOLBAR_CHILD_RADIOBUTTON, r1, "R2",
                                               NULL, NULL, NULL, NULL, NULL);
    RuxWidget *r3 = rux_toolbar_append_element(bar, RUX_TOOLBAR_CHILD_RADIOBUTTON, NULL, "R3",
                                               NULL, NULL, NULL, NULL, NULL);
    rux_toolbar_append_space(bar);
    RuxWidget *own = fixed_leaf(5, 5);
    rux_toolbar_append_widget(bar, own, "Own tip", NULL);

    // A toggle button is also a button, and a radio button also a toggle button, so each kind is
    // checked together with the absence of the next more specific one.
    EXPECT_TRUE(RUX_IS_BUTTON(push) && !RUX_IS_TOGGLE_BUTTON(push));
    EXPECT_TRUE(RUX_IS_TOGGLE_BUTTON(toggle) && !RUX_IS_RADIO_BUTTON(toggle));
    EXPECT_FALSE(RUX_TOGGLE_BUTTON(toggle)->draw_indicator);
    EXPECT_FALSE(RUX_TOGGLE_BUTTON(r2)->draw_indicator);
    EXPECT_EQ(rux_radio_button_group(RUX_RADIO_BUTTON(r1)),
              rux_radio_button_group(RUX_RADIO_BUTTON(r2)));
    EXPECT_EQ(ilvo_slist_length(rux_radio_button_group(RUX_RADIO_BUTTON(r3))), 1u)
        << "a radio element without a group starts one";
    for (RuxWidget *w : {push, toggle, r1}) {
      EXPECT_FALSE(RUX_WIDGET_FLAGS(w) & RUX_CAN_FOCUS);
      EXPECT_TRUE(RUX_WIDGET_VISIBLE(w));
    }
    // Emits the click directly, without the pointer, so the callback has run by the time the
    // counter is read.
    rux_button_clicked(RUX_BUTTON(push));
    EXPECT_EQ(clicks, 1);

    RuxTooltipsData *tip = rux_tooltips_data_get(push);
    ASSERT_NE(tip, nullptr);
    EXPECT_STREQ(tip->tip_text, "Push it");
    EXPECT_STREQ(tip->tip_private, "more");
    // The tip belongs to the bar's own tooltips object, the same one that set_tooltips enables and
    // disables below.
    EXPECT_EQ(tip->tooltips, bar->tooltips);
    ASSERT_NE(rux_tooltips_data_get(own), nullptr);
    EXPECT_STREQ(rux_tooltips_data_get(own)->tip_text, "Own tip");
    // The toggle was appended without tip text, so no tip data is attached to it.
    EXPECT_EQ(rux_tooltips_data_get(toggle), nullptr);
    rux_toolbar_set_tooltips(bar, FALSE);
    EXPECT_FALSE(bar->tooltips->enabled);
    rux_toolbar_set_tooltips(bar, TRUE);
    EXPECT_TRUE(bar->tooltips->enabled);

    EXPECT_EQ(rux_toolbar_get_button_relief(bar), RUX_RELIEF_NORMAL);
    rux_toolbar_set_button_relief(bar, RUX_RELIEF_NONE);
    for (RuxWidget *w : {push, toggle, r1, r2, r3})
      EXPECT_EQ(rux_button_get_relief(RUX_BUTTON(w)), RUX_RELIEF_NONE);
    // The relief is remembered as well as applied: a button added after the change takes it too.
    RuxWidget *later = rux_toolbar_prepend_item(bar, "Later", NULL, NULL, NULL, NULL, NULL);
    EXPECT_EQ(rux_button_get_relief(RUX_BUTTON(later)), RUX_RELIEF_NONE);
    discard(toolbar);
  });
}

TEST(Toolbar, RefusesWrongWidgetArguments) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    RuxWidget *toolbar = rux_toolbar_new(RUX_ORIENTATION_HORIZONTAL, RUX_TOOLBAR_BOTH);
    RuxToolbar *bar = bar_of(toolbar);
    RuxWidget *leaf = fixed_leaf(5, 5);
    // Four refusals follow: a widget element without a widget, a plain button given one, a radio
    // element whose group member is no radio button, and a type outside the enumeration.
    EXPECT_EQ(rux_toolbar_append_element(bar, RUX_TOOLBAR_CHILD_WIDGET, NULL, NULL, NULL, NULL,
                                         NULL, NULL, NULL),
              nullptr);
    EXPECT_EQ(rux_toolbar_append_element(bar, RUX_TOOLBAR_CHILD_BUTTON, leaf, "B", NULL, NULL,
                                         NULL, NULL, NULL),
              nullptr);
    EXPECT_EQ(rux_toolbar_append_element(bar, RUX_TOOLBAR_CHILD_RADIOBUTTON, leaf, "R", NULL,
                                         NULL, NULL, NULL, NULL),
              nullptr);
    EXPECT_EQ(rux_toolbar_append_element(bar, RuxToolbarChildType(9), NULL, NULL, NULL, NULL,
                                         NULL, NULL, NULL),
              nullptr);
    rux_toolbar_set_style(bar, RuxToolbarStyle(7));
    // One critical message for each of the four refused elements and one for the invalid style.
    // The checks after it show that none of the five calls changed the bar.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 5u);
    EXPECT_EQ(bar->num_children, 0);
    EXPECT_EQ(bar->style, RUX_TOOLBAR_BOTH);
    // The refused calls did not take the leaf into the bar, so the test has to dispose of it
    // itself.
    discard(leaf);
    discard(toolbar);
  });
}

// A LINE space in a horizontal bar paints a vertical line over the middle
// of the button height, read back from the server.
TEST(Toolbar, SpaceLineIsPainted) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    RuxWidget *toolbar = rux_toolbar_new(RUX_ORIENTATION_HORIZONTAL, RUX_TOOLBAR_ICONS);
    RuxToolbar *bar = bar_of(toolbar);
    rux_container_add(RUX_CONTAINER(window), toolbar);
    // This button alone fixes button_max_height, from which the ends of the line are worked out.
    rux_toolbar_append_item(bar, NULL, NULL, NULL, fixed_leaf(40, 40), NULL, NULL);
    rux_toolbar_append_space(bar);
    rux_toolbar_set_space_size(bar, 10);
    rux_toolbar_set_space_style(bar, RUX_TOOLBAR_SPACE_LINE);
    rux_widget_show_all(window);
    // XGetImage fails with a BadMatch error on a window that is not viewable, so no pixel may be
    // read before this holds.
    ASSERT_TRUE(windowtest::settles([&] { return nox_window_is_viewable(window->window); }));
    auto *space = static_cast<RuxToolbarChild *>(ilvo_list_nth_data(bar->children, 1));
    // The space's position record follows its common part.
    const int *pos = reinterpret_cast<const int *>(space + 1);
    const int h = bar->button_max_height, xt = window->style->klass->xthickness;
    // Fetches a single pixel from the server, with coordinates relative to the top-level window. A
    // failed read yields 0.
    auto pixel = [&](int x, int y) {
      XImage *image = XGetImage(nox_display, noxtest::xid(window->window), x, y, 1, 1, AllPlanes,
                                ZPixmap);
      unsigned long value = image ? XGetPixel(image, 0, 0) : 0;
      if (image) XDestroyImage(image);
      return value;
    };
    // First column of the line, which is xt wide and centred in the 10-pixel space: with xt = 2 it
    // starts 4 pixels in.
    const int line_x = pos[0] + (10 - xt) / 2;
    // Sampled in the line's own column but near the top of the space, where the line does not
    // reach. With h = 50 the line runs from about 15 to 35, and the samples are taken at 1, 25, 13
    // and 37.
    const unsigned long background = pixel(line_x, pos[1] + 1);
    // Painting may come after the window becomes viewable, hence the wait. It must precede the two
    // checks below, which would also pass on a bar not yet painted.
    EXPECT_TRUE(windowtest::settles([&] { return pixel(line_x, pos[1] + h / 2) != background; }))
        << "line in the middle";
    EXPECT_EQ(pixel(line_x, pos[1] + h * 3 / 10 - 2), background) << "not above";
    EXPECT_EQ(pixel(line_x, pos[1] + h * 7 / 10 + 2), background) << "not below";
    // The bar is a child of the window and is destroyed with it, so it needs no discard().
    rux_widget_destroy(window);
  });
}
