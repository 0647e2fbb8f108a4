// A widget's life: joining and leaving a parent with "parent_set", the
// parent's reference and the floating one, the refusals of set_parent,
// moving between parents with and without the windows, the "parent"
// argument, and the order of shutdown, "destroy" and finalize.
//
// TestBox is a container of one child, whose "add" and "remove" handlers
// adopt and release it with rux_widget_set_parent and rux_widget_unparent.  TestRecorder notes its
// unrealize, shutdown, destroy and finalize steps in a trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/logcapture.h"
#include "toolkit_child.h"

// Runs each case inside in_child, where the body starts the toolkit itself, and checks the widget
// calls by the words they leave behind. The handlers of both test classes and the signal handlers
// connected by watch append to one shared vector, so a test clears it just before the call it
// studies and then compares the whole list. That proves order and absence as well as presence.
// Many cases set the parent or the realized state by hand instead of through a container or a
// realize handler, which keeps unrelated steps out of the list.
RUX_TEST_X_SERVER();

namespace {

// Creation and setup also write here, so its content means something only after a clear.
std::vector<std::string> trace;

// Destroys a widget nobody adopted and drops the creator's floating
// reference.
void discard(RuxWidget *widget) {
  // Destroying has to come first: the sink may drop the last reference and free the widget, after
  // which the pointer could not be passed to anything.
  rux_widget_destroy(widget);
  rux_object_sink(RUX_OBJECT(widget));
}

// The container must stay the first member, because the handlers cast between the two pointer
// types. The child pointer holds no reference of its own; that belongs to the parent link made by
// rux_widget_set_parent. Nothing here initialises it, so box_forall relies on a new instance
// starting out zeroed.
struct TestBox {
  RuxContainer container;
  RuxWidget *child;
};

void box_add(RuxContainer *container, RuxWidget *child) {
  trace.push_back("add");
  // The "parent_set" signal is emitted inside this call, so its handlers run before the box has
  // stored the child. That is why "add" comes before "parent_set null now box" in the expected
  // lists.
  rux_widget_set_parent(child, RUX_WIDGET(container));
  reinterpret_cast<TestBox *>(container)->child = child;
}

void box_remove(RuxContainer *container, RuxWidget *child) {
  trace.push_back("remove");
  // The slot is emptied before unparenting because that call can drop the last reference;
  // otherwise box_forall could hand out a freed child.
  reinterpret_cast<TestBox *>(container)->child = nullptr;
  rux_widget_unparent(child);
}

// The unnamed flag is ignored, so the child is reported either way, and an empty box makes no call
// at all.
void box_forall(RuxContainer *container, ilvoboolean, RuxCallback callback, ilvopointer data) {
  if (RuxWidget *child = reinterpret_cast<TestBox *>(container)->child) callback(child, data);
}

// Like a widget with a window of its own: the window goes with unrealize.
void drop_window(RuxWidget *widget) {
  // Widgets that never got a window pass through untouched, and the pointer is cleared so that a
  // second call does nothing. The realized flag is not changed here; the tests expect the library
  // to have cleared it afterwards.
  if (widget->window) nox_window_destroy(widget->window);
  widget->window = nullptr;
}

void box_class_init(ilvopointer klass) {
  auto *box_class = static_cast<RuxContainerClass *>(klass);
  box_class->add = box_add;
  box_class->remove = box_remove;
  box_class->forall = box_forall;
  // The unrealize slot belongs to the widget level of the class, so it is reached through the
  // embedded parent class.
  box_class->parent_class.unrealize = drop_window;
}

RuxType test_box_get_type() {
  static RuxType type = 0;
  // Registration happens on the first call only, and later calls return the cached type. The class
  // size is that of the plain container class because the box fills existing slots and adds none.
  if (!type) {
    RuxTypeInfo info = {};
    info.type_name = "TestBox";
    info.object_size = sizeof(TestBox);
    info.class_size = sizeof(RuxContainerClass);
    info.class_init_func = box_class_init;
    type = rux_type_unique(RUX_TYPE_CONTAINER, &info);
  }
  return type;
}

TestBox *new_box() {
  return reinterpret_cast<TestBox *>(rux_widget_new(test_box_get_type(), NULL));
}
RuxWidget *W(TestBox *box) { return RUX_WIDGET(box); }

// The recorder chains each step to the widget's own handler.
RuxObjectClass *widget_class = nullptr;

void recorder_shutdown(RuxObject *object) {
  // The note is made before chaining, so whatever the base handler sets off, such as "remove" and
  // "unrealize", is listed after "shutdown".
  trace.push_back("shutdown");
  widget_class->shutdown(object);
}
void recorder_destroy(RuxObject *object) {
  trace.push_back("class destroy");
  widget_class->destroy(object);
  auto *widget = reinterpret_cast<RuxWidget *>(object);
  // The style is read after the base handler returns, so the entry tells whether that handler
  // released it. The instance still exists at this point, as finalizing is a later step.
  trace.push_back(widget->style ? "style kept" : "style released");
}
void recorder_finalize(RuxObject *object) {
  // Noted before chaining, since the object must not be used once the base handler has run. The
  // weak reference's "finalized" entry follows this one in the expected lists.
  trace.push_back("finalize");
  widget_class->finalize(object);
}
// Unlike the other three handlers this one does not chain up; dropping the window is all it does.
void recorder_unrealize(RuxWidget *widget) {
  trace.push_back("unrealize");
  drop_window(widget);
}

void recorder_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  // The base class is looked up here, before the first recorder exists, so the handlers can rely
  // on the pointer. Chaining through the instance's own class instead would call the same handler
  // again without end.
  widget_class = static_cast<RuxObjectClass *>(rux_type_class(RUX_TYPE_WIDGET));
  object_class->shutdown = recorder_shutdown;
  object_class->destroy = recorder_destroy;
  object_class->finalize = recorder_finalize;
  static_cast<RuxWidgetClass *>(klass)->unrealize = recorder_unrealize;
}

RuxType test_recorder_get_type() {
  static RuxType type = 0;
  if (!type) {
    RuxTypeInfo info = {};
    info.type_name = "TestRecorder";
    info.object_size = sizeof(RuxWidget);
    info.class_size = sizeof(RuxWidgetClass);
    info.class_init_func = recorder_class_init;
    type = rux_type_unique(RUX_TYPE_WIDGET, &info);
  }
  return type;
}

RuxWidget *new_recorder() { return rux_widget_new(test_recorder_get_type(), NULL); }

// Any parent is written as "box", whichever one it is. A move between two boxes therefore reads as
// "parent_set box now null" and then "parent_set null now box", and the tests check the actual
// parent separately.
void on_parent_set(RuxWidget *widget, RuxWidget *previous, ilvopointer) {
  trace.push_back(std::string("parent_set ") + (previous ? "box" : "null") + " now " +
                  (widget->parent ? "box" : "null"));
}
// Each suffix appears only if that state still holds when the signal runs. A bare "destroy
// handler" thus proves that the widget was already unparented, hidden and unrealized.
void on_destroy(RuxWidget *widget, ilvopointer) {
  trace.push_back(std::string("destroy handler") + (widget->parent ? " parented" : "") +
                  (RUX_WIDGET_VISIBLE(widget) ? " visible" : "") +
                  (RUX_WIDGET_REALIZED(widget) ? " realized" : ""));
}
void note_finalized(ilvopointer) { trace.push_back("finalized"); }

void watch(RuxWidget *widget) {
  rux_signal_connect(RUX_OBJECT(widget), "parent_set", RUX_SIGNAL_FUNC(on_parent_set), nullptr);
  rux_signal_connect(RUX_OBJECT(widget), "destroy", RUX_SIGNAL_FUNC(on_destroy), nullptr);
}

// A realized widget with an X window of its own inside its parent's
// window (or the root).
void realize_with_window(RuxWidget *widget) {
  NoxWindowAttr attributes{};
  attributes.width = 10;
  attributes.height = 10;
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.window_type = NOX_WINDOW_CHILD;
  // The parent must have its window before this is called, because a null parent window places the
  // new one under the root.
  widget->window =
      nox_window_new(widget->parent ? widget->parent->window : nullptr, &attributes, 0);
  // No realize handler runs here, so the flag is set by hand to match the window just made.
  RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);
}

TEST(WidgetParent, SetParentSinksAndUnparentDropsTheReference) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    TestBox *box = new_box();
    RuxWidget *child = new_recorder();
    watch(child);
    rux_object_weakref(RUX_OBJECT(child), note_finalized, nullptr);
    // The sizes differ from 1 so that the reset shows: after unparenting, the position 4, 5 is
    // kept while 30 by 40 becomes 1 by 1.
    child->allocation = {4, 5, 30, 40};
    trace.clear();

    rux_widget_unparent(child);  // no parent: nothing, no emission
    EXPECT_TRUE(trace.empty());

    rux_widget_set_parent(child, W(box));
    EXPECT_EQ(child->parent, W(box));
    EXPECT_FALSE(RUX_OBJECT_FLOATING(child));
    // The parent's reference is added and the floating one dropped, so the count ends where it
    // began: 1 + 1 - 1 = 1.
    EXPECT_EQ(RUX_OBJECT(child)->ref_count, 1u);
    EXPECT_EQ(trace, (std::vector<std::string>{"parent_set null now box"}));

    // With this second reference the child outlives the unparenting, and its fields can still be
    // read with the count back at 1.
    rux_widget_ref(child);
    trace.clear();
    rux_widget_unparent(child);
    EXPECT_EQ(trace, (std::vector<std::string>{"parent_set box now null"}));
    EXPECT_EQ(child->parent, nullptr);
    EXPECT_EQ(child->allocation.x, 4);
    EXPECT_EQ(child->allocation.y, 5);
    EXPECT_EQ(child->allocation.width, 1);
    EXPECT_EQ(child->allocation.height, 1);
    EXPECT_EQ(RUX_OBJECT(child)->ref_count, 1u);

    // Held by nobody else, the child goes with its parent's reference.
    rux_widget_set_parent(child, W(box));
    // Parenting again raised the count to 2, and this leaves only the parent's reference. The next
    // unparent is therefore the end of the child, which must not be touched after it.
    rux_widget_unref(child);
    trace.clear();
    rux_widget_unparent(child);
    // Neither "remove" nor "unrealize" is listed, because the box's handler was bypassed and the
    // child was never realized. The parent change is announced while the widget is still alive.
    EXPECT_EQ(trace, (std::vector<std::string>{"parent_set box now null", "shutdown",
                                               "destroy handler", "class destroy",
                                               "style released", "finalize", "finalized"}));
    discard(W(box));
  });
}

TEST(WidgetParent, SetParentRefusals) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    TestBox *box = new_box();
    TestBox *other = new_box();
    RuxWidget *child = new_recorder();
    RuxWidget *top = new_recorder();
    RUX_WIDGET_SET_FLAGS(top, RUX_TOPLEVEL);
    RuxObject *not_a_widget = rux_object_new(RUX_TYPE_ADJUSTMENT, NULL);
    rux_widget_set_parent(child, W(box));
    struct Case {
      RuxWidget *widget;
      RuxWidget *parent;
      const char *expression;
    };
    // Each row breaks one precondition and names the text of the assertion expected to fail. The
    // child already has a parent for the first row, and the cast in the fourth passes an
    // adjustment off as a widget.
    const Case cases[] = {
        {child, W(other), "widget->parent == NULL"},
        {top, W(box), "!RUX_WIDGET_TOPLEVEL (widget)"},
        {W(other), nullptr, "parent != NULL"},
        {W(other), reinterpret_cast<RuxWidget *>(not_a_widget), "RUX_IS_WIDGET (parent)"},
        {W(other), W(other), "widget != parent"},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.expression);
      // A fresh capture for each row keeps a message from one refusal from satisfying the next.
      ruxtest::LogCapture log;
      RuxWidget *before = c.widget->parent;
      rux_widget_set_parent(c.widget, c.parent);
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, c.expression)) << log.dump();
      EXPECT_EQ(c.widget->parent, before);
    }
    rux_object_unref(not_a_widget);
    // The box took over this child's floating reference, so destroying is enough. The other three
    // widgets never gained a parent and still need discard.
    rux_widget_destroy(child);
    discard(top);
    discard(W(other));
    discard(W(box));
  });
}

TEST(WidgetParent, ParentArgumentAddsToTheContainer) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    TestBox *box = new_box();
    RuxWidget *child = rux_widget_new(test_recorder_get_type(), "parent", box, NULL);
    EXPECT_EQ(child->parent, W(box));
    // The box's own pointer is set only by its "add" handler, so this tells a real container add
    // from a bare rux_widget_set_parent.
    EXPECT_EQ(box->child, child);
    RuxArg arg{};
    arg.name = const_cast<char *>("parent");
    rux_widget_get(child, &arg);
    EXPECT_EQ(RUX_VALUE_OBJECT(arg), RUX_OBJECT(box));
    rux_widget_destroy(child);
    discard(W(box));
  });
}

TEST(WidgetParent, ReparentKeepsWindowsOnlyBetweenRealizedParents) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    TestBox *from = new_box();
    TestBox *to = new_box();
    realize_with_window(W(from));
    realize_with_window(W(to));
    RuxWidget *child = new_recorder();
    rux_widget_set_parent(child, W(from));
    realize_with_window(child);
    NoxWindow *window = child->window;
    watch(child);

    trace.clear();
    rux_widget_reparent(child, W(from));  // the current parent: nothing
    EXPECT_TRUE(trace.empty());

    rux_widget_reparent(child, W(to));
    // No "unrealize" appears between leaving and joining. The same window is kept and moved under
    // the new parent's window, as the checks below confirm.
    EXPECT_EQ(trace, (std::vector<std::string>{"remove", "parent_set box now null", "add",
                                               "parent_set null now box"}));
    EXPECT_EQ(child->parent, W(to));
    EXPECT_TRUE(RUX_WIDGET_REALIZED(child));
    EXPECT_EQ(child->window, window);
    EXPECT_EQ(nox_window_get_parent(window), W(to)->window);
    EXPECT_FALSE(RUX_WIDGET_IN_REPARENT(child));

    // Into an unrealized container the windows go.
    TestBox *cold = new_box();
    trace.clear();
    rux_widget_reparent(child, W(cold));
    // The windows go after the box has let go of the child but before the parent link is cut, so
    // the unrealize handler still sees a parent.
    EXPECT_EQ(trace, (std::vector<std::string>{"remove", "unrealize", "parent_set box now null",
                                               "add", "parent_set null now box"}));
    EXPECT_FALSE(RUX_WIDGET_REALIZED(child));
    EXPECT_EQ(child->window, nullptr);

    ruxtest::LogCapture log;
    RuxWidget *orphan = new_recorder();
    // The recorder is a widget but no container, so the child must stay where it is. The second
    // refusal below concerns the widget being moved, which has no parent to leave.
    rux_widget_reparent(child, orphan);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "RUX_IS_CONTAINER (new_parent)")) << log.dump();
    EXPECT_EQ(child->parent, W(cold));
    rux_widget_reparent(orphan, W(to));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "widget->parent != NULL")) << log.dump();
    discard(orphan);
    rux_widget_destroy(child);
    for (TestBox *box : {from, to, cold}) discard(W(box));
  });
}

TEST(WidgetDestroy, StepsRunInTheirFixedOrder) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    TestBox *box = new_box();
    realize_with_window(W(box));
    RuxWidget *child = new_recorder();
    rux_widget_set_parent(child, W(box));
    realize_with_window(child);
    RUX_WIDGET_SET_FLAGS(child, RUX_VISIBLE);
    rux_widget_set(child, "name", "doomed", "width", 3, "events", NOX_EXPOSURE_MASK, NULL);
    watch(child);
    rux_object_weakref(RUX_OBJECT(child), note_finalized, nullptr);
    RuxWidget *pointer = child;
    // When "destroy" is emitted, rux_widget_destroyed writes null through the address it was
    // given, so the local variable must outlive the widget's destruction.
    rux_signal_connect(RUX_OBJECT(child), "destroy", RUX_SIGNAL_FUNC(rux_widget_destroyed),
                       &pointer);

    rux_widget_ref(child);  // to look at it after the destruction
    trace.clear();
    rux_widget_destroy(child);
    // Unparenting and unrealizing belong to the shutdown step, so user handlers for "destroy" meet
    // a widget already detached. The style is released only later, in the class handler.
    EXPECT_EQ(trace, (std::vector<std::string>{"shutdown", "remove", "unrealize",
                                               "parent_set box now null", "destroy handler",
                                               "class destroy", "style released"}));
    EXPECT_EQ(pointer, nullptr);
    EXPECT_TRUE(RUX_OBJECT_DESTROYED(child));
    EXPECT_EQ(child->parent, nullptr);
    EXPECT_FALSE(RUX_WIDGET_VISIBLE(child));
    EXPECT_FALSE(RUX_WIDGET_REALIZED(child));
    EXPECT_EQ(child->style, nullptr);

    trace.clear();
    rux_widget_unref(child);
    // Dropping the last reference of a destroyed widget only finalizes it; shutdown and destroy
    // are not run a second time.
    EXPECT_EQ(trace, (std::vector<std::string>{"finalize", "finalized"}));
    discard(W(box));
  });
}

struct LateWidget {
  RuxWidget widget;
};

void late_set_arg(RuxObject *, RuxArg *, ilvouint) {}

void late_class_init(ilvopointer klass) {
  static_cast<RuxObjectClass *>(klass)->set_arg = late_set_arg;
  // An argument marked for construction leaves a new object unconstructed until it receives a
  // value, which is the state the test below needs.
  rux_object_add_arg_type("TestLate::seed", RUX_TYPE_INT, RUX_ARG_READWRITE | RUX_ARG_CONSTRUCT, 1);
}

TEST(WidgetDestroy, RefusesAnUnconstructedWidget) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxTypeInfo info = {};
    info.type_name = "TestLate";
    info.object_size = sizeof(LateWidget);
    info.class_size = sizeof(RuxWidgetClass);
    info.class_init_func = late_class_init;
    RuxType late = rux_type_unique(RUX_TYPE_WIDGET, &info);
    // Allocating through the type system skips the construction that rux_widget_new would
    // complete, hence the assertion on the next line.
    auto *widget = static_cast<RuxWidget *>(rux_type_new(late));
    ASSERT_FALSE(RUX_OBJECT_CONSTRUCTED(widget));
    ruxtest::LogCapture log;
    rux_widget_destroy(widget);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "RUX_OBJECT_CONSTRUCTED (widget)")) << log.dump();
    EXPECT_FALSE(RUX_OBJECT_DESTROYED(widget));
    // Giving the argument its default completes construction, so the destroy call inside discard
    // is now accepted.
    rux_object_default_construct(RUX_OBJECT(widget));
    discard(widget);
  });
}

}  // namespace
