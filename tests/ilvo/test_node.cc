// The n-ary tree: building, reading back, unlinking and reversing, with
// the shape printed as nested parentheses and checked against its links.
#include <gtest/gtest.h>
#include <ilvo/ilvo.h>

#include <string>

namespace {

IlvoNode *named(const char *name) { return ilvo_node_new(const_cast<char *>(name)); }

// "a(b c(d))"; every child's parent and prev link are checked on the way.
std::string shape(IlvoNode *node) {
  std::string out = static_cast<const char *>(node->data);
  if (!node->children) return out;
  out += "(";
  IlvoNode *prev = nullptr;
  for (IlvoNode *child = node->children; child; prev = child, child = child->next) {
    EXPECT_EQ(child->parent, node);
    EXPECT_EQ(child->prev, prev);
    out += (prev ? " " : "") + shape(child);
  }
  return out + ")";
}

TEST(Node, BuildReadAndChange) {
  IlvoNode *root = named("a");
  IlvoNode *c = ilvo_node_append(root, named("c"));
  ilvo_node_prepend(root, named("b"));
  IlvoNode *e = ilvo_node_append(root, named("e"));
  ilvo_node_insert_before(root, e, named("d"));
  IlvoNode *f = ilvo_node_append(c, named("f"));
  EXPECT_EQ(shape(root), "a(b c(f) d e)");
  EXPECT_EQ(ilvo_node_n_children(root), 4u);
  EXPECT_EQ(ilvo_node_last_child(root), e);
  EXPECT_EQ(ilvo_node_depth(root), 1u);
  EXPECT_EQ(ilvo_node_depth(f), 3u);
  EXPECT_EQ(ilvo_node_last_child(f), nullptr);

  ilvo_node_reverse_children(root);
  EXPECT_EQ(shape(root), "a(e d c(f) b)");

  ilvo_node_unlink(c);
  EXPECT_TRUE(ILVO_NODE_IS_ROOT(c));
  EXPECT_EQ(shape(root), "a(e d b)");
  ilvo_node_insert_before(root, root->children, c);
  EXPECT_EQ(shape(root), "a(c(f) e d b)");

  ilvo_node_destroy(e);  // a subtree in the middle leaves the rest linked
  EXPECT_EQ(shape(root), "a(c(f) d b)");
  ilvo_node_destroy(root);
}

}  // namespace
