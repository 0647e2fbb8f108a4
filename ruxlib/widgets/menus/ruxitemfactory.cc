// The item factory and the accelerator path files.
//
// Every path ever registered (by a factory, by add_foreign or by an
// accelerator file) has one RuxItemFactoryItem in the class's item table,
// which lives for the whole process.  The item holds the accelerator of the
// path and the list of widgets registered under it; the "add-accelerator"
// and "remove-accelerator" handlers of those widgets keep all of them in
// step with the item.
#include "ruxlib/widgets/menus/ruxitemfactory.h"

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvomemchunk.h>
#include <ilvo/ilvoquark.h>
#include <ilvo/ilvostrfuncs.h>

#include "ruxlib/core/ruxcontainer.h"
#include "ruxlib/core/ruxitem.h"
#include "ruxlib/core/ruxmisc.h"
#include "ruxlib/object/ruxsignal.h"
#include "ruxlib/widgets/basic/ruxaccellabel.h"
#include "ruxlib/widgets/basic/ruxlabel.h"
#include "ruxlib/widgets/menus/ruxcheckmenuitem.h"
#include "ruxlib/widgets/menus/ruxmenu.h"
#include "ruxlib/widgets/menus/ruxmenubar.h"
#include "ruxlib/widgets/menus/ruxmenuitem.h"
#include "ruxlib/widgets/menus/ruxmenushell.h"
#include "ruxlib/widgets/menus/ruxoptionmenu.h"
#include "ruxlib/widgets/menus/ruxradiomenuitem.h"
#include "ruxlib/widgets/menus/ruxtearoffmenuitem.h"

namespace {

// The key value rux_label_parse_uline answers for "no mnemonic".
constexpr ilvouint kNoKey = 16777215;

// What activate_callback needs to call an entry's callback. The function is kept under one general
// type, and callback_type (1 or 2) says which signature to cast it back to. add_item makes one for
// a widget with a callback, and a weak reference on the widget frees it.
struct CallbackData {
  RuxItemFactoryCallback func;
  ilvouint callback_type;
  ilvopointer func_data;
  ilvouint callback_action;
};

// Where a popup menu is to appear. It is kept as object data on the menu, so that position_menu
// can read it when the menu is placed.
struct MenuPosition {
  ilvoint x, y;
};

RuxObjectClass *parent_class = nullptr;
// Null until factory_class_init has run; ensure_class relies on that.
RuxItemFactoryClass *factory_class = nullptr;
// Items are allocated for good, whereas callback blocks from cb_chunk are given back when their
// widget goes.
IlvoMemChunk *item_chunk = nullptr;
IlvoMemChunk *cb_chunk = nullptr;

// These stay 0 until factory_class_init runs, so functions that can be called before a factory
// exists go through ensure_class first.
IlvoQuark quark_factory, quark_path, quark_action, quark_accel_group, quark_menu_position,
    quark_popup_data;
// The item type strings as quarks, so that create_item can tell the types apart by comparing
// numbers.
IlvoQuark quark_type_item, quark_type_title, quark_type_check_item, quark_type_toggle_item,
    quark_type_radio_item, quark_type_tearoff, quark_type_separator, quark_type_branch,
    quark_type_last_branch;

RuxObject *as_object(ilvopointer object) { return static_cast<RuxObject *>(object); }
RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxItemFactory *as_factory(ilvopointer object) { return static_cast<RuxItemFactory *>(object); }

// Asking for the class runs factory_class_init the first time, which sets factory_class, the item
// table, the chunks and the quarks.
void ensure_class() {
  if (!factory_class) rux_type_class(rux_item_factory_get_type());
}

// The path must be complete and free of mnemonic underscores, such as "<Main>/File/Open"; the
// answer is null for a path not registered yet.
RuxItemFactoryItem *lookup_item(const char *full_path) {
  ensure_class();
  return static_cast<RuxItemFactoryItem *>(
      ilvo_hash_table_lookup(factory_class->item_table, full_path));
}

// Callers look the path up first, so a path gets one item. The zeroed block starts with no
// widgets, not modified and not in propagation.
RuxItemFactoryItem *new_item(const char *full_path, ilvouint key, ilvouint mods) {
  auto *item = static_cast<RuxItemFactoryItem *>(ilvo_mem_chunk_alloc0(item_chunk));
  item->path = ilvo_strdup(full_path);
  item->accelerator_key = key;
  item->accelerator_mods = mods;
  // The item's own path string is the table's key, so it must be neither changed nor freed while
  // the item is in the table.
  ilvo_hash_table_insert(factory_class->item_table, item->path, item);
  return item;
}

// Null for a widget registered through add_foreign alone, and for one whose factory has been
// destroyed.
RuxItemFactory *owner_of(RuxWidget *widget) {
  return as_factory(rux_object_get_data_by_id(as_object(widget), quark_factory));
}

// The first widget of the item that this factory made.
RuxWidget *first_widget_of(RuxItemFactoryItem *item, RuxItemFactory *ifactory) {
  // A null item is accepted so that callers can pass on a failed lookup unchecked.
  if (!item) return nullptr;
  // Registering prepends, so among several widgets of this factory on one path the latest is
  // found.
  for (IlvoSList *link = item->widgets; link; link = link->next)
    if (owner_of(as_widget(link->data)) == ifactory) return as_widget(link->data);
  return nullptr;
}

// An entry path as the item table knows it: "_" only marks a mnemonic.
std::string item_path_of(const char *entry_path) {
  std::string path;
  // "/_File/_Open" becomes "/File/Open". A doubled underscore is dropped as a whole too.
  for (const char *p = entry_path; *p; p++)
    if (*p != '_') path += *p;
  return path;
}

// A path that starts with "<" already names its factory and is used as it stands. Otherwise the
// factory's path goes in front: "<Main>" and "/File" give "<Main>/File".
std::string full_path_of(RuxItemFactory *ifactory, const char *path) {
  return path[0] == '<' ? std::string(path) : std::string(ifactory->path) + path;
}

// Drops every visible accelerator of the widget in the group bound to
// "activate".
void remove_visible_activate(RuxWidget *widget, RuxAccelGroup *group, ilvouint signal_id) {
  // The keys are collected first, because removing an accelerator while walking the widget's
  // entries could pull the current link away.
  std::vector<std::pair<ilvouint, NoxModifierType>> doomed;
  for (IlvoSList *link = rux_accel_group_entries_from_object(as_object(widget)); link;
       link = link->next) {
    auto *entry = static_cast<RuxAccelEntry *>(link->data);
    if (entry->accel_group == group && entry->signal_id == signal_id &&
        (entry->accel_flags & RUX_ACCEL_VISIBLE))
      doomed.emplace_back(entry->accelerator_key, entry->accelerator_mods);
  }
  for (auto &[key, mods] : doomed) rux_widget_remove_accelerator(widget, group, key, mods);
}

// Brings the other widgets of the path in line with the item's accelerator: a nonzero key is added
// to them, a zero key takes their visible "activate" accelerators away. The cause is left out
// because it has the change already; a null cause means that all of them are updated.
void propagate(RuxItemFactoryItem *item, RuxWidget *cause) {
  if (item->in_propagation) return;
  // Adding and removing below emits the very signals that lead here. With the flag set, the two
  // accelerator handlers return at once, so the item is not overwritten and there is no endless
  // recursion.
  item->in_propagation = TRUE;
  std::vector<RuxWidget *> others;
  for (IlvoSList *link = item->widgets; link; link = link->next)
    if (link->data != cause) {
      others.push_back(as_widget(link->data));
      // Signal handlers may destroy widgets and so change the item's list. The copied list and the
      // references keep the loop valid until each widget has had its turn.
      rux_object_ref(as_object(link->data));
    }
  for (RuxWidget *widget : others) {
    // The group the widget was registered with. A widget without one, or of a type that has no
    // "activate" signal, is passed over.
    auto *group = static_cast<RuxAccelGroup *>(
        rux_object_get_data_by_id(as_object(widget), quark_accel_group));
    ilvouint signal_id = rux_signal_lookup("activate", RUX_OBJECT_TYPE(widget));
    if (group && signal_id) {
      if (item->accelerator_key)
        rux_widget_add_accelerator(widget, "activate", group, item->accelerator_key,
                                   NoxModifierType(item->accelerator_mods), RUX_ACCEL_VISIBLE);
      else
        remove_visible_activate(widget, group, signal_id);
    }
    rux_object_unref(as_object(widget));
  }
  item->in_propagation = FALSE;
}

// Gives the path a new accelerator in place of its old one on every widget
// of the path, so that the old key stops working at once.
void replace_accelerator(RuxItemFactoryItem *item, ilvouint key, ilvouint mods) {
  // The old key is cleared and propagated as a removal before the new one is stored. A change from
  // Ctrl+O to Ctrl+P thus makes two passes: the first takes Ctrl+O off the widgets, the second
  // adds Ctrl+P. A new key of 0 needs the first pass only.
  if (item->accelerator_key) {
    item->accelerator_key = 0;
    item->accelerator_mods = 0;
    propagate(item, nullptr);
  }
  item->accelerator_key = key;
  item->accelerator_mods = mods;
  // Marks the accelerator as changed, so that dump_one writes the path as a live statement instead
  // of a comment.
  item->modified = TRUE;
  if (key) propagate(item, nullptr);
}

// Takes over an accelerator that was put on one widget of the path and passes it on to the others.
// It is connected after the default handling, with the item as its data.
void widget_added_accelerator(RuxWidget *widget, ilvouint accel_signal_id, RuxAccelGroup *,
                              ilvouint key, NoxModifierType mods, RuxAccelFlags,
                              ilvopointer data) {
  auto *item = static_cast<RuxItemFactoryItem *>(data);
  // The addition comes from propagate itself, and the item holds the key already.
  if (item->in_propagation) return;
  // Accelerators for other signals, such as the mnemonics that create_item binds to
  // "activate_item", do not belong to the path.
  if (accel_signal_id != rux_signal_lookup("activate", RUX_OBJECT_TYPE(widget))) return;
  item->accelerator_key = key;
  item->accelerator_mods = mods;
  item->modified = TRUE;
  propagate(item, widget);
}

// The counterpart for removal: the item loses its key, and propagate then strips it from the other
// widgets.
void widget_removed_accelerator(RuxWidget *widget, RuxAccelGroup *, ilvouint key,
                                NoxModifierType mods, ilvopointer data) {
  auto *item = static_cast<RuxItemFactoryItem *>(data);
  if (item->in_propagation) return;
  // This signal does not say which action the key was bound to, so only the removal of the item's
  // current key and modifiers counts. If the item holds Ctrl+O, removing a plain O changes
  // nothing.
  if (key != item->accelerator_key || ilvouint(mods) != item->accelerator_mods) return;
  item->accelerator_key = 0;
  item->accelerator_mods = 0;
  item->modified = TRUE;
  propagate(item, widget);
}

// Unlinks the widget but keeps the item, so the path remembers its accelerator for a widget
// registered later.
void foreign_widget_destroyed(RuxWidget *widget, ilvopointer data) {
  auto *item = static_cast<RuxItemFactoryItem *>(data);
  item->widgets = ilvo_slist_remove(item->widgets, widget);
  rux_object_remove_data_by_id(as_object(widget), quark_factory);
  rux_object_remove_data_by_id(as_object(widget), quark_path);
}

// Calls the entry's callback with the arguments in the order its type wants: data, action, widget
// for type 1, and widget, data, action for type 2. Casting to the wrong one would hand over the
// arguments in the wrong places.
void activate_callback(RuxWidget *widget, ilvopointer data) {
  auto *cb = static_cast<CallbackData *>(data);
  if (cb->callback_type == 1)
    reinterpret_cast<RuxItemFactoryCallback1>(cb->func)(cb->func_data, cb->callback_action, widget);
  else
    reinterpret_cast<RuxItemFactoryCallback2>(cb->func)(widget, cb->func_data, cb->callback_action);
}

void free_callback_data(ilvopointer data) { ilvo_mem_chunk_free(cb_chunk, data); }

// The last step for the root and for each created entry: attaches callback, action and owner to
// the widget, then registers it under its full path. For a branch the widget is the submenu, not
// the menu item.
void add_item(RuxItemFactory *ifactory, const char *path, const char *accelerator,
              RuxItemFactoryCallback callback, ilvouint action, ilvopointer callback_data,
              ilvouint callback_type, RuxWidget *widget) {
  if (RUX_IS_MENU(widget)) rux_menu_set_accel_group(RUX_MENU(widget), ifactory->accel_group);
  if (callback) {
    auto *cb = static_cast<CallbackData *>(ilvo_mem_chunk_alloc(cb_chunk));
    *cb = {callback, callback_type, callback_data, action};
    // The block has to live as long as the widget can emit "activate", so its release is tied to
    // the widget.
    rux_object_weakref(as_object(widget), free_callback_data, cb);
    rux_signal_connect(as_object(widget), "activate", RUX_SIGNAL_FUNC(activate_callback), cb);
  }
  rux_object_set_data_by_id(as_object(widget), quark_action, ILVO_UINT_TO_POINTER(action));
  rux_object_set_data_by_id(as_object(widget), quark_factory, ifactory);
  ilvouint key = 0;
  // With no accelerator string the key stays 0, which means none.
  NoxModifierType mods = NoxModifierType(0);
  if (accelerator) rux_accelerator_parse(accelerator, &key, &mods);
  // The root is added with an empty path, so its item is registered under the factory's own path.
  std::string full = std::string(ifactory->path) + path;
  rux_item_factory_add_foreign(widget, full.c_str(), ifactory->accel_group, key, mods);
  RuxItemFactoryItem *item = lookup_item(full.c_str());
  // Several widgets can share a path, but the factory lists the item once.
  if (item && !ilvo_slist_find(ifactory->items, item))
    ifactory->items = ilvo_slist_prepend(ifactory->items, item);
}

// Runs when the root widget is destroyed, from outside or by factory_destroy. Clearing the pointer
// keeps the factory from touching a dead widget and satisfies the check in factory_finalize.
void root_destroyed(RuxWidget *, ilvopointer data) { as_factory(data)->widget = nullptr; }

void factory_destroy(RuxObject *object) {
  RuxItemFactory *ifactory = as_factory(object);
  if (RuxWidget *widget = ifactory->widget) {
    // The extra reference keeps the widget valid through the destroy call. Sinking drops the
    // floating reference of a root that was never put into a container.
    rux_object_ref(as_object(widget));
    rux_object_sink(as_object(widget));
    rux_object_destroy(as_object(widget));
    rux_object_unref(as_object(widget));
    ifactory->widget = nullptr;
  }
  // Only this factory's claim is dropped: widgets another factory made for
  // the same paths stay that factory's.
  for (IlvoSList *link = ifactory->items; link; link = link->next) {
    auto *item = static_cast<RuxItemFactoryItem *>(link->data);
    for (IlvoSList *w = item->widgets; w; w = w->next)
      if (owner_of(as_widget(w->data)) == ifactory)
        rux_object_remove_data_by_id(as_object(w->data), quark_factory);
  }
  // Only the links are freed; the items belong to the class's table. With the list set to null,
  // running destroy again finds nothing to release.
  ilvo_slist_free(ifactory->items);
  ifactory->items = nullptr;
  if (parent_class->destroy) parent_class->destroy(object);
}

// Releases what construct and set_translate_func stored. Group and path are null if construct
// rejected its arguments.
void factory_finalize(RuxObject *object) {
  RuxItemFactory *ifactory = as_factory(object);
  // factory_destroy should have cleared this already; a root still set here means that the order
  // of teardown was broken.
  if (ifactory->widget)
    ilvo_error("file %s: line %d (%s): assertion failed: (%s)", __FILE__, __LINE__,
               __func__, "ifactory->widget == NULL");
  if (ifactory->accel_group) rux_accel_group_unref(ifactory->accel_group);
  ifactory->accel_group = nullptr;
  ilvo_free(ifactory->path);
  ifactory->path = nullptr;
  // The notifier is called only if there is data for it to release.
  if (ifactory->translate_notify && ifactory->translate_data)
    ifactory->translate_notify(ifactory->translate_data);
  parent_class->finalize(object);
}

// Sets up the state that all factories share. Once factory_class is set, ensure_class does nothing
// more.
void factory_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *ifactory_class = static_cast<RuxItemFactoryClass *>(klass);
  parent_class = static_cast<RuxObjectClass *>(rux_type_class(RUX_TYPE_OBJECT));
  object_class->destroy = factory_destroy;
  object_class->finalize = factory_finalize;
  // Two characters: the one that opens a comment and the one that ends it. The scanner and
  // dump_one both use it, so files that are written can be read back.
  ifactory_class->comment_pair = ilvo_strdup(";\n");
  // Keys are compared by their text, not by address, so a path built on the spot finds its item.
  ifactory_class->item_table = ilvo_hash_table_new(ilvo_str_hash, ilvo_str_equal);
  ifactory_class->reserved = nullptr;
  factory_class = ifactory_class;
  item_chunk = ilvo_mem_chunk_new("RuxItemFactoryItem", sizeof(RuxItemFactoryItem),
                                  sizeof(RuxItemFactoryItem) * 128, ILVO_ALLOC_ONLY);
  cb_chunk = ilvo_mem_chunk_new("RuxIFCBData", sizeof(CallbackData), sizeof(CallbackData) * 128,
                                ILVO_ALLOC_AND_FREE);
  quark_factory = ilvo_quark_from_static_string("RuxItemFactory");
  quark_path = ilvo_quark_from_static_string("RuxItemFactory-path");
  quark_action = ilvo_quark_from_static_string("RuxItemFactory-action");
  quark_accel_group = ilvo_quark_from_static_string("RuxAccelGroup");
  quark_menu_position = ilvo_quark_from_static_string("RuxItemFactory-menu-position");
  quark_popup_data = ilvo_quark_from_static_string("RuxItemFactory-popup-data");
  quark_type_item = ilvo_quark_from_static_string("<Item>");
  quark_type_title = ilvo_quark_from_static_string("<Title>");
  quark_type_check_item = ilvo_quark_from_static_string("<CheckItem>");
  quark_type_toggle_item = ilvo_quark_from_static_string("<ToggleItem>");
  quark_type_radio_item = ilvo_quark_from_static_string("<RadioItem>");
  quark_type_tearoff = ilvo_quark_from_static_string("<Tearoff>");
  quark_type_separator = ilvo_quark_from_static_string("<Separator>");
  quark_type_branch = ilvo_quark_from_static_string("<Branch>");
  quark_type_last_branch = ilvo_quark_from_static_string("<LastBranch>");
}

// A null path marks a factory that has not been constructed; create_item, get_widget and
// delete_item test for it.
void factory_init(ilvopointer object, ilvopointer) {
  RuxItemFactory *ifactory = as_factory(object);
  ifactory->path = nullptr;
  ifactory->accel_group = nullptr;
  ifactory->widget = nullptr;
  ifactory->items = nullptr;
}

// The callback that rux_menu_popup uses to place the menu. With no stored position, x and y are
// left as they came in.
void position_menu(RuxMenu *menu, ilvoint *x, ilvoint *y, ilvopointer) {
  auto *position = static_cast<MenuPosition *>(
      rux_object_get_data_by_id(as_object(menu), quark_menu_position));
  if (!position) return;
  *x = position->x;
  *y = position->y;
}

// Ends one popup that carried data. The handler disconnects itself because popup_with_data
// connects it afresh each time; otherwise the connections would pile up on the menu.
void popup_selection_done(RuxObject *menu, ilvopointer data) {
  rux_signal_disconnect_by_func(menu, RUX_SIGNAL_FUNC(popup_selection_done), data);
  // From here on the popup data can no longer be fetched from the factory.
  rux_object_remove_data_by_id(as_object(data), quark_popup_data);
}

// ---- accelerator path files ----

// Writes text so that it can neither end a string or a comment early nor
// start a statement: backslash and double quote are escaped, and every
// control character is written as the reader's escape for it (octal where
// it has no letter, always three digits so that a following digit stays
// apart).  Other text, Latin-1 and UTF-8 bytes included, is written as it
// stands.
std::string escaped(const char *text) {
  std::string out;
  for (const char *p = text; *p; p++) {
    // Without the unsigned cast, bytes from 0x80 up could be negative, pass the test for control
    // characters below and be escaped.
    unsigned char c = static_cast<unsigned char>(*p);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          // Room for the backslash, three digits and the closing null. Byte 0x01 becomes \001 and
          // 0x7f becomes \177.
          char octal[5];
          std::snprintf(octal, sizeof octal, "\\%03o", c);
          out += octal;
        } else {
          out += char(c);
        }
    }
  }
  return out;
}

std::string quoted(const char *text) { return "\"" + escaped(text) + "\""; }

// An error of 0 is reported as EIO, so that the message does not claim success.
void warn_not_written(const char *file_name, int error) {
  ilvo_warning("RuxItemFactory: cannot write accelerator file `%s': %s", file_name,
               std::strerror(error ? error : EIO));
}

// Carries the arguments of dump_items through the hash table walk. A null pspec lets each path
// through.
struct DumpContext {
  RuxPatternSpec *pspec;
  RuxPrintFunc print_func;
  ilvopointer func_data;
};

// Writes one item as a menu-path statement that parse_menu_path can read back.
void dump_one(ilvopointer, ilvopointer value, ilvopointer user_data) {
  auto *item = static_cast<RuxItemFactoryItem *>(value);
  auto *ctx = static_cast<DumpContext *>(user_data);
  if (ctx->pspec && !rux_pattern_match_string(ctx->pspec, item->path)) return;
  std::string line;
  // An accelerator that was never changed is written behind a comment sign: a user can see the
  // path and edit it, but reading the file back skips the line, so the program's own default stays
  // in force.
  if (!item->modified) line += factory_class->comment_pair[0];
  line += "(menu-path ";
  line += quoted(item->path);
  line += ' ';
  ilvochar *name = item->accelerator_key
                       ? rux_accelerator_name(item->accelerator_key,
                                              NoxModifierType(item->accelerator_mods))
                       : nullptr;
  // A path without a key still gets a second string, because the reader insists on two.
  line += quoted(name ? name : "");
  ilvo_free(name);
  line += ')';
  ctx->print_func(ctx->func_data, line.data());
}

// Never called for its effect: its address serves as the symbol value by which the parser
// recognises its own "menu-path" and no other symbol.
void menu_path_marker() {}
ilvopointer menu_path_symbol() { return reinterpret_cast<ilvopointer>(&menu_path_marker); }

// Answers ILVO_TOKEN_NONE on success, else the token that failed (already
// consumed).
ilvouint parse_menu_path(IlvoScanner *scanner) {
  ilvouint token = ilvo_scanner_get_next_token(scanner);
  if (token != ILVO_TOKEN_STRING) return token;
  // Only peeked at, because the scanner's current value still has to be the path string when it is
  // read below. If the next token is not a string, it is consumed, as the caller expects of a
  // failed token.
  if (ilvo_scanner_peek_next_token(scanner) != ILVO_TOKEN_STRING)
    return ilvo_scanner_get_next_token(scanner);
  const char *path = scanner->value.v_string;
  RuxItemFactoryItem *item = lookup_item(path);
  // A path that no menu has used yet is registered without widgets. Its accelerator waits there
  // until add_foreign finds the item. Marked as modified, it is written out as a live statement by
  // a later dump, even if its menu was never built.
  if (!item) {
    item = new_item(path, 0, 0);
    item->modified = TRUE;
  }
  // Moves on to the accelerator string. The path pointer must not be used after this, since the
  // scanner's value is replaced.
  ilvo_scanner_get_next_token(scanner);
  // While the item is being propagated its accelerator is left alone, and the statement is still
  // read to its end.
  if (!item->in_propagation) {
    ilvouint key = 0;
    NoxModifierType mods = NoxModifierType(0);
    rux_accelerator_parse(scanner->value.v_string, &key, &mods);
    // An unchanged accelerator is skipped, so that reading a file does not mark the item as
    // modified for nothing.
    if (key != item->accelerator_key || ilvouint(mods) != item->accelerator_mods)
      replace_accelerator(item, key, mods);
  }
  // The accelerator has been applied by now; a missing parenthesis only makes the caller skip
  // ahead.
  token = ilvo_scanner_get_next_token(scanner);
  return token == ILVO_TOKEN_RIGHT_PAREN ? ilvouint(ILVO_TOKEN_NONE) : token;
}

// Makes a scanner for accelerator files; the caller supplies the input and destroys it.
IlvoScanner *new_scanner() {
  ensure_class();
  // Static because the configuration holds plain pointers into these strings, which have to
  // outlive this call.
  static std::string identifier_first, identifier_nth;
  if (identifier_first.empty()) {
    std::string latin1;
    // Adds the Latin-1 letters to the identifier characters. 0xd7 and 0xf7 are the multiplication
    // and division signs, so 62 of the 64 codes are taken.
    for (int c = 0xc0; c <= 0xff; c++)
      if (c != 0xd7 && c != 0xf7) latin1 += char(c);
    identifier_first = ILVO_CSET_a_2_z "_" ILVO_CSET_A_2_Z + latin1;
    // The hyphen is allowed after the first character, which lets "menu-path" scan as one
    // identifier.
    identifier_nth = ILVO_CSET_a_2_z "-+_" ILVO_CSET_DIGITS ILVO_CSET_A_2_Z + latin1;
  }
  IlvoScannerConfig config{};
  config.cset_skip_characters = " \t\n";
  config.cset_identifier_first = identifier_first.c_str();
  config.cset_identifier_nth = identifier_nth.c_str();
  config.cpair_comment_single = factory_class->comment_pair;
  config.scan_comment_multi = TRUE;
  config.skip_comment_multi = TRUE;
  config.skip_comment_single = TRUE;
  // Symbols match in either case, so "MENU-PATH" is accepted as well.
  config.case_sensitive = FALSE;
  config.scan_identifier = TRUE;
  config.scan_symbols = TRUE;
  config.scan_string_sq = TRUE;
  config.scan_string_dq = TRUE;
  config.numbers_2_int = TRUE;
  // Single characters arrive as their own token, which is how the parentheses reach the parser.
  config.char_2_token = TRUE;
  // Symbols arrive as ILVO_TOKEN_SYMBOL with their value in v_symbol, the form that
  // parse_rc_scanner tests for.
  config.symbol_2_token = FALSE;
  return ilvo_scanner_new(&config);
}

}  // namespace

// Registers the type on the first call and answers the stored number afterwards.
RuxType rux_item_factory_get_type(void) {
  static RuxType type = 0;
  if (!type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxItemFactory";
    info.object_size = sizeof(RuxItemFactory);
    info.class_size = sizeof(RuxItemFactoryClass);
    info.class_init_func = factory_class_init;
    info.object_init_func = factory_init;
    type = rux_type_unique(RUX_TYPE_OBJECT, &info);
  }
  return type;
}

// Answers the factory even if construct refuses its arguments. Such a factory has no path and
// creates no items.
RuxItemFactory *rux_item_factory_new(RuxType container_type, const ilvochar *path,
                                     RuxAccelGroup *accel_group) {
  ilvo_return_val_if_fail(path != NULL, NULL);
  auto *ifactory = as_factory(rux_type_new(rux_item_factory_get_type()));
  rux_item_factory_construct(ifactory, container_type, path, accel_group);
  return ifactory;
}

void rux_item_factory_construct(RuxItemFactory *ifactory, RuxType container_type,
                                const ilvochar *path, RuxAccelGroup *accel_group) {
  ilvo_return_if_fail(ifactory != NULL);
  ilvo_return_if_fail(RUX_IS_ITEM_FACTORY(ifactory));
  // A factory that has its group was constructed before and must not be constructed twice.
  ilvo_return_if_fail(ifactory->accel_group == NULL);
  ilvo_return_if_fail(path != NULL);
  // An option menu is accepted besides the menu shells, so it needs a test of its own.
  if (!rux_type_is_a(container_type, RUX_TYPE_OPTION_MENU))
    ilvo_return_if_fail(rux_type_is_a(container_type, RUX_TYPE_MENU_SHELL));
  std::size_t len = std::strlen(path);
  if (path[0] != '<' && (len == 0 || path[len - 1] != '>')) {
    ilvo_warning("RuxItemFactory: invalid factory path `%s'", path);
    return;
  }
  // Either way the factory ends up holding one reference, which factory_finalize gives back.
  ifactory->accel_group = accel_group ? rux_accel_group_ref(accel_group) : rux_accel_group_new();
  ifactory->path = ilvo_strdup(path);
  ifactory->widget = rux_widget_new(container_type, NULL);
  rux_signal_connect(as_object(ifactory->widget), "destroy", RUX_SIGNAL_FUNC(root_destroyed),
                     ifactory);
  // Turns the floating reference of a new object into an ordinary one, which the creator then
  // owns.
  rux_object_ref(as_object(ifactory));
  rux_object_sink(as_object(ifactory));
  // Registers the root under the factory's path, say "<Main>". from_path depends on this, and so
  // does create_item, where the parent of "/File" is the empty path and so resolves to the root.
  add_item(ifactory, "", nullptr, nullptr, 0, nullptr, 1, ifactory->widget);
}

RuxItemFactory *rux_item_factory_from_path(const ilvochar *path) {
  ilvo_return_val_if_fail(path != NULL, NULL);
  const char *close = std::strchr(path, '>');
  if (!close) return nullptr;
  // Keeps the part up to and including the first ">": "<Main>/File/Open" gives "<Main>", the path
  // under which the root is registered.
  std::string fpath(path, std::size_t(close - path + 1));
  RuxItemFactoryItem *item = lookup_item(fpath.c_str());
  if (!item || !item->widgets) return nullptr;
  // The head of the list is the widget registered last. With several factories of the same path,
  // the newest one is answered.
  return owner_of(as_widget(item->widgets->data));
}

RuxItemFactory *rux_item_factory_from_widget(RuxWidget *widget) {
  ilvo_return_val_if_fail(widget != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_WIDGET(widget), NULL);
  ensure_class();
  return owner_of(widget);
}

// The string belongs to the path's item, so the caller must not free it. It is null for a widget
// that was never registered.
ilvochar *rux_item_factory_path_from_widget(RuxWidget *widget) {
  ilvo_return_val_if_fail(widget != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_WIDGET(widget), NULL);
  ensure_class();
  return static_cast<ilvochar *>(rux_object_get_data_by_id(as_object(widget), quark_path));
}

void rux_item_factory_add_foreign(RuxWidget *accel_widget, const ilvochar *full_path,
                                  RuxAccelGroup *accel_group, ilvouint keyval,
                                  NoxModifierType modifiers) {
  ilvo_return_if_fail(accel_widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET(accel_widget));
  ilvo_return_if_fail(full_path != NULL);
  ensure_class();
  // Label parsing answers this value for "no mnemonic"; in an item, 0 stands for no key.
  if (keyval == kNoKey) keyval = 0;
  RuxItemFactoryItem *item = lookup_item(full_path);
  // An existing item keeps its accelerator: one read from a file before
  // the menus were built wins over the entry's.
  if (!item) item = new_item(full_path, keyval, ilvouint(modifiers));
  RuxObject *object = as_object(accel_widget);
  item->widgets = ilvo_slist_prepend(item->widgets, accel_widget);
  rux_signal_connect(object, "destroy", RUX_SIGNAL_FUNC(foreign_widget_destroyed), item);
  rux_object_set_data_by_id(object, quark_path, item->path);
  rux_widget_set_name(accel_widget, item->path);
  if (accel_group) {
    rux_accel_group_ref(accel_group);
    // The reference is given back when the data is replaced or the widget goes away.
    rux_object_set_data_by_id_full(object, quark_accel_group, accel_group,
                                   reinterpret_cast<IlvoDestroyNotify>(rux_accel_group_unref));
  } else {
    // Overwrites the group of an earlier registration, so that propagate passes this widget over.
    rux_object_set_data_by_id(object, quark_accel_group, nullptr);
  }
  // The widget starts out with the item's accelerator, which need not be the keyval passed in. If
  // there is no key or no group, what it had on "activate" is removed.
  if (rux_signal_lookup("activate", RUX_OBJECT_TYPE(accel_widget))) {
    if (item->accelerator_key && accel_group)
      rux_widget_add_accelerator(accel_widget, "activate", accel_group, item->accelerator_key,
                                 NoxModifierType(item->accelerator_mods), RUX_ACCEL_VISIBLE);
    else
      rux_widget_remove_accelerators(accel_widget, "activate", TRUE);
  }
  // Connected only now, after the initial accelerator was set above. Earlier, that call would look
  // like a change from outside and mark the item as modified.
  rux_signal_connect_after(object, "add-accelerator", RUX_SIGNAL_FUNC(widget_added_accelerator),
                           item);
  rux_signal_connect_after(object, "remove-accelerator",
                           RUX_SIGNAL_FUNC(widget_removed_accelerator), item);
}

// Builds one entry in steps: settle the widget type, split the path, find or create the parent,
// make the widget and its label, and hand the result to add_item. Missing parent branches are
// created by recursion.
void rux_item_factory_create_item(RuxItemFactory *ifactory, RuxItemFactoryEntry *entry,
                                  ilvopointer callback_data, ilvouint callback_type) {
  ilvo_return_if_fail(ifactory != NULL);
  ilvo_return_if_fail(RUX_IS_ITEM_FACTORY(ifactory));
  ilvo_return_if_fail(entry != NULL);
  ilvo_return_if_fail(entry->path != NULL);
  ilvo_return_if_fail(entry->path[0] == '/');
  ilvo_return_if_fail(callback_type >= 1 && callback_type <= 2);
  if (!ifactory->path) return;  // never constructed

  // Trying the string does not register it, so unknown type names do not pile up as quarks.
  IlvoQuark type_id = entry->item_type && entry->item_type[0]
                          ? ilvo_quark_try_string(entry->item_type)
                          : quark_type_item;
  RuxType widget_type = RUX_TYPE_MENU_ITEM;
  RuxWidget *radio_peer = nullptr;
  if (type_id == quark_type_item || type_id == quark_type_title ||
      type_id == quark_type_separator || type_id == quark_type_branch ||
      type_id == quark_type_last_branch)
    widget_type = RUX_TYPE_MENU_ITEM;
  else if (type_id == quark_type_check_item || type_id == quark_type_toggle_item)
    widget_type = RUX_TYPE_CHECK_MENU_ITEM;
  else if (type_id == quark_type_radio_item)
    widget_type = RUX_TYPE_RADIO_MENU_ITEM;
  else if (type_id == quark_type_tearoff)
    widget_type = RUX_TYPE_TEAROFF_MENU_ITEM;
  else {
    // A type that is none of the known names is read as the path of a radio item whose group the
    // new one joins. After an entry "/View/_Small" of type "<RadioItem>", the next can give
    // "/View/Small": the lookup uses the path without underscores, and the peer has to exist by
    // then.
    radio_peer = rux_item_factory_get_widget(ifactory, entry->item_type);
    if (!radio_peer || !RUX_IS_RADIO_MENU_ITEM(radio_peer)) {
      ilvo_warning("RuxItemFactory: entry path `%s' has invalid type `%s'", entry->path,
                   entry->item_type);
      return;
    }
    widget_type = RUX_TYPE_RADIO_MENU_ITEM;
  }

  // Split the path: the item path has no underscores; the label is the
  // last component of the (translated) entry path, underscores kept.
  const char *last_slash = std::strrchr(entry->path, '/');
  if (!last_slash) {
    ilvo_warning("RuxItemFactory: invalid entry path `%s'", entry->path);
    return;
  }
  // For "/_File/_Open" the item path is "/File/Open", the parent path "/File" and the label
  // "_Open".
  std::string item_path = item_path_of(entry->path);
  std::string parent_path = item_path.substr(0, item_path.rfind('/'));
  std::string label;
  // Only the label is translated. The registered path stays the untranslated one, so lookups and
  // accelerator files work the same in each language.
  if (ifactory->translate_func) {
    ilvochar *translated = ifactory->translate_func(entry->path, ifactory->translate_data);
    // If the function has no translation to offer, the entry's own path supplies the label.
    const char *text = translated ? translated : entry->path;
    const char *slash = std::strrchr(text, '/');
    label = slash ? slash + 1 : text;
  } else {
    label = last_slash + 1;
  }

  RuxWidget *parent = rux_item_factory_get_widget(ifactory, parent_path.c_str());
  if (!parent) {
    // Cut from the entry path with its underscores, so that a branch made on the way still gets
    // its mnemonic. The recursion ends at a parent that exists, at the latest the root. With the
    // root gone, the nested call refuses the empty path and the check below returns.
    std::string branch_path(entry->path, std::size_t(last_slash - entry->path));
    RuxItemFactoryEntry branch = {branch_path.data(), nullptr, nullptr, 0,
                                  const_cast<ilvochar *>("<Branch>")};
    rux_item_factory_create_item(ifactory, &branch, nullptr, 1);
    parent = rux_item_factory_get_widget(ifactory, parent_path.c_str());
  }
  ilvo_return_if_fail(parent != NULL && RUX_IS_CONTAINER(parent));

  // Separators and titles cannot be chosen, so they are made insensitive.
  bool insensitive = type_id == quark_type_separator || type_id == quark_type_title;
  RuxWidget *widget = rux_widget_new(widget_type, "RuxWidget::visible", TRUE,
                                     "RuxWidget::sensitive", !insensitive, "RuxWidget::parent",
                                     parent, NULL);
  if (RUX_IS_RADIO_MENU_ITEM(widget)) {
    // The peer's group is fetched and handed over as a list; without a peer, the new radio item is
    // left with the group it was created with.
    IlvoSList *group =
        radio_peer ? rux_radio_menu_item_group(RUX_RADIO_MENU_ITEM(radio_peer)) : nullptr;
    if (radio_peer) rux_radio_menu_item_set_group(RUX_RADIO_MENU_ITEM(widget), group);
  }
  if (RUX_IS_CHECK_MENU_ITEM(widget))
    rux_check_menu_item_set_show_toggle(RUX_CHECK_MENU_ITEM(widget), TRUE);

  if (type_id != quark_type_separator && type_id != quark_type_tearoff && !label.empty()) {
    RuxWidget *accel_label = rux_accel_label_new("");
    rux_container_add(RUX_CONTAINER(widget), accel_label);
    rux_accel_label_set_accel_widget(RUX_ACCEL_LABEL(accel_label), widget);
    rux_misc_set_alignment(RUX_MISC(accel_label), 0.0f, 0.5f);
    rux_widget_show(accel_label);
    // Sets the label's text and answers the key of the underlined letter, or kNoKey if there is
    // none.
    ilvouint key = rux_label_parse_uline(RUX_LABEL(accel_label), label.c_str());
    if (key != kNoKey && key != 0) {
      // On a menu bar the mnemonic needs the Mod1 modifier and sits in the factory's group, so
      // "_File" answers to Mod1+F. Inside a menu the bare key is enough, and it goes into the
      // menu's own group, so the same letter can be used again in another menu.
      if (RUX_IS_MENU_BAR(parent))
        rux_widget_add_accelerator(widget, "activate_item", ifactory->accel_group, key,
                                   NOX_MOD1_MASK, RUX_ACCEL_LOCKED);
      else if (RUX_IS_MENU(parent))
        rux_widget_add_accelerator(widget, "activate_item",
                                   rux_menu_ensure_uline_accel_group(RUX_MENU(parent)), key,
                                   NoxModifierType(0), RUX_ACCEL_LOCKED);
    }
  }

  RuxItemFactoryCallback callback = entry->callback;
  if (type_id == quark_type_branch || type_id == quark_type_last_branch) {
    // Activating a branch only opens its submenu, so a callback given for one is dropped with a
    // warning and the branch is still made.
    if (callback) {
      ilvo_warning("rux_item_factory_create_item(): Can't specify a callback on a branch: \"%s\"",
                   entry->path);
      callback = nullptr;
    }
    if (type_id == quark_type_last_branch) rux_menu_item_right_justify(RUX_MENU_ITEM(widget));
    RuxWidget *menu = rux_widget_new(RUX_TYPE_MENU, NULL);
    rux_menu_item_set_submenu(RUX_MENU_ITEM(widget), menu);
    // The submenu, not the item, is registered under the path. It is the container that children
    // of the branch are added to when create_item looks up their parent; item_of finds the way
    // back to the item.
    widget = menu;
  }
  add_item(ifactory, item_path.c_str(), entry->accelerator, callback, entry->callback_action,
           callback_data, callback_type, widget);
}

void rux_item_factory_create_items(RuxItemFactory *ifactory, ilvouint n_entries,
                                   RuxItemFactoryEntry *entries, ilvopointer callback_data) {
  // Type 1 callbacks are called with data, action and widget, in that order.
  rux_item_factory_create_items_ac(ifactory, n_entries, entries, callback_data, 1);
}

void rux_item_factory_create_items_ac(RuxItemFactory *ifactory, ilvouint n_entries,
                                      RuxItemFactoryEntry *entries, ilvopointer callback_data,
                                      ilvouint callback_type) {
  ilvo_return_if_fail(ifactory != NULL);
  ilvo_return_if_fail(RUX_IS_ITEM_FACTORY(ifactory));
  ilvo_return_if_fail(callback_type >= 1 && callback_type <= 2);
  // An empty list is fine, and entries may then be null.
  if (n_entries == 0) return;
  ilvo_return_if_fail(entries != NULL);
  // Entries are made in the given order, so a radio item must come after the one it names as its
  // peer.
  for (ilvouint i = 0; i < n_entries; i++)
    rux_item_factory_create_item(ifactory, &entries[i], callback_data, callback_type);
}

// Translates the older RuxMenuEntry form, where the path starts with the factory's name and may
// hold type tags, into item factory entries. Each entry can thus go to a different factory, which
// has to exist already.
void rux_item_factory_create_menu_entries(ilvouint n_entries, RuxMenuEntry *entries) {
  if (n_entries == 0) return;
  ilvo_return_if_fail(entries != NULL);
  ensure_class();
  // Compiled on the first call and kept for later ones.
  static RuxPatternSpec separator_pspec, check_pspec;
  static bool compiled = false;
  if (!compiled) {
    rux_pattern_spec_init(&separator_pspec, "*<separator>*");
    rux_pattern_spec_init(&check_pspec, "*<check>*");
    compiled = true;
  }
  for (ilvouint i = 0; i < n_entries; i++) {
    RuxMenuEntry *entry = &entries[i];
    RuxItemFactory *ifactory = entry->path ? rux_item_factory_from_path(entry->path) : nullptr;
    if (!ifactory) {
      ilvo_warning(
          "rux_item_factory_create_menu_entries(): entry[%u] refers to unknown item factory: "
          "\"%s\"",
          i, entry->path ? entry->path : "(null)");
      // An unknown factory costs this entry alone; the remaining ones are still created.
      continue;
    }
    // The ">" is certain to be there, since from_path answers null for a path without one.
    std::string path = std::strchr(entry->path, '>') + 1;
    const char *item_type = nullptr;
    if (rux_pattern_match_string(&separator_pspec, path.c_str())) {
      item_type = "<Separator>";
    } else if (rux_pattern_match_string(&check_pspec, path.c_str())) {
      std::string stripped;
      // Cuts out each "<...>" tag: "/View/<check>Toolbar" becomes "/View/Toolbar". A "<" with no
      // ">" after it is kept as an ordinary character.
      for (std::size_t at = 0; at < path.size();) {
        std::size_t close = path[at] == '<' ? path.find('>', at) : std::string::npos;
        if (close != std::string::npos) {
          at = close + 1;
        } else {
          stripped += path[at++];
        }
      }
      path = stripped;
      item_type = "<ToggleItem>";
    }
    // Borrows the buffer of the local path string, which therefore has to stay unchanged until the
    // call is over.
    RuxItemFactoryEntry ientry = {path.data(), entry->accelerator,
                                  reinterpret_cast<RuxItemFactoryCallback>(entry->callback), 0,
                                  const_cast<ilvochar *>(item_type)};
    rux_item_factory_create_item(ifactory, &ientry, entry->callback_data, 2);
    // Looked up by the path as built: "<check>" and the like are not part
    // of it.
    entry->widget = rux_item_factory_get_widget(ifactory, path.c_str());
  }
}

// Accepts a path with or without the factory's name in front, without underscores. For a branch
// the answer is its submenu; use get_item to reach the menu item.
RuxWidget *rux_item_factory_get_widget(RuxItemFactory *ifactory, const ilvochar *path) {
  ilvo_return_val_if_fail(ifactory != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_ITEM_FACTORY(ifactory), NULL);
  ilvo_return_val_if_fail(path != NULL, NULL);
  if (!ifactory->path) return nullptr;
  return first_widget_of(lookup_item(full_path_of(ifactory, path).c_str()), ifactory);
}

RuxWidget *rux_item_factory_get_widget_by_action(RuxItemFactory *ifactory, ilvouint action) {
  ilvo_return_val_if_fail(ifactory != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_ITEM_FACTORY(ifactory), NULL);
  // Items and widgets are both prepended as they are made, so of several with the same action a
  // later one is found first. Entries that give no action carry 0, as does the root.
  for (IlvoSList *link = ifactory->items; link; link = link->next) {
    auto *item = static_cast<RuxItemFactoryItem *>(link->data);
    for (IlvoSList *w = item->widgets; w; w = w->next) {
      RuxObject *object = as_object(w->data);
      if (owner_of(as_widget(object)) == ifactory &&
          ILVO_POINTER_TO_UINT(rux_object_get_data_by_id(object, quark_action)) == action)
        return as_widget(object);
    }
  }
  return nullptr;
}

// Leads from a registered widget to its menu item. A submenu yields the item it is attached to. A
// root yields null if it is a menu attached to nothing, or a menu bar, which is not an item.
static RuxWidget *item_of(RuxWidget *widget) {
  if (widget && RUX_IS_MENU(widget)) widget = rux_menu_get_attach_widget(RUX_MENU(widget));
  return widget && RUX_IS_ITEM(widget) ? widget : nullptr;
}

RuxWidget *rux_item_factory_get_item(RuxItemFactory *ifactory, const ilvochar *path) {
  ilvo_return_val_if_fail(ifactory != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_ITEM_FACTORY(ifactory), NULL);
  ilvo_return_val_if_fail(path != NULL, NULL);
  return item_of(rux_item_factory_get_widget(ifactory, path));
}

RuxWidget *rux_item_factory_get_item_by_action(RuxItemFactory *ifactory, ilvouint action) {
  ilvo_return_val_if_fail(ifactory != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_ITEM_FACTORY(ifactory), NULL);
  return item_of(rux_item_factory_get_widget_by_action(ifactory, action));
}

void rux_item_factory_delete_item(RuxItemFactory *ifactory, const ilvochar *path) {
  ilvo_return_if_fail(ifactory != NULL);
  ilvo_return_if_fail(RUX_IS_ITEM_FACTORY(ifactory));
  ilvo_return_if_fail(path != NULL);
  if (!ifactory->path) return;
  // The factory's name is always put in front here, so unlike in get_widget the path must not
  // contain it.
  std::string full = std::string(ifactory->path) + path;
  // One widget is destroyed, the latest of this factory on the path. foreign_widget_destroyed then
  // unlinks it, while the item and its accelerator stay in the table.
  if (RuxWidget *widget = first_widget_of(lookup_item(full.c_str()), ifactory))
    rux_widget_destroy(widget);
}

void rux_item_factory_delete_entry(RuxItemFactory *ifactory, RuxItemFactoryEntry *entry) {
  ilvo_return_if_fail(ifactory != NULL);
  ilvo_return_if_fail(RUX_IS_ITEM_FACTORY(ifactory));
  ilvo_return_if_fail(entry != NULL);
  ilvo_return_if_fail(entry->path != NULL);
  // Removes the mnemonic underscores, so the entry that created an item can be used unchanged to
  // delete it.
  rux_item_factory_delete_item(ifactory, item_path_of(entry->path).c_str());
}

void rux_item_factory_delete_entries(RuxItemFactory *ifactory, ilvouint n_entries,
                                     RuxItemFactoryEntry *entries) {
  ilvo_return_if_fail(ifactory != NULL);
  ilvo_return_if_fail(RUX_IS_ITEM_FACTORY(ifactory));
  if (n_entries == 0) return;
  ilvo_return_if_fail(entries != NULL);
  for (ilvouint i = 0; i < n_entries; i++) rux_item_factory_delete_entry(ifactory, &entries[i]);
}

// Destroys the widgets registered under the path whichever factory made them, foreign ones
// included. ifactory_path is needed only if the path does not start with "<".
void rux_item_factories_path_delete(const ilvochar *ifactory_path, const ilvochar *path) {
  ilvo_return_if_fail(path != NULL);
  std::string full;
  if (path[0] == '<') {
    full = path;
  } else {
    ilvo_return_if_fail(ifactory_path != NULL);
    full = std::string(ifactory_path) + path;
  }
  RuxItemFactoryItem *item = lookup_item(full.c_str());
  if (!item) return;
  // Destroying a widget unlinks it from the item's list, so the list is copied first. The
  // references keep a widget valid even if destroying an earlier one took it along.
  std::vector<RuxWidget *> doomed;
  for (IlvoSList *link = item->widgets; link; link = link->next) {
    doomed.push_back(as_widget(link->data));
    rux_object_ref(as_object(link->data));
  }
  for (RuxWidget *widget : doomed) {
    rux_widget_destroy(widget);
    rux_object_unref(as_object(widget));
  }
}

void rux_item_factory_popup(RuxItemFactory *ifactory, ilvouint x, ilvouint y,
                            ilvouint mouse_button, ilvouint32 time) {
  rux_item_factory_popup_with_data(ifactory, nullptr, nullptr, x, y, mouse_button, time);
}

void rux_item_factory_popup_with_data(RuxItemFactory *ifactory, ilvopointer popup_data,
                                      IlvoDestroyNotify destroy, ilvouint x, ilvouint y,
                                      ilvouint mouse_button, ilvouint32 time) {
  ilvo_return_if_fail(ifactory != NULL);
  ilvo_return_if_fail(RUX_IS_ITEM_FACTORY(ifactory));
  ilvo_return_if_fail(ifactory->widget != NULL);
  ilvo_return_if_fail(RUX_IS_MENU(ifactory->widget));
  RuxWidget *menu = ifactory->widget;
  // While the menu is up, a further call changes neither its position nor its popup data.
  if (RUX_WIDGET_VISIBLE(menu)) return;
  auto *position = static_cast<MenuPosition *>(
      rux_object_get_data_by_id(as_object(menu), quark_menu_position));
  // Made on the first popup and used again for later ones; it is freed with the menu.
  if (!position) {
    position = ilvo_new0(MenuPosition, 1);
    rux_object_set_data_by_id_full(as_object(menu), quark_menu_position, position, ilvo_free);
  }
  position->x = ilvoint(x);
  position->y = ilvoint(y);
  // Stored before the menu appears, so that callbacks can fetch it. The handler connected here
  // drops it once the selection is done, and without data there is nothing to clean up.
  if (popup_data) {
    rux_object_set_data_by_id_full(as_object(ifactory), quark_popup_data, popup_data, destroy);
    rux_signal_connect(as_object(menu), "selection-done", RUX_SIGNAL_FUNC(popup_selection_done),
                       ifactory);
  }
  rux_menu_popup(RUX_MENU(menu), nullptr, nullptr, position_menu, nullptr, mouse_button, time);
}

// Answers the data only between the popup and the end of its selection, and null at other times.
ilvopointer rux_item_factory_popup_data(RuxItemFactory *ifactory) {
  ilvo_return_val_if_fail(ifactory != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_ITEM_FACTORY(ifactory), NULL);
  return rux_object_get_data_by_id(as_object(ifactory), quark_popup_data);
}

ilvopointer rux_item_factory_popup_data_from_widget(RuxWidget *widget) {
  ilvo_return_val_if_fail(widget != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_WIDGET(widget), NULL);
  ensure_class();
  // Lets a callback that knows just its widget reach the data of the popup it was chosen from.
  RuxItemFactory *ifactory = owner_of(widget);
  return ifactory ? rux_object_get_data_by_id(as_object(ifactory), quark_popup_data) : nullptr;
}

void rux_item_factory_set_translate_func(RuxItemFactory *ifactory, RuxTranslateFunc func,
                                         ilvopointer data, IlvoDestroyNotify notify) {
  ilvo_return_if_fail(ifactory != NULL);
  ilvo_return_if_fail(RUX_IS_ITEM_FACTORY(ifactory));
  // The old data is released before the new is stored; a notifier without data is not called.
  if (ifactory->translate_notify && ifactory->translate_data)
    ifactory->translate_notify(ifactory->translate_data);
  ifactory->translate_func = func;
  ifactory->translate_data = data;
  ifactory->translate_notify = notify;
}

// Hands each matching path to print_func as one line without a line break, in the order of the
// hash table, which is not sorted. The unnamed flag has no effect: unmodified paths are written
// too, as comments.
void rux_item_factory_dump_items(RuxPatternSpec *path_pspec, ilvoboolean,
                                 RuxPrintFunc print_func, ilvopointer func_data) {
  ilvo_return_if_fail(print_func != NULL);
  ensure_class();
  DumpContext ctx = {path_pspec, print_func, func_data};
  ilvo_hash_table_foreach(factory_class->item_table, dump_one, &ctx);
}

void rux_item_factory_print_func(ilvopointer file_pointer, ilvochar *string) {
  ilvo_return_if_fail(file_pointer != NULL);
  ilvo_return_if_fail(string != NULL);
  FILE *file = static_cast<FILE *>(file_pointer);
  // The dumped lines carry no line break, so it is added here.
  std::fputs(string, file);
  std::fputc('\n', file);
}

void rux_item_factory_dump_rc(const ilvochar *file_name, RuxPatternSpec *path_pspec,
                              ilvoboolean unused) {
  ilvo_return_if_fail(file_name != NULL);
  ensure_class();
  FILE *file = std::fopen(file_name, "w");
  if (!file) {
    warn_not_written(file_name, errno);
    return;
  }
  // A program name with a line break would end the header's comment.
  const ilvochar *prgname = ilvo_get_prgname();
  // The header lines begin with the comment sign, so the reader skips them.
  std::fprintf(file, "; %s RuxItemFactory rc-file         -*- scheme -*-\n",
               escaped(prgname ? prgname : "").c_str());
  std::fputs("; this file is an automated menu-path dump\n;\n", file);
  rux_item_factory_dump_items(path_pspec, unused, rux_item_factory_print_func, file);
  // A full disc shows at the latest when the buffer is flushed.
  bool failed = std::fflush(file) != 0 || std::ferror(file);
  // Saved at once, because closing the file may change errno.
  int error = failed ? errno : 0;
  // The file is closed whether or not writing failed, and an error on closing counts too, but the
  // first error is the one reported.
  if (std::fclose(file) != 0 && !failed) {
    failed = true;
    error = errno;
  }
  if (failed) warn_not_written(file_name, error);
}

void rux_item_factory_parse_rc_scanner(IlvoScanner *scanner) {
  ilvo_return_if_fail(scanner != NULL);
  ensure_class();
  // The caller's scanner may have a "menu-path" symbol of its own in this scope. It is put aside
  // here and restored at the end.
  ilvopointer saved = ilvo_scanner_scope_lookup_symbol(scanner, 0, "menu-path");
  ilvo_scanner_scope_add_symbol(scanner, 0, "menu-path", menu_path_symbol());
  // Peeking leaves the first token that opens no statement unread, so a caller can go on parsing
  // from there.
  while (ilvo_scanner_peek_next_token(scanner) == ILVO_TOKEN_LEFT_PAREN) {
    ilvo_scanner_get_next_token(scanner);
    ilvouint token = ilvo_scanner_get_next_token(scanner);
    if (token == ILVO_TOKEN_SYMBOL && scanner->value.v_symbol == menu_path_symbol())
      token = parse_menu_path(scanner);
    // The statement was read to its end, closing parenthesis included.
    if (token == ILVO_TOKEN_NONE) continue;
    // Skip the rest of the bad statement, up to its closing parenthesis.
    ilvoint level = 1;
    // Counts parentheses to find the end. In "(foo (bar) 1)" the scan starts at foo with level 1,
    // goes to 2 and back to 1 around bar, and stops at the last parenthesis. If the failed token
    // is itself the closing one, it stops at once.
    for (;;) {
      if (token == ILVO_TOKEN_EOF || token == ILVO_TOKEN_ERROR) break;
      if (token == ILVO_TOKEN_LEFT_PAREN) level++;
      if (token == ILVO_TOKEN_RIGHT_PAREN && --level == 0) break;
      token = ilvo_scanner_get_next_token(scanner);
    }
    // A scan error ends the parsing; at the end of the input the loop's own test does so.
    if (token == ILVO_TOKEN_ERROR) break;
  }
  ilvo_scanner_scope_remove_symbol(scanner, 0, "menu-path");
  if (saved) ilvo_scanner_scope_add_symbol(scanner, 0, "menu-path", saved);
}

void rux_item_factory_parse_rc_string(const ilvochar *rc_string) {
  ilvo_return_if_fail(rc_string != NULL);
  IlvoScanner *scanner = new_scanner();
  // The text is given with its length and has to stay valid until parsing is done.
  ilvo_scanner_input_text(scanner, rc_string, ilvouint(std::strlen(rc_string)));
  rux_item_factory_parse_rc_scanner(scanner);
  ilvo_scanner_destroy(scanner);
}

void rux_item_factory_parse_rc(const ilvochar *file_name) {
  ilvo_return_if_fail(file_name != NULL);
  ensure_class();
  // A missing file, a directory or a device is passed over without a warning, so a program can
  // name an accelerator file that was never saved.
  if (!S_ISREG(ilvo_scanner_stat_mode(file_name))) return;
  int fd = open(file_name, O_RDONLY);
  if (fd < 0) return;
  IlvoScanner *scanner = new_scanner();
  ilvo_scanner_input_file(scanner, fd);
  rux_item_factory_parse_rc_scanner(scanner);
  // The scanner reads from the descriptor, so it is destroyed before the descriptor is closed.
  ilvo_scanner_destroy(scanner);
  close(fd);
}
