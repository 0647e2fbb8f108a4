// Type ids, registration and lookup, derivation, the checked casts, the
// describe and query calls, varargs types and chunk allocation.
#include <gtest/gtest.h>
#include <ruxlib/rux.h>

#include <string>
#include <vector>

#include "support/logcapture.h"

namespace {

// Checks the type registry through its public calls: ids and names, ancestry, checked casts,
// descriptions, queries, varargs types and chunk allocation. The registry is shared by the whole
// program and no test takes a type out again, so a name can be registered once and the order of
// registration decides the ids. A global test environment therefore builds a common hierarchy
// before the first test and leaves its ids in `types`. Tests that need further types add their own
// under names used nowhere else. Refusals are checked twice over, by the value handed back and by
// the captured log.
RuxType register_type(RuxType parent, const char *name,
                      ilvouint32 object_size = sizeof(RuxTypeObject),
                      ilvouint32 class_size = 0) {
  // Zeroing the record leaves the class and object init functions null, so creating an instance of
  // such a type runs no initialiser of its own. The default class_size of 0 gives a type without a
  // class record.
  RuxTypeInfo info = {};
  info.type_name = name;
  info.object_size = object_size;
  info.class_size = class_size;
  return rux_type_unique(parent, &info);
}

// Packs an id the way the registry does: the sequence number above the low byte, the fundamental
// type in it. Masking the parent lets a derived parent stand in for its fundamental: Shape is (155
// << 8) | 22 = 0x9B16, and derived_id(156, Shape) keeps just the 0x16 and gives 0x9C16 for
// Polygon.
constexpr RuxType derived_id(RuxType seqno, RuxType parent) { return (seqno << 8) | (parent & 0xff); }

// A small hierarchy on a foreign fundamental, registered before any test
// runs so that its ids are known:
//   Foreign (fundamental 22)
//     Shape
//       Polygon
//         Square
//       Circle
//   AppFirst (the first type under RuxObject)
struct Hierarchy {
  // `unvaried` is a second fundamental, 23, outside the tree above. It has no class size, and no
  // varargs type is ever accepted for it, so it serves as the counterexample to Foreign.
  RuxType app_first, foreign, unvaried, shape, polygon, square, circle;
};
// All zero until SetUp has run, so the ids may be used inside test bodies but not in static
// initialisers.
Hierarchy types;

// The order of these calls fixes the ids that the TypeIds tests expect. A registration inserted
// here shifts the sequence number of each derived type after it, or the number of each later
// fundamental.
struct TypesEnvironment : ::testing::Environment {
  void SetUp() override {
    rux_type_init();
    // Comes straight after rux_type_init so that it receives the first sequence number the builtin
    // types left free, 154.
    types.app_first = register_type(RUX_TYPE_OBJECT, "AppFirst", sizeof(RuxObject),
                                    sizeof(RuxObjectClass));
    // A parent of 0 asks for a new fundamental. Fundamentals are numbered on their own, 22 and 23
    // here, and use up no derived sequence number: AppFirst has 154 and Shape still gets 155.
    types.foreign = register_type(0, "Foreign", sizeof(RuxTypeObject), sizeof(RuxTypeClass));
    types.unvaried = register_type(0, "Unvaried", 0);
    // The object sizes reappear in the expected texts of the describe test and in the query test,
    // so they have to change together. A child may be as large as its parent, as Square is, with
    // 24 bytes like Polygon.
    types.shape = register_type(types.foreign, "Shape", 16, sizeof(RuxTypeClass));
    types.polygon = register_type(types.shape, "Polygon", 24, sizeof(RuxTypeClass));
    types.square = register_type(types.polygon, "Square", 24, sizeof(RuxTypeClass));
    types.circle = register_type(types.shape, "Circle", 32, sizeof(RuxTypeClass));
  }
};
// Runs during static initialisation, before the test runner starts, which is what puts SetUp ahead
// of the tests. GoogleTest owns the environment from here on and deletes it, so nothing else may.
const auto *environment = ::testing::AddGlobalTestEnvironment(new TypesEnvironment);

TEST(TypeIds, FundamentalsTakeTheirSequenceNumbers) {
  const struct {
    RuxType id;
    const char *name;
  } fundamentals[] = {
      {RUX_TYPE_NONE, "void"},           {RUX_TYPE_CHAR, "ilvochar"},
      {RUX_TYPE_UCHAR, "ilvouchar"},     {RUX_TYPE_BOOL, "ilvoboolean"},
      {RUX_TYPE_INT, "ilvoint"},         {RUX_TYPE_UINT, "ilvouint"},
      {RUX_TYPE_LONG, "ilvolong"},       {RUX_TYPE_ULONG, "ilvoulong"},
      {RUX_TYPE_FLOAT, "ilvofloat"},     {RUX_TYPE_DOUBLE, "ilvodouble"},
      {RUX_TYPE_STRING, "RuxString"},    {RUX_TYPE_ENUM, "RuxEnum"},
      {RUX_TYPE_FLAGS, "RuxFlags"},      {RUX_TYPE_BOXED, "RuxBoxed"},
      {RUX_TYPE_POINTER, "ilvopointer"}, {RUX_TYPE_SIGNAL, "RuxSignal"},
      {RUX_TYPE_ARGS, "RuxArgs"},        {RUX_TYPE_CALLBACK, "RuxCallback"},
      {RUX_TYPE_C_CALLBACK, "RuxCCallback"}, {RUX_TYPE_FOREIGN, "RuxForeign"},
      {RUX_TYPE_OBJECT, "RuxObject"},
  };
  // Counts up by one per row, so the table has to stay in id order with no gaps: void is 1 and
  // RuxObject, the 21st row, is 21.
  RuxType expected_id = 1;
  for (const auto &fundamental : fundamentals) {
    SCOPED_TRACE(fundamental.name);
    EXPECT_EQ(fundamental.id, expected_id++);
    EXPECT_STREQ(rux_type_name(fundamental.id), fundamental.name);
    EXPECT_EQ(rux_type_from_name(fundamental.name), fundamental.id);
    // A fundamental has no parent, which reads as 0, the same answer an unknown id gets.
    EXPECT_EQ(rux_type_parent(fundamental.id), 0u);
  }
  EXPECT_EQ(rux_object_get_type(), 21u);
}

TEST(TypeIds, BuiltinTypesComeBeforeTheFirstApplicationType) {
  // 0x210D splits into sequence number 0x21 = 33 and low byte 0x0D = 13, the id of RuxFlags.
  EXPECT_EQ(RUX_TYPE_ACCEL_FLAGS, 0x210Du);
  // A builtin type added or dropped ahead of this one moves 153, and with it AppFirst's 154 and
  // the numbers in the next test's table.
  EXPECT_EQ(RUX_TYPE_NOX_COLOR, derived_id(153, RUX_TYPE_BOXED));
  EXPECT_EQ(types.app_first, derived_id(154, RUX_TYPE_OBJECT));
  EXPECT_EQ(types.foreign, 22u);
  EXPECT_EQ(types.unvaried, 23u);
}

TEST(TypeIds, DerivedIdsCarryTheirFundamentalInTheLowByte) {
  const struct {
    RuxType type, parent, seqno;
  } cases[] = {
      {types.shape, types.foreign, 155},
      {types.polygon, types.shape, 156},
      {types.square, types.polygon, 157},
      {types.circle, types.shape, 158},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(rux_type_name(c.type));
    // The low byte is the fundamental and not the direct parent: Square, whose parent is Polygon,
    // is (157 << 8) | 22 = 0x9D16. The parent therefore has to be looked up, while the fundamental
    // can be read off the id.
    EXPECT_EQ(c.type, derived_id(c.seqno, types.foreign));
    EXPECT_EQ(RUX_TYPE_SEQNO(c.type), c.seqno);
    EXPECT_EQ(RUX_FUNDAMENTAL_TYPE(c.type), types.foreign);
    EXPECT_EQ(rux_type_parent(c.type), c.parent);
  }
  EXPECT_EQ(rux_type_from_name("Square"), types.square);

  // The list holds direct children in the order of registration, with the ids stored in the data
  // pointers themselves. Square is a grandchild of Shape and so is absent.
  std::vector<RuxType> children;
  for (IlvoList *l = rux_type_children_types(types.shape); l; l = l->next)
    children.push_back(ILVO_POINTER_TO_UINT(l->data));
  EXPECT_EQ(children, (std::vector<RuxType>{types.polygon, types.circle}));
  EXPECT_EQ(rux_type_children_types(types.square), nullptr);
}

TEST(TypeRegistry, IsAFollowsTheAncestry) {
  // A well-formed id with a valid fundamental, but with a sequence number of 65520, far beyond
  // what this program registers.
  const RuxType unknown = derived_id(0xfff0, types.foreign);
  // The rows cover identity, ancestors, descendants, siblings and separate fundamentals. An id is
  // a type of itself even when it is unknown, yet the unknown id is not a Foreign, although its
  // low byte says 22: the answer comes from the registered ancestry and not from the bits.
  const struct {
    RuxType type, is_a_type;
    bool expected;
  } cases[] = {
      {types.square, types.square, true},
      {types.square, types.polygon, true},
      {types.square, types.shape, true},
      {types.square, types.foreign, true},
      {types.polygon, types.square, false},
      {types.circle, types.polygon, false},
      {types.square, types.circle, false},
      {types.foreign, types.shape, false},
      {types.app_first, RUX_TYPE_OBJECT, true},
      {types.square, RUX_TYPE_OBJECT, false},
      {RUX_TYPE_STATE_TYPE, RUX_TYPE_ENUM, true},
      {RUX_TYPE_ENUM, RUX_TYPE_STATE_TYPE, false},
      {RUX_TYPE_ACCEL_FLAGS, RUX_TYPE_ENUM, false},
      {unknown, unknown, true},
      {unknown, types.foreign, false},
      {types.square, unknown, false},
      {0, types.square, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " is a " + std::to_string(c.is_a_type));
    EXPECT_EQ(bool(rux_type_is_a(c.type, c.is_a_type)), c.expected);
  }
}

TEST(TypeRegistry, RefusedRegistrationsLeaveTheRegistryUnchanged) {
  RuxType first = register_type(types.foreign, "Twice");
  ASSERT_NE(first, 0u);
  ruxtest::LogCapture log;
  // A different parent does not help, since names are unique across the whole registry.
  EXPECT_EQ(register_type(types.shape, "Twice"), 0u);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "rux_type_create(): type `Twice' already exists."));
  const RuxType unknown_parent = derived_id(0xfff0, 5);
  EXPECT_EQ(register_type(unknown_parent, "Orphan"), 0u);
  // The message prints the id in decimal, so the expected text is built from the number: 0xfff005
  // appears as 16773125.
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "rux_type_create(): unknown parent type `" +
                                                  std::to_string(unknown_parent) + "'."))
      << log.dump();
  // The name still leads to the first registration and was not taken over by the refused one.
  EXPECT_EQ(rux_type_from_name("Twice"), first);
  EXPECT_EQ(rux_type_from_name("Orphan"), 0u);
  // Neither refusal used up a sequence number.
  RuxType after = register_type(types.foreign, "AfterTwice");
  EXPECT_EQ(RUX_TYPE_SEQNO(after), RUX_TYPE_SEQNO(first) + 1);

  EXPECT_EQ(rux_type_unique(types.foreign, nullptr), 0u);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `type_info != NULL' failed"));
  RuxTypeInfo nameless = {};
  EXPECT_EQ(rux_type_unique(types.foreign, &nameless), 0u);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `type_info->type_name != NULL' failed"));
}

// Uses up the free fundamental slots: no other test of this program
// registers fundamentals.
TEST(TypeRegistry, ThirtySecondFundamentalIsTheLast) {
  RuxType last = 0;
  // Takes the slots from 24, the one after Unvaried, up to the maximum. The ids must come out
  // without a gap, which also shows that the derived types registered in between took none of
  // them.
  for (RuxType expected = types.unvaried + 1; expected <= RUX_TYPE_FUNDAMENTAL_MAX; expected++) {
    // This string dies at the end of each turn, so reading the name of `last` after the loop also
    // depends on the registry keeping a copy of its own.
    std::string name = "Fundamental" + std::to_string(expected);
    last = register_type(0, name.c_str());
    EXPECT_EQ(last, expected);
  }
  ruxtest::LogCapture log;
  EXPECT_EQ(register_type(0, "OneTooMany"), 0u);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                      "rux_type_unique(): maximum amount of fundamental types reached, try "
                      "increasing RUX_TYPE_FUNDAMENTAL_MAX"));
  EXPECT_EQ(rux_type_from_name("OneTooMany"), 0u);
  EXPECT_STREQ(rux_type_name(last), "Fundamental32");
  // A full table of fundamentals does not stop derivation, and 32 still fits the low byte of the
  // new id.
  RuxType derived = register_type(last, "OnTheLast");
  EXPECT_EQ(RUX_FUNDAMENTAL_TYPE(derived), 32u);
  EXPECT_TRUE(rux_type_is_a(derived, last));
}

TEST(TypeRegistry, UnknownIdsAnswerNothing) {
  const RuxType unknown = derived_id(0xfff0, RUX_TYPE_OBJECT);
  EXPECT_EQ(rux_type_name(unknown), nullptr);
  EXPECT_EQ(rux_type_parent(unknown), 0u);
  EXPECT_EQ(rux_type_children_types(unknown), nullptr);
  EXPECT_EQ(rux_type_query(unknown), nullptr);
  EXPECT_EQ(rux_type_from_name("NoSuchType"), 0u);

  // The capture starts here because the three calls below are the ones that complain, once each,
  // which gives the count of 3. The describe calls further down must stay silent, hence the clear
  // before them.
  ruxtest::LogCapture log;
  EXPECT_EQ(rux_type_class(unknown), nullptr);
  EXPECT_EQ(rux_type_parent_class(unknown), nullptr);
  EXPECT_EQ(rux_type_new(unknown), nullptr);
  EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 3u) << log.dump();
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `node != NULL' failed"));
  log.clear();
  rux_type_describe_heritage(unknown);
  rux_type_describe_tree(unknown, TRUE);
  EXPECT_TRUE(log.entries().empty()) << log.dump();
}

TEST(TypeRegistry, TypeWithoutClassSizeHasNoClassRecord) {
  EXPECT_EQ(rux_type_class(types.unvaried), nullptr);
  // RUX_TYPE_STATE_TYPE is an enum, so a derived type can lack a class record as well as a
  // fundamental can.
  EXPECT_EQ(rux_type_class(RUX_TYPE_STATE_TYPE), nullptr);
  // Foreign does have a class, but no parent to take one from.
  EXPECT_EQ(rux_type_parent_class(types.foreign), nullptr);
  auto *shape_class = static_cast<RuxTypeClass *>(rux_type_class(types.shape));
  ASSERT_NE(shape_class, nullptr);
  EXPECT_EQ(shape_class->type, types.shape);
  // Compares pointers: the class record is shared, so Polygon's parent class is the very record
  // that Shape answers with.
  EXPECT_EQ(rux_type_parent_class(types.polygon), shape_class);
}

TEST(TypeCasts, WarnButHandThePointerOn) {
  // Hand-made class records and objects on the stack are enough here, because the casts look at
  // the class pointer and the type id in it. This allows states rux_type_new would not produce,
  // such as an object with no class or with an unknown type.
  RuxTypeClass int_class = {RUX_TYPE_INT};
  RuxTypeClass circle_class = {types.circle};
  RuxTypeClass unknown_class = {derived_id(0xfff0, types.foreign)};
  RuxTypeClass square_class = {types.square};
  RuxTypeObject unclassed = {nullptr};
  RuxTypeObject fake_int = {&int_class};
  RuxTypeObject circle = {&circle_class};
  RuxTypeObject unknown = {&unknown_class};
  RuxTypeObject square = {&square_class};
  const struct {
    RuxTypeObject *object;
    const char *warning;  // nullptr: a valid cast
  } object_casts[] = {
      {nullptr, "invalid cast from (NULL) pointer to `Polygon'"},
      {&unclassed, "invalid unclassed pointer in cast to `Polygon'"},
      {&fake_int, "invalid class type `ilvoint' in cast to `Polygon'"},
      {&circle, "invalid cast from `Circle' to `Polygon'"},
      {&unknown, "invalid cast from `(unknown)' to `Polygon'"},
      {&square, nullptr},
  };
  for (const auto &c : object_casts) {
    SCOPED_TRACE(c.warning ? c.warning : "valid");
    // A fresh capture for each case keeps the count of entries exact: one warning for a bad cast,
    // none for a good one. The pointer comes back unchanged either way, null included.
    ruxtest::LogCapture log;
    EXPECT_EQ(rux_type_check_object_cast(c.object, types.polygon), c.object);
    if (c.warning) {
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, c.warning)) << log.dump();
      EXPECT_EQ(log.entries().size(), 1u) << log.dump();
    } else {
      EXPECT_TRUE(log.entries().empty()) << log.dump();
    }
  }

  const struct {
    RuxTypeClass *klass;
    RuxType cast_type;
    const char *warning;
  } class_casts[] = {
      {nullptr, types.polygon, "invalid class cast from (NULL) pointer to `Polygon'"},
      {&int_class, types.polygon, "invalid class type `ilvoint' in class cast to `Polygon'"},
      {&circle_class, types.polygon, "invalid class cast from `Circle' to `Polygon'"},
      {&square_class, derived_id(0xfff0, 22),
       "invalid class cast from `Square' to `(unknown)'"},
      {&square_class, types.shape, nullptr},
  };
  for (const auto &c : class_casts) {
    SCOPED_TRACE(c.warning ? c.warning : "valid");
    ruxtest::LogCapture log;
    EXPECT_EQ(rux_type_check_class_cast(c.klass, c.cast_type), c.klass);
    if (c.warning)
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, c.warning)) << log.dump();
    else
      EXPECT_TRUE(log.entries().empty()) << log.dump();
  }

  // The checks answer false where the casts would warn and carry on, also for a null object and
  // for one without a class.
  EXPECT_TRUE(RUX_CHECK_TYPE(&square, types.shape));
  EXPECT_FALSE(RUX_CHECK_TYPE(&circle, types.polygon));
  EXPECT_FALSE(RUX_CHECK_TYPE(&unclassed, types.polygon));
  EXPECT_FALSE(RUX_CHECK_TYPE((RuxTypeObject *)nullptr, types.polygon));
  EXPECT_TRUE(RUX_CHECK_CLASS_TYPE(&square_class, types.foreign));
}

// Keeps the describe output, logged at message level, in order and drops entries of other levels.
std::vector<std::string> messages(const ruxtest::LogCapture &log) {
  std::vector<std::string> texts;
  for (const auto &entry : log.entries())
    if (entry.level == ILVO_LOG_LEVEL_MESSAGE) texts.push_back(entry.message);
  return texts;
}

TEST(TypeDescribe, HeritageAndTree) {
  ruxtest::LogCapture log;
  rux_type_describe_heritage(types.square);
  // Heritage runs from the type itself up to its fundamental; the lines after the first start with
  // "is a".
  EXPECT_EQ(messages(log),
            (std::vector<std::string>{"Square", "is a Polygon", "is a Shape", "is a Foreign"}));
  log.clear();
  rux_type_describe_tree(types.shape, TRUE);
  // The tree is walked depth first, four spaces deeper per level, with siblings in order of
  // registration. Square therefore comes before Circle, although Circle is nearer to the root. The
  // flag decides whether sizes are printed.
  EXPECT_EQ(messages(log), (std::vector<std::string>{"Shape (16 bytes)", "    Polygon (24 bytes)",
                                                     "        Square (24 bytes)",
                                                     "    Circle (32 bytes)"}));
  log.clear();
  rux_type_describe_tree(types.polygon, FALSE);
  EXPECT_EQ(messages(log), (std::vector<std::string>{"Polygon", "    Square"}));
}

TEST(TypeQuery, AnswersACopyOfTheRecord) {
  RuxTypeQuery *query = rux_type_query(types.circle);
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->type, types.circle);
  EXPECT_STREQ(query->type_name, "Circle");
  EXPECT_EQ(query->object_size, 32u);
  EXPECT_EQ(query->class_size, sizeof(RuxTypeClass));
  // The record belongs to the caller, who releases it with ilvo_free.
  ilvo_free(query);
}

TEST(VarargsTypes, ForeignFundamentalsReadAsTheirVarargsType) {
  ruxtest::LogCapture log;
  // Has to come before the table, whose rows for Foreign and Square depend on it. The setting is
  // accepted once per fundamental and stays for the rest of the program.
  rux_type_set_varargs_type(types.foreign, RUX_TYPE_POINTER);
  EXPECT_TRUE(log.entries().empty()) << log.dump();

  // The lookup goes by the fundamental: Square is 0x9D16, its low byte is 22, and Foreign was
  // given the pointer type. Builtin fundamentals answer with themselves, and Unvaried answers 0
  // because nothing was set for it.
  const struct {
    RuxType type, expected;
  } cases[] = {
      {RUX_TYPE_INT, RUX_TYPE_INT},
      {RUX_TYPE_OBJECT, RUX_TYPE_OBJECT},
      {RUX_TYPE_STATE_TYPE, RUX_TYPE_ENUM},
      {RUX_TYPE_NOX_COLOR, RUX_TYPE_BOXED},
      {types.app_first, RUX_TYPE_OBJECT},
      {types.foreign, RUX_TYPE_POINTER},
      {types.square, RUX_TYPE_POINTER},
      {types.unvaried, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(rux_type_name(c.type));
    EXPECT_EQ(rux_type_get_varargs_type(c.type), c.expected);
  }

  // The second setting is refused and the first one stands.
  rux_type_set_varargs_type(types.foreign, RUX_TYPE_INT);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                      "varargs type is already registered for fundamental type `Foreign'"));
  EXPECT_EQ(rux_type_get_varargs_type(types.foreign), RUX_TYPE_POINTER);
  rux_type_set_varargs_type(types.unvaried, RUX_TYPE_OBJECT);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                      "invalid varargs type `RuxObject' for fundamental type `Unvaried'"));
  rux_type_set_varargs_type(types.unvaried, RUX_TYPE_INVALID);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                      "invalid varargs type `(unknown)' for fundamental type `Unvaried'"));
  // Square is no fundamental, so it differs from its own low byte and fails the first assertion.
  // RUX_TYPE_FOREIGN below is one, but a builtin one, which fails the second.
  rux_type_set_varargs_type(types.square, RUX_TYPE_INT);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL,
                      "assertion `foreign_type == RUX_FUNDAMENTAL_TYPE (foreign_type)' failed"));
  rux_type_set_varargs_type(RUX_TYPE_FOREIGN, RUX_TYPE_INT);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL,
                      "assertion `foreign_type > RUX_TYPE_FUNDAMENTAL_LAST' failed"));
  // Neither of the refused settings left anything behind on Unvaried.
  EXPECT_EQ(rux_type_get_varargs_type(types.unvaried), 0u);
}

TEST(Identifier, IsAStringTypeWithoutInstances) {
  RuxType identifier = rux_identifier_get_type();
  EXPECT_EQ(RUX_TYPE_IDENTIFIER, identifier);
  EXPECT_STREQ(rux_type_name(identifier), "RuxIdentifier");
  EXPECT_EQ(rux_type_parent(identifier), RUX_TYPE_STRING);
  EXPECT_EQ(RUX_FUNDAMENTAL_TYPE(identifier), RUX_TYPE_STRING);
  // The class lookup gives null, as it does for RUX_TYPE_STATE_TYPE.
  EXPECT_EQ(rux_type_class(identifier), nullptr);
}

TEST(ChunkAllocation, ChunkIsNamedAfterTheTypeAndLockedByTheFirstInstance) {
  RuxType chunked = register_type(types.foreign, "Chunked", 40, sizeof(RuxTypeClass));
  // Must precede the first rux_type_new, which locks the choice.
  rux_type_set_chunk_alloc(chunked, 4);
  ruxtest::LogCapture log;
  std::vector<ilvopointer> instances;
  // Six instances go past the 4 asked for above, and all of them are held before the first is
  // freed, so no slot can be reused to hide a failure to grow.
  for (int i = 0; i < 6; i++) instances.push_back(rux_type_new(chunked));
  for (ilvopointer instance : instances) rux_type_free(chunked, instance);
  EXPECT_TRUE(log.entries().empty()) << log.dump();

  // Memory that did not come from the type's chunk is turned away by it.
  ilvopointer stray = ilvo_malloc0(40);
  // The block has the right size, so its origin is what gets it refused. It still belongs to the
  // test afterwards and is freed on the heap.
  rux_type_free(chunked, stray);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "memory chunk \"Chunked\"")) << log.dump();
  ilvo_free(stray);

  // Freeing all instances has not lifted the lock: having created one is enough to keep it.
  rux_type_set_chunk_alloc(chunked, 0);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL,
                      "assertion `node->chunk_alloc_locked == FALSE' failed"));
  rux_type_free(chunked, nullptr);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `mem != NULL' failed"));
}

TEST(ChunkAllocation, SwitchingBackBeforeTheFirstInstanceUsesTheHeap) {
  RuxType heaped = register_type(types.foreign, "Heaped", 40, sizeof(RuxTypeClass));
  rux_type_set_chunk_alloc(heaped, 8);
  // No instance exists yet, so the type is not locked and 0 takes the chunk away again. The
  // instance then has to be both created and freed without a chunk, and a mismatch would show up
  // in the log below.
  rux_type_set_chunk_alloc(heaped, 0);
  ilvopointer instance = rux_type_new(heaped);
  ASSERT_NE(instance, nullptr);
  ruxtest::LogCapture log;
  rux_type_free(heaped, instance);
  EXPECT_TRUE(log.entries().empty()) << log.dump();
}

}  // namespace
