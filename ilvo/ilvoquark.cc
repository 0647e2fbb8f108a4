// The quark table: one process-wide map from string to quark and a vector
// from quark to string.  Copied strings are kept for the life of the
// process, since a quark never goes away.
#include "ilvoquark.h"

#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ilvostrfuncs.h"

namespace {

struct QuarkTable {
  std::mutex lock;
  std::unordered_map<std::string_view, IlvoQuark> by_string;
  std::vector<const ilvochar *> strings{nullptr};  // quark 0 names nothing
};

// Never destroyed: quarks may be used by atexit handlers and by other
// libraries' static destructors.
QuarkTable &table() {
  static QuarkTable *t = new QuarkTable;
  return *t;
}

IlvoQuark intern(const ilvochar *string, bool copy) {
  if (!string) return 0;
  QuarkTable &t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.by_string.find(string);
  if (it != t.by_string.end()) return it->second;
  const ilvochar *stored = copy ? ilvo_strdup(string) : string;
  IlvoQuark quark = (IlvoQuark)t.strings.size();
  t.strings.push_back(stored);
  t.by_string.emplace(stored, quark);
  return quark;
}

}  // namespace

IlvoQuark ilvo_quark_try_string(const ilvochar *string) {
  if (!string) return 0;
  QuarkTable &t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.by_string.find(string);
  return it == t.by_string.end() ? 0 : it->second;
}

IlvoQuark ilvo_quark_from_static_string(const ilvochar *string) { return intern(string, false); }

IlvoQuark ilvo_quark_from_string(const ilvochar *string) { return intern(string, true); }

const ilvochar *ilvo_quark_to_string(IlvoQuark quark) {
  QuarkTable &t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  return quark < t.strings.size() ? t.strings[quark] : nullptr;
}
