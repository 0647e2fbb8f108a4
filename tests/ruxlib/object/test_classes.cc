// Class records and instances: the order in which initialisers run, what a
// class inherits from its parent's record, and sizes declared too small.
#include <gtest/gtest.h>
#include <ruxlib/rux.h>

#include <string>
#include <vector>

#include "support/logcapture.h"

namespace {

// A three-level hierarchy of our own fundamental:
//   Root -> Middle -> Leaf
struct RootClass {
  // Each level embeds its parent's record as the first member, so one class pointer can be cast to
  // the record type of any level above it. The initialisers below rely on that.
  RuxTypeClass type_class;
  int root_slot;    // set by Root's class initialiser, inherited by copy
  int per_class;    // cleared for every class by Root's base-class initialiser
};
struct MiddleClass {
  RootClass root_class;
  int middle_slot;  // set by Middle's class initialiser
  int middle_base;  // written by Middle's base-class initialiser
};
struct LeafClass {
  MiddleClass middle_class;
  int leaf_slot;
};

struct RootObject {
  RuxTypeObject type_object;
  int root_field;
};
struct MiddleObject {
  RootObject root;
  int middle_field;
};
struct LeafObject {
  MiddleObject middle;
  int leaf_field;
};

// Every initialiser in this file appends here. The fixture empties it before each test, and a test
// clears it again once its setup has built classes it does not want to see in the result.
std::vector<std::string> trace;

// Works even from a base-class initialiser, because the record already carries its own type id by
// then: the first entry for a new root class is "Root base FirstRoot".
std::string name_of_class(ilvopointer klass) {
  return rux_type_name(static_cast<RuxTypeClass *>(klass)->type);
}

// Reads the class pointer stored in the instance, not the class handed to the initialiser. The two
// differ during construction, which is what the "as X for Y" entries show.
std::string name_of_instance(ilvopointer object) {
  RuxTypeClass *klass = static_cast<RuxTypeObject *>(object)->klass;
  return klass ? rux_type_name(klass->type) : "(no class)";
}

void root_base_class_init(ilvopointer klass) {
  trace.push_back("Root base " + name_of_class(klass));
  // Runs after the parent's record was copied in and before the class's own initialiser. For Leaf
  // the copied 20 becomes 0 here and stays 0, since leaf_class_init leaves it alone.
  static_cast<RootClass *>(klass)->per_class = 0;
}
void root_class_init(ilvopointer klass) {
  trace.push_back("Root class");
  static_cast<RootClass *>(klass)->root_slot = 1;
  // Stays in Root's own record only: Middle copies the 10, has it cleared to 0 by Root's
  // base-class initialiser, and then sets 20.
  static_cast<RootClass *>(klass)->per_class = 10;
}
void root_init(ilvopointer object, ilvopointer klass) {
  trace.push_back("Root init as " + name_of_instance(object) + " for " + name_of_class(klass));
  // Each instance initialiser writes a different value into its own level's field, so a skipped
  // level shows up as a wrong number.
  static_cast<RootObject *>(object)->root_field = 1;
}

void middle_base_class_init(ilvopointer klass) {
  trace.push_back("Middle base " + name_of_class(klass));
  // Written afresh into the record of Middle and of each class below it, unlike middle_slot, which
  // descendants get by copying.
  static_cast<MiddleClass *>(klass)->middle_base = 5;
}
void middle_class_init(ilvopointer klass) {
  trace.push_back("Middle class");
  static_cast<MiddleClass *>(klass)->middle_slot = 2;
  static_cast<RootClass *>(klass)->per_class = 20;
}
void middle_init(ilvopointer object, ilvopointer klass) {
  trace.push_back("Middle init as " + name_of_instance(object) + " for " + name_of_class(klass));
  static_cast<MiddleObject *>(object)->middle_field = 2;
}

void leaf_base_class_init(ilvopointer klass) {
  trace.push_back("Leaf base " + name_of_class(klass));
}
void leaf_class_init(ilvopointer klass) {
  trace.push_back("Leaf class");
  static_cast<LeafClass *>(klass)->leaf_slot = 3;
}
void leaf_init(ilvopointer object, ilvopointer klass) {
  trace.push_back("Leaf init as " + name_of_instance(object) + " for " + name_of_class(klass));
  static_cast<LeafObject *>(object)->leaf_field = 3;
}

// The callbacks are optional, so a type can be registered with sizes alone, or without a
// base-class initialiser. The info record is a local, gone by the time the class is built.
RuxType register_type(RuxType parent, const char *name, ilvouint32 object_size,
                      ilvouint32 class_size, RuxClassInitFunc class_init = nullptr,
                      RuxObjectInitFunc object_init = nullptr,
                      RuxClassInitFunc base_class_init = nullptr) {
  // Zeroing first leaves every field that is not set below as null or 0.
  RuxTypeInfo info = {};
  info.type_name = name;
  info.object_size = object_size;
  info.class_size = class_size;
  info.class_init_func = class_init;
  info.object_init_func = object_init;
  info.base_class_init_func = base_class_init;
  return rux_type_unique(parent, &info);
}

struct Hierarchy {
  RuxType root, middle, leaf;
};

// Parents are registered first because each child needs its parent's id. The names are parameters
// so that a test can register a second hierarchy that has not been built yet; the trace labels
// "Root class" and so on stay the same for both.
Hierarchy register_hierarchy(const char *root, const char *middle, const char *leaf) {
  Hierarchy h;
  // Parent 0 makes this a new fundamental type.
  h.root = register_type(0, root, sizeof(RootObject), sizeof(RootClass), root_class_init,
                         root_init, root_base_class_init);
  h.middle = register_type(h.root, middle, sizeof(MiddleObject), sizeof(MiddleClass),
                           middle_class_init, middle_init, middle_base_class_init);
  h.leaf = register_type(h.middle, leaf, sizeof(LeafObject), sizeof(LeafClass), leaf_class_init,
                         leaf_init, leaf_base_class_init);
  return h;
}

class ClassRecords : public ::testing::Test {
 protected:
  // Registration happens once for the suite, so the tests share these classes and the records may
  // already be built by an earlier test. Tests that care either register new names or build the
  // class before clearing the trace.
  static void SetUpTestSuite() {
    rux_type_init();
    Hierarchy h = register_hierarchy("Root", "Middle", "Leaf");
    root = h.root;
    middle = h.middle;
    leaf = h.leaf;
  }
  void SetUp() override { trace.clear(); }

  static RuxType root, middle, leaf;
};
RuxType ClassRecords::root, ClassRecords::middle, ClassRecords::leaf;

TEST_F(ClassRecords, BuiltOnFirstDemandParentFirst) {
  Hierarchy h = register_hierarchy("FirstRoot", "FirstMiddle", "FirstLeaf");
  // Registering runs no initialiser; the first request for the class does.
  EXPECT_TRUE(trace.empty());
  // Asking for the leaf alone builds three classes. A class gets one base-class call per level,
  // root first, then its own class initialiser: 2 entries for the root, 3 for the middle and 4 for
  // the leaf.
  auto *klass = static_cast<LeafClass *>(rux_type_class(h.leaf));
  ASSERT_NE(klass, nullptr);
  EXPECT_EQ(trace, (std::vector<std::string>{
                       "Root base FirstRoot", "Root class",                                  //
                       "Root base FirstMiddle", "Middle base FirstMiddle", "Middle class",    //
                       "Root base FirstLeaf", "Middle base FirstLeaf", "Leaf base FirstLeaf",
                       "Leaf class"}));

  // The parent's record was copied in before the base-class initialisers
  // ran, so slots are inherited but what they clear is not.
  RootClass &root_part = klass->middle_class.root_class;
  // The copy of the parent's record must not leave the parent's type id behind.
  EXPECT_EQ(root_part.type_class.type, h.leaf);
  EXPECT_EQ(root_part.root_slot, 1);
  EXPECT_EQ(root_part.per_class, 0);
  EXPECT_EQ(klass->middle_class.middle_slot, 2);
  EXPECT_EQ(klass->middle_class.middle_base, 5);
  EXPECT_EQ(klass->leaf_slot, 3);

  trace.clear();
  EXPECT_EQ(rux_type_class(h.leaf), klass);
  // The middle record was built on the way to the leaf, so this finds it without running anything,
  // as the empty trace then confirms.
  EXPECT_EQ(rux_type_parent_class(h.leaf), rux_type_class(h.middle));
  EXPECT_TRUE(trace.empty());
}

TEST_F(ClassRecords, AncestorsInitialiseTheInstanceAsTheirOwnClass) {
  // Builds the class up front so that the trace holds instance initialisers only.
  rux_type_class(leaf);
  trace.clear();
  auto *object = static_cast<LeafObject *>(rux_type_new(leaf));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(trace, (std::vector<std::string>{"Root init as Root for Leaf",
                                             "Middle init as Middle for Leaf",
                                             "Leaf init as Leaf for Leaf"}));
  // The instance's class pointer stood at Root's and then Middle's record while their initialisers
  // ran, and must end at the leaf's own.
  EXPECT_EQ(object->middle.root.type_object.klass, rux_type_class(leaf));
  EXPECT_EQ(object->middle.root.root_field, 1);
  EXPECT_EQ(object->middle.middle_field, 2);
  EXPECT_EQ(object->leaf_field, 3);
  rux_type_free(leaf, object);
}

TEST_F(ClassRecords, NewInstanceBuildsTheClassFirst) {
  // With Middle already built, the trace can contain only what the new type itself causes,
  // whichever tests ran before.
  rux_type_class(middle);
  trace.clear();
  // No base-class initialiser is passed, so no "Leaf base" entry is expected, while those of Root
  // and Middle still run for the new class.
  RuxType fresh = register_type(middle, "FreshLeaf", sizeof(LeafObject), sizeof(LeafClass),
                                leaf_class_init, leaf_init);
  EXPECT_TRUE(trace.empty());
  ilvopointer object = rux_type_new(fresh);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(trace, (std::vector<std::string>{
                       "Root base FreshLeaf", "Middle base FreshLeaf", "Leaf class",
                       "Root init as Root for FreshLeaf", "Middle init as Middle for FreshLeaf",
                       "Leaf init as FreshLeaf for FreshLeaf"}));
  rux_type_free(fresh, object);
}

// At file scope because a class initialiser receives only the record, and this one needs the type
// id to ask for its class.
RuxType self_asking_type;
ilvopointer own_class_seen;
int self_asking_builds;

void self_asking_class_init(ilvopointer klass) {
  // Counts entries, so a nested request that started a second build would show as more than 1.
  self_asking_builds++;
  own_class_seen = rux_type_class(self_asking_type);
  EXPECT_EQ(own_class_seen, klass);
}

TEST_F(ClassRecords, ClassInitialiserAskingForItsClassGetsTheRecordBeingBuilt) {
  self_asking_type = register_type(root, "SelfAsking", sizeof(RootObject), sizeof(RootClass),
                                   self_asking_class_init);
  ilvopointer klass = rux_type_class(self_asking_type);
  EXPECT_EQ(own_class_seen, klass);
  EXPECT_EQ(self_asking_builds, 1);
}

// Declared class sizes below the root class record or the parent's warn,
// but the record is large enough for everything that writes into it: the
// parent's copy and every ancestor's base-class initialiser.  The
// sanitizer build turns any write past the record into a failure.
TEST_F(ClassRecords, TooSmallClassSizesWarnAndStillHoldTheAncestorsParts) {
  // Tiny's 2 bytes are less than both the root class record and its parent's, hence two warnings.
  // Shrunk covers the root class record but not MiddleClass, hence one.
  const struct {
    const char *name;
    RuxType parent;
    ilvouint32 class_size;
    std::vector<std::string> warnings;
  } cases[] = {
      {"Tiny", root, 2,
       {"The `Tiny' class is too small to inherit from RuxTypeClass",
        "The `Tiny' class is smaller than its parent class `Root'"}},
      {"Shrunk", middle, sizeof(RootClass),
       {"The `Shrunk' class is smaller than its parent class `Middle'"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The capture starts after registration, so the warnings counted are those logged while the
    // class is built. The instance size is large enough for either parent.
    RuxType type = register_type(c.parent, c.name, sizeof(MiddleObject), c.class_size);
    ruxtest::LogCapture log;
    auto *klass = static_cast<RootClass *>(rux_type_class(type));
    ASSERT_NE(klass, nullptr);
    for (const auto &warning : c.warnings)
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, warning)) << log.dump();
    EXPECT_EQ(log.entries().size(), c.warnings.size()) << log.dump();
    EXPECT_EQ(klass->type_class.type, type);
    EXPECT_EQ(klass->root_slot, 1);
  }

  // A class of the declared-small one may declare the same small size
  // without a warning; Middle's base-class initialiser still writes its
  // part into the grandchild's record.
  RuxType below_shrunk = register_type(rux_type_from_name("Shrunk"), "BelowShrunk",
                                       sizeof(MiddleObject), sizeof(RootClass));
  ruxtest::LogCapture log;
  auto *klass = static_cast<MiddleClass *>(rux_type_class(below_shrunk));
  ASSERT_NE(klass, nullptr);
  EXPECT_TRUE(log.entries().empty()) << log.dump();
  EXPECT_EQ(klass->middle_base, 5);
  // The 2 was set in Middle's record and arrives here through Shrunk, although Shrunk's declared
  // size ends before that slot.
  EXPECT_EQ(klass->middle_slot, 2);
}

TEST_F(ClassRecords, InstanceSmallerThanItsParentsTakesTheParentsSize) {
  // Unlike the class size, the instance size is checked at registration, so the capture has to
  // exist before the type does.
  ruxtest::LogCapture log;
  RuxType small = register_type(leaf, "SmallInstance", sizeof(RuxTypeObject), sizeof(LeafClass));
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                      "The `SmallInstance' object is smaller than its parent object `Leaf'"))
      << log.dump();
  RuxTypeQuery *query = rux_type_query(small);
  EXPECT_EQ(query->object_size, sizeof(LeafObject));
  // The query result belongs to the caller.
  ilvo_free(query);
  // The ancestors' initialisers write their parts of the instance.
  auto *object = static_cast<LeafObject *>(rux_type_new(small));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->leaf_field, 3);
  rux_type_free(small, object);
}

// Stands outside the fixture, so it initialises the type system itself and works whether or not
// the suite above has run.
TEST(Instances, TypesWithoutRoomForTheClassPointerAreRefused) {
  rux_type_init();
  // The object size stays 0: this type has a class record but no instances.
  RuxTypeInfo info = {};
  info.type_name = "ClassOnly";
  info.class_size = sizeof(RuxTypeClass);
  const RuxType class_only = rux_type_unique(0, &info);
  const RuxType types[] = {RUX_TYPE_INT,          RUX_TYPE_STRING,    RUX_TYPE_STATE_TYPE,
                           RUX_TYPE_ACCEL_FLAGS,  RUX_TYPE_NOX_COLOR, rux_identifier_get_type(),
                           class_only};
  for (RuxType type : types) {
    SCOPED_TRACE(rux_type_name(type));
    // A new capture for each type ensures that the message found was logged for that type.
    ruxtest::LogCapture log;
    EXPECT_EQ(rux_type_new(type), nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL,
                        "assertion `node->type_info.object_size >= sizeof(RuxTypeObject)' failed"))
        << log.dump();
  }
}

}  // namespace
