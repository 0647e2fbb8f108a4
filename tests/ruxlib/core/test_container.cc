// The container base through a small test container: adding and removing
// with their signals, showing and hiding all, walking children with and
// without the internal ones, child arguments beside object arguments,
// composite names, the focus child and its adjustments, border width, the
// top-level list, resize modes and the order in which queued resizes are
// checked and handled.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/logcapture.h"
#include "toolkit_child.h"

// Drives the container base through TestBox, whose class functions write "name:event" entries to
// one shared journal. A test starts the toolkit inside in_child, builds a tree with new_toplevel
// and new_box, clears the journal, performs one step and compares the entries that follow. Resizes
// in queue mode appear only after run_idles; those in immediate mode appear before the triggering
// call returns. Flags and allocations are often written by hand, so that the resize rules can be
// tested without showing windows.
RUX_TEST_X_SERVER();

namespace {

// A container that keeps its children in order, may own one internal
// child, asks for a fixed size and records what happens to it.
struct TestBox {
  // Must stay the first member: the casts between TestBox, RuxContainer and RuxWidget rely on a
  // shared address.
  RuxContainer container;
  IlvoList *children;
  // Set by hand in the tests. The widget is also in the children list, where box_forall skips it
  // so that it is not visited twice.
  RuxWidget *internal;
  // The size this box asks for, whatever its children want. Tests raise it above the allocation to
  // make a single chosen widget outgrow its space.
  RuxRequisition wanted;
  // Refuses every child when set.
  bool refuse;
};

struct TestBoxClass {
  RuxContainerClass parent_class;
};

// These ids are given at registration in box_class_init and come back as arg_id in the two child
// argument functions.
enum { CHILD_ARG_POSITION = 1, CHILD_ARG_LABEL };

// What the tests watch: "<name>:<event>" in the order things happened.
std::vector<std::string> journal;

// A std::string cannot be built from a null pointer, so an unnamed widget is written as "?".
std::string name_of(RuxWidget *widget) { return widget->name ? widget->name : "?"; }
void note(RuxWidget *widget, const char *event) {
  journal.push_back(name_of(widget) + ":" + event);
}

// The cast is unchecked. It is valid only for instances of the test box type; the other two
// container types here are smaller and have none of its fields.
TestBox *as_box(ilvopointer widget) { return static_cast<TestBox *>(widget); }
RuxContainer *as_container(RuxWidget *widget) { return reinterpret_cast<RuxContainer *>(widget); }

// A refusing box returns before touching the widget, which stays without a parent and off the
// list. The child argument test uses this to see what the toolkit does after an add that did not
// happen.
void box_add(RuxContainer *container, RuxWidget *widget) {
  TestBox *box = as_box(container);
  if (box->refuse) return;
  rux_widget_set_parent(widget, RUX_WIDGET(container));
  box->children = ilvo_list_append(box->children, widget);
}

// The box forgets the widget before unparenting it, because that drops the parent's reference,
// which may be the last one. The pointer must not be used after that line.
void box_remove(RuxContainer *container, RuxWidget *widget) {
  TestBox *box = as_box(container);
  box->children = ilvo_list_remove(box->children, widget);
  if (widget == box->internal) box->internal = nullptr;
  rux_widget_unparent(widget);
}

// The internal child comes first; the walk survives a child that leaves.
void box_forall(RuxContainer *container, ilvoboolean include_internals, RuxCallback callback,
                ilvopointer data) {
  TestBox *box = as_box(container);
  if (include_internals && box->internal) callback(box->internal, data);
  // A callback may remove the child it is given, which frees that child's list node; walking a
  // copy keeps the next link valid. The copy takes no references, so a callback must not free a
  // child that is still to be visited.
  IlvoList *copy = ilvo_list_copy(box->children);
  for (IlvoList *node = copy; node; node = node->next)
    if (node->data != box->internal) callback(static_cast<RuxWidget *>(node->data), data);
  ilvo_list_free(copy);
}

// Writes the answer straight into the child's stored requisition. For a test box the emission runs
// box_size_request again, so the walk reaches the whole subtree.
void request_child(RuxWidget *child, ilvopointer) {
  rux_signal_emit_by_name(RUX_OBJECT(child), "size_request", &child->requisition);
}

// The children are asked so that their stored requisitions are current, but their answers do not
// count: a middle box that wants 10 still reports 10 when its leaf wants 60. This lets a test
// decide exactly where in the tree the space runs out.
void box_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  rux_container_forall(as_container(widget), request_child, nullptr);
  *requisition = as_box(widget)->wanted;
}

// The allocation is not passed on to the children. An "allocate" entry therefore names a widget
// that the container code chose itself, not one reached through its parent.
void box_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  widget->allocation = *allocation;
  note(widget, "allocate");
}

// The note comes before the default handler, so that in the journal a check precedes the
// allocations it causes.
void box_check_resize(RuxContainer *container) {
  note(RUX_WIDGET(container), "check_resize");
  rux_container_real_check_resize(container);
}

// The same keys serve setting and getting. They hang on the child, not on the box, and one test
// reads "test-position" directly from a child that was refused.
IlvoQuark child_key(ilvouint arg_id) {
  return ilvo_quark_from_static_string(arg_id == CHILD_ARG_POSITION ? "test-position"
                                                                    : "test-label");
}

// The position is packed into the data pointer itself and needs no freeing. The label is
// duplicated, so the caller keeps its own string, and the copy is released with ilvo_free when it
// is replaced or the child goes.
void box_set_child_arg(RuxContainer *, RuxWidget *child, RuxArg *arg, ilvouint arg_id) {
  RuxObject *object = RUX_OBJECT(child);
  if (arg_id == CHILD_ARG_POSITION)
    rux_object_set_data_by_id(object, child_key(arg_id), ILVO_INT_TO_POINTER(RUX_VALUE_INT(*arg)));
  else
    rux_object_set_data_by_id_full(object, child_key(arg_id), ilvo_strdup(RUX_VALUE_STRING(*arg)),
                                   ilvo_free);
}

// A position that was never set reads as 0, because the missing data is a null pointer. The label
// comes back as a new copy that the caller has to free.
void box_get_child_arg(RuxContainer *, RuxWidget *child, RuxArg *arg, ilvouint arg_id) {
  ilvopointer data = rux_object_get_data_by_id(RUX_OBJECT(child), child_key(arg_id));
  if (arg_id == CHILD_ARG_POSITION)
    RUX_VALUE_INT(*arg) = ILVO_POINTER_TO_INT(data);
  else
    RUX_VALUE_STRING(*arg) = ilvo_strdup(static_cast<const ilvochar *>(data));
}

// The class structure begins with those of its parent classes, so one pointer serves for both the
// widget and the container slots.
void box_class_init(ilvopointer klass) {
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *container_class = static_cast<RuxContainerClass *>(klass);
  widget_class->size_request = box_size_request;
  widget_class->size_allocate = box_size_allocate;
  container_class->add = box_add;
  container_class->remove = box_remove;
  container_class->forall = box_forall;
  container_class->check_resize = box_check_resize;
  container_class->set_child_arg = box_set_child_arg;
  container_class->get_child_arg = box_get_child_arg;
  // The part before "::" has to be the name of the type registered below, as that is how an
  // argument is tied to its class.
  rux_container_add_child_arg_type("TestBox::position", RUX_TYPE_INT, RUX_ARG_READWRITE,
                                   CHILD_ARG_POSITION);
  rux_container_add_child_arg_type("TestBox::label", RUX_TYPE_STRING, RUX_ARG_READWRITE,
                                   CHILD_ARG_LABEL);
}

void box_init(ilvopointer instance, ilvopointer) {
  TestBox *box = as_box(instance);
  box->children = nullptr;
  box->internal = nullptr;
  // 10 by 10 fits every allocation the tests set by hand, the smallest being exactly 10 by 10. A
  // box outgrows its space only where a test changes this.
  box->wanted = {10, 10};
  box->refuse = false;
}

RuxType test_box_get_type() {
  static RuxType type = 0;
  // Registration happens on the first call only; later calls return the remembered type.
  if (!type) {
    RuxTypeInfo info = {};
    info.type_name = "TestBox";
    info.object_size = sizeof(TestBox);
    info.class_size = sizeof(TestBoxClass);
    info.class_init_func = box_class_init;
    info.object_init_func = box_init;
    type = rux_type_unique(RUX_TYPE_CONTAINER, &info);
  }
  return type;
}

// A container class that implements nothing of its own.
RuxType bare_container_get_type() {
  static RuxType type = 0;
  if (!type) {
    RuxTypeInfo info = {};
    // No class init function is given, so the add slot keeps the base version, which warns and
    // leaves the widget alone.
    info.type_name = "TestBare";
    info.object_size = sizeof(RuxContainer);
    info.class_size = sizeof(RuxContainerClass);
    type = rux_type_unique(RUX_TYPE_CONTAINER, &info);
  }
  return type;
}

// Registers a child argument but cannot serve it.
RuxType unserving_container_get_type() {
  static RuxType type = 0;
  if (!type) {
    RuxTypeInfo info = {};
    info.type_name = "TestUnserving";
    info.object_size = sizeof(RuxContainer);
    info.class_size = sizeof(RuxContainerClass);
    // The argument is registered but neither child argument slot is filled, which is the mismatch
    // the death test needs.
    info.class_init_func = [](ilvopointer) {
      rux_container_add_child_arg_type("TestUnserving::weight", RUX_TYPE_INT, RUX_ARG_READWRITE, 1);
    };
    type = rux_type_unique(RUX_TYPE_CONTAINER, &info);
  }
  return type;
}

// The name is set at creation, so that entries written while the box is being added to its parent
// already carry it. Without a parent the caller has to discard the box.
RuxWidget *new_box(const char *name, RuxWidget *parent = nullptr) {
  RuxWidget *widget = rux_widget_new(test_box_get_type(), "RuxWidget::name", name, NULL);
  if (parent) rux_container_add(as_container(parent), widget);
  return widget;
}

// Loops until nothing is pending, so an idle queued by another idle also runs. FALSE keeps an
// iteration from waiting when there is nothing to do.
void run_idles() {
  while (rux_events_pending()) rux_main_iteration_do(FALSE);
}

// Destroys a widget and drops the creator's floating reference.
void discard(RuxWidget *widget) {
  // Destroying detaches the widget but leaves the floating reference of one that never had a
  // parent; sinking drops it. Afterwards the pointer is valid only if the test holds a reference
  // of its own.
  rux_widget_destroy(widget);
  rux_object_sink(RUX_OBJECT(widget));
}

// A visible top-level container in queue mode, as a window is, with the
// resize its mode change queued already handled; the caller discards it.
RuxWidget *new_toplevel(const char *name) {
  RuxWidget *widget = new_box(name);
  // The flags are set directly, without a window being shown. They must be in place before the
  // mode is set, because a top-level treats modes differently from an ordinary box.
  RUX_WIDGET_SET_FLAGS(widget, RUX_TOPLEVEL | RUX_VISIBLE);
  rux_container_set_resize_mode(as_container(widget), RUX_RESIZE_QUEUE);
  run_idles();
  // This also wipes whatever the test wrote before, so top-levels are made before the entries of
  // interest.
  journal.clear();
  return widget;
}

// Writes the field directly instead of emitting size_allocate, so that preparing a tree leaves no
// entries in the journal.
void set_allocation(RuxWidget *widget, ilvouint16 width, ilvouint16 height) {
  widget->allocation = {0, 0, width, height};
}

// Only reads the list. Whether the caller must free it depends on where it came from.
std::vector<std::string> names(IlvoList *list) {
  std::vector<std::string> result;
  for (IlvoList *node = list; node; node = node->next)
    result.push_back(name_of(static_cast<RuxWidget *>(node->data)));
  return result;
}

void collect_name(RuxWidget *widget, ilvopointer data) {
  static_cast<std::vector<std::string> *>(data)->push_back(name_of(widget));
}

// The data is the signal's name as text, so one handler serves both signals: removing a from top
// gives "top:remove a".
void note_signal(RuxWidget *container, RuxWidget *child, ilvopointer data) {
  journal.push_back(name_of(container) + ":" + static_cast<const char *>(data) + " " +
                    name_of(child));
}

// ---------------------------------------------------------------------------

TEST(ContainerChildren, AddAndRemoveEmitTheirSignalsAndCheckParents) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    RuxWidget *top = new_toplevel("top");
    RuxWidget *other = new_toplevel("other");
    rux_signal_connect(RUX_OBJECT(top), "add", RUX_SIGNAL_FUNC(note_signal),
                       const_cast<char *>("add"));
    rux_signal_connect(RUX_OBJECT(top), "remove", RUX_SIGNAL_FUNC(note_signal),
                       const_cast<char *>("remove"));
    RuxWidget *a = new_box("a", top);
    EXPECT_EQ(a->parent, top);
    EXPECT_TRUE(RUX_OBJECT_CONSTRUCTED(a));

    journal.clear();
    // The widget a already sits in top, so the add is refused because it has a parent, and the
    // remove because that parent is not the container named. Neither may disturb top, whose
    // handlers would write to the journal.
    rux_container_add(as_container(other), a);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "widget->parent == NULL"));
    rux_container_remove(as_container(other), a);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "widget->parent == RUX_WIDGET (container)"));
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(a->parent, top);

    // Removal drops the reference the parent held. This one keeps the widget alive while its
    // parent field is read and until it is added again.
    rux_widget_ref(a);
    rux_container_remove(as_container(top), a);
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"top:remove a"}));

    // The "child" argument adds too.
    rux_object_set(RUX_OBJECT(other), "RuxContainer::child", a, NULL);
    EXPECT_EQ(a->parent, other);
    // The new parent holds the widget now, so the test's own reference can go.
    rux_widget_unref(a);

    RuxWidget *bare = rux_widget_new(bare_container_get_type(), NULL);
    RuxWidget *b = new_box("b");
    rux_container_add(as_container(bare), b);
    EXPECT_TRUE(
        log.has(ILVO_LOG_LEVEL_WARNING, "RuxContainerClass::add not implemented for `TestBare'"));
    EXPECT_EQ(b->parent, nullptr);
    EXPECT_EQ(rux_container_child_type(as_container(bare)), RuxType(RUX_TYPE_NONE));
    // The failed add left this widget without a parent, so it is discarded separately and not
    // through the container.
    discard(b);
    discard(bare);
    discard(top);
    discard(other);
  });
}

TEST(ContainerChildren, DestroyingAContainerDestroysItsChildren) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_toplevel("top");
    RuxWidget *a = new_box("a", top);
    RuxWidget *b = new_box("b", a);
    // The widget is two levels down and would be freed along with top. The extra reference keeps
    // its memory readable for the checks after the destruction.
    rux_widget_ref(b);
    discard(top);
    EXPECT_TRUE(RUX_OBJECT_DESTROYED(b));
    EXPECT_EQ(b->parent, nullptr);
    rux_widget_unref(b);
  });
}

void note_show(RuxWidget *widget, ilvopointer) { note(widget, "show"); }
void note_hide(RuxWidget *widget, ilvopointer) { note(widget, "hide"); }

TEST(ContainerWalk, ShowAllShowsChildrenFirstHideAllHidesTheContainerFirst) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *root = new_box("root");
    RuxWidget *a = new_box("a", root);
    RuxWidget *b = new_box("b", root);
    RuxWidget *c = new_box("c", b);
    for (RuxWidget *widget : {root, a, b, c}) {
      rux_signal_connect(RUX_OBJECT(widget), "show", RUX_SIGNAL_FUNC(note_show), nullptr);
      rux_signal_connect(RUX_OBJECT(widget), "hide", RUX_SIGNAL_FUNC(note_hide), nullptr);
    }
    journal.clear();
    // The walk goes depth first and handles a container after its contents: a, then c inside b,
    // then b, and the root last. Nothing shows on its own before the whole tree is ready.
    rux_widget_show_all(root);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:show", "c:show", "b:show", "root:show"}));
    journal.clear();
    // Here the root goes first, so its contents disappear in one step and not one by one.
    rux_widget_hide_all(root);
    EXPECT_EQ(journal, (std::vector<std::string>{"root:hide", "a:hide", "b:hide", "c:hide"}));
    discard(root);
  });
}

TEST(ContainerWalk, ForallIncludesInternalChildrenForeachDoesNot) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_toplevel("top");
    RuxWidget *inner = new_box("inner", top);
    // From here on box_forall gives this widget only when internal children are asked for. The
    // flag set next is separate and marks it as a composite child for the naming below.
    as_box(top)->internal = inner;
    RUX_WIDGET_SET_FLAGS(inner, RUX_COMPOSITE_CHILD);
    RuxWidget *a = new_box("a", top);
    RuxWidget *b = new_box("b", top);

    std::vector<std::string> all, ordinary;
    rux_container_forall(as_container(top), collect_name, &all);
    rux_container_foreach(as_container(top), collect_name, &ordinary);
    EXPECT_EQ(all, (std::vector<std::string>{"inner", "a", "b"}));
    EXPECT_EQ(ordinary, (std::vector<std::string>{"a", "b"}));

    IlvoList *children = rux_container_children(as_container(top));
    EXPECT_EQ(names(children), (std::vector<std::string>{"a", "b"}));
    // The caller owns the list nodes but not the widgets, so only the list is freed.
    ilvo_list_free(children);

    // The marshal sees the child and a result slot; the notifier runs once.
    static std::vector<std::string> marshalled;
    // Both records are static because the callbacks are plain function pointers, whose lambdas
    // cannot capture local variables.
    static int notified = 0;
    rux_container_foreach_full(
        as_container(top), nullptr,
        [](RuxObject *object, ilvopointer data, ilvouint n_args, RuxArg *args) {
          // The callback data passed in is top itself, so this checks that both the container and
          // the data arrive unchanged.
          EXPECT_EQ(object, data);
          EXPECT_EQ(n_args, 1u);
          EXPECT_EQ(args[0].type, test_box_get_type());
          // The count covers only the child. The element after it is the slot for a return value,
          // and its type says that none is expected.
          EXPECT_EQ(args[1].type, RuxType(RUX_TYPE_NONE));
          marshalled.push_back(name_of(reinterpret_cast<RuxWidget *>(RUX_VALUE_OBJECT(args[0]))));
        },
        top, [](ilvopointer) { notified++; });
    EXPECT_EQ(marshalled, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(notified, 1);

    // Composite names count the internal children; a stranger is 0th.
    RUX_WIDGET_SET_FLAGS(b, RUX_COMPOSITE_CHILD);
    // The number is the place in a walk that includes internal children, counted from 1: inner, a,
    // b puts b at 3. The ordinary child a counts too, although it gets no composite name itself.
    ilvochar *name = rux_container_child_composite_name(as_container(top), b);
    EXPECT_STREQ(name, "TestBox-3");
    ilvo_free(name);
    // This child lacks the composite flag, so there is no name and nothing to free.
    EXPECT_EQ(rux_container_child_composite_name(as_container(top), a), nullptr);
    // A name stored on the widget is used in place of the numbered one. The result is freed below,
    // while the stored string belongs to the widget.
    rux_object_set_data_full(RUX_OBJECT(inner), "rux-composite-name", ilvo_strdup("scroller"),
                             ilvo_free);
    name = rux_container_child_composite_name(as_container(top), inner);
    EXPECT_STREQ(name, "scroller");
    ilvo_free(name);
    RuxWidget *stranger = new_box("stranger");
    name = rux_container_default_composite_name(as_container(top), stranger);
    EXPECT_STREQ(name, "TestBox-0");
    ilvo_free(name);
    discard(stranger);
    // The container's destroy reaches only the ordinary children.
    rux_widget_destroy(inner);
    discard(top);
  });
}

struct ChildArgs {
  int position;
  std::string label;
};

// Reads both arguments of a child that is already in the box. Only the names are filled in; the
// call supplies the types and values.
ChildArgs child_args_of(RuxWidget *top, RuxWidget *child) {
  RuxArg args[2] = {};
  args[0].name = const_cast<ilvochar *>("TestBox::position");
  args[1].name = const_cast<ilvochar *>("TestBox::label");
  rux_container_child_getv(as_container(top), child, 2, args);
  EXPECT_EQ(args[0].type, RuxType(RUX_TYPE_INT));
  const ilvochar *label = RUX_VALUE_STRING(args[1]);
  // A label that was never set may come back null and is turned into an empty string here.
  ChildArgs result{RUX_VALUE_INT(args[0]), label ? label : ""};
  // The box handed out a copy of the label. It has been copied into the result by now and can be
  // freed.
  ilvo_free(RUX_VALUE_STRING(args[1]));
  return result;
}

TEST(ContainerChildArgs, LiveInTheirOwnTableBesideObjectArguments) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    RuxWidget *top = new_toplevel("top");
    RuxWidget *a = new_box("a");
    rux_container_add_with_args(as_container(top), a, "TestBox::position", 3, "TestBox::label",
                                "first", NULL);
    ChildArgs got = child_args_of(top, a);
    EXPECT_EQ(got.position, 3);
    EXPECT_EQ(got.label, "first");

    // A child argument is no object argument, and the other way round.
    RuxArgInfo *info = nullptr;
    // A lookup reports failure by returning a message that the caller must free, and success by
    // returning null with info filled in.
    ilvochar *error = rux_object_arg_get_info(test_box_get_type(), "TestBox::position", &info);
    EXPECT_NE(error, nullptr);
    ilvo_free(error);
    error =
        rux_container_child_arg_get_info(test_box_get_type(), "RuxContainer::border_width", &info);
    EXPECT_NE(error, nullptr);
    ilvo_free(error);
    error = rux_container_child_arg_get_info(test_box_get_type(), "TestBox::label", &info);
    ASSERT_EQ(error, nullptr);
    EXPECT_TRUE(info->arg_flags & RUX_ARG_CHILD_ARG);

    ilvouint n_args = 99;
    ilvouint32 *flags = nullptr;
    // The arguments come in the order of their registration, so index 1 is the label. The array
    // and the flags are two allocations, and the caller frees both.
    RuxArg *query = rux_container_query_child_args(test_box_get_type(), &flags, &n_args);
    ASSERT_EQ(n_args, 2u);
    EXPECT_STREQ(query[0].name, "TestBox::position");
    EXPECT_EQ(flags[1], ilvouint32(RUX_ARG_READWRITE | RUX_ARG_CHILD_ARG));
    ilvo_free(query);
    ilvo_free(flags);
    // The base class has no child arguments: the result is null, the count is set to 0 and there
    // is no array to free. The flags output may be left out.
    EXPECT_EQ(rux_container_query_child_args(RUX_TYPE_CONTAINER, nullptr, &n_args), nullptr);
    EXPECT_EQ(n_args, 0u);

    // One unknown name sets none, not even the valid pair before it.
    rux_container_child_set(as_container(top), a, "TestBox::position", 7, "TestBox::nothing", 1,
                            NULL);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "rux_container_child_set(): "));
    EXPECT_EQ(child_args_of(top, a).position, 3);

    // The argument expects an integer and gets a string. The call refuses it by type and does not
    // try to convert the text, so the position stays 3.
    RuxArg wrong = {};
    wrong.type = RUX_TYPE_STRING;
    wrong.name = const_cast<ilvochar *>("TestBox::position");
    RUX_VALUE_STRING(wrong) = const_cast<ilvochar *>("9");
    rux_container_child_setv(as_container(top), a, 1, &wrong);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                        "rux_container_arg_set(): argument \"TestBox::position\" "
                        "has invalid type `RuxString'"));
    EXPECT_EQ(child_args_of(top, a).position, 3);

    RuxArg unknown = {};
    unknown.name = const_cast<ilvochar *>("TestBox::nothing");
    rux_container_child_getv(as_container(top), a, 1, &unknown);
    // Reading has no other way to report failure to the caller than the type, so it must be looked
    // at before the value is used.
    EXPECT_EQ(unknown.type, RuxType(RUX_TYPE_INVALID));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "rux_container_arg_get(): "));

    // A refused child keeps no parent and gets no child argument.
    as_box(top)->refuse = true;
    RuxWidget *b = new_box("b");
    rux_container_add_with_args(as_container(top), b, "TestBox::position", 5, NULL);
    EXPECT_EQ(b->parent, nullptr);
    // The child has no parent to ask, so the raw data on the widget is read instead.
    EXPECT_EQ(rux_object_get_data(RUX_OBJECT(b), "test-position"), nullptr);
    discard(b);
    as_box(top)->refuse = false;

    // In the array form each element carries its own type, which has to match the registered one;
    // the variable argument form above takes the type from the name.
    RuxArg position = {};
    position.type = RUX_TYPE_INT;
    position.name = const_cast<ilvochar *>("TestBox::position");
    RUX_VALUE_INT(position) = 11;
    RuxWidget *c = new_box("c");
    rux_container_addv(as_container(top), c, 1, &position);
    EXPECT_EQ(child_args_of(top, c).position, 11);

    // The object arguments of the container.
    rux_object_set(RUX_OBJECT(top), "RuxContainer::border_width", 4ul, "RuxContainer::resize_mode",
                   RUX_RESIZE_IMMEDIATE, NULL);
    // The border width is read back as an unsigned long. That is why 4ul is passed above: a plain
    // int would have the wrong width in a variable argument list.
    RuxArg object_args[2] = {};
    object_args[0].name = const_cast<ilvochar *>("RuxContainer::border_width");
    object_args[1].name = const_cast<ilvochar *>("RuxContainer::resize_mode");
    rux_object_getv(RUX_OBJECT(top), 2, object_args);
    EXPECT_EQ(RUX_VALUE_ULONG(object_args[0]), 4ul);
    EXPECT_EQ(RUX_VALUE_ENUM(object_args[1]), RUX_RESIZE_IMMEDIATE);
    discard(top);
  });
}

TEST(ContainerChildArgs, AClassThatCannotServeItsArgumentStopsTheProgram) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *container = rux_widget_new(unserving_container_get_type(), NULL);
    // The container type implements no add, so the child stays outside it. The argument functions
    // are called directly and fail on the missing class function.
    RuxWidget *child = new_box("child");
    RuxArg weight = {};
    weight.type = RUX_TYPE_INT;
    weight.name = const_cast<ilvochar *>("TestUnserving::weight");
    // The statement runs in a process of its own that is expected to die, so the container and the
    // child are still usable here afterwards.
    EXPECT_DEATH(rux_container_arg_set(as_container(container), child, &weight, nullptr),
                 "class->set_child_arg != NULL");
    weight.type = RUX_TYPE_INVALID;
    EXPECT_DEATH(rux_container_arg_get(as_container(container), child, &weight, nullptr),
                 "class->get_child_arg != NULL");
    discard(child);
    discard(container);
  });
}

TEST(ContainerFocus, FocusChildHoldsAReferenceAndClampsTheAdjustments) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_toplevel("top");
    RuxWidget *a = new_box("a", top);
    RuxWidget *b = new_box("b", top);
    RuxContainer *container = as_container(top);
    // Counts are compared with these starting values, so the test does not depend on how many
    // references the parent and the toolkit hold.
    ilvouint32 a_refs = RUX_OBJECT(a)->ref_count;
    ilvouint32 b_refs = RUX_OBJECT(b)->ref_count;

    rux_container_set_focus_child(container, a);
    EXPECT_EQ(container->focus_child, a);
    EXPECT_EQ(RUX_OBJECT(a)->ref_count, a_refs + 1);
    // Moving the focus has to release the old child as well as hold the new one; otherwise a would
    // stay one reference too high.
    rux_container_set_focus_child(container, b);
    EXPECT_EQ(RUX_OBJECT(a)->ref_count, a_refs);
    EXPECT_EQ(RUX_OBJECT(b)->ref_count, b_refs + 1);

    auto *vadjustment =
        reinterpret_cast<RuxAdjustment *>(rux_adjustment_new(0, 0, 1000, 1, 10, 100));
    auto *hadjustment =
        reinterpret_cast<RuxAdjustment *>(rux_adjustment_new(500, 0, 1000, 1, 10, 100));
    rux_container_set_focus_vadjustment(container, vadjustment);
    rux_container_set_focus_hadjustment(container, hadjustment);
    // The container keeps its own references to the adjustments, so dropping the floating ones
    // does not free them while they are in use.
    rux_object_sink(RUX_OBJECT(vadjustment));
    rux_object_sink(RUX_OBJECT(hadjustment));
    // The child spans 120 to 150 vertically, past the end of the page 0 to 100, so the value moves
    // to 150 - 100 = 50. Horizontally it starts at 10, before the page 500 to 600, so the value
    // drops to 10.
    b->allocation = {10, 120, 5, 30};
    // Setting the same child again only clamps.
    rux_container_set_focus_child(container, b);
    EXPECT_EQ(RUX_OBJECT(b)->ref_count, b_refs + 1);
    EXPECT_FLOAT_EQ(vadjustment->value, 50);  // the page now ends at 150
    EXPECT_FLOAT_EQ(hadjustment->value, 10);  // and starts at 10

    rux_container_set_focus_child(container, nullptr);
    EXPECT_EQ(RUX_OBJECT(b)->ref_count, b_refs);
    // None of the boxes can take the focus, so the request finds nothing and reports FALSE.
    EXPECT_EQ(rux_container_focus(container, RUX_DIR_TAB_FORWARD), RuxDirectionType(FALSE));
    discard(top);
  });
}

TEST(ContainerToplevels, TheListOwnsTheRegisteredContainers) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *first = new_box("first");
    RuxWidget *second = new_box("second");
    rux_container_register_toplevel(as_container(first));
    rux_container_register_toplevel(as_container(second));
    // New entries go to the front, so the last one registered comes first. The list stays with the
    // toolkit and is not freed here, unlike the one from rux_container_children.
    EXPECT_EQ(names(rux_container_get_toplevels()), (std::vector<std::string>{"second", "first"}));
    EXPECT_FALSE(RUX_OBJECT_FLOATING(first));
    // Registering turned the floating reference into the list's own, which is the only one left.
    EXPECT_EQ(RUX_OBJECT(first)->ref_count, 1u);
    // Unregistering gives up the list's reference, so without this one the count below would be
    // read from freed memory.
    rux_widget_ref(first);
    rux_container_unregister_toplevel(as_container(first));
    EXPECT_EQ(names(rux_container_get_toplevels()), (std::vector<std::string>{"second"}));
    EXPECT_EQ(RUX_OBJECT(first)->ref_count, 1u);
    rux_widget_unref(first);
    // Destroying does not take the widget off the list or use up the list's reference, so the
    // pointer is still good for the unregistering, which must come second.
    rux_widget_destroy(second);
    rux_container_unregister_toplevel(as_container(second));
  });
}

// ---------------------------------------------------------------------------
// Resize modes and the resize queue

// The enumerations of the container match their registered value tables.
TEST(ContainerResize, EnumerationsMatchTheirRegisteredTypes) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Row {
      RuxType type;
      ilvoint value;
      const char *nick;
    };
    const Row rows[] = {
        {RUX_TYPE_RESIZE_MODE, RUX_RESIZE_PARENT, "parent"},
        {RUX_TYPE_RESIZE_MODE, RUX_RESIZE_QUEUE, "queue"},
        {RUX_TYPE_RESIZE_MODE, RUX_RESIZE_IMMEDIATE, "immediate"},
        {RUX_TYPE_DIRECTION_TYPE, RUX_DIR_TAB_FORWARD, "tab-forward"},
        {RUX_TYPE_DIRECTION_TYPE, RUX_DIR_TAB_BACKWARD, "tab-backward"},
        {RUX_TYPE_DIRECTION_TYPE, RUX_DIR_UP, "up"},
        {RUX_TYPE_DIRECTION_TYPE, RUX_DIR_DOWN, "down"},
        {RUX_TYPE_DIRECTION_TYPE, RUX_DIR_LEFT, "left"},
        {RUX_TYPE_DIRECTION_TYPE, RUX_DIR_RIGHT, "right"},
    };
    for (const Row &row : rows) {
      SCOPED_TRACE(row.nick);
      const RuxEnumValue *found = nullptr;
      // The table ends with an entry that has no name. The row is looked up by its nick and the
      // number compared afterwards, so a constant whose value has shifted is caught.
      for (RuxEnumValue *v = rux_type_enum_get_values(row.type); v && v->value_name; v++)
        if (std::string(v->value_nick) == row.nick) found = v;
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->value, row.value);
    }
  });
}

TEST(ContainerResize, ModesAndBorderWidth) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    RuxWidget *top = new_toplevel("top");
    RuxContainer *container = as_container(top);
    rux_container_set_resize_mode(container, RUX_RESIZE_PARENT);
    // A top-level has no parent to hand its resizes to, so the parent mode is stored as queue
    // mode.
    EXPECT_EQ(container->resize_mode, ilvouint(RUX_RESIZE_QUEUE));
    // The value 3 lies beyond the last mode and is refused with a message.
    rux_container_set_resize_mode(container, RuxResizeMode(3));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "resize_mode <= RUX_RESIZE_IMMEDIATE"));

    // Switching to immediate checks at once; setting it again does not.
    journal.clear();
    // With 50 by 50 the wanted 10 by 10 fits, so the check finds nothing to allocate and leaves a
    // single entry.
    set_allocation(top, 50, 50);
    rux_container_set_resize_mode(container, RUX_RESIZE_IMMEDIATE);
    rux_container_set_resize_mode(container, RUX_RESIZE_IMMEDIATE);
    EXPECT_EQ(journal, (std::vector<std::string>{"top:check_resize"}));

    // The border width queues a resize only on a realized container.
    RuxWidget *a = new_box("a", top);
    journal.clear();
    rux_container_set_border_width(as_container(a), 3);
    EXPECT_EQ(as_container(a)->border_width, 3u);
    EXPECT_TRUE(journal.empty());
    // Only the flag is set and no window exists. It is taken back before the discard, so that
    // destroying the widget does not act on a realization that never happened.
    RUX_WIDGET_SET_FLAGS(a, RUX_REALIZED);
    // The width is already 3, and an unchanged value queues nothing even on a realized container.
    rux_container_set_border_width(as_container(a), 3);
    EXPECT_TRUE(journal.empty());
    // The parent asks for itself: as the top of the tree it is allocated.
    rux_container_set_border_width(as_container(a), 70000);
    // The field holds 16 bits, so the value wraps: 70000 - 65536 = 4464.
    EXPECT_EQ(as_container(a)->border_width, 70000u & 0xffff);
    EXPECT_EQ(journal, (std::vector<std::string>{"top:check_resize", "top:allocate"}));
    RUX_WIDGET_UNSET_FLAGS(a, RUX_REALIZED);
    discard(top);
  });
}

TEST(ContainerResize, QueuedResizesAreCheckedFromOneIdleNewestFirst) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *one = new_toplevel("one");
    RuxWidget *two = new_toplevel("two");
    set_allocation(one, 50, 50);
    set_allocation(two, 50, 50);
    RuxWidget *a = new_box("a", one);
    RuxWidget *b = new_box("b", two);
    set_allocation(a, 10, 10);
    set_allocation(b, 10, 10);
    run_idles();

    journal.clear();
    rux_container_queue_resize(as_container(a));
    // The second request finds the widget already listed and adds no further entry, so the list
    // length below is 1.
    rux_container_queue_resize(as_container(a));
    rux_container_queue_resize(as_container(b));
    EXPECT_EQ(ilvo_slist_length(as_container(one)->resize_widgets), 1u);
    EXPECT_TRUE(RUX_WIDGET_RESIZE_NEEDED(a));
    EXPECT_TRUE(RUX_CONTAINER_RESIZE_PENDING(one));
    EXPECT_TRUE(journal.empty());
    run_idles();
    // The container queued last is checked first, so two comes before one although one was asked
    // earlier. Each child fits its allocation and is allocated alone.
    EXPECT_EQ(journal, (std::vector<std::string>{"two:check_resize", "b:allocate",
                                                 "one:check_resize", "a:allocate"}));
    EXPECT_FALSE(RUX_CONTAINER_RESIZE_PENDING(one));
    EXPECT_FALSE(RUX_WIDGET_RESIZE_NEEDED(a));

    // A destroyed container leaves the pending list.
    RuxWidget *c = new_box("c", two);
    rux_container_queue_resize(as_container(c));
    rux_widget_destroy(two);
    EXPECT_FALSE(RUX_CONTAINER_RESIZE_PENDING(two));
    journal.clear();
    run_idles();
    EXPECT_TRUE(journal.empty());
    // The widget was destroyed above, so only its floating reference is left to drop.
    rux_object_sink(RUX_OBJECT(two));
    discard(one);
  });
}

TEST(ContainerResize, HiddenResizeContainers) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_toplevel("top");
    set_allocation(top, 50, 50);
    // This box is never shown, and its queue mode makes it the container responsible for resizes
    // below it.
    RuxWidget *scroller = new_box("scroller", top);
    rux_container_set_resize_mode(as_container(scroller), RUX_RESIZE_QUEUE);
    RuxWidget *a = new_box("a", scroller);
    run_idles();

    // Below a hidden ordinary resize container nothing is recorded.
    journal.clear();
    rux_container_queue_resize(as_container(a));
    EXPECT_FALSE(RUX_WIDGET_RESIZE_NEEDED(a));
    EXPECT_EQ(as_container(scroller)->resize_widgets, nullptr);
    run_idles();
    EXPECT_TRUE(journal.empty());

    // A hidden top-level is checked at once.
    RUX_WIDGET_UNSET_FLAGS(top, RUX_VISIBLE);
    // The search for a responsible container starts above the scroller, so the request goes to the
    // top-level. The entry is there without run_idles.
    rux_container_queue_resize(as_container(scroller));
    EXPECT_EQ(journal, (std::vector<std::string>{"top:check_resize"}));
    discard(top);
  });
}

// top (immediate) > outer > middle > leaf, and top > side.
struct ResizeTree {
  RuxWidget *top, *outer, *middle, *leaf, *side;
  ResizeTree() {
    top = new_toplevel("top");
    outer = new_box("outer", top);
    middle = new_box("middle", outer);
    leaf = new_box("leaf", middle);
    side = new_box("side", top);
    // Every box below the top gets 40 by 40 and wants 10 by 10. A test that sets a wanted width of
    // 60 therefore makes exactly that box too small.
    for (RuxWidget *widget : {top, outer, middle, leaf, side}) set_allocation(widget, 40, 40);
    set_allocation(top, 100, 100);
    // Adding the boxes may have queued work; it is run before the mode changes, and the check made
    // by switching to immediate is wiped from the journal as well.
    run_idles();
    rux_container_set_resize_mode(as_container(top), RUX_RESIZE_IMMEDIATE);
    journal.clear();
  }
  ~ResizeTree() { discard(top); }
};

TEST(ContainerResize, OnlyOutgrownSubtreesAreReallocated) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    {
      // The leaf still fits: it is re-allocated alone.
      ResizeTree tree;
      // The top-level is in immediate mode, so the journal is complete when this returns and no
      // idles need to run.
      rux_container_queue_resize(as_container(tree.leaf));
      EXPECT_EQ(journal, (std::vector<std::string>{"top:check_resize", "leaf:allocate"}));
    }
    {
      // The leaf outgrew its allocation: its parent, which still fits,
      // lays it out again.
      ResizeTree tree;
      // 60 exceeds the 40 the leaf has. The middle box still asks for only 10, so the climb stops
      // there.
      as_box(tree.leaf)->wanted = {60, 10};
      rux_container_queue_resize(as_container(tree.leaf));
      EXPECT_EQ(journal, (std::vector<std::string>{"top:check_resize", "middle:allocate"}));
    }
    {
      // The middle outgrew its allocation as well: the climb goes on up to
      // the outer one, which still fits.
      ResizeTree tree;
      as_box(tree.leaf)->wanted = {60, 10};
      // Both are now wider than their 40, while the outer box still wants 10 and ends the climb.
      as_box(tree.middle)->wanted = {60, 10};
      rux_container_queue_resize(as_container(tree.leaf));
      EXPECT_EQ(journal, (std::vector<std::string>{"top:check_resize", "outer:allocate"}));
    }
    {
      // Two listed widgets, one inside the other: one allocation, the outer.
      ResizeTree tree;
      RuxContainer *top = as_container(tree.top);
      // In immediate mode each request would be handled by itself; queue mode lets both widgets
      // stand on the list together.
      rux_container_set_resize_mode(top, RUX_RESIZE_QUEUE);
      run_idles();
      rux_container_queue_resize(as_container(tree.leaf));
      rux_container_queue_resize(as_container(tree.outer));
      journal.clear();
      // Called directly and not through check_resize, so the journal holds no entry for the check.
      rux_container_resize_children(top);
      EXPECT_EQ(journal, (std::vector<std::string>{"outer:allocate"}));
      EXPECT_FALSE(RUX_WIDGET_RESIZE_NEEDED(tree.leaf));
      EXPECT_FALSE(RUX_WIDGET_RESIZE_NEEDED(tree.outer));
      // The requests above also left an idle pending. It runs here while the tree still exists.
      run_idles();
    }
    {
      // A container that no longer fits passes the allocation to itself.
      ResizeTree tree;
      // 200 exceeds the top's width of 100 and there is no parent to ask for more, so the top
      // itself is allocated and not the side box that made the request.
      as_box(tree.top)->wanted = {200, 10};
      rux_container_queue_resize(as_container(tree.side));
      EXPECT_EQ(journal, (std::vector<std::string>{"top:check_resize", "top:allocate"}));
    }
  });
}

TEST(ContainerResize, UnparentingTakesAWidgetTreeOffItsAncestorsLists) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ResizeTree tree;
    RuxContainer *top = as_container(tree.top);
    rux_container_set_resize_mode(top, RUX_RESIZE_QUEUE);
    run_idles();
    rux_container_queue_resize(as_container(tree.leaf));
    rux_container_queue_resize(as_container(tree.side));
    ASSERT_EQ(ilvo_slist_length(top->resize_widgets), 2u);
    ASSERT_TRUE(RUX_WIDGET_RESIZE_NEEDED(tree.leaf));

    // The leaf leaves with its parent: only the side stays listed.
    RuxWidget *middle = tree.middle;
    rux_widget_ref(middle);
    // The middle box was never listed itself. Its removal has to search the subtree that leaves
    // and take the leaf off the list of an ancestor further up.
    rux_container_remove(as_container(tree.outer), middle);
    EXPECT_EQ(ilvo_slist_length(top->resize_widgets), 1u);
    EXPECT_EQ(top->resize_widgets->data, tree.side);
    EXPECT_FALSE(RUX_WIDGET_RESIZE_NEEDED(tree.leaf));

    // Emptying the list lets go of its clearing handler.
    rux_container_remove(top, tree.side);
    EXPECT_EQ(top->resize_widgets, nullptr);
    // While widgets are listed, the container keeps a size_allocate handler that clears the list.
    // It has to go with the last entry, or it would stay connected with nothing to clear.
    EXPECT_FALSE(rux_signal_handler_pending(RUX_OBJECT(top),
                                            rux_signal_lookup("size_allocate", RUX_TYPE_WIDGET),
                                            FALSE));
    // The middle box lost its floating reference when it was first added, so the reference taken
    // above is the last one and is dropped separately.
    discard(middle);
    rux_widget_unref(middle);
  });
}

// The resize idle holds the global lock as the toolkit's own; a nested
// iteration from a check_resize handler releases it instead of waiting on it.
TEST(ContainerResize, NestedIterationsInTheResizeIdleDoNotDeadlock) {
  ruxtest::in_child([] {
    alarm(30);  // a deadlock ends the child
    // Threads are set up before the toolkit starts, so that the global lock exists; the assertion
    // below makes sure the test really runs with one.
    ilvo_thread_init(nullptr);
    ruxtest::start_toolkit();
    ASSERT_NE(nox_threads_mutex, nullptr);
    ResizeTree tree;
    rux_container_set_resize_mode(as_container(tree.top), RUX_RESIZE_QUEUE);
    run_idles();
    static int nested = 0;
    // The unary plus turns the lambda into a plain function pointer, which the cast needs. The
    // counter is static because such a lambda cannot capture.
    rux_signal_connect(RUX_OBJECT(tree.top), "check_resize",
                       reinterpret_cast<RuxSignalFunc>(+[](RuxContainer *, ilvopointer) {
                         rux_main_iteration_do(FALSE);
                         nested++;
                       }),
                       nullptr);
    rux_container_queue_resize(as_container(tree.leaf));
    run_idles();
    // The count rises only after the nested iteration has returned, so 1 shows that it came back
    // and that the handler ran once.
    EXPECT_EQ(nested, 1);
  });
}

TEST(ContainerResize, ResizeChildrenBelowAWaitingAncestorQueuesInstead) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ResizeTree tree;
    rux_container_set_resize_mode(as_container(tree.top), RUX_RESIZE_QUEUE);
    run_idles();
    rux_container_queue_resize(as_container(tree.outer));
    EXPECT_TRUE(RUX_WIDGET_RESIZE_NEEDED(tree.outer));
    journal.clear();
    // An ancestor of the middle box is waiting for its own resize, which may change the space
    // below it. Allocating now could be wasted, so the box joins the list and nothing is
    // journaled.
    rux_container_resize_children(as_container(tree.middle));
    EXPECT_TRUE(journal.empty());
    // middle was queued with top as well.
    EXPECT_EQ(ilvo_slist_length(as_container(tree.top)->resize_widgets), 2u);
    run_idles();
    // Only the first entry is fixed here; which allocations follow it is left open.
    EXPECT_EQ(journal.front(), "top:check_resize");

    // A listed widget that left the tree before the resize ran is handled
    // at the top of its own tree, not past it.
    rux_container_queue_resize(as_container(tree.leaf));
    RuxWidget *leaf = tree.leaf;
    rux_widget_ref(leaf);
    // Cutting the links by hand skips the unparenting that would take the leaf off the top-level's
    // list, so the list still names a widget outside the tree.
    as_box(tree.middle)->children = ilvo_list_remove(as_box(tree.middle)->children, leaf);
    leaf->parent = nullptr;  // as a parent that forgot to unparent it
    // Written directly because the leaf can no longer be reached by a size request from above. 60
    // against an allocation of 40 makes the resize look for a parent, and with none it allocates
    // the leaf itself.
    leaf->requisition = {60, 10};
    journal.clear();
    run_idles();
    EXPECT_EQ(journal, (std::vector<std::string>{"top:check_resize", "leaf:allocate"}));
    // Both links are restored so that discarding the tree finds the leaf and releases it in the
    // usual way.
    leaf->parent = tree.middle;
    as_box(tree.middle)->children = ilvo_list_append(as_box(tree.middle)->children, leaf);
    rux_widget_unref(leaf);
  });
}

}  // namespace
