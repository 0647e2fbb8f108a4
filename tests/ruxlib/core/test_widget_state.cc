// Widget state and sensitivity as they spread through a subtree, the
// "state_changed" emissions, names, and the widget and class paths.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/logcapture.h"
#include "test_widget_show_widgets.h"

// Changes state and sensitivity on small trees and compares what each widget shows now (state)
// with what it would return to (saved_state). The state_cases table pairs an action with the
// expected outcome, and one loop runs each action on a new Tree. The emission tests wrap widgets
// in watched, whose handler note_change writes to the shared changes list. The path tests go
// through path_of, which copies and frees the strings the toolkit returns.
RUX_TEST_X_SERVER();

namespace {

using namespace showtest;

// A box with one ordinary child and one internal child.
struct Tree {
  RuxWidget *box;
  RuxWidget *child;
  RuxWidget *internal;
};

Tree new_tree() {
  Tree tree;
  tree.box = new_box(nullptr, 0, 0, 100, 100);
  tree.child = new_leaf(tree.box, 0, 0, 10, 10);
  tree.internal = new_leaf(nullptr, 20, 0, 10, 10);
  // The internal child is parented directly and kept in the box's field, outside its child list.
  // It is visited only when a traversal includes internals, which lets the table tell the two
  // kinds of traversal apart.
  rux_widget_set_parent(tree.internal, tree.box);
  reinterpret_cast<TestBox *>(tree.box)->internal = tree.internal;
  return tree;
}

// The internal child is detached first, because removing it through the container would look only
// in the child list. The ordinary child goes with the box, so a case may have replaced it.
void discard_tree(Tree &tree) {
  reinterpret_cast<TestBox *>(tree.box)->internal = nullptr;
  rux_widget_unparent(tree.internal);
  discard(tree.box);
}

// The action takes the tree by reference because some cases swap the child, and the checks must
// then read the new one. The saved fields hold the state a widget returns to once it is sensitive
// again.
struct StateCase {
  const char *what;
  std::function<void(Tree &)> act;
  RuxStateType box_state, box_saved;
  RuxStateType child_state, child_saved;
  bool child_parent_sensitive;
  RuxStateType internal_state;
};

const StateCase state_cases[] = {
    {"a state reaches the ordinary children only",
     [](Tree &t) { rux_widget_set_state(t.box, RUX_STATE_ACTIVE); }, RUX_STATE_ACTIVE,
     RUX_STATE_NORMAL, RUX_STATE_ACTIVE, RUX_STATE_NORMAL, true, RUX_STATE_NORMAL},
    {"an insensitive child keeps the parent's new state for later",
     [](Tree &t) {
       // The child goes insensitive with NORMAL saved. PRELIGHT then cannot show on it and
       // replaces the saved value instead. Its parent-sensitive flag stays true, since the box
       // itself is still sensitive.
       rux_widget_set_sensitive(t.child, FALSE);
       rux_widget_set_state(t.box, RUX_STATE_PRELIGHT);
     },
     RUX_STATE_PRELIGHT, RUX_STATE_NORMAL, RUX_STATE_INSENSITIVE, RUX_STATE_PRELIGHT, true,
     RUX_STATE_NORMAL},
    {"an insensitive parent takes every child along, internal ones too",
     [](Tree &t) {
       // ACTIVE reaches the ordinary child but not the internal one. Losing sensitivity reaches
       // both, and the box and the child each save the ACTIVE they had.
       rux_widget_set_state(t.box, RUX_STATE_ACTIVE);
       rux_widget_set_sensitive(t.box, FALSE);
     },
     RUX_STATE_INSENSITIVE, RUX_STATE_ACTIVE, RUX_STATE_INSENSITIVE, RUX_STATE_ACTIVE, false,
     RUX_STATE_INSENSITIVE},
    {"a parent made sensitive again restores every saved state",
     [](Tree &t) {
       // The internal child gets a state of its own, which the box's ACTIVE passes by. After the
       // round trip it must be SELECTED again, so each widget restores its own saved state and not
       // the parent's. Restoring does not reset saved_state, which is why the box still has ACTIVE
       // there.
       rux_widget_set_state(t.internal, RUX_STATE_SELECTED);
       rux_widget_set_state(t.box, RUX_STATE_ACTIVE);
       rux_widget_set_sensitive(t.box, FALSE);
       rux_widget_set_sensitive(t.box, TRUE);
     },
     RUX_STATE_ACTIVE, RUX_STATE_ACTIVE, RUX_STATE_ACTIVE, RUX_STATE_ACTIVE, true,
     RUX_STATE_SELECTED},
    {"a child insensitive of its own stays so when the parent comes back",
     [](Tree &t) {
       // Own and inherited sensitivity are separate flags. The box's return sets only the
       // inherited one, so the child ends with a sensitive parent and still shows INSENSITIVE.
       rux_widget_set_sensitive(t.child, FALSE);
       rux_widget_set_sensitive(t.box, FALSE);
       rux_widget_set_sensitive(t.box, TRUE);
     },
     RUX_STATE_NORMAL, RUX_STATE_NORMAL, RUX_STATE_INSENSITIVE, RUX_STATE_NORMAL, true,
     RUX_STATE_NORMAL},
    {"a state set on a widget insensitive through its parent is saved",
     [](Tree &t) {
       // The child's own flag is untouched, yet the state set on it goes to saved_state, just as
       // if it had been made insensitive itself.
       rux_widget_set_sensitive(t.box, FALSE);
       rux_widget_set_state(t.child, RUX_STATE_PRELIGHT);
     },
     RUX_STATE_INSENSITIVE, RUX_STATE_NORMAL, RUX_STATE_INSENSITIVE, RUX_STATE_PRELIGHT, false,
     RUX_STATE_INSENSITIVE},
    {"the insensitive state stands for losing sensitivity",
     [](Tree &t) {
       // SELECTED is saved when INSENSITIVE arrives, and the child's parent-sensitive flag drops,
       // the same result as a set_sensitive call with FALSE.
       rux_widget_set_state(t.box, RUX_STATE_SELECTED);
       rux_widget_set_state(t.box, RUX_STATE_INSENSITIVE);
     },
     RUX_STATE_INSENSITIVE, RUX_STATE_SELECTED, RUX_STATE_INSENSITIVE, RUX_STATE_SELECTED, false,
     RUX_STATE_INSENSITIVE},
    {"a child joining an insensitive parent becomes insensitive",
     [](Tree &t) {
       rux_widget_set_sensitive(t.box, FALSE);
       RuxWidget *old = t.child;
       rux_container_remove(RUX_CONTAINER(t.box), old);
       // The new leaf takes on the insensitivity while it is being parented, inside box_add. It
       // was NORMAL when created, so NORMAL is what it saves.
       t.child = new_leaf(t.box, 0, 0, 10, 10);
     },
     RUX_STATE_INSENSITIVE, RUX_STATE_NORMAL, RUX_STATE_INSENSITIVE, RUX_STATE_NORMAL, false,
     RUX_STATE_INSENSITIVE},
    {"a child joining an active parent takes its state",
     [](Tree &t) {
       rux_widget_set_state(t.box, RUX_STATE_ACTIVE);
       rux_container_remove(RUX_CONTAINER(t.box), t.child);
       // Joining copies the box's ACTIVE into the state only. The new leaf's saved state keeps its
       // initial NORMAL.
       t.child = new_leaf(t.box, 0, 0, 10, 10);
     },
     RUX_STATE_ACTIVE, RUX_STATE_NORMAL, RUX_STATE_ACTIVE, RUX_STATE_NORMAL, true,
     RUX_STATE_NORMAL},
};

TEST(WidgetState, StatesAndSensitivitySpreadThroughTheSubtree) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    for (const StateCase &c : state_cases) {
      // Names the case in any failure message, since all cases share the same checks.
      SCOPED_TRACE(c.what);
      Tree tree = new_tree();
      c.act(tree);
      EXPECT_EQ(tree.box->state, c.box_state);
      EXPECT_EQ(tree.box->saved_state, c.box_saved);
      EXPECT_EQ(tree.child->state, c.child_state);
      EXPECT_EQ(tree.child->saved_state, c.child_saved);
      EXPECT_EQ(RUX_WIDGET_PARENT_SENSITIVE(tree.child), c.child_parent_sensitive);
      EXPECT_EQ(tree.internal->state, c.internal_state);
      // Drawn insensitive exactly when not sensitive.
      for (RuxWidget *widget : {tree.box, tree.child, tree.internal})
        EXPECT_EQ(widget->state == RUX_STATE_INSENSITIVE, !RUX_WIDGET_IS_SENSITIVE(widget));
      discard_tree(tree);
    }
  });
}

std::vector<std::string> changes;

// The signal supplies the old state, and the new one is read from the widget, which must already
// be updated at that point. States print as numbers: NORMAL to ACTIVE on the top box reads
// "top:0->1".
void note_change(RuxWidget *widget, RuxStateType previous, ilvopointer) {
  changes.push_back(std::string(widget->name) + ":" + std::to_string(previous) + "->" +
                    std::to_string(widget->state));
}

RuxWidget *watched(RuxWidget *widget, const char *name) {
  // The name is a heap copy and is set before connecting, because note_change builds a string from
  // it. Returning the widget lets the call wrap a constructor.
  widget->name = ilvo_strdup(name);
  rux_signal_connect(RUX_OBJECT(widget), "state_changed", RUX_SIGNAL_FUNC(note_change), nullptr);
  return widget;
}

// A widget whose state stays as it was is not told and does not pass the
// change on; the others hear their old state.
TEST(WidgetState, StateChangedOnlyWhereTheStateChanged) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = watched(new_box(nullptr, 0, 0, 100, 100), "top");
    RuxWidget *active = watched(new_box(top, 0, 0, 50, 50), "active");
    RuxWidget *below = watched(new_leaf(active, 0, 0, 10, 10), "below");
    RuxWidget *plain = watched(new_leaf(top, 60, 0, 10, 10), "plain");
    // Written straight to the field, so nothing is emitted and the leaf below stays NORMAL. When
    // the top turns ACTIVE, this box sees no change and stops the spread there.
    active->state = RUX_STATE_ACTIVE;

    rux_widget_set_state(top, RUX_STATE_ACTIVE);
    EXPECT_EQ(changes, (std::vector<std::string>{"top:0->1", "plain:0->1"}));
    EXPECT_EQ(below->state, RUX_STATE_NORMAL);
    EXPECT_EQ(plain->state, RUX_STATE_ACTIVE);

    changes.clear();
    // Neither call changes anything: the box is already ACTIVE and already sensitive.
    rux_widget_set_state(top, RUX_STATE_ACTIVE);
    rux_widget_set_sensitive(top, TRUE);
    EXPECT_TRUE(changes.empty());
    discard(top);
  });
}

// A sibling after a container that changed hears the parent's state, not
// what that container passed to its own children.
TEST(WidgetState, SiblingsAllHearTheParentsState) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_box(nullptr, 0, 0, 100, 100);
    // A subclass may start a widget insensitive by its flag alone.
    RuxWidget *dim = new_box(top, 0, 0, 50, 50);
    // Only the flag is cleared, while the state field still says NORMAL. The next state change has
    // to bring the two into line.
    RUX_WIDGET_UNSET_FLAGS(dim, RUX_SENSITIVE);
    RuxWidget *inside = new_leaf(dim, 0, 0, 10, 10);
    // Added after the dim box, so it comes later in the child list. If the traversal data were
    // altered while the dim box passed insensitivity down, this leaf would receive the altered
    // data.
    RuxWidget *sibling = new_leaf(top, 60, 0, 10, 10);

    rux_widget_set_state(top, RUX_STATE_ACTIVE);
    EXPECT_EQ(dim->state, RUX_STATE_INSENSITIVE);
    EXPECT_EQ(dim->saved_state, RUX_STATE_ACTIVE);
    EXPECT_EQ(inside->state, RUX_STATE_INSENSITIVE);
    EXPECT_FALSE(RUX_WIDGET_PARENT_SENSITIVE(inside));
    EXPECT_EQ(sibling->state, RUX_STATE_ACTIVE);
    EXPECT_TRUE(RUX_WIDGET_PARENT_SENSITIVE(sibling));
    discard(top);
  });
}

TEST(WidgetState, FocusLeavesAWidgetThatTurnsInsensitive) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // A real window is needed here because the focus widget is recorded in the window, not in the
    // box.
    RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    RuxWidget *box = new_box(window, 0, 0, 100, 100);
    RuxWidget *leaf = new_leaf(box, 0, 0, 10, 10);
    // The leaf must be able to take focus before the grab, or the window would not record it.
    RUX_WIDGET_SET_FLAGS(leaf, RUX_CAN_FOCUS);
    rux_widget_grab_focus(leaf);
    ASSERT_EQ(RUX_WINDOW(window)->focus_widget, leaf);
    // As if the window had the keyboard focus.
    RUX_WIDGET_SET_FLAGS(leaf, RUX_HAS_FOCUS);

    // The box is made insensitive, not the leaf, so the focus has to be dropped while the change
    // spreads downwards.
    rux_widget_set_sensitive(box, FALSE);
    EXPECT_EQ(RUX_WINDOW(window)->focus_widget, nullptr);
    rux_widget_destroy(window);
  });
}

TEST(WidgetState, AppPaintableIsAFlagOnly) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = new_leaf(nullptr, 0, 0, 10, 10);
    // Any non-zero value counts as true, so 7 sets the flag.
    rux_widget_set_app_paintable(widget, 7);
    EXPECT_TRUE(RUX_WIDGET_APP_PAINTABLE(widget));
    rux_widget_set(widget, "app_paintable", FALSE, NULL);
    EXPECT_FALSE(RUX_WIDGET_APP_PAINTABLE(widget));
    // Setting the argument by name has the full effect of the setter: the state changes along with
    // the flag.
    rux_widget_set(widget, "sensitive", FALSE, NULL);
    EXPECT_EQ(widget->state, RUX_STATE_INSENSITIVE);
    discard(widget);
  });
}

// ---------------------------------------------------------------------------
// Names and paths

struct Path {
  ilvouint length = 0;
  std::string path, reversed;
};

// Takes only a valid widget, because a std::string cannot be built from a null pointer. The null
// case is tested by calling the toolkit directly. Both returned strings belong to the caller and
// are freed after copying.
Path path_of(RuxWidget *widget, bool classes) {
  Path result;
  ilvochar *path = nullptr, *reversed = nullptr;
  (classes ? rux_widget_class_path : rux_widget_path)(widget, &result.length, &path, &reversed);
  result.path = path;
  result.reversed = reversed;
  ilvo_free(path);
  ilvo_free(reversed);
  return result;
}

TEST(WidgetPath, NamesFromTheToplevelDown) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_box(nullptr, 0, 0, 100, 100);
    RuxWidget *middle = new_box(top, 0, 0, 50, 50);
    RuxWidget *leaf = new_leaf(middle, 0, 0, 10, 10);
    rux_widget_set_name(middle, "mid");
    rux_widget_set_name(leaf, "ok");

    // A widget without a name answers with its type name, and the path uses the same fallback.
    EXPECT_STREQ(rux_widget_get_name(top), "TestBox");
    Path path = path_of(leaf, false);
    EXPECT_EQ(path.path, "TestBox.mid.ok");
    // The string is reversed character by character as a whole, so the leaf comes first and each
    // name reads backwards. The length is 14 here, without the terminator.
    EXPECT_EQ(path.reversed, "ko.dim.xoBtseT");
    EXPECT_EQ(path.length, path.path.size());
    // The class path ignores the names set above and uses type names throughout.
    EXPECT_EQ(path_of(leaf, true).path, "TestBox.TestBox.TestLeaf");

    // Every out pointer may be left out.
    rux_widget_path(leaf, nullptr, nullptr, nullptr);
    ilvouint length = 0;
    rux_widget_class_path(middle, &length, nullptr, nullptr);
    EXPECT_EQ(length, std::string("TestBox.TestBox").size());

    // The argument is the widget's own current string, so the setter must copy it before it frees
    // the old one.
    rux_widget_set_name(leaf, leaf->name);
    EXPECT_STREQ(rux_widget_get_name(leaf), "ok");
    // A null name clears the stored one, and the middle part of the path falls back to the type
    // name.
    rux_widget_set_name(middle, nullptr);
    EXPECT_EQ(middle->name, nullptr);
    EXPECT_EQ(path_of(leaf, false).path, "TestBox.TestBox.ok");
    discard(top);
  });
}

// Names of any length fit, one after another and in one widget.
TEST(WidgetPath, LongNamesFit) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *lone = new_leaf(nullptr, 0, 0, 10, 10);
    // The one-character path comes first, so any storage kept from it is far too small for the
    // long path that follows.
    rux_widget_set_name(lone, "w");
    Path short_path = path_of(lone, false);
    EXPECT_EQ(short_path.path, "w");
    EXPECT_EQ(short_path.length, 1u);

    RuxWidget *top = new_box(nullptr, 0, 0, 100, 100);
    RuxWidget *middle = new_box(top, 0, 0, 50, 50);
    RuxWidget *leaf = new_leaf(middle, 0, 0, 10, 10);
    // With two dots the path has 700 + 1 + 3000 + 1 + 511 = 4213 characters, and the middle name
    // alone accounts for 3000 of them.
    std::string top_name(700, 't'), middle_name(3000, 'm'), leaf_name(511, 'l');
    rux_widget_set_name(top, top_name.c_str());
    rux_widget_set_name(middle, middle_name.c_str());
    rux_widget_set_name(leaf, leaf_name.c_str());
    Path path = path_of(leaf, false);
    EXPECT_EQ(path.path, top_name + "." + middle_name + "." + leaf_name);
    EXPECT_EQ(path.length, path.path.size());
    EXPECT_EQ(path.reversed, std::string(path.path.rbegin(), path.path.rend()));
    discard(top);
    discard(lone);
  });
}

TEST(WidgetPath, ChecksItsWidget) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // Capturing starts before the calls, so that their critical messages are counted.
    ruxtest::LogCapture log;
    ilvochar *path = nullptr;
    rux_widget_path(nullptr, nullptr, &path, nullptr);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(rux_widget_get_name(nullptr), nullptr);
    // One message for each of the two refused calls. The path pointer stays null because the check
    // returns before anything is written through it.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 2u) << log.dump();
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `widget != NULL' failed"));
  });
}

}  // namespace
