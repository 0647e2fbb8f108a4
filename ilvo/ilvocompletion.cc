// Prefix completion: a linear pass over the items. The sets completed in
// practice are the few choices of a widget, so no index is kept.
#include "ilvocompletion.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "ilvolog.h"
#include "ilvostrfuncs.h"

struct _IlvoCompletion {
  IlvoCompletionFunc func;
  std::vector<ilvopointer> items;
  // The completion owns the list nodes, not the items they point to. They are freed by the next
  // completion that passes its argument checks, or with the completion.
  IlvoList *matches = nullptr;  // the last answer
};

namespace {

const ilvochar *text_of(const IlvoCompletion *completion, ilvopointer item) {
  return completion->func ? completion->func(item) : static_cast<const ilvochar *>(item);
}

// The length of the common beginning of the two texts.
size_t common_length(std::string_view a, std::string_view b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) n++;
  return n;
}

}  // namespace

IlvoCompletion *ilvo_completion_new(IlvoCompletionFunc func) {
  return new IlvoCompletion{func, {}};
}

void ilvo_completion_add_items(IlvoCompletion *completion, IlvoList *items) {
  ilvo_return_if_fail(completion != NULL);
  for (IlvoList *node = items; node; node = node->next) completion->items.push_back(node->data);
}

IlvoList *ilvo_completion_complete(IlvoCompletion *completion, const ilvochar *prefix,
                                   ilvochar **new_prefix) {
  // Cleared before the checks, so a refused call also leaves the caller with NULL rather than an
  // old pointer.
  if (new_prefix) *new_prefix = nullptr;
  ilvo_return_val_if_fail(completion != NULL, NULL);
  ilvo_return_val_if_fail(prefix != NULL, NULL);
  ilvo_list_free(completion->matches);
  completion->matches = nullptr;
  std::string_view wanted(prefix);
  // A view into the first matching item's text, not a copy, so that text must stay valid until the
  // string is duplicated below.
  std::string_view common;
  bool any = false;
  for (ilvopointer item : completion->items) {
    const ilvochar *text = text_of(completion, item);
    // An empty prefix compares zero characters and so matches each item that has text.
    if (!text || std::strncmp(text, prefix, wanted.size()) != 0) continue;
    completion->matches = ilvo_list_prepend(completion->matches, item);
    // With prefix "ap", "apple" then "apply" narrows common to "appl", and "apricot" narrows it to
    // "ap". It never gets shorter than the prefix, which all matches share.
    common = any ? common.substr(0, common_length(common, text)) : std::string_view(text);
    any = true;
  }
  // Matches were prepended to avoid walking the list for each one, so reversing restores the order
  // of adding.
  completion->matches = ilvo_list_reverse(completion->matches);
  if (new_prefix && any) *new_prefix = ilvo_strndup(common.data(), ilvouint(common.size()));
  return completion->matches;
}

void ilvo_completion_free(IlvoCompletion *completion) {
  if (!completion) return;
  ilvo_list_free(completion->matches);
  delete completion;
}
