// The tree and its items: subtrees that expand and collapse, the root's
// selection across the nesting, removal that keeps it right, clicks
// through the server, the expander pictures shared per colour map, and
// the item's geometry.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <string>
#include <vector>

#include "lists_test.h"
#include "support/logcapture.h"

// Builds small trees, acts on them through calls or real pointer clicks, and checks the resulting
// fields, signals, geometry and server pixels. TreeScene supplies the usual nesting and records
// chosen signals by label in a shared journal, which tests clear just before the action whose
// signals they count. Order matters: a subtree has to be expanded and mapped before its selection
// is kept by the root, so tests about nesting expand first and wait. Conditions that depend on the
// server are polled with settles.
RUX_TEST_X_SERVER();

namespace {

using liststest::count;
using liststest::drain;
using liststest::journal;
using liststest::xdotool;

// A bare pointer cast with no type check: passing a widget that is not a tree would read unrelated
// memory as tree fields.
RuxTree *as_tree(RuxWidget *widget) { return reinterpret_cast<RuxTree *>(widget); }
RuxTreeItem *as_item(RuxWidget *widget) { return reinterpret_cast<RuxTreeItem *>(widget); }
// Returns the picture the expander box holds now. Comparing it with plus_pix_widget or
// minus_pix_widget tells whether the item is drawn as collapsed or expanded.
RuxWidget *box_child(RuxWidget *item) {
  return reinterpret_cast<RuxBin *>(as_item(item)->pixmaps_box)->child;
}

// Holding a reference across the destroy keeps the pointer valid until the last call. Used for
// widgets that no Shown window has taken.
void discard(RuxWidget *widget) {
  rux_widget_ref(widget);
  rux_object_sink(RUX_OBJECT(widget));
  rux_widget_destroy(widget);
  rux_widget_unref(widget);
}

// root: a (subtree: a0, a1), b, c
struct TreeScene {
  RuxWidget *root, *subtree;
  RuxWidget *a, *b, *c, *a0, *a1;

  // The mode is set before any item goes in, so it already applies to the insertions. There is no
  // destructor: a test either gives root to a Shown or discards it.
  explicit TreeScene(RuxSelectionMode mode = RUX_SELECTION_SINGLE) {
    root = rux_tree_new();
    rux_tree_set_selection_mode(as_tree(root), mode);
    a = add(root, "a");
    b = add(root, "b");
    c = add(root, "c");
    subtree = rux_tree_new();
    // The subtree is attached while empty and filled afterwards, so a0 and a1 enter a tree that
    // already has an owner.
    rux_tree_item_set_subtree(as_item(a), subtree);
    a0 = add(subtree, "a0");
    a1 = add(subtree, "a1");
    // Root and subtree get separate labels, so a test can tell which tree reported a change.
    // Expand and collapse are recorded for a alone.
    liststest::record(root, "selection_changed", "root changed");
    liststest::record(subtree, "selection_changed", "subtree changed");
    liststest::record(a, "expand", "expand");
    liststest::record(a, "collapse", "collapse");
  }
  // Static, so tests can add items to trees outside the scene.
  static RuxWidget *add(RuxWidget *tree, const char *label) {
    RuxWidget *item = rux_tree_item_new_with_label(label);
    // selection() identifies items by widget name, so the label doubles as the name.
    rux_widget_set_name(item, label);
    rux_tree_append(as_tree(tree), item);
    rux_widget_show(item);
    return item;
  }
  // Lists the names from the head of the root's selection, separated by spaces. New selections go
  // in front: choosing a and then c gives "c a". An empty selection gives "".
  std::string selection() const {
    std::string out;
    for (IlvoList *link = as_tree(root)->selection; link; link = link->next)
      out += (out.empty() ? "" : " ") + std::string(static_cast<RuxWidget *>(link->data)->name);
    return out;
  }
};

TEST(Tree, SubtreesExpandAndCollapse) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    TreeScene s;
    liststest::Shown shown(s.root);
    RuxTree *sub = as_tree(s.subtree);
    EXPECT_EQ(sub->tree_owner, as_item(s.a));
    // The widget parent is the enclosing tree, while the link to the item is kept in tree_owner.
    // Code that walks up the nesting must not expect the item as parent.
    EXPECT_EQ(s.subtree->parent, s.root) << "the subtree belongs to the item's tree";
    EXPECT_TRUE(RUX_WIDGET_VISIBLE(as_item(s.a)->pixmaps_box));
    EXPECT_FALSE(RUX_WIDGET_VISIBLE(as_item(s.b)->pixmaps_box));
    // Attaching a subtree shows the expander but not the subtree, which stays hidden until the
    // item is expanded.
    EXPECT_FALSE(RUX_WIDGET_VISIBLE(s.subtree));
    EXPECT_EQ(box_child(s.a), as_item(s.a)->plus_pix_widget);

    journal.clear();
    rux_tree_item_expand(as_item(s.a));
    EXPECT_TRUE(as_item(s.a)->expanded);
    // The subtree may map before the window has answered the new size.
    EXPECT_TRUE(windowtest::settles(
        [&] { return RUX_WIDGET_MAPPED(s.a1) && s.subtree->allocation.y >= 0; }));
    EXPECT_EQ(box_child(s.a), as_item(s.a)->minus_pix_widget);
    // Root, level and indent are checked after the mapping. One level down gives level 1 and an
    // indent of 9.
    EXPECT_EQ(sub->root_tree, as_tree(s.root));
    EXPECT_EQ(sub->level, 1u);
    EXPECT_EQ(sub->current_indent, 9u);
    // The subtree lies between its item and the next one.
    EXPECT_EQ(s.subtree->allocation.y, s.a->allocation.y + s.a->allocation.height);
    EXPECT_EQ(s.b->allocation.y, s.subtree->allocation.y + s.subtree->allocation.height);
    EXPECT_GT(s.a0->allocation.width, 0);

    // Expanding again must leave the picture and the subtree as they are, yet it still emits the
    // signal, which is why the count below is 2.
    rux_tree_item_expand(as_item(s.a));
    EXPECT_EQ(box_child(s.a), as_item(s.a)->minus_pix_widget);
    EXPECT_TRUE(RUX_WIDGET_VISIBLE(s.subtree));
    // b has no subtree, so expanding it leaves the flag unset. Its signals are not recorded and do
    // not disturb the counts.
    rux_tree_item_expand(as_item(s.b));
    EXPECT_FALSE(as_item(s.b)->expanded);

    rux_tree_item_collapse(as_item(s.a));
    EXPECT_FALSE(as_item(s.a)->expanded);
    EXPECT_FALSE(RUX_WIDGET_VISIBLE(s.subtree));
    EXPECT_EQ(box_child(s.a), as_item(s.a)->plus_pix_widget);
    EXPECT_EQ(count("expand"), 2);
    EXPECT_EQ(count("collapse"), 1);

    // A second subtree is refused.
    ruxtest::LogCapture log;
    RuxWidget *other = rux_tree_new();
    rux_tree_item_set_subtree(as_item(s.a), other);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "there is already a subtree for this tree item"));
    EXPECT_EQ(as_item(s.a)->subtree, s.subtree);
    // The refused tree was never attached to the item, so it is still this test's to dispose of.
    discard(other);

    // Removing the subtree's last item removes the subtree: the expander
    // goes and the item is collapsed.
    rux_tree_item_expand(as_item(s.a));
    rux_tree_remove_item(sub, s.a0);
    EXPECT_EQ(as_item(s.a)->subtree, s.subtree);
    // After this the item has let go of the subtree, so neither sub nor s.subtree is used again.
    rux_tree_remove_item(sub, s.a1);
    EXPECT_EQ(as_item(s.a)->subtree, nullptr);
    EXPECT_FALSE(RUX_WIDGET_VISIBLE(as_item(s.a)->pixmaps_box));
    EXPECT_FALSE(as_item(s.a)->expanded);
    EXPECT_EQ(box_child(s.a), as_item(s.a)->plus_pix_widget);
    windowtest::run_idles();
  });
}

TEST(Tree, TheRootKeepsTheSelectionOfTheNesting) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    {
      TreeScene s(RUX_SELECTION_SINGLE);
      liststest::Shown shown(s.root);
      // Mapping the subtree ties it to the root. Without this step it would keep its own
      // selection, as the last scene in this test shows.
      rux_tree_item_expand(as_item(s.a));
      drain();
      journal.clear();
      rux_tree_select_child(as_tree(s.subtree), s.a1);
      EXPECT_EQ(s.selection(), "a1");
      // The call names the subtree, but the selection lands in the root's list and the subtree's
      // own list stays empty.
      EXPECT_EQ(as_tree(s.subtree)->selection, nullptr);
      // Single mode holds across levels: choosing b in the root deselects a1 in the subtree.
      rux_tree_select_child(as_tree(s.root), s.b);
      EXPECT_EQ(s.selection(), "b");
      EXPECT_EQ(s.a1->state, RUX_STATE_NORMAL);
      rux_tree_select_child(as_tree(s.root), s.b);
      EXPECT_EQ(s.selection(), "") << "a second select toggles it off";
      // The three are selecting a1, replacing it with b, and toggling b off. The replacement
      // counts as one change, not two.
      EXPECT_EQ(count("root changed"), 3);
      EXPECT_EQ(count("subtree changed"), 0);

      // A selected item deep in the nesting leaves the root's selection
      // with one signal.
      rux_tree_select_child(as_tree(s.subtree), s.a0);
      journal.clear();
      rux_tree_remove_item(as_tree(s.subtree), s.a0);
      EXPECT_EQ(s.selection(), "");
      EXPECT_EQ(count("root changed"), 1);

      // Removing an item takes its subtree's selected items along.
      rux_tree_select_child(as_tree(s.subtree), s.a1);
      // Cleared after the selection, so the one signal counted is the removal's.
      journal.clear();
      // a itself is not selected; a1 inside its subtree is. The root must drop a1 as well, or its
      // list would keep an item that has left the tree.
      rux_tree_remove_item(as_tree(s.root), s.a);
      EXPECT_EQ(s.selection(), "");
      EXPECT_EQ(count("root changed"), 1);
    }
    {
      TreeScene s(RUX_SELECTION_BROWSE);
      liststest::Shown shown(s.root);
      EXPECT_EQ(s.selection(), "") << "inserting selects nothing";
      rux_tree_select_child(as_tree(s.root), s.a);
      journal.clear();
      // Browse mode does not toggle: choosing the selected item again keeps it and emits nothing.
      rux_tree_select_child(as_tree(s.root), s.a);
      EXPECT_EQ(count("root changed"), 0);
      EXPECT_EQ(s.selection(), "a");
      rux_tree_select_child(as_tree(s.root), s.c);
      // c is the selected item when it goes, and the selection falls back to a, the first one
      // left.
      rux_tree_remove_item(as_tree(s.root), s.c);
      EXPECT_EQ(s.selection(), "a") << "removing the selection selects the first item";

      // Adding to an empty BROWSE tree selects the item.
      RuxWidget *fresh = rux_tree_new();
      rux_tree_set_selection_mode(as_tree(fresh), RUX_SELECTION_BROWSE);
      RuxWidget *item = rux_tree_item_new_with_label("x");
      // Goes through the container's add, not rux_tree_append. The scene above appended its items
      // in browse mode and ended with nothing selected.
      rux_container_add(RUX_CONTAINER(fresh), item);
      // The null test turns an empty selection into a failed comparison instead of a crash.
      EXPECT_EQ(as_tree(fresh)->selection ? as_tree(fresh)->selection->data : nullptr, item);
      discard(fresh);
    }
    {
      // This scene is never put in a window, so the subtree is not mapped and the test discards
      // the root itself.
      TreeScene s(RUX_SELECTION_MULTIPLE);
      rux_tree_select_item(as_tree(s.root), 0);
      rux_tree_select_item(as_tree(s.root), 2);
      // Position 9 is past the three items and changes nothing.
      rux_tree_select_item(as_tree(s.root), 9);
      EXPECT_EQ(s.selection(), "c a");
      rux_tree_unselect_item(as_tree(s.root), 0);
      EXPECT_EQ(s.selection(), "c");
      // A tree that was never mapped keeps its selection itself.
      rux_tree_select_child(as_tree(s.subtree), s.a1);
      EXPECT_EQ(s.selection(), "c");
      // The subtree's list holds a1 while the root still reports "c": the two selections are
      // separate until mapping joins them.
      EXPECT_EQ(ilvo_list_length(as_tree(s.subtree)->selection), 1u);
      discard(s.root);
    }
  });
}

TEST(Tree, ClearingRemovesARangeOfItems) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    TreeScene s(RUX_SELECTION_MULTIPLE);
    RuxWidget *d = TreeScene::add(s.root, "d");
    // The items are a, b, c, d at 0 to 3. A start beyond the end removes nothing, so all four
    // remain.
    rux_tree_clear_items(as_tree(s.root), 2, 1);
    EXPECT_EQ(ilvo_list_length(as_tree(s.root)->children), 4u);
    // The end is exclusive: 0 to 2 removes a and b, which moves c to 0 and d to 1.
    rux_tree_clear_items(as_tree(s.root), 0, 2);
    EXPECT_EQ(rux_tree_child_position(as_tree(s.root), s.c), 0);
    EXPECT_EQ(rux_tree_child_position(as_tree(s.root), d), 1);
    // An item named twice is removed once.
    IlvoList *twice = ilvo_list_append(ilvo_list_prepend(nullptr, s.c), s.c);
    // Removal does not take over the list passed in, so the caller frees it afterwards.
    rux_tree_remove_items(as_tree(s.root), twice);
    ilvo_list_free(twice);
    EXPECT_EQ(rux_tree_child_position(as_tree(s.root), d), 0);
    // An end of -1 means through the last item. The same call on the emptied tree below must do
    // nothing.
    rux_tree_clear_items(as_tree(s.root), 0, -1);
    EXPECT_EQ(as_tree(s.root)->children, nullptr);
    rux_tree_clear_items(as_tree(s.root), 0, -1);
    discard(s.root);
  });
}

TEST(Tree, ViewModeDecidesWhatASelectionHighlights) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    for (RuxTreeViewMode mode : {RUX_TREE_VIEW_LINE, RUX_TREE_VIEW_ITEM}) {
      // A new scene for each mode, so the highlight left by one selection cannot show up in the
      // next.
      TreeScene s;
      rux_tree_set_view_mode(as_tree(s.root), mode);
      rux_tree_select_child(as_tree(s.root), s.a);
      EXPECT_EQ(s.a->state, RUX_STATE_SELECTED);
      // In line view the expander box is highlighted along with its item; in item view it stays
      // normal while the item is selected.
      EXPECT_EQ(as_item(s.a)->pixmaps_box->state,
                mode == RUX_TREE_VIEW_LINE ? RUX_STATE_SELECTED : RUX_STATE_NORMAL);
      discard(s.root);
    }
  });
}

TEST(Tree, ClicksSelectExpandAndCollapse) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    TreeScene s;
    liststest::Shown shown(s.root);
    // Five pixels in from the right edge, well away from the expander, so these clicks land on the
    // item itself.
    liststest::point_into(s.a, s.a->allocation.width - 5, 5);
    xdotool("click 2");
    // The click reaches the toolkit through the server some time later, so the result is polled
    // for.
    EXPECT_TRUE(windowtest::settles([&] { return as_item(s.a)->expanded != 0; }));
    EXPECT_EQ(s.selection(), "");
    xdotool("click 3");
    EXPECT_TRUE(windowtest::settles([&] { return as_item(s.a)->expanded == 0; }));
    // Button 1 selects and takes the focus, whereas button 2 above expanded the item and button 3
    // collapsed it.
    xdotool("click 1");
    EXPECT_TRUE(windowtest::settles([&] { return s.selection() == "a"; }));
    EXPECT_TRUE(windowtest::settles([&] { return RUX_WIDGET_HAS_FOCUS(s.a); }));

    // The expander toggles the item without selecting it.
    rux_tree_unselect_child(as_tree(s.root), s.a);
    liststest::point_into(as_item(s.a)->pixmaps_box, 4, 4);
    xdotool("click 1");
    EXPECT_TRUE(windowtest::settles([&] { return as_item(s.a)->expanded != 0; }));
    EXPECT_EQ(s.selection(), "");
    // The pause keeps this press apart in time from the one that expanded the item.
    xdotool("sleep 0.3 click 1");
    EXPECT_TRUE(windowtest::settles([&] { return as_item(s.a)->expanded == 0; }));
  });
}

// The pixel of a pixmap, read from the server.
unsigned long pixmap_pixel(NoxPixmap *pixmap, int x, int y) {
  XImage *image =
      XGetImage(nox_display, noxtest::xid(pixmap), x, y, 1, 1, AllPlanes, ZPixmap);
  // A failed read gives all ones, so a comparison with an allocated colour fails instead of
  // crashing.
  if (!image) return ~0ul;
  unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return pixel;
}

// Takes the server's id and not the NoxPixmap, because the client-side object may already be gone
// when this is asked.
bool pixmap_exists(Pixmap xid) {
  // Querying a freed id raises an X error, which without the trap would reach the error handler
  // and could end the process.
  nox_error_trap_push();
  Window root;
  int x, y;
  unsigned width = 0, height, border, depth;
  Status ok = XGetGeometry(nox_display, xid, &root, &x, &y, &width, &height, &border, &depth);
  // True when no error was trapped, the query succeeded and the width is 9, the width of an
  // expander picture. The width test guards against the id now naming some other drawable.
  return nox_error_trap_pop() == 0 && ok && width == 9;
}

NoxPixmap *plus_of(RuxWidget *item) {
  return RUX_PIXMAP(as_item(item)->plus_pix_widget)->pixmap;
}

TEST(TreeItem, ExpanderPicturesAreSharedPerColourMap) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *tree = rux_tree_new();
    RuxWidget *first = TreeScene::add(tree, "first");
    RuxWidget *second = TreeScene::add(tree, "second");
    NoxColormap *own = nox_colormap_new(nox_visual_get_system(), FALSE);
    RuxWidget *third = rux_tree_item_new_with_label("third");
    // Set before the item joins the tree and is shown, so its pictures are made for this colour
    // map. That is why the item is built by hand and not through TreeScene::add.
    rux_widget_set_colormap(third, own);
    rux_tree_append(as_tree(tree), third);
    rux_widget_show(third);
    liststest::Shown shown(tree);

    // Two null pictures would also compare equal, so the test stops here if none was made.
    ASSERT_NE(plus_of(first), nullptr);
    EXPECT_EQ(plus_of(first), plus_of(second));
    EXPECT_EQ(RUX_PIXMAP(as_item(first)->minus_pix_widget)->pixmap,
              RUX_PIXMAP(as_item(second)->minus_pix_widget)->pixmap);
    EXPECT_NE(plus_of(third), plus_of(first));

    // Black frame and bars on a near-white field.
    NoxColormap *cmap = rux_widget_get_colormap(first);
    NoxColor black = {0, 0, 0, 0}, white = {0, 0xf8f8, 0xfcfc, 0xf8f8};
    // Allocation fills in the pixel value, and using the first item's colour map makes it
    // comparable with what its pictures contain.
    ASSERT_TRUE(nox_color_alloc(cmap, &black));
    ASSERT_TRUE(nox_color_alloc(cmap, &white));
    NoxPixmap *plus = plus_of(first);
    NoxPixmap *minus = RUX_PIXMAP(as_item(first)->minus_pix_widget)->pixmap;
    struct Probe {
      NoxPixmap *pixmap;
      int x, y;
      bool black;
    };
    // The pictures run from 0 to 8 with the frame on the outer pixels and the bars through the
    // centre at 4. Point 4, 2 tells them apart: it lies on the plus's upright bar but on plain
    // field in the minus. The minus is white at 1, 4, so its bar stops short of the frame.
    const Probe probes[] = {
        {plus, 0, 0, true},  {plus, 1, 1, false}, {plus, 4, 2, true},
        {plus, 2, 4, true},  {plus, 3, 3, false}, {minus, 4, 2, false},
        {minus, 4, 4, true}, {minus, 1, 4, false}, {minus, 8, 8, true},
    };
    for (const Probe &p : probes)
      EXPECT_EQ(pixmap_pixel(p.pixmap, p.x, p.y), p.black ? black.pixel : white.pixel)
          << (p.pixmap == plus ? "plus " : "minus ") << p.x << "," << p.y;

    // The pair lives as long as an item on its colour map does.
    Pixmap shared = noxtest::xid(plus_of(first));
    Pixmap separate = noxtest::xid(plus_of(third));
    // second still uses the shared pair, so it must survive this and go when second does. The
    // third item's pair is unaffected by either.
    rux_widget_destroy(first);
    nox_flush();
    EXPECT_TRUE(pixmap_exists(shared));
    rux_widget_destroy(second);
    nox_flush();
    EXPECT_FALSE(pixmap_exists(shared));
    EXPECT_TRUE(pixmap_exists(separate));
    rux_widget_destroy(third);
    nox_flush();
    EXPECT_FALSE(pixmap_exists(separate));
    // Drops the test's own reference last, after the item that used the colour map.
    nox_colormap_unref(own);
  });
}

TEST(TreeItem, GeometryAndMapping) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    TreeScene s;
    liststest::Shown shown(s.root);
    rux_tree_item_expand(as_item(s.a));
    // The indent below depends on the subtree's level, which is set by the time its items are
    // mapped.
    EXPECT_TRUE(windowtest::settles([&] { return RUX_WIDGET_MAPPED(s.a1); }));
    RuxWidget *box = as_item(s.a0)->pixmaps_box;
    RuxRequisition child, box_r, item;
    rux_widget_get_child_requisition(reinterpret_cast<RuxBin *>(s.a0)->child, &child);
    rux_widget_get_child_requisition(box, &box_r);
    rux_widget_get_child_requisition(s.a0, &item);
    int xt = s.a0->style->klass->xthickness;
    // With a thickness of 2, a child 30 wide and a box 13 wide, the request would be 4 + 30 + 13 +
    // 18 = 65.
    EXPECT_EQ(item.width, 2 * xt + child.width + box_r.width + 9 + 9) << "indented one level";
    EXPECT_EQ(item.height, std::max(child.height, box_r.height));

    // A too narrow item still gives its child a width.
    RuxAllocation narrow = {0, 0, 5, 20};
    rux_widget_size_allocate(s.a0, &narrow);
    EXPECT_EQ(reinterpret_cast<RuxBin *>(s.a0)->child->allocation.width, 1);
    // a sits in the root, so its box starts right after the border with no indent.
    EXPECT_EQ(as_item(s.a)->pixmaps_box->allocation.x, xt);

    // Unmapping the item takes its expander box along, and back.
    RuxWidget *expander = as_item(s.a)->pixmaps_box;
    ASSERT_TRUE(RUX_WIDGET_MAPPED(expander));
    rux_widget_unmap(s.a);
    EXPECT_FALSE(RUX_WIDGET_MAPPED(expander));
    rux_widget_map(s.a);
    EXPECT_TRUE(RUX_WIDGET_MAPPED(expander));

    // Hiding and showing the whole window leaves nothing stale behind.
    rux_widget_hide(shown.window);
    // Unrealizing must reach the expander box too. Showing the window again then has to realize
    // and map it afresh.
    rux_widget_unrealize(shown.window);
    EXPECT_FALSE(RUX_WIDGET_REALIZED(expander));
    rux_widget_show(shown.window);
    EXPECT_TRUE(windowtest::settles([&] { return RUX_WIDGET_MAPPED(expander); }));
  });
}

TEST(Tree, ChecksItsArguments) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    RuxWidget *tree = rux_tree_new();
    RuxWidget *stray = rux_tree_item_new();
    // stray has no parent, so the call must log the failed check and return.
    rux_tree_remove_item(as_tree(tree), stray);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL,
                        "assertion `child->parent == RUX_WIDGET (tree)' failed"))
        << log.dump();
    rux_tree_item_remove_subtree(as_item(stray));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `tree_item->subtree != NULL' failed"));
    RuxWidget *label = rux_label_new("x");
    // The label is refused and never becomes the tree's child, so the three widgets are discarded
    // separately below and none is destroyed twice.
    rux_tree_append(as_tree(tree), label);
    EXPECT_TRUE(
        log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `RUX_IS_TREE_ITEM (tree_item)' failed"));
    discard(label);
    discard(stray);
    discard(tree);
  });
}

}  // namespace
