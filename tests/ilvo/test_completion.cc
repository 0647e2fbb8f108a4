// Prefix completion: the matching items in their order and the longest
// common beginning of their texts, for plain strings and through an
// item-to-text function.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <ilvo/ilvo.h>

namespace {

// Fills completions with strings or with structs, asks for the entries that start with a prefix,
// and compares both the matches and their longest common beginning with what is expected. The list
// helpers turn C strings into the library's linked list and a returned list back into a vector, so
// that a whole answer is compared at once, order included.
std::vector<std::string> texts(IlvoList *list) {
  std::vector<std::string> out;
  for (; list; list = list->next) out.push_back(static_cast<const char *>(list->data));
  return out;
}

IlvoList *list_of(const std::vector<const char *> &items) {
  IlvoList *list = nullptr;
  for (const char *item : items) list = ilvo_list_append(list, const_cast<char *>(item));
  return list;
}

TEST(Completion, MatchesAndTheirCommonBeginning) {
  IlvoList *items = list_of({"apple", "apricot", "banana", "Apex", "apricots"});
  IlvoCompletion *completion = ilvo_completion_new(nullptr);
  ilvo_completion_add_items(completion, items);
  // The list nodes go before the first query, so the completion may not depend on them; the texts
  // are literals and stay valid.
  ilvo_list_free(items);
  struct Case {
    const char *prefix;
    std::vector<std::string> matches;
    const char *common;  // NULL: no match
  };
  // The common beginning can be longer than the prefix: "apr" matches "apricot" and "apricots",
  // which share "apricot". The empty prefix matches all five, which share nothing, so the answer
  // is an empty string and not NULL.
  const Case cases[] = {
      {"ap", {"apple", "apricot", "apricots"}, "ap"},
      {"apr", {"apricot", "apricots"}, "apricot"},
      {"apricots", {"apricots"}, "apricots"},
      {"b", {"banana"}, "banana"},
      {"A", {"Apex"}, "Apex"},  // case counts
      {"", {"apple", "apricot", "banana", "Apex", "apricots"}, ""},
      {"cherry", {}, nullptr},
      {"applesauce", {}, nullptr},
  };
  for (const Case &c : cases) {
    ilvochar *common = nullptr;
    IlvoList *matches = ilvo_completion_complete(completion, c.prefix, &common);
    EXPECT_EQ(texts(matches), c.matches) << c.prefix;
    if (c.common)
      EXPECT_STREQ(common, c.common) << c.prefix;
    else
      EXPECT_EQ(common, nullptr) << c.prefix;
    // The caller owns the common beginning and frees it after each query; the list of matches is
    // not freed here.
    ilvo_free(common);
  }
  // The answer may be asked for without the common beginning.
  EXPECT_EQ(ilvo_list_length(ilvo_completion_complete(completion, "a", nullptr)), 3u);
  ilvo_completion_free(completion);
}

struct Item {
  const char *name;
};

// Hands out the item's own pointer, without a copy, and NULL for an item that has no name.
ilvochar *name_of(ilvopointer item) {
  return const_cast<ilvochar *>(static_cast<Item *>(item)->name);
}

TEST(Completion, ItemsThroughTheirText) {
  Item red{"red"}, rose{"rose"}, none{nullptr}, ruby{"ruby"};
  IlvoCompletion *completion = ilvo_completion_new(name_of);
  IlvoList *first = ilvo_list_append(ilvo_list_append(nullptr, &red), &none);
  IlvoList *second = ilvo_list_append(ilvo_list_append(nullptr, &rose), &ruby);
  ilvo_completion_add_items(completion, first);
  ilvo_completion_add_items(completion, second);
  ilvo_list_free(first);
  ilvo_list_free(second);
  ilvochar *common = nullptr;
  IlvoList *matches = ilvo_completion_complete(completion, "r", &common);
  ASSERT_EQ(ilvo_list_length(matches), 3u);  // the item without text is left out
  EXPECT_EQ(matches->data, &red);
  EXPECT_EQ(matches->next->data, &rose);
  EXPECT_STREQ(common, "r");
  ilvo_free(common);
  // The longer prefix leaves one match, so the common beginning is that item's whole text.
  matches = ilvo_completion_complete(completion, "ro", &common);
  ASSERT_EQ(ilvo_list_length(matches), 1u);
  EXPECT_STREQ(common, "rose");
  ilvo_free(common);
  ilvo_completion_free(completion);
}

}  // namespace
