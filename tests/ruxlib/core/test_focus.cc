// The default focus movement of containers: the Tab and arrow orders that
// follow the children's allocations, which children take part, how the
// move goes on inside a nested container and out of it, and when a
// container answers that the focus did not move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <ilvo/ilvostrfuncs.h>

#include "support/logcapture.h"
#include "test_widget_show_widgets.h"

RUX_TEST_X_SERVER();

namespace {

using namespace showtest;

// The widgets that were asked to take the focus, by name, in order.
std::vector<std::string> grabbed;

void note_grab(RuxWidget *widget, ilvopointer) { grabbed.push_back(widget->name); }

void name(RuxWidget *widget, const char *text) {
  ilvo_free(widget->name);
  widget->name = ilvo_strdup(text);
}

RuxWidget *focusable(RuxWidget *parent, const char *text, ilvoint16 x, ilvoint16 y,
                     ilvouint16 width = 20, ilvouint16 height = 20) {
  RuxWidget *leaf = new_leaf(parent, x, y, width, height);
  name(leaf, text);
  RUX_WIDGET_SET_FLAGS(leaf, RUX_CAN_FOCUS);
  rux_signal_connect(RUX_OBJECT(leaf), "grab_focus", RUX_SIGNAL_FUNC(note_grab), nullptr);
  return leaf;
}

// A box without a window of its own: it draws into its parent's window,
// and its children's allocations are in that window's coordinates.
void windowless_box_init(ilvopointer object, ilvopointer) {
  RUX_WIDGET_SET_FLAGS(static_cast<RuxWidget *>(object), RUX_NO_WINDOW);
}
void windowless_box_class_init(ilvopointer klass) {
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  widget_class->realize = RUX_WIDGET_CLASS(rux_type_class(RUX_TYPE_WIDGET))->realize;
}
RuxType windowless_box_get_type() {
  static RuxType type = 0;
  if (!type) {
    RuxTypeInfo info = {};
    info.type_name = const_cast<ilvochar *>("TestWindowlessBox");
    info.object_size = sizeof(TestBox);
    info.class_size = sizeof(RuxContainerClass);
    info.class_init_func = windowless_box_class_init;
    info.object_init_func = windowless_box_init;
    type = rux_type_unique(test_box_get_type(), &info);
  }
  return type;
}

RuxWidget *new_windowless_box(RuxWidget *parent, ilvoint16 x, ilvoint16 y, ilvouint16 width,
                              ilvouint16 height) {
  RuxWidget *box = rux_widget_new(windowless_box_get_type(), NULL);
  place(box, x, y, width, height);
  rux_container_add(RUX_CONTAINER(parent), box);
  return box;
}

// Points the focus chain from the top down to the widget, as taking the
// focus does; NULL clears the container's focus child.
void focus_on(RuxContainer *container, RuxWidget *widget) {
  if (!widget) {
    rux_container_set_focus_child(container, nullptr);
    return;
  }
  for (RuxWidget *child = widget; child->parent; child = child->parent)
    rux_container_set_focus_child(RUX_CONTAINER(child->parent), child);
}

RuxWidget *find_child(RuxContainer *container, const std::string &text) {
  for (IlvoList *node = box_of(container)->children; node; node = node->next) {
    auto *child = static_cast<RuxWidget *>(node->data);
    if (child->name && text == child->name) return child;
  }
  return nullptr;
}

// Moves the focus in one direction again and again from the start (NULL:
// no focus child) until the container answers that it did not move; the
// names that took the focus, separated by spaces.
std::string visit_order(RuxContainer *container, RuxDirectionType direction, RuxWidget *start) {
  std::string order;
  RuxWidget *focus = start;
  for (int step = 0; step < 10; step++) {
    focus_on(container, focus);
    grabbed.clear();
    if (!rux_container_focus(container, direction)) break;
    if (grabbed.size() != 1) return order + " <" + std::to_string(grabbed.size()) + " grabs>";
    if (!order.empty()) order += " ";
    order += grabbed[0];
    focus = find_child(container, grabbed[0]);
  }
  return order;
}

struct Geometry {
  const char *name;
  ilvoint16 x, y;
  ilvouint16 width, height;
};

struct OrderCase {
  const char *what;
  bool windowless;  // the children sit in a windowless box at (200, 0, 200, 300)
  std::vector<Geometry> children;
  const char *start;  // the focus child before the first move, or ""
  RuxDirectionType direction;
  const char *order;
};

TEST(FocusOrder, FollowsTheChildrensAllocations) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    const std::vector<Geometry> row = {
        {"a", 100, 10, 20, 20}, {"b", 10, 10, 20, 20}, {"c", 50, 10, 20, 20}};
    const std::vector<Geometry> same_place = {{"a", 10, 10, 20, 20}, {"b", 10, 10, 20, 20}};
    const std::vector<Geometry> higher_row = {{"a", 0, 10, 20, 20}, {"b", 300, 9, 20, 20}};
    // c d
    // a b
    const std::vector<Geometry> grid = {
        {"a", 0, 50, 50, 20}, {"b", 100, 50, 50, 20}, {"c", 0, 0, 50, 20}, {"d", 100, 0, 50, 20}};
    // The centre of f is at x = 100; l's at 60 lies behind it; a lies above
    // f, b below, both with their centres at 130.
    const std::vector<Geometry> down_from_f = {{"f", 80, 100, 40, 20},
                                               {"l", 40, 200, 40, 20},
                                               {"a", 110, 0, 40, 20},
                                               {"b", 90, 300, 80, 20}};
    // Centres at x = 120 and 270.
    const std::vector<Geometry> across_edge = {{"p", 100, 50, 40, 20}, {"q", 250, 100, 40, 20}};
    const OrderCase cases[] = {
        {"row", false, row, "", RUX_DIR_TAB_FORWARD, "b c a"},
        {"row", false, row, "", RUX_DIR_TAB_BACKWARD, "a c b"},
        {"same place", false, same_place, "", RUX_DIR_TAB_FORWARD, "a b"},
        {"same place", false, same_place, "", RUX_DIR_TAB_BACKWARD, "b a"},
        {"higher row", false, higher_row, "", RUX_DIR_TAB_FORWARD, "b a"},
        {"grid", false, grid, "", RUX_DIR_TAB_FORWARD, "c d a b"},
        {"grid", false, grid, "", RUX_DIR_TAB_BACKWARD, "b a d c"},
        // Up and down go by the horizontal centres, ties top first, and
        // drop what lies behind the focus child's centre.
        {"grid", false, grid, "", RUX_DIR_DOWN, "c a d b"},
        {"grid", false, grid, "", RUX_DIR_UP, "b d a c"},
        {"grid", false, grid, "", RUX_DIR_RIGHT, "c d a b"},
        {"grid", false, grid, "", RUX_DIR_LEFT, "b a d c"},
        {"down from f", false, down_from_f, "f", RUX_DIR_DOWN, "a b"},
        // Without a focus child the reference is the container's edge:
        // 0 in its own window, its allocation in a borrowed one.
        {"across the edge", false, across_edge, "", RUX_DIR_DOWN, "p q"},
        {"across the edge", true, across_edge, "", RUX_DIR_DOWN, "q"},
        {"across the edge", true, across_edge, "", RUX_DIR_UP, "q p"},
    };
    for (const OrderCase &c : cases) {
      RuxWidget *top = new_box(nullptr, 0, 0, 400, 300);
      RuxWidget *holder = c.windowless ? new_windowless_box(top, 200, 0, 200, 300) : top;
      RuxWidget *start = nullptr;
      for (const Geometry &g : c.children) {
        RuxWidget *child = focusable(holder, g.name, g.x, g.y, g.width, g.height);
        if (std::string(c.start) == g.name) start = child;
      }
      rux_widget_show_all(top);
      rux_widget_map(top);
      EXPECT_EQ(visit_order(RUX_CONTAINER(holder), c.direction, start), c.order)
          << c.what << ", direction " << c.direction;
      discard(top);
    }
  });
}

// A row of children at y = 10 in a mapped top-level box.
struct Row {
  RuxWidget *top = new_box(nullptr, 0, 0, 400, 300);
  RuxContainer *container = RUX_CONTAINER(top);
  Row() { name(top, "top"); }
  ~Row() { discard(top); }
  void map() {
    rux_widget_show_all(top);
    rux_widget_map(top);
  }
};

TEST(FocusMove, SkipsChildrenThatCannotTakePartAndIncludesInternalOnes) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Row row;
    RuxWidget *plain = new_leaf(row.top, 0, 10, 20, 20);  // cannot take the focus
    RuxWidget *hidden = focusable(row.top, "hidden", 50, 10);
    RuxWidget *insensitive = focusable(row.top, "insensitive", 100, 10);
    RuxWidget *below_insensitive = focusable(row.top, "below", 120, 10);
    focusable(row.top, "d", 150, 10);
    RuxWidget *internal = new_leaf(nullptr, 200, 10, 20, 20);
    name(internal, "internal");
    RUX_WIDGET_SET_FLAGS(internal, RUX_CAN_FOCUS);
    rux_signal_connect(RUX_OBJECT(internal), "grab_focus", RUX_SIGNAL_FUNC(note_grab), nullptr);
    rux_widget_set_parent(internal, row.top);
    box_of(row.container)->internal = internal;
    row.map();
    rux_widget_show(internal);  // showing all leaves internal children alone
    rux_widget_hide(hidden);
    RUX_WIDGET_UNSET_FLAGS(insensitive, RUX_SENSITIVE);
    RUX_WIDGET_UNSET_FLAGS(below_insensitive, RUX_PARENT_SENSITIVE);
    ASSERT_TRUE(RUX_WIDGET_DRAWABLE(plain));

    grabbed.clear();
    EXPECT_TRUE(rux_container_focus(row.container, RUX_DIR_TAB_FORWARD));
    EXPECT_EQ(grabbed, std::vector<std::string>{"d"});
    focus_on(row.container, find_child(row.container, "d"));
    grabbed.clear();
    EXPECT_TRUE(rux_container_focus(row.container, RUX_DIR_TAB_FORWARD));
    EXPECT_EQ(grabbed, std::vector<std::string>{"internal"});
    box_of(row.container)->internal = nullptr;
    rux_widget_unparent(internal);
  });
}

TEST(FocusMove, GoesOnInsideANestedContainerBeforeItsSiblings) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Row row;
    RuxWidget *inner = new_box(row.top, 0, 0, 200, 100);
    name(inner, "inner");
    RuxWidget *first = focusable(inner, "first", 0, 10);
    RuxWidget *second = focusable(inner, "second", 100, 10);
    focusable(row.top, "after", 0, 200);
    row.map();

    focus_on(row.container, first);
    grabbed.clear();
    EXPECT_TRUE(rux_container_focus(row.container, RUX_DIR_TAB_FORWARD));
    EXPECT_EQ(grabbed, std::vector<std::string>{"second"});

    // Leaving the nested container clears its focus child on the way.
    focus_on(row.container, second);
    grabbed.clear();
    EXPECT_TRUE(rux_container_focus(row.container, RUX_DIR_TAB_FORWARD));
    EXPECT_EQ(grabbed, std::vector<std::string>{"after"});
    EXPECT_EQ(RUX_CONTAINER(inner)->focus_child, nullptr);

    // Shift+Tab from the sibling enters the nested container from its end.
    focus_on(row.container, find_child(row.container, "after"));
    grabbed.clear();
    EXPECT_TRUE(rux_container_focus(row.container, RUX_DIR_TAB_BACKWARD));
    EXPECT_EQ(grabbed, std::vector<std::string>{"second"});
  });
}

TEST(FocusMove, AnswersFalseWhenTheFocusCannotMove) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    {
      // From the last child in the order the focus leaves the container.
      Row row;
      focusable(row.top, "a", 0, 10);
      RuxWidget *last = focusable(row.top, "b", 50, 10);
      row.map();
      focus_on(row.container, last);
      grabbed.clear();
      EXPECT_FALSE(rux_container_focus(row.container, RUX_DIR_TAB_FORWARD));
      EXPECT_TRUE(grabbed.empty());
      EXPECT_EQ(row.container->focus_child, nullptr);
      // A direction outside the six moves nothing.
      EXPECT_FALSE(rux_container_focus(row.container, RuxDirectionType(6)));
      EXPECT_TRUE(grabbed.empty());
    }
    {
      // Without children the focus child is kept; with none that can take
      // part it is lost.
      Row row;
      RuxWidget *stranger = new_leaf(nullptr, 0, 0, 10, 10);
      row.map();
      rux_container_set_focus_child(row.container, stranger);
      EXPECT_FALSE(rux_container_focus(row.container, RUX_DIR_TAB_FORWARD));
      EXPECT_EQ(row.container->focus_child, stranger);
      rux_container_set_focus_child(row.container, nullptr);
      discard(stranger);

      RuxWidget *hidden = focusable(row.top, "hidden", 0, 10);
      RuxWidget *insensitive = focusable(row.top, "insensitive", 50, 10);
      rux_widget_show(insensitive);
      RUX_WIDGET_UNSET_FLAGS(insensitive, RUX_SENSITIVE);
      focus_on(row.container, insensitive);
      EXPECT_FALSE(RUX_WIDGET_VISIBLE(hidden));
      EXPECT_FALSE(rux_container_focus(row.container, RUX_DIR_TAB_FORWARD));
      EXPECT_EQ(row.container->focus_child, nullptr);
    }
    {
      // An unmapped or insensitive container leaves its children alone.
      Row row;
      RuxWidget *a = focusable(row.top, "a", 0, 10);
      focusable(row.top, "b", 50, 10);
      grabbed.clear();
      rux_widget_show_all(row.top);
      focus_on(row.container, a);
      EXPECT_FALSE(rux_container_focus(row.container, RUX_DIR_TAB_FORWARD));
      EXPECT_EQ(row.container->focus_child, a);
      row.map();
      RUX_WIDGET_UNSET_FLAGS(row.top, RUX_SENSITIVE);
      EXPECT_FALSE(rux_container_focus(row.container, RUX_DIR_TAB_FORWARD));
      EXPECT_EQ(row.container->focus_child, a);
      EXPECT_TRUE(grabbed.empty());
    }
    ruxtest::LogCapture log;
    EXPECT_FALSE(rux_container_real_focus(nullptr, RUX_DIR_TAB_FORWARD));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "container != NULL")) << log.dump();
  });
}

TEST(FocusMove, AFocusableContainerTakesTheFocusItself) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Row row;
    RuxWidget *inner = new_box(row.top, 0, 0, 200, 100);
    name(inner, "inner");
    RUX_WIDGET_SET_FLAGS(inner, RUX_CAN_FOCUS);
    rux_signal_connect(RUX_OBJECT(inner), "grab_focus", RUX_SIGNAL_FUNC(note_grab), nullptr);
    focusable(inner, "child", 0, 10);
    row.map();
    grabbed.clear();
    EXPECT_TRUE(rux_container_focus(row.container, RUX_DIR_TAB_FORWARD));
    EXPECT_EQ(grabbed, std::vector<std::string>{"inner"});
  });
}

TEST(FocusMove, TakingTheFocusSetsTheChainAndScrollsTheFocusAdjustments) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Row row;
    auto *vadjustment =
        reinterpret_cast<RuxAdjustment *>(rux_adjustment_new(0, 0, 1000, 1, 10, 100));
    auto *hadjustment =
        reinterpret_cast<RuxAdjustment *>(rux_adjustment_new(0, 0, 1000, 1, 10, 100));
    rux_container_set_focus_vadjustment(row.container, vadjustment);
    rux_container_set_focus_hadjustment(row.container, hadjustment);
    rux_object_sink(RUX_OBJECT(vadjustment));
    rux_object_sink(RUX_OBJECT(hadjustment));
    RuxWidget *a = focusable(row.top, "a", 0, 10);
    RuxWidget *b = focusable(row.top, "b", 300, 500, 50, 30);
    RuxWidget *inner = new_box(row.top, 0, 700, 100, 50);
    RuxWidget *c = focusable(inner, "c", 0, 0);
    row.map();

    EXPECT_TRUE(rux_container_focus(row.container, RUX_DIR_TAB_FORWARD));
    EXPECT_EQ(row.container->focus_child, a);
    EXPECT_FLOAT_EQ(vadjustment->value, 0);

    EXPECT_TRUE(rux_container_focus(row.container, RUX_DIR_TAB_FORWARD));
    EXPECT_EQ(row.container->focus_child, b);
    EXPECT_FLOAT_EQ(vadjustment->value, 430);  // the page ends with b at 530
    EXPECT_FLOAT_EQ(hadjustment->value, 250);  // and at 350 across

    EXPECT_TRUE(rux_container_focus(row.container, RUX_DIR_TAB_FORWARD));
    EXPECT_EQ(row.container->focus_child, inner);
    EXPECT_EQ(RUX_CONTAINER(inner)->focus_child, c);
    EXPECT_FLOAT_EQ(vadjustment->value, 650);

    EXPECT_FALSE(rux_container_focus(row.container, RUX_DIR_TAB_FORWARD));
    EXPECT_EQ(row.container->focus_child, nullptr);
    EXPECT_EQ(RUX_CONTAINER(inner)->focus_child, nullptr);
  });
}

}  // namespace
