// The marshallers, as a table: each gets an argument array with distinct
// values and calls a handler of its signature that records what it
// received; those with a result store what the handler returns.
#include <gtest/gtest.h>
#include <ruxlib/rux.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Holds the latest handler call only, since each call clears it first.
std::vector<std::string> received;
// Made-up addresses that the handlers compare and never dereference.
RuxObject *const kObject = reinterpret_cast<RuxObject *>(0x1000);
ilvopointer const kData = reinterpret_cast<ilvopointer>(0x2000);

// The type prefix keeps an integer from matching a float or pointer that happens to print the same
// digits.
std::string show(ilvoint value) { return "int " + std::to_string(value); }
// Default stream precision is six digits, so this text cannot tell neighbouring floats apart.
// FloatsArePassedUnchanged compares the bits instead.
std::string show(ilvofloat value) {
  std::ostringstream text;
  text << "float " << value;
  return text.str();
}
std::string show(ilvopointer value) {
  std::ostringstream text;
  text << "pointer " << value;
  return text.str();
}
// Shares the pointer form, so a callback's function can be compared by its address.
std::string show(RuxFunction value) { return show(reinterpret_cast<ilvopointer>(value)); }

// A handler taking Arguments between the object and the data; it answers 2
// so that a boolean result shows it is stored whole.
template <typename Result, typename... Arguments>
struct Recorder {
  // The parameter list follows the signal handler convention: object first, the signal's own
  // arguments, user data last. A marshaller that shifts or swaps arguments therefore changes at
  // least one recorded entry.
  static Result call(RuxObject *object, Arguments... arguments, ilvopointer data) {
    received.clear();
    received.push_back(object == kObject ? "object" : "wrong object");
    (received.push_back(show(arguments)), ...);
    received.push_back(data == kData ? "data" : "wrong data");
    // The void recorders must have no return statement with a value, so the branch is dropped at
    // compile time for them.
    if constexpr (!std::is_void_v<Result>) return 2;
  }
  // The cast erases the signature, so the compiler cannot check that a table row's template
  // arguments agree with its marshaller. They have to be matched by hand, or the call goes through
  // the wrong function type.
  static RuxSignalFunc func() { return reinterpret_cast<RuxSignalFunc>(&call); }
};

using P = ilvopointer;
using I = ilvoint;
using F = ilvofloat;
using Fn = RuxFunction;

// One value of a marshaller's argument array and what the handler should
// receive for it.
struct Value {
  RuxArg arg;
  // A list because one array entry can become several handler parameters: a C callback entry
  // arrives as a function and its data.
  std::vector<std::string> shown;
};

Value ptr(uintptr_t value) {
  // Zeroing the whole entry first leaves the fields and union bytes that are not set with a known
  // value.
  Value v = {};
  v.arg.value.pointer_data = reinterpret_cast<ilvopointer>(value);
  v.shown = {show(v.arg.value.pointer_data)};
  return v;
}
Value integer(ilvoint value) {
  Value v = {};
  v.arg.value.int_data = value;
  v.shown = {show(value)};
  return v;
}
Value boolean(ilvoboolean value) {
  Value v = {};
  v.arg.value.bool_data = value;
  // A boolean reaches the handler as an integer, so it is shown with the integer form.
  v.shown = {show(value)};
  return v;
}
// The byte is passed sign-extended.
Value character(unsigned char byte, ilvoint passed) {
  Value v = {};
  // On a platform where char is signed, 0xFF becomes -1 and 0x41 stays 65. The expected integer is
  // given separately, so that an unsigned conversion yielding 255 would not match.
  v.arg.value.char_data = static_cast<ilvochar>(byte);
  v.shown = {show(passed)};
  return v;
}
Value real(ilvofloat value) {
  Value v = {};
  v.arg.value.float_data = value;
  v.shown = {show(value)};
  return v;
}
// Only its address is used; the recorder never calls it.
ilvoboolean some_function(ilvopointer) { return FALSE; }
Value c_callback(uintptr_t data) {
  Value v = {};
  v.arg.value.c_callback_data.func = some_function;
  v.arg.value.c_callback_data.func_data = reinterpret_cast<ilvopointer>(data);
  // The order matters: the handler takes the function first and then the data belonging to it.
  v.shown = {show(v.arg.value.c_callback_data.func), show(v.arg.value.c_callback_data.func_data)};
  return v;
}

struct Case {
  const char *name;
  RuxSignalMarshaller marshaller;
  RuxSignalFunc handler;
  // Decides both whether the marshaller is given a place for the result and what the test expects
  // to find there afterwards.
  bool has_result;
  std::vector<Value> values;
};

TEST(Marshallers, PassEveryParameterAndStoreTheResult) {
  // Values within a row are distinct, so an argument taken from the wrong position is noticed.
  // Pointers that stand for different parameters also differ from the object and data addresses.
  const Case cases[] = {
      {"bool__none", rux_marshal_bool__none, Recorder<I>::func(), true, {}},
      {"bool__pointer", rux_marshal_bool__pointer, Recorder<I, P>::func(), true, {ptr(0x11)}},
      {"bool__pointer_pointer_int_int", rux_marshal_bool__pointer_pointer_int_int,
       Recorder<I, P, P, I, I>::func(), true, {ptr(0x11), ptr(0x12), integer(-3), integer(4)}},
      {"bool__pointer_int_int", rux_marshal_bool__pointer_int_int, Recorder<I, P, I, I>::func(),
       true, {ptr(0x11), integer(5), integer(6)}},
      {"bool__pointer_int_int_int", rux_marshal_bool__pointer_int_int_int,
       Recorder<I, P, I, I, I>::func(), true, {ptr(0x11), integer(5), integer(6), integer(7)}},
      {"bool__pointer_pointer_pointer_pointer", rux_marshal_bool__pointer_pointer_pointer_pointer,
       Recorder<I, P, P, P, P>::func(), true, {ptr(0x11), ptr(0x12), ptr(0x13), ptr(0x14)}},
      {"int__int", rux_marshal_int__int, Recorder<I, I>::func(), true, {integer(-9)}},
      {"int__pointer", rux_marshal_int__pointer, Recorder<I, P>::func(), true, {ptr(0x15)}},
      {"int__pointer_char_char", rux_marshal_int__pointer_char_char, Recorder<I, P, I, I>::func(),
       true, {ptr(0x16), character(0xFF, -1), character(0x41, 0x41)}},
      {"none__bool", rux_marshal_none__bool, Recorder<void, I>::func(), false, {boolean(TRUE)}},
      {"none__pointer", rux_marshal_none__pointer, Recorder<void, P>::func(), false, {ptr(0x17)}},
      {"none__c_callback", rux_marshal_none__c_callback, Recorder<void, Fn, P>::func(), false,
       {c_callback(0x18)}},
      {"none__c_callback_c_callback", rux_marshal_none__c_callback_c_callback,
       Recorder<void, Fn, P, Fn, P>::func(), false, {c_callback(0x18), c_callback(0x19)}},
      {"none__int", rux_marshal_none__int, Recorder<void, I>::func(), false, {integer(42)}},
      {"none__int_float", rux_marshal_none__int_float, Recorder<void, I, F>::func(), false,
       {integer(1), real(0.1f)}},
      {"none__int_float_bool", rux_marshal_none__int_float_bool, Recorder<void, I, F, I>::func(),
       false, {integer(1), real(-2.75f), boolean(FALSE)}},
      {"none__int_int", rux_marshal_none__int_int, Recorder<void, I, I>::func(), false,
       {integer(1), integer(2)}},
      {"none__int_int_pointer", rux_marshal_none__int_int_pointer, Recorder<void, I, I, P>::func(),
       false, {integer(1), integer(2), ptr(0x1a)}},
      {"none__none", rux_marshal_none__none, Recorder<void>::func(), false, {}},
      {"none__pointer_int", rux_marshal_none__pointer_int, Recorder<void, P, I>::func(), false,
       {ptr(0x1b), integer(3)}},
      {"none__pointer_pointer", rux_marshal_none__pointer_pointer, Recorder<void, P, P>::func(),
       false, {ptr(0x1b), ptr(0x1c)}},
      {"none__pointer_pointer_pointer", rux_marshal_none__pointer_pointer_pointer,
       Recorder<void, P, P, P>::func(), false, {ptr(0x1b), ptr(0x1c), ptr(0x1d)}},
      {"none__pointer_int_int", rux_marshal_none__pointer_int_int, Recorder<void, P, I, I>::func(),
       false, {ptr(0x1b), integer(3), integer(4)}},
      {"none__pointer_pointer_int_int", rux_marshal_none__pointer_pointer_int_int,
       Recorder<void, P, P, I, I>::func(), false, {ptr(0x1b), ptr(0x1c), integer(3), integer(4)}},
      {"none__pointer_int_int_pointer_int_int", rux_marshal_none__pointer_int_int_pointer_int_int,
       Recorder<void, P, I, I, P, I, I>::func(), false,
       {ptr(0x1b), integer(3), integer(4), ptr(0x1c), integer(5), integer(6)}},
      {"none__pointer_int_pointer", rux_marshal_none__pointer_int_pointer,
       Recorder<void, P, I, P>::func(), false, {ptr(0x1b), integer(3), ptr(0x1c)}},
      {"none__int_pointer_int_int_int_pointer", rux_marshal_none__int_pointer_int_int_int_pointer,
       Recorder<void, I, P, I, I, I, P>::func(), false,
       {integer(1), ptr(0x1b), integer(3), integer(4), integer(5), ptr(0x1c)}},
      {"none__int_pointer_int_int_int", rux_marshal_none__int_pointer_int_int_int,
       Recorder<void, I, P, I, I, I>::func(), false,
       {integer(1), ptr(0x1b), integer(3), integer(4), integer(5)}},
      {"none__int_pointer", rux_marshal_none__int_pointer, Recorder<void, I, P>::func(), false,
       {integer(1), ptr(0x1b)}},
  };

  for (const Case &c : cases) {
    std::vector<RuxArg> args;
    // The expected record has the same frame as the recorder's: object, the shown values, data. A
    // row without values still expects these two.
    std::vector<std::string> expected = {"object"};
    for (const Value &v : c.values) {
      args.push_back(v.arg);
      expected.insert(expected.end(), v.shown.begin(), v.shown.end());
    }
    expected.push_back("data");
    // Starts at a value that no handler returns, so that an untouched result can be told from a
    // stored 2.
    ilvoint result = -1;
    RuxArg result_entry = {};
    // The result travels in one more entry after the parameters, as a pointer to where it should
    // be stored. With three parameters, as in bool__pointer_int_int, it is entry 3. Marshallers
    // without a result get a null pointer there.
    result_entry.value.pointer_data = c.has_result ? &result : nullptr;
    args.push_back(result_entry);

    // No length is passed; the marshaller knows the number of entries from its own signature, so
    // the array must match it exactly.
    c.marshaller(kObject, c.handler, kData, args.data());
    EXPECT_EQ(received, expected) << c.name;
    EXPECT_EQ(result, c.has_result ? 2 : -1) << c.name;
  }
}

// Floats reach the handler bit for bit, with no round trip through double
// precision that could change them.
TEST(Marshallers, FloatsArePassedUnchanged) {
  // Static because a member function of a local struct cannot use the automatic variables of the
  // function around it.
  static ilvofloat seen;
  struct Handler {
    static void call(RuxObject *, ilvoint, ilvofloat value, ilvopointer) { seen = value; }
  };
  // A fraction with no exact binary form, a negative zero, the largest finite float and the
  // smallest normal one.
  for (ilvofloat value : {0.1f, -0.0f, 3.4028235e38f, 1.17549435e-38f}) {
    // Entry 0 is the integer, left at 0, entry 1 the float under test, and entry 2 the unused
    // result slot.
    RuxArg args[3] = {};
    args[1].value.float_data = value;
    rux_marshal_none__int_float(kObject, reinterpret_cast<RuxSignalFunc>(&Handler::call), kData,
                                args);
    // Compares bytes because == would accept 0.0 for -0.0.
    EXPECT_EQ(memcmp(&seen, &value, sizeof value), 0) << value;
  }
}

}  // namespace
