// The column tree: its structure checked link by link after every change
// against a written-out model ("a(b c[d])": children of an expanded node
// in parentheses, of a collapsed one in brackets), the walks and searches,
// the n-ary tree conversion, expansion with the focus row, selection and
// sorting, the construct arguments, the line and expander styles read back
// as pixels, and drops before, into and after a node under real input.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lists_test.h"
#include "support/logcapture.h"

// Builds small column trees from model strings, changes them through the tree or the column list
// calls, and compares the result with expected strings. Tree parses a model into a widget,
// remembers its nodes by name, and turns the links back into text, so one notation describes both
// input and outcome. ShownTree adds a window, pixel reads and pointer moves, and its tests must
// drain events before they look at the screen. Most tests are tables whose entries get a fresh
// tree, so a change made by one entry can't reach the next. State that captureless callbacks write
// to is static and has to be cleared before use.
RUX_TEST_X_SERVER();

namespace {

using liststest::drain;
using liststest::xdotool;

RuxCList *as_clist(RuxWidget *widget) { return reinterpret_cast<RuxCList *>(widget); }
RuxCTree *as_ctree(RuxWidget *widget) { return reinterpret_cast<RuxCTree *>(widget); }
// A node is itself a link of the list, and the tree's own data (parent, sibling, children, level,
// flags) hangs off it as a row. The two helpers here convert between these views without any
// lookup.
RuxCTreeRow *row_of(RuxCTreeNode *node) { return RUX_CTREE_ROW(node); }
RuxCTreeNode *node_of(IlvoList *link) { return RUX_CTREE_NODE(link); }

// Reads the name back from the widget rather than from the row data, so it stays right for nodes
// whose row data a test has replaced. A node without text gives "?", which keeps it visible in a
// failed comparison.
std::string name_of(RuxCTree *ctree, RuxCTreeNode *node) {
  ilvochar *text = nullptr;
  rux_ctree_get_node_info(ctree, node, &text, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr);
  return text ? text : "?";
}

// A two-column tree (the tree column is 0) built from a model string; each
// node's row data is its name.
struct Tree {
  RuxWidget *widget;
  RuxCTree *ctree;
  RuxCList *clist;
  // Entries stay when their node is removed from the tree, so a name must not be looked up after
  // its removal. Inserting a second node with the same name replaces the entry.
  std::map<std::string, RuxCTreeNode *> nodes;
  bool owned = true;  // false once a window holds the tree

  // The selection mode is set before any row exists, so the insertions already run under it.
  // Browse mode depends on this: its first row becomes selected as the tree is built.
  explicit Tree(const std::string &model, RuxSelectionMode mode = RUX_SELECTION_SINGLE) {
    widget = rux_ctree_new(2, 0);
    ctree = as_ctree(widget);
    clist = as_clist(widget);
    rux_clist_set_selection_mode(clist, mode);
    size_t at = 0;
    build(model, at, nullptr);
  }
  ~Tree() {
    // A tree held by a window is taken down with that window, so destroying it here as well would
    // do it twice.
    if (!owned) return;
    // The extra reference keeps the widget alive while the sink gives up its initial floating one
    // and the destroy runs. The last unref then gives the extra reference back. The row data point
    // into the nodes map, which still exists here because members go after the destructor's body.
    rux_widget_ref(widget);
    rux_object_sink(RUX_OBJECT(widget));
    rux_widget_destroy(widget);
    rux_widget_unref(widget);
  }
  Tree(const Tree &) = delete;
  Tree &operator=(const Tree &) = delete;

  // Parses "a(b c[d]) e"; a name without children is a leaf.
  void build(const std::string &model, size_t &at, RuxCTreeNode *parent) {
    // Stops at a closing bracket without consuming it; the caller that opened the bracket steps
    // over it. The position is shared by reference through the recursion. Models may hold only
    // letters, digits, spaces and matched brackets, since nothing else moves the position on.
    while (at < model.size() && model[at] != ')' && model[at] != ']') {
      if (model[at] == ' ') {
        at++;
        continue;
      }
      std::string name;
      // The cast is needed because isalnum is undefined for negative char values.
      while (at < model.size() && std::isalnum(static_cast<unsigned char>(model[at])))
        name += model[at++];
      // A bracket right after the name makes the node a non-leaf even when nothing is inside. In
      // "a[] h", a may take children later, while h is a leaf that refuses them.
      bool has_children = at < model.size() && (model[at] == '(' || model[at] == '[');
      bool expanded = has_children && model[at] == '(';
      // The node goes in before its children are parsed, since they need it as their parent. A
      // null sibling appends it, so the order of the model is the order of the siblings.
      RuxCTreeNode *node = insert(parent, nullptr, name, !has_children, expanded);
      if (has_children) {
        at++;
        build(model, at, node);
        // Skips the bracket at which the inner call stopped.
        at++;
      }
    }
  }

  // Column 0 gets the name and column 1 a plain "x", which the sorting test later overwrites with
  // keys. A null sibling means last among the parent's children.
  RuxCTreeNode *insert(RuxCTreeNode *parent, RuxCTreeNode *sibling, const std::string &name,
                       bool leaf = true, bool expanded = false) {
    ilvochar *text[] = {const_cast<ilvochar *>(name.c_str()), const_cast<ilvochar *>("x")};
    RuxCTreeNode *node = rux_ctree_insert_node(ctree, parent, sibling, text, 5, nullptr, nullptr,
                                               nullptr, nullptr, leaf, expanded);
    // The insertion gives null when the parent is a leaf, and the map then keeps no entry for the
    // name.
    if (node) {
      nodes[name] = node;
      // The row data is the map key's own text and not the argument's, which may be a temporary.
      // Keys of a std::map don't move when others are added, so the pointer holds as long as the
      // map does.
      rux_ctree_node_set_row_data(ctree, node, const_cast<char *>(nodes.find(name)->first.c_str()));
    }
    return node;
  }

  // An unknown name throws instead of adding a null entry, so a typing error in a test shows at
  // once.
  RuxCTreeNode *operator[](const std::string &name) { return nodes.at(name); }
  std::string name(RuxCTreeNode *node) { return node ? name_of(ctree, node) : "-"; }

  // The shape from the parent, child and sibling links.
  std::string shape(RuxCTreeNode *first = nullptr) {
    // The head of the row list is also the first top-level node, as a top-level node is never
    // hidden. An empty list therefore gives "". The expanded flag picks the brackets, but a node
    // without children gets none: the model "a[] h" reads back as "a h".
    std::string out;
    for (RuxCTreeNode *node = first ? first : node_of(clist->row_list); node;
         node = row_of(node)->sibling) {
      out += (out.empty() ? "" : " ") + name(node);
      if (RuxCTreeNode *child = row_of(node)->children) {
        bool open = row_of(node)->expanded;
        out += (open ? "(" : "[") + shape(child) + (open ? ")" : "]");
      }
    }
    return out;
  }

  // The rows of the list, as the column list sees them.
  std::string shown() {
    // Follows the next links alone, so it can disagree with shape() when the tree links are right
    // but the rows are chained wrongly. For "a(b c[d]) e" it gives "a b c e".
    std::string out;
    for (IlvoList *link = clist->row_list; link; link = link->next)
      out += (out.empty() ? "" : " ") + name(node_of(link));
    return out;
  }

  // Pre-order of the viewable part, from the tree links.
  void viewable_order(RuxCTreeNode *node, std::vector<RuxCTreeNode *> &out) {
    // Recurses only below expanded nodes, so what lies under a collapsed one is left out however
    // it is expanded inside.
    for (; node; node = row_of(node)->sibling) {
      out.push_back(node);
      if (row_of(node)->expanded) viewable_order(row_of(node)->children, out);
    }
  }

  // The chain of a hidden part in pre-order, expanded nodes' children
  // included, collapsed ones' excluded (they have their own chain).
  void hidden_order(RuxCTreeNode *node, std::vector<RuxCTreeNode *> &out) {
    // Called with the first child of a collapsed node. For c in "a(b c[d e(f)] g) h" it gives d,
    // e, f, as e is expanded within the hidden part.
    for (; node; node = row_of(node)->sibling) {
      out.push_back(node);
      if (row_of(node)->expanded) hidden_order(row_of(node)->children, out);
    }
  }

  // Every structure rule, checked on every node; "" when all hold.
  std::string broken_rule() {
    // The expected order comes from the sibling and child links and the actual one from the next
    // links, so the two sets of links check each other. The first difference found is returned as
    // text, which the tests compare with "".
    std::vector<RuxCTreeNode *> expected;
    viewable_order(node_of(clist->row_list), expected);
    std::vector<RuxCTreeNode *> chained;
    IlvoList *prev = nullptr;
    for (IlvoList *link = clist->row_list; link; prev = link, link = link->next) {
      // At the head prev is still null, so the first link must have no predecessor.
      if (link->prev != prev) return "prev link of " + name(node_of(link));
      chained.push_back(node_of(link));
    }
    if (chained != expected) return "row_list order " + shown();
    if (clist->rows != ilvoint(chained.size())) return "rows " + std::to_string(clist->rows);
    // After the walk prev is the last link reached, or null for an empty list, and the tail has to
    // match in both cases.
    if (clist->row_list_tail != prev) return "row_list_tail";
    std::string fault;
    // Top-level nodes have no parent and are at level 1.
    check_subtree(node_of(clist->row_list), nullptr, 1, &fault);
    return fault;
  }

  void check_subtree(RuxCTreeNode *node, RuxCTreeNode *parent, int level, std::string *fault) {
    // Ends at the first node with a fault, so a broken link isn't followed much further. Where one
    // node breaks several rules, the last of them is the one reported.
    for (; node && fault->empty(); node = row_of(node)->sibling) {
      RuxCTreeRow *row = row_of(node);
      if (row->parent != parent) *fault = "parent of " + name(node);
      if (row->level != level) *fault = "level of " + name(node);
      if (row->is_leaf && row->children) *fault = "leaf with children " + name(node);
      RuxCTreeNode *child = row->children;
      if (!child) continue;
      if (!row->expanded) {
        // A detached chain: back to the parent, no end link, and the
        // parent's next passes over it.
        std::vector<RuxCTreeNode *> expected, chained;
        hidden_order(child, expected);
        // The two directions differ at the border. In "a(b c[d e(f)] g) h" the previous node of d
        // is c, yet the next node of c is g. Expanding needs only to splice the chain d e f back
        // in between.
        if (RUX_CTREE_NODE_PREV(child) != node) *fault = "hidden chain start of " + name(node);
        for (RuxCTreeNode *work = child; work; work = RUX_CTREE_NODE_NEXT(work)) {
          chained.push_back(work);
          // A damaged chain may loop forever; 1001 entries are enough to differ from the expected
          // order and fail.
          if (chained.size() > 1000) break;
        }
        if (chained != expected) *fault = "hidden chain of " + name(node);
        // Walks on to the end of the chain that holds the collapsed node, not just one step, so a
        // later link into the hidden part is caught too.
        for (RuxCTreeNode *work = RUX_CTREE_NODE_NEXT(node); work; work = RUX_CTREE_NODE_NEXT(work))
          if (work == child) *fault = "next of " + name(node) + " enters its hidden part";
      }
      // Goes down into expanded and collapsed nodes alike, so parents and levels are checked in
      // the hidden parts as well.
      check_subtree(child, node, level + 1, fault);
    }
  }

  // Null when no row has the focus, as an index of -1 names no node.
  RuxCTreeNode *focus() { return rux_ctree_node_nth(ctree, clist->focus_row); }
};

TEST(CTree, StructureChangesKeepEveryLinkRight) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      const char *what;
      const char *model;
      std::function<void(Tree &)> change;
      const char *shape;
      const char *shown;
    };
    // The rows are a b c g h. Collapsed c hides d, e and f although e is expanded, so one model
    // offers visible nodes, a hidden part and an open node inside it.
    const char *start = "a(b c[d e(f)] g) h";
    // The row moves count positions after the moved rows are taken out. Moving row 2 to 3 takes c
    // out of a b c g h and puts it before h, which makes it a top-level node. Moving the open b
    // with its child c from row 1 to 3 leaves a d e, so it lands at the end. For the depth cases a
    // is at level 1, c at 2 and e at 3: expanding to 2 leaves e closed, collapsing at 2 leaves a
    // open.
    const Case cases[] = {
        {"build", "a(b c[d e(f)] g) h", [](Tree &) {}, "a(b c[d e(f)] g) h", "a b c g h"},
        {"insert before a sibling", "a(b c) h",
         [](Tree &t) { t.insert(t["a"], t["c"], "n"); }, "a(b n c) h", "a b n c h"},
        {"insert last at the top", "a(b) h", [](Tree &t) { t.insert(nullptr, nullptr, "n"); },
         "a(b) h n", "a b h n"},
        {"insert under a collapsed parent", start,
         [](Tree &t) { t.insert(t["c"], nullptr, "n"); }, "a(b c[d e(f) n] g) h", "a b c g h"},
        {"insert into a hidden expanded node", start,
         [](Tree &t) { t.insert(t["e"], t["f"], "n"); }, "a(b c[d e(n f)] g) h", "a b c g h"},
        {"insert the first child of a leaf-less node", "a[] h",
         [](Tree &t) { t.insert(t["h"], nullptr, "n"); }, "a h", "a h"},
        {"remove a subtree", start, [](Tree &t) { rux_ctree_remove_node(t.ctree, t["c"]); },
         "a(b g) h", "a b g h"},
        {"remove the last top-level node", start,
         [](Tree &t) { rux_ctree_remove_node(t.ctree, t["h"]); }, "a(b c[d e(f)] g)", "a b c g"},
        {"remove an only child collapses its parent", "a(b(c)) h",
         [](Tree &t) { rux_ctree_remove_node(t.ctree, t["c"]); }, "a(b) h", "a b h"},
        {"remove a hidden node", start, [](Tree &t) { rux_ctree_remove_node(t.ctree, t["e"]); },
         "a(b c[d] g) h", "a b c g h"},
        {"move up to the top", start,
         [](Tree &t) { rux_ctree_move(t.ctree, t["c"], nullptr, t["a"]); },
         "c[d e(f)] a(b g) h", "c a b g h"},
        {"move into a collapsed node", start,
         [](Tree &t) { rux_ctree_move(t.ctree, t["g"], t["c"], t["d"]); },
         "a(b c[g d e(f)]) h", "a b c h"},
        {"move out of a hidden part", start,
         [](Tree &t) { rux_ctree_move(t.ctree, t["f"], nullptr, nullptr); },
         "a(b c[d e] g) h f", "a b c g h f"},
        {"move under its own descendant is ignored", start,
         [](Tree &t) { rux_ctree_move(t.ctree, t["c"], t["e"], nullptr); },
         "a(b c[d e(f)] g) h", "a b c g h"},
        {"move onto itself as parent is ignored", start,
         [](Tree &t) { rux_ctree_move(t.ctree, t["c"], t["c"], nullptr); },
         "a(b c[d e(f)] g) h", "a b c g h"},
        {"move before itself is ignored", start,
         [](Tree &t) { rux_ctree_move(t.ctree, t["c"], t["a"], t["c"]); },
         "a(b c[d e(f)] g) h", "a b c g h"},
        {"move under a leaf is ignored", start,
         [](Tree &t) { rux_ctree_move(t.ctree, t["c"], t["h"], nullptr); },
         "a(b c[d e(f)] g) h", "a b c g h"},
        {"expand shows the hidden part at once", start,
         [](Tree &t) { rux_ctree_expand(t.ctree, t["c"]); }, "a(b c(d e(f)) g) h",
         "a b c d e f g h"},
        {"collapse the top", start, [](Tree &t) { rux_ctree_collapse(t.ctree, t["a"]); },
         "a[b c[d e(f)] g] h", "a h"},
        {"collapse the last node", "a b(c d)",
         [](Tree &t) { rux_ctree_collapse(t.ctree, t["b"]); }, "a b[c d]", "a b"},
        {"expand a hidden node", start, [](Tree &t) { rux_ctree_collapse(t.ctree, t["e"]); },
         "a(b c[d e[f]] g) h", "a b c g h"},
        {"expand recursively", start,
         [](Tree &t) {
           // Closes e inside the hidden part and then a above it, so the recursive call has to
           // open nodes at three levels. A null node means the whole tree.
           rux_ctree_collapse(t.ctree, t["e"]);
           rux_ctree_collapse(t.ctree, t["a"]);
           rux_ctree_expand_recursive(t.ctree, nullptr);
         },
         "a(b c(d e(f)) g) h", "a b c d e f g h"},
        {"collapse recursively", start,
         [](Tree &t) { rux_ctree_collapse_recursive(t.ctree, t["a"]); }, "a[b c[d e[f]] g] h",
         "a h"},
        {"expand to depth 2", "a[b c[d e[f]] g] h",
         [](Tree &t) { rux_ctree_expand_to_depth(t.ctree, nullptr, 2); },
         "a(b c(d e[f]) g) h", "a b c d e g h"},
        {"collapse at depth 2", "a(b c(d e(f)) g) h",
         [](Tree &t) { rux_ctree_collapse_to_depth(t.ctree, nullptr, 2); },
         "a(b c[d e[f]] g) h", "a b c g h"},
        {"toggle recursively", "a(b c[d e(f)] g) h",
         [](Tree &t) { rux_ctree_toggle_expansion_recursive(t.ctree, t["a"]); },
         "a[b c(d e[f]) g] h", "a h"},
        {"a leaf by node info loses its subtree", start,
         [](Tree &t) {
           // The TRUE makes c a leaf. A leaf can't have children, so d, e and f must go with the
           // change.
           rux_ctree_set_node_info(t.ctree, t["c"], "c", 5, nullptr, nullptr, nullptr, nullptr,
                                   TRUE, FALSE);
         },
         "a(b c g) h", "a b c g h"},
        {"the column list's row move", start,
         [](Tree &t) { rux_clist_row_move(t.clist, 2, 3); }, "a(b g) c[d e(f)] h",
         "a b g c h"},
        {"the column list's row move of an open node", "a(b(c) d) e",
         [](Tree &t) { rux_clist_row_move(t.clist, 1, 3); }, "a(d) e b(c)", "a d e b c"},
        {"the column list's insert and remove", start,
         [](Tree &t) {
           // Row 3 is g, so the new row becomes a sibling before it under a. Row 1 is then still
           // b, and its removal leaves c, n and g below a. The null leaves the second column
           // without text.
           ilvochar *text[] = {const_cast<ilvochar *>("n"), nullptr};
           EXPECT_EQ(rux_clist_insert(t.clist, 3, text), 3);
           rux_clist_remove(t.clist, 1);
         },
         "a(c[d e(f)] n g) h", "a c n g h"},
        {"clear", start, [](Tree &t) { rux_clist_clear(t.clist); }, "", ""},
    };
    for (const Case &c : cases) {
      Tree tree(c.model);
      c.change(tree);
      // The shape checks the tree links, the shown rows the list, and broken_rule() the agreement
      // of both, including chains that neither string shows.
      EXPECT_EQ(tree.shape(), c.shape) << c.what;
      EXPECT_EQ(tree.shown(), c.shown) << c.what;
      EXPECT_EQ(tree.broken_rule(), "") << c.what;
    }
  });
}

TEST(CTree, WalksAndSearches) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Tree tree("a(b c[d e(f)] g) h");
    RuxCTree *ctree = tree.ctree;
    // The walks take plain function pointers, so the callback can't capture anything; a static is
    // reachable without a capture.
    static std::string visited;
    auto visit = [](RuxCTree *c, RuxCTreeNode *node, ilvopointer) {
      visited += (visited.empty() ? "" : " ") + name_of(c, node);
    };
    struct Walk {
      const char *what;
      std::function<void()> run;
      const char *order;
    };
    // The walks pass through collapsed nodes, so d, e and f appear although c hides them. A null
    // start means all top-level nodes, a given one just its own subtree. The depth is the deepest
    // level visited, so 2 stops at c, and -1 sets no limit.
    const Walk walks[] = {
        {"pre", [&] { rux_ctree_pre_recursive(ctree, nullptr, visit, nullptr); },
         "a b c d e f g h"},
        {"post", [&] { rux_ctree_post_recursive(ctree, nullptr, visit, nullptr); },
         "b d f e c g a h"},
        {"pre of c", [&] { rux_ctree_pre_recursive(ctree, tree["c"], visit, nullptr); },
         "c d e f"},
        {"post of c", [&] { rux_ctree_post_recursive(ctree, tree["c"], visit, nullptr); },
         "d f e c"},
        {"pre to depth 2",
         [&] { rux_ctree_pre_recursive_to_depth(ctree, nullptr, 2, visit, nullptr); },
         "a b c g h"},
        {"post to depth 1",
         [&] { rux_ctree_post_recursive_to_depth(ctree, nullptr, 1, visit, nullptr); }, "a h"},
        {"post to depth -1",
         [&] { rux_ctree_post_recursive_to_depth(ctree, tree["c"], -1, visit, nullptr); },
         "d f e c"},
    };
    for (const Walk &w : walks) {
      visited.clear();
      w.run();
      EXPECT_EQ(visited, w.order) << w.what;
    }

    // Goes to the last sibling, then to its last child, and so on. From a that is h; from b it is
    // g; from d it is e and then its child f, in the hidden part.
    EXPECT_EQ(tree.name(rux_ctree_last(ctree, tree["a"])), "h");
    EXPECT_EQ(tree.name(rux_ctree_last(ctree, tree["b"])), "g");
    EXPECT_EQ(tree.name(rux_ctree_last(ctree, tree["d"])), "f");
    // There are five rows, so 0 to 4 are valid and the indices just outside give null.
    EXPECT_EQ(rux_ctree_node_nth(ctree, -1), nullptr);
    EXPECT_EQ(rux_ctree_node_nth(ctree, 5), nullptr);
    EXPECT_EQ(tree.name(rux_ctree_node_nth(ctree, 3)), "g");
    EXPECT_EQ(rux_ctree_find_node_ptr(ctree, row_of(tree["e"])), tree["e"]);
    EXPECT_TRUE(rux_ctree_is_viewable(ctree, tree["c"]));
    // The open e doesn't help f, since one collapsed ancestor, here c, is enough to hide it.
    EXPECT_FALSE(rux_ctree_is_viewable(ctree, tree["f"]));

    struct Question {
      const char *node, *child;
      bool find, ancestor;
    };
    // The search covers the start node, its later siblings and everything below them. So c finds g
    // beside it without being its ancestor, and g doesn't find b, which comes earlier. A node
    // finds itself but is not its own ancestor.
    const Question questions[] = {
        {"a", "f", true, true}, {"c", "f", true, true}, {"c", "g", true, false},
        {"g", "b", false, false}, {"b", "b", true, false}, {"h", "h", true, false},
    };
    for (const Question &q : questions) {
      EXPECT_EQ(bool(rux_ctree_find(ctree, tree[q.node], tree[q.child])), q.find)
          << q.node << " " << q.child;
      EXPECT_EQ(bool(rux_ctree_is_ancestor(ctree, tree[q.node], tree[q.child])), q.ancestor)
          << q.node << " " << q.child;
    }
    EXPECT_TRUE(rux_ctree_find(ctree, nullptr, tree["f"]));
    EXPECT_FALSE(rux_ctree_find(ctree, nullptr, nullptr));

    // The search by row data compares pointers, so the value is read back from the node instead of
    // being written as a new "f" string.
    ilvopointer f_data = rux_ctree_node_get_row_data(ctree, tree["f"]);
    EXPECT_EQ(rux_ctree_find_by_row_data(ctree, nullptr, f_data), tree["f"]);
    // From g the search has only g itself to look at: it has no children and no later sibling, and
    // c lies before it.
    EXPECT_EQ(rux_ctree_find_by_row_data(ctree, tree["g"], f_data), nullptr);
    // Two nodes now share the same data. The list must name them in pre-order, b before the hidden
    // f.
    rux_ctree_node_set_row_data(ctree, tree["b"], f_data);
    IlvoList *all = rux_ctree_find_all_by_row_data(ctree, nullptr, f_data);
    ASSERT_EQ(ilvo_list_length(all), 2u);
    EXPECT_EQ(all->data, tree["b"]);
    EXPECT_EQ(all->next->data, tree["f"]);
    // The list belongs to the caller; the nodes in it don't.
    ilvo_list_free(all);
    // Returns 0 for a match, as a comparison function does. The first argument is the node's row
    // data and the second the value searched for.
    auto first_letter = [](ilvoconstpointer row_data, ilvoconstpointer data) {
      return static_cast<const char *>(row_data)[0] == *static_cast<const char *>(data) ? 0 : 1;
    };
    EXPECT_EQ(rux_ctree_find_by_row_data_custom(ctree, nullptr, const_cast<char *>("g"),
                                                first_letter),
              tree["g"]);
    IlvoList *custom = rux_ctree_find_all_by_row_data_custom(ctree, nullptr,
                                                             const_cast<char *>("f"), first_letter);
    // b counts here as well, because its row data has been f's name since the change above.
    EXPECT_EQ(ilvo_list_length(custom), 2u);
    ilvo_list_free(custom);
  });
}

// n-ary trees whose data are names, converted both ways.
std::string ilvo_shape(IlvoNode *node) {
  // Writes round brackets for any node with children, as these trees have no expanded state.
  std::string out = static_cast<const char *>(node->data);
  if (!node->children) return out;
  out += "(";
  for (IlvoNode *child = node->children; child; child = child->next)
    out += (child == node->children ? "" : " ") + ilvo_shape(child);
  return out + ")";
}

TEST(CTree, ConversionFromAndToTheNaryTree) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // The names are string literals, so they outlive both the n-ary trees and the rows that later
    // point to them.
    auto named = [](const char *name) { return ilvo_node_new(const_cast<char *>(name)); };
    IlvoNode *root = named("r");
    IlvoNode *a = ilvo_node_append(root, named("a"));
    ilvo_node_append(a, named("a1"));
    ilvo_node_append(a, named("skip"));
    ilvo_node_append(a, named("a2"));
    ilvo_node_append(root, named("b"));

    // Every node but "skip" is taken; nodes with children are collapsed
    // non-leaves.
    auto from = [](RuxCTree *ctree, ilvouint depth, IlvoNode *nary, RuxCTreeNode *cnode,
                   ilvopointer data) -> ilvoboolean {
      // Fills in a row that already exists. Returning FALSE drops the row, so the refusal comes
      // before the depth is recorded.
      const char *name = static_cast<const char *>(nary->data);
      if (std::string(name) == "skip") return FALSE;
      static_cast<std::vector<ilvouint> *>(data)->push_back(depth);
      rux_ctree_set_node_info(ctree, cnode, name, 2, nullptr, nullptr, nullptr, nullptr,
                              nary->children == nullptr, FALSE);
      // Keeps the name as row data because the export below reads it from there.
      rux_ctree_node_set_row_data(ctree, cnode, nary->data);
      return TRUE;
    };
    // The single leaf x serves twice: as the sibling before which the tree goes in, and later as a
    // parent that must refuse it.
    Tree tree("x");
    std::vector<ilvouint> depths;
    RuxCTreeNode *made = rux_ctree_insert_ilvonode(tree.ctree, nullptr, tree["x"], root, from,
                                                   &depths);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(tree.shape(), "r[a[a1 a2] b] x");
    EXPECT_EQ(tree.shown(), "r x");
    EXPECT_EQ(tree.broken_rule(), "");
    // The depths are in the order of the calls: r at 1, then a and b at 2, then a1 and a2 at 3. A
    // pre-order walk from the first child on would give 1 2 3 3 2 instead, so code that relies on
    // the order of the calls would notice a change.
    EXPECT_EQ(depths, (std::vector<ilvouint>{1, 2, 2, 3, 3}));  // "skip" is not counted
    EXPECT_EQ(rux_ctree_insert_ilvonode(tree.ctree, tree["x"], nullptr, root, from, &depths),
              nullptr);  // a leaf takes no children

    // Runs in the other direction: the tree node is given and the n-ary node is to be filled.
    // FALSE for a1 leaves it out, so a keeps a2 alone, and "skip" is missing because it never
    // entered the column tree.
    auto to = [](RuxCTree *ctree, ilvouint, IlvoNode *nary, RuxCTreeNode *cnode,
                 ilvopointer) -> ilvoboolean {
      nary->data = rux_ctree_node_get_row_data(ctree, cnode);
      return std::string(static_cast<const char *>(nary->data)) != "a1";
    };
    IlvoNode *exported = rux_ctree_export_to_ilvonode(tree.ctree, nullptr, nullptr, made, to,
                                                      nullptr);
    ASSERT_NE(exported, nullptr);
    EXPECT_EQ(ilvo_shape(exported), "r(a(a2) b)");
    // The exported tree is separate from the source tree, so each is destroyed once. The names are
    // not freed with them.
    ilvo_node_destroy(exported);
    ilvo_node_destroy(root);
  });
}

TEST(CTree, ExpansionAndTheFocusRow) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      const char *what;
      const char *focus;
      std::function<void(Tree &)> change;
      const char *focus_after;
    };
    const char *model = "a(b c[d e] g) h";  // rows: a b c g h
    // The focus is a row number, so it has to be adjusted to stay on the same node. Expanding c
    // turns a b c g h into a b c d e g h, and g moves from row 3 to 5. When the focused node gets
    // hidden, the focus goes to the collapsed node above it. When it is removed, the next sibling
    // takes over, or the previous one for a last child: removing g gives c, not h.
    const Case cases[] = {
        {"expand above", "g", [](Tree &t) { rux_ctree_expand(t.ctree, t["c"]); }, "g"},
        {"expand below", "b", [](Tree &t) { rux_ctree_expand(t.ctree, t["c"]); }, "b"},
        {"collapse above", "h", [](Tree &t) { rux_ctree_collapse(t.ctree, t["a"]); }, "h"},
        {"collapse over the focus", "g", [](Tree &t) { rux_ctree_collapse(t.ctree, t["a"]); },
         "a"},
        {"collapse recursively over the focus", "c",
         [](Tree &t) { rux_ctree_collapse_recursive(t.ctree, nullptr); }, "a"},
        {"remove above", "h", [](Tree &t) { rux_ctree_remove_node(t.ctree, t["c"]); }, "h"},
        {"remove the focused node", "c", [](Tree &t) { rux_ctree_remove_node(t.ctree, t["c"]); },
         "g"},
        {"remove the focused last child", "g",
         [](Tree &t) { rux_ctree_remove_node(t.ctree, t["g"]); }, "c"},
        {"insert above", "g", [](Tree &t) { t.insert(t["a"], t["b"], "n"); }, "g"},
        {"insert hidden", "g", [](Tree &t) { t.insert(t["c"], nullptr, "n"); }, "g"},
        {"move above the focus", "g",
         [](Tree &t) { rux_ctree_move(t.ctree, t["h"], nullptr, t["a"]); }, "g"},
        {"move the focused node into a collapsed one", "g",
         [](Tree &t) { rux_ctree_move(t.ctree, t["g"], t["c"], nullptr); }, "c"},
    };
    for (const Case &c : cases) {
      Tree tree(model);
      // Written straight into the field, so no key or click is needed. The node must be in a
      // visible row, because a hidden one has no position in the list.
      tree.clist->focus_row = ilvo_list_position(tree.clist->row_list,
                                                 reinterpret_cast<IlvoList *>(tree[c.focus]));
      c.change(tree);
      EXPECT_EQ(tree.name(tree.focus()), c.focus_after) << c.what;
      EXPECT_EQ(tree.broken_rule(), "") << c.what;
    }

    // Expanding an expanded node emits but changes nothing; a leaf emits
    // nothing.
    Tree tree(model);
    // The journal is shared by the test helpers and may hold earlier entries.
    liststest::journal.clear();
    auto note = [](RuxObject *, RuxCTreeNode *, ilvopointer what) {
      liststest::journal.push_back(static_cast<const char *>(what));
    };
    // A lambda object can't be cast to the general signal function type. Assigning it to a typed
    // function pointer converts it first, and that pointer can be cast.
    void (*handler)(RuxObject *, RuxCTreeNode *, ilvopointer) = note;
    rux_signal_connect(RUX_OBJECT(tree.widget), "tree_expand", RUX_SIGNAL_FUNC(handler),
                       const_cast<char *>("expand"));
    rux_signal_connect(RUX_OBJECT(tree.widget), "tree_collapse", RUX_SIGNAL_FUNC(handler),
                       const_cast<char *>("collapse"));
    // The first two calls ask for the state that a and c already have and give one entry each. The
    // last three act on the leaves h and b and must add none.
    rux_ctree_expand(tree.ctree, tree["a"]);
    rux_ctree_collapse(tree.ctree, tree["c"]);
    rux_ctree_expand(tree.ctree, tree["h"]);
    rux_ctree_collapse(tree.ctree, tree["h"]);
    rux_ctree_toggle_expansion(tree.ctree, tree["b"]);
    EXPECT_EQ(liststest::journal, (std::vector<std::string>{"expand", "collapse"}));
    EXPECT_EQ(tree.shape(), "a(b c[d e] g) h");
  });
}

TEST(CTree, NodeCellsAndLooks) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Tree tree("a(b) c");
    RuxCTree *ctree = tree.ctree;
    // Two separate pixmaps let the test tell by pointer which one the cell shows.
    NoxPixmap *closed = nox_pixmap_new(nullptr, 6, 6, 24);
    NoxPixmap *opened = nox_pixmap_new(nullptr, 7, 7, 24);
    rux_ctree_set_node_info(ctree, tree["a"], "a", 3, closed, nullptr, opened, nullptr, FALSE,
                            TRUE);
    NoxPixmap *shown = nullptr;
    ilvochar *text = nullptr;
    // a is expanded at this point, so the cell must hold the opened pixmap; the collapse below
    // swaps in the other one.
    EXPECT_TRUE(rux_ctree_node_get_pixtext(ctree, tree["a"], 0, &text, nullptr, &shown, nullptr));
    EXPECT_EQ(shown, opened);
    EXPECT_STREQ(text, "a");
    rux_ctree_collapse(ctree, tree["a"]);
    EXPECT_TRUE(rux_ctree_node_get_pixtext(ctree, tree["a"], 0, nullptr, nullptr, &shown, nullptr));
    EXPECT_EQ(shown, closed);
    nox_pixmap_unref(closed);  // the tree keeps its own references
    nox_pixmap_unref(opened);

    // The tree column holds a pixmap and text even for a plain text.
    rux_ctree_node_set_text(ctree, tree["c"], 0, "c2");
    EXPECT_EQ(rux_ctree_node_get_cell_type(ctree, tree["c"], 0), RUX_CELL_PIXTEXT);
    // Setting the node's own text again, as read back.
    ilvochar *current = nullptr;
    rux_ctree_get_node_info(ctree, tree["c"], &current, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr);
    rux_ctree_set_node_info(ctree, tree["c"], current, 5, nullptr, nullptr, nullptr, nullptr,
                            TRUE, FALSE);
    EXPECT_EQ(name_of(ctree, tree["c"]), "c2");
    rux_ctree_node_set_text(ctree, tree["c"], 1, "y");
    EXPECT_TRUE(rux_ctree_node_get_text(ctree, tree["c"], 1, &text));
    EXPECT_STREQ(text, "y");
    // The tree has columns 0 and 1, so 2 is outside. The cast is there because the result is an
    // enum and -1 is none of its named values.
    EXPECT_EQ(int(rux_ctree_node_get_cell_type(ctree, tree["c"], 2)), -1);
    EXPECT_FALSE(rux_ctree_node_get_text(ctree, tree["c"], 2, &text));

    static std::vector<std::string> destroyed;
    destroyed.clear();
    auto note = [](ilvopointer data) { destroyed.push_back(static_cast<const char *>(data)); };
    // Replacing the data doesn't call the destroy function for the old value, so "one" is never
    // reported. Code that sets row data twice must release the first value itself.
    rux_ctree_node_set_row_data_full(ctree, tree["b"], const_cast<char *>("one"), note);
    rux_ctree_node_set_row_data_full(ctree, tree["b"], const_cast<char *>("two"), note);
    EXPECT_TRUE(destroyed.empty());
    // Removes b along with its parent, and the notification has to reach the child's data too.
    rux_ctree_remove_node(ctree, tree["a"]);
    EXPECT_EQ(destroyed, std::vector<std::string>{"two"});

    // A tree cell without text measures its indentation, expander and
    // spacing only; the expander style changes an automatic width.
    RuxWidget *bare = rux_ctree_new(1, 0);
    RuxCTree *bare_tree = as_ctree(bare);
    // A null text array leaves the cell empty. The node is expanded, so its child is in a visible
    // row and counts for the width.
    RuxCTreeNode *top = rux_ctree_insert_node(bare_tree, nullptr, nullptr, nullptr, 0, nullptr,
                                              nullptr, nullptr, nullptr, FALSE, TRUE);
    rux_ctree_insert_node(bare_tree, top, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr,
                          TRUE, FALSE);
    // The child at level 2 is the widest row: 5 of spacing, 20 for one level of indentation and 9
    // for the expander, 34 in all.
    EXPECT_EQ(rux_clist_optimal_column_width(as_clist(bare), 0), 5 + 20 + 9);
    // Takes effect at once, as the width is read with no event handling in between.
    rux_clist_set_column_auto_resize(as_clist(bare), 0, TRUE);
    ilvoint width = as_clist(bare)->column_info[0].width;
    EXPECT_EQ(width, 5 + 20 + 9);
    rux_ctree_set_expander_style(bare_tree, RUX_CTREE_EXPANDER_TRIANGLE);
    EXPECT_EQ(as_clist(bare)->column_info[0].width, width + 2);
    rux_ctree_collapse(bare_tree, top);
    // The triangle takes 11 instead of 9, so the width was 36. With the child hidden the top node
    // decides, and it has no indentation: 5 + 11 = 16.
    EXPECT_EQ(as_clist(bare)->column_info[0].width, 5 + 11);
    rux_widget_ref(bare);
    rux_object_sink(RUX_OBJECT(bare));
    rux_widget_destroy(bare);
    rux_widget_unref(bare);
  });
}

// The selection as node names in its order.
std::string selection_of(Tree &tree) {
  // The selection holds node pointers and not row numbers, which is what allows a node without a
  // row to be selected.
  std::string out;
  for (IlvoList *link = tree.clist->selection; link; link = link->next)
    out += (out.empty() ? "" : " ") + tree.name(static_cast<RuxCTreeNode *>(link->data));
  return out;
}

TEST(CTree, SelectionHoldsNodes) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // The visible rows are a, b and c, so row 2 below is c.
    Tree single("a(b c[d e])", RUX_SELECTION_SINGLE);
    static std::vector<std::string> unselected;
    unselected.clear();
    auto note = [](RuxObject *object, RuxCTreeNode *node, ilvoint column, ilvopointer) {
      unselected.push_back(name_of(reinterpret_cast<RuxCTree *>(object), node) + "/" +
                           std::to_string(column));
    };
    void (*handler)(RuxObject *, RuxCTreeNode *, ilvoint, ilvopointer) = note;
    rux_signal_connect(RUX_OBJECT(single.widget), "tree_unselect_row", RUX_SIGNAL_FUNC(handler),
                       nullptr);
    rux_ctree_select(single.ctree, single["b"]);
    // Selecting c in single mode drops b. The signal for b reports column 1, the column of the new
    // selection, although b was selected without one.
    rux_clist_select_row(single.clist, 2, 1);  // c, through the column list
    EXPECT_EQ(selection_of(single), "c");
    EXPECT_EQ(unselected, std::vector<std::string>{"b/1"});
    rux_ctree_select(single.ctree, single["d"]);  // hidden, still selectable
    EXPECT_EQ(selection_of(single), "d");
    rux_ctree_expand(single.ctree, single["c"]);
    // The state was set while d was hidden, so it has to be right as soon as the row appears.
    EXPECT_EQ(row_of(single["d"])->row.state, RUX_STATE_SELECTED);
    EXPECT_EQ(single.clist->rows, 5);
    rux_ctree_select_recursive(single.ctree, nullptr);  // not in SINGLE mode
    EXPECT_EQ(selection_of(single), "d");
    // c itself isn't selected; the call reaches d below it.
    rux_ctree_unselect_recursive(single.ctree, single["c"]);
    EXPECT_EQ(selection_of(single), "");

    Tree browse("a(b) c", RUX_SELECTION_BROWSE);
    EXPECT_EQ(selection_of(browse), "a");  // the first row is selected at once
    rux_ctree_select_recursive(browse.ctree, nullptr);
    rux_ctree_unselect_recursive(browse.ctree, nullptr);
    // Browse mode keeps one row selected, so neither recursive call changes anything.
    EXPECT_EQ(selection_of(browse), "a");
    // The selected row goes away, and with it b. The mode needs a selection, so the next remaining
    // row c takes its place.
    rux_ctree_remove_node(browse.ctree, browse["a"]);
    EXPECT_EQ(selection_of(browse), "c");

    Tree multiple("a(b c[d]) e", RUX_SELECTION_MULTIPLE);
    rux_ctree_select_recursive(multiple.ctree, multiple["a"]);
    // The recursive selection works in post-order, children before their parent, and includes the
    // hidden d. e is not below a and stays out.
    EXPECT_EQ(selection_of(multiple), "b d c a");
    // A node that can no longer be selected leaves the selection at once.
    rux_ctree_node_set_selectable(multiple.ctree, multiple["c"], FALSE);
    EXPECT_EQ(selection_of(multiple), "b d a");
    rux_clist_select_all(multiple.clist);
    // Nodes already selected keep their places and e is added at the end. c is passed over because
    // it isn't selectable.
    EXPECT_EQ(selection_of(multiple), "b d a e");
    // Removing c takes the hidden d out of the selection as well; otherwise the list would keep a
    // pointer to a node that is gone.
    rux_ctree_remove_node(multiple.ctree, multiple["c"]);
    EXPECT_EQ(selection_of(multiple), "b a e");

    Tree extended("a(b c[d]) e", RUX_SELECTION_EXTENDED);
    rux_clist_select_all(extended.clist);
    // In extended mode the selection is rebuilt in pre-order, hidden nodes included, unlike the
    // order of the multiple mode above.
    EXPECT_EQ(selection_of(extended), "a b c d e");
    // Goes back to the selection before the last change, which was empty.
    rux_clist_undo_selection(extended.clist);
    EXPECT_EQ(selection_of(extended), "");
  });
}

TEST(CTree, SortingSiblings) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Tree tree("m(z y[q p] x) b a");
    // Equal keys: "k1" and "k2" both sort as "k" through column 1.
    tree.insert(tree["m"], nullptr, "k1");
    // k2 goes in before z and k1 after x, so k2 stands first. With equal keys that order shows
    // whether the sort keeps ties as they were.
    tree.insert(tree["m"], tree["z"], "k2");
    rux_ctree_node_set_text(tree.ctree, tree["k1"], 1, "k");
    rux_ctree_node_set_text(tree.ctree, tree["k2"], 1, "k");
    // The insertion put "x" in this column for all nodes; the sort needs real keys there.
    for (const char *name : {"m", "z", "y", "q", "p", "x", "b", "a"})
      rux_ctree_node_set_text(tree.ctree, tree[name], 1, name);
    rux_clist_set_sort_column(tree.clist, 1);
    // Row 4 is x, which will move, so the test shows that the focus follows the node and not the
    // number.
    tree.clist->focus_row = 4;  // rows m k2 z y x k1 b a
    // Sorts just the direct children of m. The hidden q and p keep their order, and so do m, b and
    // a at the top.
    rux_ctree_sort_node(tree.ctree, tree["m"]);
    EXPECT_EQ(tree.shape(), "m(k2 k1 x y[q p] z) b a");
    EXPECT_EQ(tree.name(tree.focus()), "x");
    // Sorts all levels, the hidden part included: q p becomes p q, and m moves behind a and b with
    // its whole subtree. x is then at row 5.
    rux_clist_sort(tree.clist);
    EXPECT_EQ(tree.shape(), "a b m(k2 k1 x y[p q] z)");
    EXPECT_EQ(tree.name(tree.focus()), "x");
    EXPECT_EQ(tree.broken_rule(), "");
    rux_clist_set_sort_type(tree.clist, RUX_SORT_DESCENDING);
    // Setting the type alone moves nothing; the sort below m applies it. The equal k2 and k1 are
    // not reversed with the others, and the top level keeps its ascending order.
    rux_ctree_sort_recursive(tree.ctree, tree["m"]);
    EXPECT_EQ(tree.shape(), "a b m(z y[q p] x k2 k1)");

    // Sorted insertion follows the sort type; equal rows go before the
    // first of them.
    struct Case {
      RuxSortType type;
      const char *order;
    };
    const Case sorts[] = {{RUX_SORT_ASCENDING, "a b2 b1 c"}, {RUX_SORT_DESCENDING, "c b2 b1 a"}};
    for (const Case &c : sorts) {
      Tree sorted("");
      rux_clist_set_sort_type(sorted.clist, c.type);
      rux_clist_set_sort_column(sorted.clist, 1);
      // From here on the insertion finds the place by the sort column, whatever the null sibling
      // would mean otherwise.
      rux_clist_set_auto_sort(sorted.clist, TRUE);
      // In ascending order the steps are b1, then b1 c, then a b1 c, and b2 has the same key as b1
      // and goes in before it: a b2 b1 c. The descending run ends as c b2 b1 a for the same
      // reason.
      for (const char *name : {"b1", "c", "a", "b2"}) {
        ilvochar *text[] = {const_cast<ilvochar *>(name), const_cast<ilvochar *>(name)};
        // Both b rows get the key "b", so column 1 can't tell them apart while column 0 still can.
        text[1] = const_cast<ilvochar *>(name[0] == 'b' ? "b" : name);
        RuxCTreeNode *node = rux_ctree_insert_node(sorted.ctree, nullptr, nullptr, text, 0, nullptr,
                                                   nullptr, nullptr, nullptr, TRUE, FALSE);
        sorted.nodes[name] = node;
      }
      EXPECT_EQ(sorted.shown(), c.order) << c.type;
    }
  });
}

TEST(CTree, ConstructArguments) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      bool give_columns, give_tree_column;
      ilvouint columns, tree_column;
      int expect_columns, expect_tree_column;
      bool warns;
    };
    // The tree column is passed before the number of columns, so it can't be judged when it is
    // set: 2 of 3 columns has to work in that order. Without a number of columns there is one,
    // which makes tree column 1 too large. A value out of range falls back to 0 with a warning.
    const Case cases[] = {
        {true, true, 3, 0, 3, 0, false},  {true, true, 3, 2, 3, 2, false},
        {false, true, 0, 1, 1, 0, true},  {true, false, 4, 0, 4, 0, false},
        {true, true, 2, 5, 2, 0, true},   {false, false, 0, 0, 1, 0, false},
    };
    for (const Case &c : cases) {
      // One capture for each case, so the count covers this widget alone.
      ruxtest::LogCapture log;
      RuxWidget *widget;
      if (c.give_columns && c.give_tree_column)
        widget = rux_widget_new(rux_ctree_get_type(), "tree_column", c.tree_column, "n_columns",
                                c.columns, NULL);
      else if (c.give_columns)
        widget = rux_widget_new(rux_ctree_get_type(), "n_columns", c.columns, NULL);
      else if (c.give_tree_column)
        widget = rux_widget_new(rux_ctree_get_type(), "tree_column", c.tree_column, NULL);
      else
        widget = rux_widget_new(rux_ctree_get_type(), NULL);
      RuxCTree *ctree = as_ctree(widget);
      EXPECT_EQ(ctree->clist.columns, c.expect_columns) << c.columns << " " << c.tree_column;
      EXPECT_EQ(ctree->tree_column, c.expect_tree_column) << c.columns << " " << c.tree_column;
      EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), c.warns ? 1u : 0u) << log.dump();
      // A usable tree either way.
      ilvochar *text[] = {const_cast<ilvochar *>("t"), nullptr, nullptr, nullptr};
      EXPECT_NE(rux_ctree_insert_node(ctree, nullptr, nullptr, text, 0, nullptr, nullptr, nullptr,
                                      nullptr, TRUE, FALSE),
                nullptr);
      // The arguments are zeroed first, and getv then fills in the values by name. 20 is the
      // indentation of a tree that was given none, a number the pixel tests also build on.
      RuxArg args[2] = {};
      args[0].name = const_cast<ilvochar *>("RuxCTree::indent");
      args[1].name = const_cast<ilvochar *>("RuxCTree::tree_column");
      rux_object_getv(RUX_OBJECT(widget), 2, args);
      EXPECT_EQ(RUX_VALUE_UINT(args[0]), 20u);
      EXPECT_EQ(RUX_VALUE_UINT(args[1]), ilvouint(c.expect_tree_column));
      rux_widget_ref(widget);
      rux_object_sink(RUX_OBJECT(widget));
      rux_widget_destroy(widget);
      rux_widget_unref(widget);
    }
    ruxtest::LogCapture log;
    // With two columns the tree column may be 0 or 1. Unlike the construct arguments, the function
    // refuses with a null result and a critical message.
    EXPECT_EQ(rux_ctree_new(2, 2), nullptr);
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 1u) << log.dump();
  });
}

// A tree shown in a 320 x 240 window, with its tree column 150 wide.
struct ShownTree : Tree {
  liststest::Shown *shown_window;
  explicit ShownTree(const std::string &model, RuxSelectionMode mode = RUX_SELECTION_SINGLE)
      : Tree(model, mode) {
    // Widths and size are fixed before the window appears, so the pixel positions don't depend on
    // the text or the font.
    rux_clist_set_column_width(clist, 0, 150);
    rux_widget_set_usize(widget, 320, 240);
    shown_window = new liststest::Shown(widget);
    owned = false;
    drain();
  }
  // Runs before the base destructor, while the nodes map with the row data strings still exists.
  ~ShownTree() { delete shown_window; }
  ShownTree(const ShownTree &) = delete;
  ShownTree &operator=(const ShownTree &) = delete;

  void redraw() {
    // Draws through the class function and then lets the events run, so that a pixel read
    // afterwards sees the new look.
    clist_class()->refresh(clist);
    drain();
  }
  RuxCListClass *clist_class() {
    return reinterpret_cast<RuxCListClass *>(RUX_OBJECT(widget)->klass);
  }
  // A row takes its height plus one line of spacing, and one more line lies above row 0. With a
  // height of 15 and no scrolling, row 2 starts at 2 * 16 + 1 = 33. The offset moves all rows when
  // the list is scrolled.
  int top(int row) { return row * (clist->row_height + 1) + 1 + clist->voffset; }
  int center(int row) { return top(row) + clist->row_height / 2; }
  // The left of the tree column's contents.
  int left() { return clist->column_info[0].area.x + clist->hoffset; }
  // Where a row's expander box starts.
  int box_x(const std::string &node) { return left() + (row_of(nodes.at(node))->level - 1) * 20; }
  int box_y(int row) {
    // Centres the box of 9 pixels, offsets 0 to 8, and moves it up by one for even heights. A
    // height of 16 gives 4 - 1 = 3, a height of 15 gives 3 - 0 = 3.
    return top(row) + (clist->row_height - 8) / 2 - (clist->row_height - 1) % 2;
  }
  unsigned long pixel(int x, int y) {
    // The point has to be inside the visible window, since the X server answers a request outside
    // it with an error.
    XImage *image = XGetImage(nox_display, noxtest::xid(clist->list_window), x, y, 1, 1,
                              AllPlanes, ZPixmap);
    // A failed read gives a value with all bits set, so it shows up as an unexpected colour in a
    // comparison.
    if (!image) return ~0ul;
    unsigned long value = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return value;
  }
  // 'f' for the style's foreground, 'b' for its base, '?' otherwise.
  char at(int x, int y) {
    unsigned long value = pixel(x, y);
    RuxStyle *style = widget->style;
    if (value == style->fg[RUX_STATE_NORMAL].pixel) return 'f';
    if (value == style->base[RUX_STATE_NORMAL].pixel) return 'b';
    return '?';
  }
  void point(int x, int y) {
    ilvoint ox = 0, oy = 0;
    // Positions in the tests count from the list window, while the pointer is placed in root
    // window coordinates.
    nox_window_get_origin(clist->list_window, &ox, &oy);
    windowtest::warp_pointer(ox + x, oy + y);
    drain();
  }
};

TEST(CTreeShown, LineStylesByPixels) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ShownTree tree("a(b c) d[e]");  // rows a b c d
    // The expander box and the probes near the top and bottom of a row need more than 8 pixels of
    // height.
    ASSERT_GT(tree.clist->row_height, 8);
    RuxCTree *ctree = tree.ctree;
    int rh = tree.clist->row_height;
    // One level of indentation, plus 4 to the middle of the box of 9 pixels where an expander
    // would be.
    int xb = tree.left() + 20 + 4;  // b's and c's vertical line
    int xa = tree.left() + 4;       // the top level's line
    struct Probe {
      const char *what;
      int x, y;
    };
    const Probe probes[] = {
        {"b's line at its top", xb, tree.top(1) + 1},
        {"b's line at its bottom, with a sibling below", xb, tree.top(1) + rh - 2},
        {"b's branch", xb + 3, tree.center(1)},
        {"c's line at its top", xb, tree.top(2) + 1},
        {"c's line below its branch, the last child", xb, tree.top(2) + rh - 2},
        {"a's line beside b, a having a sibling", xa, tree.top(1) + 1},
        {"the stub above a", xa, tree.top(0) + 1},
        {"the spacing line above b", tree.clist->list_window_width - 5, tree.top(1) - 1},
    };
    struct Case {
      RuxCTreeLineStyle style;
      bool show_stub;
      const char *seen;  // one character per probe
    };
    // In "ffffbffb" the fifth probe is base because c is the last child and its line ends at the
    // branch. Hiding the stub changes the seventh probe and nothing else, and without lines no
    // probe finds the foreground.
    const Case cases[] = {
        {RUX_CTREE_LINES_SOLID, true, "ffffbffb"},  {RUX_CTREE_LINES_SOLID, false, "ffffbfbb"},
        {RUX_CTREE_LINES_NONE, true, "bbbbbbbb"},
    };
    for (const Case &c : cases) {
      rux_ctree_set_line_style(ctree, c.style);
      rux_ctree_set_show_stub(ctree, c.show_stub);
      tree.redraw();
      std::string seen;
      for (const Probe &p : probes) seen += tree.at(p.x, p.y);
      EXPECT_EQ(seen, c.seen) << c.style << " stub " << c.show_stub;
    }
    // The spacing line above a row shows the list's spacing colour, not the
    // base, except under TABBED lines, which draw a separator there.
    int far = tree.clist->list_window_width - 5;
    EXPECT_NE(tree.at(far, tree.top(1) - 1), 'f');
    rux_ctree_set_line_style(ctree, RUX_CTREE_LINES_TABBED);
    tree.redraw();
    EXPECT_EQ(tree.at(far, tree.top(1) - 1), 'f');

    // Dotted lines alternate, and keep their grid when the rows move by
    // one pixel.
    rux_ctree_set_line_style(ctree, RUX_CTREE_LINES_DOTTED);
    tree.redraw();
    // Reads b's vertical line from the second to the second last pixel of the row.
    auto dots = [&](int y0) {
      std::string out;
      for (int y = y0 + 1; y < y0 + rh - 1; y++) out += tree.at(xb, y);
      return out;
    };
    std::string line = dots(tree.top(1));
    // Two foreground pixels in a row would mean a solid stretch. The next check is needed too, as
    // an empty line would also pass this one.
    EXPECT_EQ(line.find("ff"), std::string::npos) << line;
    EXPECT_NE(line.find("fbf"), std::string::npos) << line;

    // A right-justified tree column mirrors the lines.
    rux_ctree_set_line_style(ctree, RUX_CTREE_LINES_SOLID);
    rux_clist_set_column_justification(tree.clist, 0, RUX_JUSTIFY_RIGHT);
    tree.redraw();
    const NoxRectangle &area = tree.clist->column_info[0].area;
    // Counted from the last pixel of the column, with the same 20 and 4 as on the left.
    int mirrored = area.x + tree.clist->hoffset + area.width - 1 - 20 - 4;
    EXPECT_EQ(tree.at(mirrored, tree.top(1) + 1), 'f');
    // The old place must be empty, so the lines have moved and are not drawn on both sides.
    EXPECT_EQ(tree.at(xb, tree.top(1) + 1), 'b');
  });
}

TEST(CTreeShown, ExpanderStylesByPixels) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ShownTree tree("a(b) d[e]");  // rows a b d; a is open, d closed
    RuxCTree *ctree = tree.ctree;
    // With the lines off, a foreground pixel in the box can come from the expander alone.
    rux_ctree_set_line_style(ctree, RUX_CTREE_LINES_NONE);
    int xa = tree.box_x("a"), ya = tree.box_y(0);
    // d is in row 2 because the open a shows b above it.
    int xd = tree.box_x("d"), yd = tree.box_y(2);
    struct Probe {
      const char *what;
      int x, y;
    };
    const Probe probes[] = {
        {"open: top-left corner", xa, ya},
        {"open: left edge", xa, ya + 4},
        {"open: middle of the top edge", xa + 4, ya},
        {"open: the bar", xa + 3, ya + 4},
        {"open: above the bar", xa + 4, ya + 3},
        {"closed: the upright bar", xd + 4, yd + 3},
        {"closed: beside the upright bar", xd + 3, yd + 3},
        {"open: the triangle's top edge", xa + 7, ya + 1},
        {"closed: the triangle's back, the square's bar", xd + 3, yd + 4},
    };
    struct Case {
      RuxCTreeExpanderStyle style;
      const char *seen;
    };
    // The square and the circle differ at the corner, which the circle leaves out, and at offset
    // 7, 1, which the circle covers. The closed forms add the upright bar that the open ones lack.
    const Case cases[] = {
        {RUX_CTREE_EXPANDER_SQUARE, "ffffbfbbf"},
        {RUX_CTREE_EXPANDER_CIRCULAR, "bfffbfbff"},
        {RUX_CTREE_EXPANDER_TRIANGLE, "bbbfbbfff"},
        {RUX_CTREE_EXPANDER_NONE, "bbbbbbbbb"},
    };
    for (const Case &c : cases) {
      rux_ctree_set_expander_style(ctree, c.style);
      tree.redraw();
      std::string seen;
      for (const Probe &p : probes) seen += tree.at(p.x, p.y);
      EXPECT_EQ(seen, c.seen) << c.style;
    }

    // The hot spot is the expander box, edges included.
    rux_ctree_set_expander_style(ctree, RUX_CTREE_EXPANDER_SQUARE);
    // The box spans offsets 0 to 8, so 8 is the last hit, and 9 and -1 are the first misses on
    // either side.
    EXPECT_TRUE(rux_ctree_is_hot_spot(ctree, xd + 8, yd));
    EXPECT_FALSE(rux_ctree_is_hot_spot(ctree, xd + 9, yd));
    EXPECT_TRUE(rux_ctree_is_hot_spot(ctree, xd, yd + 8));
    EXPECT_FALSE(rux_ctree_is_hot_spot(ctree, xd, yd - 1));
  });
}

TEST(CTreeShown, ExpanderClicksAndKeys) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ShownTree tree("a(b) d[e]");
    // Aims at the middle of the box of d, 4 pixels in from its corner.
    tree.point(tree.box_x("d") + 4, tree.box_y(2) + 4);
    xdotool("click 1");
    drain();
    EXPECT_TRUE(windowtest::settles([&] { return tree.shown() == "a b d e"; })) << tree.shown();
    EXPECT_EQ(selection_of(tree), "");  // a click on the expander selects nothing
    xdotool("sleep 0.6");  // not a double click
    // 60 pixels in is right of the expander and on the row's text. This click also makes a the row
    // that the keys below act on.
    tree.point(tree.left() + 60, tree.center(0));
    xdotool("click 1");
    EXPECT_TRUE(windowtest::settles([&] { return selection_of(tree) == "a"; }));
    struct Step {
      const char *keys;
      const char *shown;
    };
    // Each step starts from the rows the step before left. Minus closes and both plus keys open,
    // while the equal sign closes the open node, so it is the key that toggles.
    const Step steps[] = {
        {"minus", "a d e"}, {"plus", "a b d e"}, {"equal", "a d e"}, {"KP_Add", "a b d e"},
    };
    for (const Step &s : steps) {
      xdotool(std::string("key ") + s.keys);
      EXPECT_TRUE(windowtest::settles([&] { return tree.shown() == s.shown; }))
          << s.keys << ": " << tree.shown();
    }
    // A double click on the text toggles the node.
    tree.point(tree.left() + 60, tree.center(0));
    // The pause separates this from the earlier clicks, and the 80 ms between the two are short
    // enough to count as a double click.
    xdotool("sleep 0.6 click --repeat 2 --delay 80 1");
    EXPECT_TRUE(windowtest::settles([&] { return tree.shown() == "a d e"; })) << tree.shown();
    EXPECT_EQ(tree.broken_rule(), "");
  });
}

TEST(CTreeShown, DropsBeforeIntoAndAfter) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      const char *what;
      int source, target;
      char where;  // 'b' top quarter, 'i' middle, 'a' bottom quarter
      const char *shape;
      bool veto = false;
    };
    // Rows: a b c d e.
    const Case cases[] = {
        {"before", 4, 1, 'b', "a(e b c) d"},
        {"into", 4, 3, 'i', "a(b c) d[e]"},
        {"after", 1, 3, 'a', "a(c) d b e"},
        {"into a descendant is refused", 0, 2, 'i', "a(b c) d e"},
        {"into a leaf is refused", 4, 2, 'i', "a(b c) d e"},
        {"before its own next sibling is refused", 1, 2, 'b', "a(b c) d e"},
        {"a veto refuses", 4, 1, 'b', "a(b c) d e", true},
    };
    for (const Case &c : cases) {
      ShownTree tree("a(b c) d[] e");  // d may take children
      rux_clist_set_reorderable(tree.clist, TRUE);
      // Without a veto no function is set, and the tree's own rules decide alone.
      if (c.veto)
        rux_ctree_set_drag_compare_func(
            tree.ctree, [](RuxCTree *, RuxCTreeNode *, RuxCTreeNode *, RuxCTreeNode *) {
              return ilvoboolean(FALSE);
            });
      int rh = tree.clist->row_height;
      // One pixel below the top edge, one above the bottom edge, or the middle, which fall within
      // the three zones at any usual row height.
      int y = tree.top(c.target) + (c.where == 'b' ? 1 : c.where == 'a' ? rh - 2 : rh / 2);
      // Out of the pressed cell sideways, which starts the drag over the
      // source row itself, then straight to the target.
      tree.point(80, tree.center(c.source));
      xdotool("mousedown 1");
      drain();
      for (int x : {120, 200, 220}) tree.point(x, tree.center(c.source));
      tree.point(80, y);
      // A second small move gives the target one more motion event before the button goes up.
      tree.point(81, y);
      xdotool("mouseup 1");
      drain();
      windowtest::settles([&] { return tree.shape() == c.shape; });
      EXPECT_EQ(tree.shape(), c.shape) << c.what;
      EXPECT_EQ(tree.broken_rule(), "") << c.what;
      // The pointer must be free again after refused drops too, or later clicks would not arrive.
      EXPECT_FALSE(nox_pointer_is_grabbed()) << c.what;
    }
  });
}

TEST(CTreeShown, ExtendedRangeByClicks) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ShownTree tree("a(b c[d]) e f", RUX_SELECTION_EXTENDED);  // rows a b c e f
    auto click = [&](int row, const char *key) {
      // Keeps two clicks from being taken as a double click, which would toggle a node.
      xdotool("sleep 0.6");
      tree.point(tree.left() + 60, tree.center(row));
      // The modifier is pressed and released within one command, so it can't leak into the next
      // click.
      xdotool(key ? std::string("keydown ") + key + " click 1 keyup " + key : "click 1");
      drain();
    };
    click(1, nullptr);
    // The range runs from b to e over the visible rows, so the hidden d is not selected although
    // it lies between them in the tree.
    click(3, "shift");
    EXPECT_TRUE(windowtest::settles([&] { return selection_of(tree) == "b c e"; }))
        << selection_of(tree);
    click(4, "ctrl");
    EXPECT_TRUE(windowtest::settles([&] { return selection_of(tree) == "b c e f"; }))
        << selection_of(tree);
    // Collapsing keeps the hidden selected nodes selected.
    rux_ctree_collapse(tree.ctree, tree["a"]);
    EXPECT_EQ(selection_of(tree), "b c e f");
    // a, e and f are left as rows, while b and c are selected without one.
    EXPECT_EQ(tree.clist->rows, 3);
    // A plain click replaces the whole selection. It has to clear the hidden b and c as well,
    // which the check of b's state confirms.
    click(0, nullptr);
    EXPECT_TRUE(windowtest::settles([&] { return selection_of(tree) == "a"; }))
        << selection_of(tree);
    EXPECT_EQ(row_of(tree["b"])->row.state, RUX_STATE_NORMAL);
  });
}

TEST(CTreeShown, DropMarksByPixels) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ShownTree tree("a(b) d[e]");
    RuxCList *clist = tree.clist;
    // The drawing function belongs to the column list and takes the plain row part of the tree
    // row.
    RuxCListRow *b = &row_of(tree["b"])->row;
    int rh = clist->row_height;
    // b is at level 2: the mark starts 34 pixels into the tree column.
    int inside = tree.left() + 40, outside = tree.left() + 20;
    struct Case {
      RuxCListDragPos position;
      int y;
    };
    // Before uses the spacing line above the row and after the one below. The box for into has its
    // lower edge on that same line below, so two of the cases read the same y.
    const Case cases[] = {{RUX_CLIST_DRAG_BEFORE, tree.top(1) - 1},
                          {RUX_CLIST_DRAG_AFTER, tree.top(1) + rh},
                          {RUX_CLIST_DRAG_INTO, tree.top(1) + rh}};
    for (const Case &c : cases) {
      unsigned long before_in = tree.pixel(inside, c.y), before_out = tree.pixel(outside, c.y);
      tree.clist_class()->draw_drag_highlight(clist, b, 1, c.position);
      nox_flush();
      EXPECT_NE(tree.pixel(inside, c.y), before_in) << c.position;
      EXPECT_EQ(tree.pixel(outside, c.y), before_out) << c.position;
      // Drawing the mark a second time brings the old pixels back, which is how a drag removes it.
      // So both calls need the same row and position, and each case starts without a mark from the
      // one before.
      tree.clist_class()->draw_drag_highlight(clist, b, 1, c.position);
      nox_flush();
      EXPECT_EQ(tree.pixel(inside, c.y), before_in) << c.position;
    }
    // The box around the row also closes at its top.
    unsigned long top_before = tree.pixel(inside, tree.top(1) - 1);
    tree.clist_class()->draw_drag_highlight(clist, b, 1, RUX_CLIST_DRAG_INTO);
    nox_flush();
    EXPECT_NE(tree.pixel(inside, tree.top(1) - 1), top_before);
  });
}

}  // namespace
