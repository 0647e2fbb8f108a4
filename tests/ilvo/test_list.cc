// Doubly and singly linked lists: the same cases run on both kinds, and
// every case checks the head it gets back and the links behind it.
#include <gtest/gtest.h>
#include <ilvo/ilvo.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using Ints = std::vector<int>;

// Stores the number in the pointer itself, so elements need no allocation and freeing a list frees
// its nodes only. Equal numbers give equal pointers, which is what remove, find and index compare
// in these tests.
ilvopointer P(int i) { return ILVO_INT_TO_POINTER(i); }

// Maps common names to the functions for IlvoList, so that one test body can call
// TypeParam::append and the like for either kind. A name used in a typed test must exist here and
// in Singly, or the suite does not compile.
struct Doubly {
  using Node = IlvoList;
  static constexpr auto append = ilvo_list_append;
  static constexpr auto prepend = ilvo_list_prepend;
  static constexpr auto insert = ilvo_list_insert;
  static constexpr auto insert_sorted = ilvo_list_insert_sorted;
  static constexpr auto concat = ilvo_list_concat;
  static constexpr auto remove = ilvo_list_remove;
  static constexpr auto remove_link = ilvo_list_remove_link;
  static constexpr auto reverse = ilvo_list_reverse;
  static constexpr auto copy = ilvo_list_copy;
  static constexpr auto nth = ilvo_list_nth;
  static constexpr auto nth_data = ilvo_list_nth_data;
  static constexpr auto find = ilvo_list_find;
  static constexpr auto find_custom = ilvo_list_find_custom;
  static constexpr auto position = ilvo_list_position;
  static constexpr auto index = ilvo_list_index;
  static constexpr auto last = ilvo_list_last;
  static constexpr auto length = ilvo_list_length;
  static constexpr auto for_each = ilvo_list_foreach;
  static constexpr auto sort = ilvo_list_sort;
  static constexpr auto free = ilvo_list_free;
  static constexpr auto free_1 = ilvo_list_free_1;
};

// Has the same names as Doubly. Tests that look at prev must do so under if constexpr, so that the
// branch is not instantiated for this kind.
struct Singly {
  using Node = IlvoSList;
  static constexpr auto append = ilvo_slist_append;
  static constexpr auto prepend = ilvo_slist_prepend;
  static constexpr auto insert = ilvo_slist_insert;
  static constexpr auto insert_sorted = ilvo_slist_insert_sorted;
  static constexpr auto concat = ilvo_slist_concat;
  static constexpr auto remove = ilvo_slist_remove;
  static constexpr auto remove_link = ilvo_slist_remove_link;
  static constexpr auto reverse = ilvo_slist_reverse;
  static constexpr auto copy = ilvo_slist_copy;
  static constexpr auto nth = ilvo_slist_nth;
  static constexpr auto nth_data = ilvo_slist_nth_data;
  static constexpr auto find = ilvo_slist_find;
  static constexpr auto find_custom = ilvo_slist_find_custom;
  static constexpr auto position = ilvo_slist_position;
  static constexpr auto index = ilvo_slist_index;
  static constexpr auto last = ilvo_slist_last;
  static constexpr auto length = ilvo_slist_length;
  static constexpr auto for_each = ilvo_slist_foreach;
  static constexpr auto sort = ilvo_slist_sort;
  static constexpr auto free = ilvo_slist_free;
  static constexpr auto free_1 = ilvo_slist_free_1;
};

// Owns a list for one test; contents() also checks the prev links.
template <typename L>
struct Fixture : ::testing::Test {
  using Node = typename L::Node;
  // The head that the destructor frees. Calls that can change the head must have their answer
  // stored here, or the fixture would free from an old node.
  Node *list = nullptr;
  // Runs after a failed assertion too. Some tests end with an empty list, so free is also called
  // with null.
  ~Fixture() override { L::free(list); }

  // Appends to what is already there. A test that wants a fresh list has to free the old one and
  // reset the head first.
  void fill(const Ints &values) {
    for (int v : values) list = L::append(list, P(v));
  }
  Ints contents() const { return contents_of(list); }
  // Static, so that a list the fixture does not own can be checked as well. The link checks use
  // EXPECT, so a wrong prev is recorded and the walk along next goes on to the end.
  static Ints contents_of(Node *head) {
    Ints out;
    if constexpr (std::is_same_v<Node, IlvoList>) {
      if (head) {
        EXPECT_EQ(head->prev, nullptr);
      }
    }
    for (Node *n = head; n; n = n->next) {
      out.push_back(ILVO_POINTER_TO_INT(n->data));
      if constexpr (std::is_same_v<Node, IlvoList>) {
        if (n->next) {
          EXPECT_EQ(n->next->prev, n);
        }
      }
    }
    return out;
  }
};

using Kinds = ::testing::Types<Doubly, Singly>;
// Instantiates each typed test once per kind. The fixture is a dependent base class there, which
// is why its members are reached through this->.
TYPED_TEST_SUITE(Fixture, Kinds);

// Position 0 gives a new head and 3 lands just behind the last element. A position past the end,
// such as 7, and a negative one both append.
TYPED_TEST(Fixture, InsertAtPositions) {
  struct Case {
    int position;
    Ints expected;
  } cases[] = {
      {0, {9, 1, 2, 3}}, {1, {1, 9, 2, 3}}, {2, {1, 2, 9, 3}},
      {3, {1, 2, 3, 9}}, {7, {1, 2, 3, 9}}, {-1, {1, 2, 3, 9}},
  };
  for (const Case &c : cases) {
    // Adds the position to any failure message, since all cases share one expectation.
    SCOPED_TRACE(c.position);
    TypeParam::free(this->list);
    this->list = nullptr;
    this->fill({1, 2, 3});
    this->list = TypeParam::insert(this->list, P(9), c.position);
    EXPECT_EQ(this->contents(), c.expected);
  }
  TypeParam::free(this->list);
  // Inserting into an empty list at position 3 makes the element the only node. The assignment
  // also replaces the head that was just freed.
  this->list = TypeParam::insert(nullptr, P(5), 3);
  EXPECT_EQ(this->contents(), Ints{5});
}

// Append answers the old head unless the list was empty; prepend answers the new node. Comparing
// with first tells the two apart.
TYPED_TEST(Fixture, PrependAndAppendAnswerTheHead) {
  this->list = TypeParam::append(this->list, P(2));
  auto *first = this->list;
  this->list = TypeParam::append(this->list, P(3));
  EXPECT_EQ(this->list, first);
  this->list = TypeParam::prepend(this->list, P(1));
  EXPECT_NE(this->list, first);
  EXPECT_EQ(this->contents(), (Ints{1, 2, 3}));
}

// The removals cover a match at the head with a second one behind it, a value that is absent, the
// tail, and finally the last node, after which the head is null.
TYPED_TEST(Fixture, RemoveDropsOnlyTheFirstMatch) {
  this->fill({1, 2, 1, 3});
  this->list = TypeParam::remove(this->list, P(1));
  EXPECT_EQ(this->contents(), (Ints{2, 1, 3}));
  this->list = TypeParam::remove(this->list, P(7));
  EXPECT_EQ(this->contents(), (Ints{2, 1, 3}));
  this->list = TypeParam::remove(this->list, P(3));
  EXPECT_EQ(this->contents(), (Ints{2, 1}));
  this->list = TypeParam::remove(this->list, P(2));
  this->list = TypeParam::remove(this->list, P(1));
  EXPECT_EQ(this->list, nullptr);
}

TYPED_TEST(Fixture, RemoveLinkLeavesAStandaloneNode) {
  this->fill({1, 2, 3});
  // Kept because remove_link detaches the node without freeing it. From then on the test owns it
  // and must release it with free_1.
  auto *middle = TypeParam::nth(this->list, 1);
  this->list = TypeParam::remove_link(this->list, middle);
  EXPECT_EQ(this->contents(), (Ints{1, 3}));
  EXPECT_EQ(middle->next, nullptr);
  if constexpr (std::is_same_v<TypeParam, Doubly>) {
    EXPECT_EQ(middle->prev, nullptr);
  }
  EXPECT_EQ(ILVO_POINTER_TO_INT(middle->data), 2);
  // A node of another list changes nothing.
  this->list = TypeParam::remove_link(this->list, middle);
  EXPECT_EQ(this->contents(), (Ints{1, 3}));
  TypeParam::free_1(middle);

  // Unlinking the head must answer the second node as the new head. The old one is saved first,
  // since this->list no longer leads to it.
  auto *head = this->list;
  this->list = TypeParam::remove_link(this->list, head);
  EXPECT_EQ(this->contents(), Ints{3});
  TypeParam::free_1(head);
}

TYPED_TEST(Fixture, ReverseCopyConcat) {
  this->fill({1, 2, 3});
  this->list = TypeParam::reverse(this->list);
  EXPECT_EQ(this->contents(), (Ints{3, 2, 1}));

  auto *copy = TypeParam::copy(this->list);
  ASSERT_NE(copy, this->list);
  // Changes the copy's first node only. The original still starts with 3, which shows that the two
  // lists share no nodes.
  copy->data = P(8);
  EXPECT_EQ(this->contents(), (Ints{3, 2, 1}));

  EXPECT_EQ(TypeParam::concat(nullptr, nullptr), nullptr);
  EXPECT_EQ(TypeParam::concat(this->list, nullptr), this->list);
  // Concat links the copy's nodes behind the original's and copies nothing. The fixture then frees
  // both parts through one head, so copy must not be freed separately.
  this->list = TypeParam::concat(this->list, copy);
  EXPECT_EQ(this->contents(), (Ints{3, 2, 1, 8, 2, 1}));
  EXPECT_EQ(TypeParam::reverse(nullptr), nullptr);
}

// The value 5 sits at positions 1 and 3, so find and index must both stop at the first. Absent
// elements give null or -1, and position 4 is just past the end of four elements.
TYPED_TEST(Fixture, Queries) {
  this->fill({4, 5, 6, 5});
  EXPECT_EQ(TypeParam::length(this->list), 4u);
  EXPECT_EQ(TypeParam::length(nullptr), 0u);
  EXPECT_EQ(TypeParam::nth_data(this->list, 2), P(6));
  EXPECT_EQ(TypeParam::nth(this->list, 4), nullptr);
  EXPECT_EQ(TypeParam::nth_data(this->list, 9), nullptr);
  EXPECT_EQ(TypeParam::find(this->list, P(5)), TypeParam::nth(this->list, 1));
  EXPECT_EQ(TypeParam::find(this->list, P(7)), nullptr);
  EXPECT_EQ(TypeParam::index(this->list, P(5)), 1);
  EXPECT_EQ(TypeParam::index(this->list, P(7)), -1);
  EXPECT_EQ(TypeParam::position(this->list, TypeParam::last(this->list)), 3);
  EXPECT_EQ(TypeParam::position(this->list, nullptr), -1);
  EXPECT_EQ(TypeParam::last(nullptr), nullptr);

  // find_custom compares (element, data) and stops at the first 0.
  auto *hit = TypeParam::find_custom(this->list, P(11), [](ilvoconstpointer a, ilvoconstpointer b) {
    return ILVO_POINTER_TO_INT(a) + 6 == ILVO_POINTER_TO_INT(b) ? 0 : 1;
  });
  // The element 5 matches because 5 + 6 is 11. With the arguments swapped the test would be 11 + 6
  // against an element, which matches nothing here.
  EXPECT_EQ(hit, TypeParam::nth(this->list, 1));

  int sum = 0;
  TypeParam::for_each(
      this->list,
      [](ilvopointer d, ilvopointer s) { *static_cast<int *>(s) += ILVO_POINTER_TO_INT(d); }, &sum);
  // The sum is 4 + 5 + 6 + 5, so each node was visited once, the repeated value included.
  EXPECT_EQ(sum, 20);
}

// Records that sort by key only, so that ties show whether order is kept.
struct Item {
  int key;
  int seq;
};

// Plain subtraction is enough because the keys used here are between 0 and 4. Keys far apart could
// overflow an int.
int by_key(ilvoconstpointer a, ilvoconstpointer b) {
  return static_cast<const Item *>(a)->key - static_cast<const Item *>(b)->key;
}

TYPED_TEST(Fixture, SortIsStable) {
  // A fixed seed gives the same keys on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int n : {0, 1, 2, 3, 10, 57}) {
    // Sized once and not grown later, because the list stores the addresses of these records.
    std::vector<Item> items(n);
    // Only five keys are possible, so with 10 or 57 records ties are certain. The index in seq
    // tells tied records apart.
    for (int i = 0; i < n; ++i) items[i] = {int(rng() % 5), i};
    typename TypeParam::Node *list = nullptr;
    for (Item &it : items) list = TypeParam::append(list, &it);
    list = TypeParam::sort(list, by_key);

    std::vector<Item *> expected;
    for (Item &it : items) expected.push_back(&it);
    // The standard stable sort serves as the reference. Pointers are compared rather than keys, so
    // two tied records in the wrong order make the test fail.
    std::stable_sort(expected.begin(), expected.end(),
                     [](Item *a, Item *b) { return a->key < b->key; });
    std::vector<Item *> got;
    for (auto *node = list; node; node = node->next) got.push_back(static_cast<Item *>(node->data));
    EXPECT_EQ(got, expected) << "n = " << n;
    // The result is ignored: the data are record addresses here, and their conversion to int means
    // nothing.
    this->contents_of(list);  // checks the prev links
    TypeParam::free(list);
  }
}

// The keys arrive as 2, 1, 2, 3, 1, 0. Sorted, key 0 has seq 5, key 1 has 1 then 4, key 2 has 0
// then 2, and key 3 has 3, so ties keep their order of arrival.
TYPED_TEST(Fixture, InsertSortedGoesAfterEqualElements) {
  Item items[] = {{2, 0}, {1, 1}, {2, 2}, {3, 3}, {1, 4}, {0, 5}};
  for (Item &it : items) this->list = TypeParam::insert_sorted(this->list, &it, by_key);
  Ints seqs;
  for (auto *node = this->list; node; node = node->next)
    seqs.push_back(static_cast<Item *>(node->data)->seq);
  EXPECT_EQ(seqs, (Ints{5, 1, 4, 0, 2, 3}));
}

TEST(List, DoublyLinkedExtras) {
  IlvoList *list = nullptr;
  for (int v : {1, 3}) list = ilvo_list_append(list, P(v));
  // Prepending to an inner node links the new node in front of it.
  IlvoList *inner = ilvo_list_last(list);
  // The answer is the new node, not the head of the whole list, so list keeps pointing at 1. The
  // order becomes 1, 2, 3.
  IlvoList *added = ilvo_list_prepend(inner, P(2));
  EXPECT_EQ(added->prev, list);
  EXPECT_EQ(list->next, added);
  EXPECT_EQ(ilvo_list_first(inner), list);
  EXPECT_EQ(ilvo_list_next(list), added);
  EXPECT_EQ(ilvo_list_previous(added), list);
  EXPECT_EQ(ilvo_list_next((IlvoList *)nullptr), nullptr);
  EXPECT_EQ(ilvo_list_length(list), 3u);
  ilvo_list_free(list);

  // A fresh node must come with null data and links, so that it can be used as a list of one.
  IlvoList *node = ilvo_list_alloc();
  EXPECT_EQ(node->data, nullptr);
  EXPECT_EQ(node->next, nullptr);
  EXPECT_EQ(node->prev, nullptr);
  ilvo_list_free_1(node);
}

}  // namespace
