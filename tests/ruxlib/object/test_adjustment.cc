// Data objects and adjustments: the "disconnect" signal, the bounds of
// set_value, clamp_page, and a "value_changed" handler that sets the
// value again.
#include <gtest/gtest.h>
#include <ruxlib/rux.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/logcapture.h"

namespace {

class AdjustmentTest : public ::testing::Test {
 protected:
  void SetUp() override { rux_type_init(); }

  // An adjustment with value 50 in [0, 100] and a page of 10, whose
  // "value_changed" emissions are counted.
  RuxAdjustment *make_adjustment(ilvofloat value = 50, ilvofloat lower = 0,
                                 ilvofloat upper = 100, ilvofloat page_size = 10) {
    auto *adjustment = RUX_ADJUSTMENT(rux_adjustment_new(value, lower, upper, 1, 5, page_size));
    rux_signal_connect(RUX_OBJECT(adjustment), "value_changed", RUX_SIGNAL_FUNC(count_emission),
                       &value_changes);
    rux_signal_connect(RUX_OBJECT(adjustment), "changed", RUX_SIGNAL_FUNC(count_emission),
                       &changes);
    adjustments.emplace_back(RUX_OBJECT(adjustment));
    return adjustment;
  }

  static void count_emission(RuxObject *, ilvopointer counter) { ++*static_cast<int *>(counter); }

  struct Unref {
    void operator()(RuxObject *object) const { rux_object_unref(object); }
  };
  std::vector<std::unique_ptr<RuxObject, Unref>> adjustments;
  int value_changes = 0;
  int changes = 0;
};

TEST_F(AdjustmentTest, ClassesAndSignals) {
  RuxType data = rux_data_get_type();
  RuxType adjustment = rux_adjustment_get_type();
  EXPECT_EQ(rux_data_get_type(), data);
  EXPECT_STREQ(rux_type_name(data), "RuxData");
  EXPECT_EQ(rux_type_parent(data), (RuxType)RUX_TYPE_OBJECT);
  EXPECT_STREQ(rux_type_name(adjustment), "RuxAdjustment");
  EXPECT_EQ(rux_type_parent(adjustment), data);

  struct Case {
    const char *name;
    RuxType declared_by;
    ilvouint flags;
  } cases[] = {
      {"disconnect", data, RUX_RUN_FIRST},
      {"changed", adjustment, RUX_RUN_FIRST | RUX_RUN_NO_RECURSE},
      {"value_changed", adjustment, RUX_RUN_FIRST | RUX_RUN_NO_RECURSE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ilvouint id = rux_signal_lookup(c.name, adjustment);
    ASSERT_GT(id, 0u);
    RuxSignalQuery *query = rux_signal_query(id);
    EXPECT_EQ(query->object_type, c.declared_by);
    EXPECT_EQ((ilvouint)query->signal_flags, c.flags);
    EXPECT_EQ(query->return_val, (RuxType)RUX_TYPE_NONE);
    EXPECT_EQ(query->nparams, 0u);
    ilvo_free(query);
  }
  auto *klass = static_cast<RuxAdjustmentClass *>(rux_type_class(adjustment));
  EXPECT_EQ(klass->changed, nullptr);
  EXPECT_EQ(klass->value_changed, nullptr);
  EXPECT_EQ(klass->parent_class.disconnect, nullptr);
}

std::vector<std::string> trace;

void record_disconnect(RuxData *) { trace.push_back("class disconnect"); }
void disconnect_handler(RuxObject *, ilvopointer) { trace.push_back("handler"); }

void shared_data_class_init(ilvopointer klass) {
  static_cast<RuxDataClass *>(klass)->disconnect = record_disconnect;
}

// Users of a data object emit "disconnect" themselves; the class handler
// of a subclass runs first.
TEST_F(AdjustmentTest, DisconnectRunsTheClassHandlerFirst) {
  RuxTypeInfo info = {};
  info.type_name = "TestSharedData";
  info.object_size = sizeof(RuxData);
  info.class_size = sizeof(RuxDataClass);
  info.class_init_func = shared_data_class_init;
  RuxType type = rux_type_from_name("TestSharedData");
  if (!type) type = rux_type_unique(rux_data_get_type(), &info);
  RuxObject *data = rux_object_new(type, nullptr);
  ASSERT_TRUE(RUX_IS_DATA(data));
  rux_signal_connect(data, "disconnect", RUX_SIGNAL_FUNC(disconnect_handler), nullptr);
  trace.clear();
  rux_signal_emit_by_name(data, "disconnect");
  EXPECT_EQ(trace, (std::vector<std::string>{"class disconnect", "handler"}));
  rux_object_unref(data);
}

TEST_F(AdjustmentTest, NewStoresTheValuesUnchecked) {
  auto *adjustment = make_adjustment(250, 10, 0, 20);
  EXPECT_EQ(adjustment->value, 250);
  EXPECT_EQ(adjustment->lower, 10);
  EXPECT_EQ(adjustment->upper, 0);
  EXPECT_EQ(adjustment->step_increment, 1);
  EXPECT_EQ(adjustment->page_increment, 5);
  EXPECT_EQ(adjustment->page_size, 20);
  EXPECT_TRUE(RUX_OBJECT_FLOATING(RUX_OBJECT(adjustment)));
  EXPECT_EQ(value_changes, 0);

  // A plain instance starts at zero throughout.
  RuxObject *plain = rux_object_new(rux_adjustment_get_type(), nullptr);
  auto *zero = RUX_ADJUSTMENT(plain);
  EXPECT_EQ(zero->lower, 0);
  EXPECT_EQ(zero->upper, 0);
  EXPECT_EQ(zero->value, 0);
  EXPECT_EQ(zero->page_size, 0);
  rux_object_unref(plain);
}

// The value is clamped to [lower, upper] itself, not to upper - page_size;
// the upper bound is tested first, which matters once the bounds cross.
TEST_F(AdjustmentTest, SetValueClampsAndAnnouncesChangesOnly) {
  struct Case {
    ilvofloat lower, upper, requested, stored;
    int emissions;
  } cases[] = {
      {0, 100, 50, 50, 0},   // the current value
      {0, 100, 70, 70, 1},
      {0, 100, 95, 95, 1},   // inside the last page
      {0, 100, 150, 100, 1},
      {0, 100, -5, 0, 1},
      {60, 40, 50, 40, 1},   // crossed bounds: above upper, so upper
      {60, 40, 10, 60, 1},   // not above upper but below lower
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.lower << ", " << c.upper << "] <- "
                                    << c.requested);
    value_changes = 0;
    auto *adjustment = make_adjustment(50, c.lower, c.upper);
    rux_adjustment_set_value(adjustment, c.requested);
    EXPECT_EQ(adjustment->value, c.stored);
    EXPECT_EQ(value_changes, c.emissions);
  }
}

TEST_F(AdjustmentTest, ClampPageShowsTheRangeFavouringItsStart) {
  struct Case {
    ilvofloat lower, upper, value;
    int emissions;
  } cases[] = {
      {20, 30, 20, 1},
      {80, 85, 75, 1},
      {80, 95, 80, 1},  // longer than the page: its start shows
      {55, 58, 50, 0},  // already in view
      {-40, -30, 0, 1},  // clamped into the bounds first
      {150, 160, 90, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "clamp_page (" << c.lower << ", " << c.upper << ")");
    value_changes = 0;
    auto *adjustment = make_adjustment();
    rux_adjustment_clamp_page(adjustment, c.lower, c.upper);
    EXPECT_EQ(adjustment->value, c.value);
    EXPECT_EQ(value_changes, c.emissions);
  }
}

TEST_F(AdjustmentTest, ChangedAndValueChangedEmit) {
  auto *adjustment = make_adjustment();
  adjustment->upper = 200;
  rux_adjustment_changed(adjustment);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(value_changes, 0);
  adjustment->value = 120;
  rux_adjustment_value_changed(adjustment);
  EXPECT_EQ(value_changes, 1);
  EXPECT_EQ(changes, 1);
}

struct Snapping {
  std::vector<ilvofloat> seen;
  ilvouint depth_seen = 0;
};

// Snaps the value to a multiple of 10 from inside "value_changed".
void snap_to_ten(RuxObject *object, ilvopointer data) {
  auto *snapping = static_cast<Snapping *>(data);
  auto *adjustment = RUX_ADJUSTMENT(object);
  snapping->seen.push_back(adjustment->value);
  snapping->depth_seen =
      std::max(snapping->depth_seen, rux_signal_n_emissions_by_name(object, "value_changed"));
  rux_adjustment_set_value(adjustment, ilvofloat(int(adjustment->value) / 10 * 10));
}

// The nested emission restarts the running one instead of nesting, so the
// handler sees the snapped value once more and everything runs at depth 1.
TEST_F(AdjustmentTest, HandlerSettingTheValueAgainRestartsTheEmission) {
  auto *adjustment = make_adjustment();
  Snapping snapping;
  rux_signal_connect(RUX_OBJECT(adjustment), "value_changed", RUX_SIGNAL_FUNC(snap_to_ten),
                     &snapping);
  rux_adjustment_set_value(adjustment, 23);
  EXPECT_EQ(adjustment->value, 20);
  EXPECT_EQ(snapping.seen, (std::vector<ilvofloat>{23, 20}));
  EXPECT_EQ(snapping.depth_seen, 1u);
  // The counting handler, connected first, ran in both passes.
  EXPECT_EQ(value_changes, 2);
}

TEST_F(AdjustmentTest, RefusesWhatIsNotAnAdjustment) {
  ruxtest::LogCapture log;
  rux_adjustment_set_value(nullptr, 1);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `adjustment != NULL' failed"));
  RuxObject *data = rux_object_new(rux_data_get_type(), nullptr);
  log.clear();
  rux_adjustment_clamp_page(reinterpret_cast<RuxAdjustment *>(data), 0, 1);
  EXPECT_TRUE(
      log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `RUX_IS_ADJUSTMENT (adjustment)' failed"));
  rux_object_unref(data);
}

}  // namespace
