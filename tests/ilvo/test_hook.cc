// Hook lists: ids, order, the check and marshal walks, and hooks that are
// destroyed (or destroy others, or clear the list) while they run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/logcapture.h"

namespace {

// A caller-extended hook record, as hook_size allows.
struct NamedHook {
  IlvoHook hook;
  const char *name;
};

struct Hooks : ::testing::Test {
  IlvoHookList list;
  std::vector<std::string> calls, destroyed, finalized;

  static Hooks *self;
  void SetUp() override {
    self = this;
    ilvo_hook_list_init(&list, sizeof(NamedHook));
    list.hook_finalize = [](IlvoHookList *, IlvoHook *h) {
      self->finalized.push_back(reinterpret_cast<NamedHook *>(h)->name);
    };
  }
  void TearDown() override { ilvo_hook_list_clear(&list); }

  // Adds a hook named name whose data is the hook record itself.
  NamedHook *add(const char *name, ilvopointer func, bool prepend = false) {
    auto *h = reinterpret_cast<NamedHook *>(ilvo_hook_alloc(&list));
    h->name = name;
    h->hook.func = func;
    h->hook.data = h;
    h->hook.destroy = [](ilvopointer data) {
      self->destroyed.push_back(static_cast<NamedHook *>(data)->name);
    };
    if (prepend)
      ilvo_hook_prepend(&list, &h->hook);
    else
      ilvo_hook_append(&list, &h->hook);
    return h;
  }

  static void record(ilvopointer data) {
    self->calls.push_back(static_cast<NamedHook *>(data)->name);
  }
  static ilvoboolean record_keep(ilvopointer data) {
    record(data);
    return TRUE;
  }
  static ilvoboolean record_drop(ilvopointer data) {
    record(data);
    return FALSE;
  }
};
Hooks *Hooks::self;

using Names = std::vector<std::string>;

TEST_F(Hooks, IdsFollowTheListSequence) {
  auto *a = add("a", (ilvopointer)record);
  auto *b = add("b", (ilvopointer)record, true);
  EXPECT_EQ(a->hook.hook_id, 1u);
  EXPECT_EQ(b->hook.hook_id, 2u);
  // A caller may set the sequence, as a counter shared by several lists does.
  list.seq_id = 40;
  auto *c = reinterpret_cast<NamedHook *>(ilvo_hook_alloc(&list));
  c->name = "c";
  c->hook.data = c;
  c->hook.func = (ilvopointer)record;
  ilvo_hook_insert_before(&list, &a->hook, &c->hook);
  EXPECT_EQ(c->hook.hook_id, 41u);
  EXPECT_EQ(list.seq_id, 41u);

  ilvo_hook_list_invoke(&list, FALSE);
  EXPECT_EQ(calls, (Names{"b", "c", "a"}));
  EXPECT_EQ(ilvo_hook_get(&list, 41), &c->hook);
  EXPECT_EQ(ilvo_hook_get(&list, 3), nullptr);
  EXPECT_EQ(ilvo_hook_find_data(&list, TRUE, a), &a->hook);
  EXPECT_EQ(ilvo_hook_find_func(&list, TRUE, (ilvopointer)record), &b->hook);
  EXPECT_EQ(a->hook.ref_count, 1u);  // walks give their references back
}

TEST_F(Hooks, DestroyRunsTheNotifierAndFinalizesOnce) {
  add("a", (ilvopointer)record);
  add("b", (ilvopointer)record);
  EXPECT_TRUE(ilvo_hook_destroy(&list, 1));
  EXPECT_FALSE(ilvo_hook_destroy(&list, 1));
  EXPECT_FALSE(ilvo_hook_destroy(&list, 77));
  EXPECT_EQ(destroyed, Names{"a"});
  EXPECT_EQ(finalized, Names{"a"});
  ilvo_hook_list_invoke(&list, FALSE);
  EXPECT_EQ(calls, Names{"b"});
}

TEST_F(Hooks, CheckWalksDestroyHooksAnsweringFalse) {
  add("keep", (ilvopointer)record_keep);
  add("drop", (ilvopointer)record_drop);
  ilvo_hook_list_invoke_check(&list, FALSE);
  ilvo_hook_list_invoke_check(&list, FALSE);
  EXPECT_EQ(calls, (Names{"keep", "drop", "keep"}));
  EXPECT_EQ(destroyed, Names{"drop"});

  ilvo_hook_list_marshal_check(
      &list, FALSE, [](IlvoHook *h, ilvopointer) -> ilvoboolean { return h->hook_id != 1; },
      nullptr);
  EXPECT_EQ(list.hooks, nullptr);
  EXPECT_EQ(destroyed, (Names{"drop", "keep"}));
  EXPECT_EQ(finalized, (Names{"drop", "keep"}));
}

// The marshaller destroys the hook it runs and the hook behind it; the
// running record must survive until the walk leaves it, and the other
// must not be called.
TEST_F(Hooks, DestroyDuringMarshal) {
  add("first", nullptr);
  add("second", nullptr);
  add("third", nullptr);
  ilvo_hook_list_marshal(
      &list, FALSE,
      [](IlvoHook *h, ilvopointer data) {
        auto *l = static_cast<IlvoHookList *>(data);
        std::string name = reinterpret_cast<NamedHook *>(h)->name;
        self->calls.push_back(name);
        if (name != "first") return;
        EXPECT_TRUE(ILVO_HOOK_IN_CALL(h));
        ilvo_hook_destroy_link(l, h);
        ilvo_hook_destroy(l, 2);
        EXPECT_EQ(self->finalized, Names{"second"});  // "first" is still in use
        EXPECT_EQ(h->hook_id, 0u);
        EXPECT_EQ(std::string(reinterpret_cast<NamedHook *>(h)->name), "first");
      },
      &list);
  EXPECT_EQ(calls, (Names{"first", "third"}));
  EXPECT_EQ(destroyed, (Names{"first", "second"}));
  EXPECT_EQ(finalized, (Names{"second", "first"}));
  EXPECT_EQ(list.hooks->hook_id, 3u);
  EXPECT_EQ(list.hooks->next, nullptr);
}

void recurse(ilvopointer data) {
  Hooks::record(data);
  if (Hooks::self->calls.size() < 3)
    ilvo_hook_list_invoke(&Hooks::self->list, Hooks::self->calls.size() == 1);
}

TEST_F(Hooks, RecursionSkipsRunningHooksUnlessAllowed) {
  add("r", (ilvopointer)recurse);
  add("s", (ilvopointer)record);
  // Outer walk: r (nested walk, may recurse: r again (nested walk, no
  // recursion: r is running, s), s), then s.
  ilvo_hook_list_invoke(&list, FALSE);
  EXPECT_EQ(calls, (Names{"r", "r", "s", "s", "s"}));
  EXPECT_FALSE(ILVO_HOOK_IN_CALL(list.hooks));
}

TEST_F(Hooks, ClearFromInsideACall) {
  add("a", nullptr);
  add("b", nullptr);
  ilvo_hook_list_marshal(
      &list, FALSE,
      [](IlvoHook *h, ilvopointer) {
        self->calls.push_back(reinterpret_cast<NamedHook *>(h)->name);
        ilvo_hook_list_clear(&self->list);
        EXPECT_EQ(self->finalized, Names{"b"});
      },
      nullptr);
  EXPECT_EQ(calls, Names{"a"});
  EXPECT_EQ(destroyed, (Names{"a", "b"}));
  EXPECT_EQ(finalized, (Names{"b", "a"}));
  EXPECT_EQ(list.hooks, nullptr);
  EXPECT_FALSE(list.is_setup);
}

TEST_F(Hooks, ManualWalkAndMisuse) {
  auto *a = add("a", nullptr);
  add("b", nullptr);
  Names seen;
  for (IlvoHook *h = ilvo_hook_first_valid(&list, FALSE); h;
       h = ilvo_hook_next_valid(&list, h, FALSE)) {
    seen.push_back(reinterpret_cast<NamedHook *>(h)->name);
    if (h == &a->hook) ilvo_hook_destroy_link(&list, h);
  }
  EXPECT_EQ(seen, (Names{"a", "b"}));
  EXPECT_EQ(finalized, Names{"a"});

  ruxtest::LogCapture log;
  auto *loose = ilvo_hook_alloc(&list);
  ilvo_hook_insert_before(&list, nullptr, list.hooks);  // already linked
  ilvo_hook_list_init(&list, sizeof(IlvoHook) - 1);
  EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 2u) << log.dump();
  reinterpret_cast<NamedHook *>(loose)->name = "loose";
  ilvo_hook_free(&list, loose);
  EXPECT_EQ(finalized.back(), "loose");
}

}  // namespace
