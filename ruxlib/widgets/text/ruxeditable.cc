// The editable base: the editing signals and the two selections. The text
// itself lives in the subclasses, reached only through the class slots.
#include "ruxlib/widgets/text/ruxeditable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>

#include "ruxlib/core/ruxmain.h"
#include "ruxlib/core/ruxselection.h"
#include "ruxlib/object/ruxmarshallers.h"
#include "ruxlib/widgets/text/ruxeditableprivate.h"

namespace {

// Gives text widgets their shared editing signals and lets them exchange text through the X
// selections. A public editing call emits a signal or calls a class slot, and the subclass behind
// it changes the text; insertions and deletions are followed by the changed signal. The primary
// selection is answered from the present selection bounds, while the clipboard is answered from a
// copy kept in clipboard_text. Pasting takes two steps: a request goes out, and the text comes in
// later through the selection_received handler. The class must be initialized before a signal is
// emitted, because that fills the table of signal ids.
enum {
  CHANGED,
  INSERT_TEXT,
  DELETE_TEXT,
  ACTIVATE,
  SET_EDITABLE,
  MOVE_CURSOR,
  MOVE_WORD,
  MOVE_PAGE,
  MOVE_TO_ROW,
  MOVE_TO_COLUMN,
  KILL_CHAR,
  KILL_WORD,
  KILL_LINE,
  CUT_CLIPBOARD,
  COPY_CLIPBOARD,
  PASTE_CLIPBOARD,
  LAST_SIGNAL
};

// Ids that tie the arguments registered in editable_class_init to the cases of the two argument
// functions.
enum { ARG_0, ARG_TEXT_POSITION, ARG_EDITABLE };

// Indexed by the enum above and filled once in editable_class_init.
ilvouint editable_signals[LAST_SIGNAL];
// Shared by the editables and interned when the first one is created. A selection is compared with
// it to tell the clipboard from the primary selection.
NoxAtom clipboard_atom = 0;

// Key presses insert at most this many bytes; they need no allocation.
constexpr ilvoint kScratchSize = 64;

// Gives the class record of the object's real type, so that the slots read from it are those of
// the subclass.
RuxEditableClass *class_of(RuxEditable *editable) {
  return reinterpret_cast<RuxEditableClass *>(RUX_OBJECT(editable)->klass);
}
RuxWidget *as_widget(RuxEditable *editable) { return reinterpret_cast<RuxWidget *>(editable); }
RuxEditable *as_editable(ilvopointer object) { return static_cast<RuxEditable *>(object); }

// Asks for the actual owner instead of trusting has_selection. The window test comes first because
// an unrealized widget has no window, and a null owner would otherwise compare equal to it.
bool owns_primary(RuxEditable *editable) {
  RuxWidget *widget = as_widget(editable);
  return widget->window && nox_selection_owner_get(NOX_SELECTION_PRIMARY) == widget->window;
}

// Goes through the public setters, so setting an argument has the same effects as the call,
// including the set-editable signal.
void editable_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxEditable *editable = as_editable(object);
  switch (arg_id) {
    case ARG_TEXT_POSITION: rux_editable_set_position(editable, RUX_VALUE_INT(*arg)); break;
    case ARG_EDITABLE: rux_editable_set_editable(editable, RUX_VALUE_BOOL(*arg)); break;
    default: break;
  }
}

void editable_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxEditable *editable = as_editable(object);
  switch (arg_id) {
    case ARG_TEXT_POSITION: RUX_VALUE_INT(*arg) = ilvoint(editable->current_pos); break;
    case ARG_EDITABLE: RUX_VALUE_BOOL(*arg) = editable->editable; break;
    // An unknown id is reported by marking the argument's type as invalid.
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

// The default action of the set-editable signal; the redraw lets the widget show its new state.
void real_set_editable(RuxEditable *editable, ilvoint is_editable) {
  editable->editable = is_editable != FALSE;
  rux_widget_queue_draw(as_widget(editable));
}

void real_copy_clipboard(RuxEditable *editable) {
  ilvouint32 time = rux_editable_event_time(editable);
  // The selection may run backwards, with its start behind its end: bounds 7 and 3 become the
  // range 3 to 7.
  ilvoint start = ilvoint(std::min(editable->selection_start_pos, editable->selection_end_pos));
  ilvoint end = ilvoint(std::max(editable->selection_start_pos, editable->selection_end_pos));
  // Copying with nothing selected keeps the previous clipboard text and its ownership.
  if (start == end) return;
  // The old copy is replaced only once the ownership is won; after a refusal clipboard_text stays
  // as it was.
  if (!rux_selection_owner_set(as_widget(editable), clipboard_atom, time)) return;
  ilvo_free(editable->clipboard_text);
  // Takes the shown characters, so a widget that hides its text puts asterisks on the clipboard
  // and not the text.
  editable->clipboard_text = rux_editable_get_shown_chars(editable, start, end);
}

// Copying must come first, since deleting resets the bounds it reads. In a read-only widget the
// deletion does nothing, so cut acts as copy.
void real_cut_clipboard(RuxEditable *editable) {
  real_copy_clipboard(editable);
  rux_editable_delete_selection(editable);
}

void real_paste_clipboard(RuxEditable *editable) {
  ilvouint32 time = rux_editable_event_time(editable);
  // Only sends the request; the owner's answer arrives in editable_selection_received. Compound
  // text is asked for first because it can carry more than plain STRING, which is the fallback
  // there.
  if (editable->editable)
    rux_selection_convert(as_widget(editable), clipboard_atom,
                          nox_atom_intern("COMPOUND_TEXT", FALSE), time);
}

// Called when another owner takes over one of the selections.
ilvoint editable_selection_clear(RuxWidget *widget, NoxEventSelection *event) {
  RuxEditable *editable = as_editable(widget);
  if (!rux_selection_clear(widget, event)) return FALSE;
  if (event->selection == NOX_SELECTION_PRIMARY) {
    // The bounds are kept and only the ownership flag falls, so the range is redrawn in its new
    // state and remains available to copy or delete.
    if (editable->has_selection) {
      editable->has_selection = FALSE;
      rux_editable_update_text(editable, ilvoint(editable->selection_start_pos),
                               ilvoint(editable->selection_end_pos));
    }
  } else if (event->selection == clipboard_atom) {
    // The copy served only to answer requests for the clipboard, so it goes with the ownership.
    ilvo_free(editable->clipboard_text);
    editable->clipboard_text = nullptr;
  }
  return TRUE;
}

void editable_selection_get(RuxWidget *widget, RuxSelectionData *data, ilvouint info,
                            ilvouint32) {
  RuxEditable *editable = as_editable(widget);
  ilvochar *text;
  // Primary text is built afresh for each request and freed at the end, while clipboard_text
  // belongs to the widget and must outlive the request. owned keeps the two apart.
  bool owned = data->selection == NOX_SELECTION_PRIMARY;
  if (owned) {
    ilvoint start = ilvoint(std::min(editable->selection_start_pos, editable->selection_end_pos));
    ilvoint end = ilvoint(std::max(editable->selection_start_pos, editable->selection_end_pos));
    text = rux_editable_get_shown_chars(editable, start, end);
  } else {
    text = editable->clipboard_text;
  }
  // With no text the request is left without data.
  if (!text) return;
  // info is the third number of the target table in editable_init: 0 for STRING, 1 for TEXT, 2 for
  // COMPOUND_TEXT. The last two get the same converted form.
  if (info == 0) {
    rux_selection_data_set(data, NOX_SELECTION_TYPE_STRING, 8,
                           reinterpret_cast<ilvouchar *>(text), ilvoint(std::strlen(text)));
  } else if (info == 1 || info == 2) {
    NoxAtom encoding = 0;
    ilvoint format = 0, length = 0;
    ilvouchar *ctext = nullptr;
    // A nonzero result is accepted too as long as it produced a buffer. That buffer has its own
    // free function and is released after the data has been set.
    if (nox_string_to_compound_text(text, &encoding, &format, &ctext, &length) == 0 || ctext) {
      if (ctext) {
        rux_selection_data_set(data, encoding, format, ctext, length);
        nox_free_compound_text(ctext);
      }
    }
  }
  if (owned) ilvo_free(text);
}

// The second half of a paste. It checks the type of the answer, removes the selected text if the
// paste should replace it, inserts at the cursor and selects what came in if something was
// replaced.
void editable_selection_received(RuxWidget *widget, RuxSelectionData *data, ilvouint32 time) {
  RuxEditable *editable = as_editable(widget);
  enum { INVALID, STRING, CTEXT } kind = INVALID;
  if (data->type == NOX_SELECTION_TYPE_STRING)
    kind = STRING;
  else if (data->type == nox_atom_intern("COMPOUND_TEXT", FALSE) ||
           data->type == nox_atom_intern("TEXT", FALSE))
    kind = CTEXT;
  // A negative length means that the owner could not deliver. The request is then repeated once as
  // STRING; the test of the target stops a failed STRING request from repeating itself forever.
  if (kind == INVALID || data->length < 0) {
    if (data->target != NOX_TARGET_STRING)
      rux_selection_convert(widget, data->selection, NOX_TARGET_STRING, time);
    return;
  }
  bool reselect = false;
  // A primary paste while this widget holds the primary selection is not a replacement, because
  // the pasted text may be that very range. A clipboard paste, or a range that is no longer owned,
  // does replace it.
  if (editable->selection_start_pos != editable->selection_end_pos &&
      (!editable->has_selection || data->selection == clipboard_atom)) {
    reselect = true;
    ilvoint start = ilvoint(std::min(editable->selection_start_pos, editable->selection_end_pos));
    ilvoint end = ilvoint(std::max(editable->selection_start_pos, editable->selection_end_pos));
    if (editable->has_selection)
      rux_editable_delete_text(editable, start, end);
    else
      rux_editable_delete_selection(editable);
  }
  // Read only after the deletion, which may have moved the cursor. With "hello world", 6 to 11
  // selected and the cursor left at 6, pasting "you" moves position to 9, and the range 6 to 9 is
  // selected at the end.
  ilvoint old_pos = ilvoint(editable->current_pos);
  ilvoint position = old_pos;
  if (kind == STRING) {
    // The received bytes are the peer's: bound them by their length.
    std::string text(reinterpret_cast<const char *>(data->data ? data->data : (ilvouchar *)""),
                     data->data ? size_t(data->length) : 0);
    // Cuts the text at its first zero byte: five received bytes "ab", zero, "cd" become "ab" with
    // length 2.
    text = text.c_str();
    rux_editable_insert_text(editable, text.c_str(), ilvoint(text.size()), &position);
    // The insertion advances position through the pointer; the cursor field is set here to follow
    // it.
    editable->current_pos = ilvouint32(position);
  } else {
    ilvochar **list = nullptr;
    // One property can hold several strings. They are inserted one after the other, each where the
    // last one ended, and each insertion emits the changed signal.
    ilvoint count = data->data ? nox_text_property_to_text_list(data->type, data->format,
                                                                data->data, data->length, &list)
                               : 0;
    for (ilvoint i = 0; i < count; i++) {
      rux_editable_insert_text(editable, list[i], ilvoint(std::strlen(list[i])), &position);
      editable->current_pos = ilvouint32(position);
    }
    if (count > 0) nox_free_text_list(list);
  }
  // start is the cursor before the insertion and end the one after it, so exactly the new text is
  // selected.
  if (reselect) rux_editable_set_selection(editable, old_pos, ilvoint(editable->current_pos));
}

void editable_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *editable_class = static_cast<RuxEditableClass *>(klass);
  RuxType type = object_class->type;
  rux_object_add_arg_type("RuxEditable::text_position", RUX_TYPE_INT, RUX_ARG_READWRITE,
                          ARG_TEXT_POSITION);
  rux_object_add_arg_type("RuxEditable::editable", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                          ARG_EDITABLE);
// Gives the offset of a class field, by which a signal finds its default handler in the class of
// the object it is emitted on.
#define SLOT(field) RUX_SIGNAL_OFFSET(RuxEditableClass, field)
  // Run-last means that the class handler runs after the handlers connected normally, so these can
  // look at an emission first or stop it. Action signals may also be emitted from outside, for
  // example by key bindings.
  constexpr ilvouint kLast = RUX_RUN_LAST;
  constexpr ilvouint kAction = RUX_RUN_LAST | RUX_RUN_ACTION;
  editable_signals[CHANGED] = rux_signal_new("changed", kLast, type, SLOT(changed),
                                             rux_marshal_none__none, RUX_TYPE_NONE, 0);
  // The third argument points to the insertion position: handlers read where to insert and write
  // back where the new text ends. rux_editable_insert_text passes its caller's pointer straight
  // through.
  editable_signals[INSERT_TEXT] =
      rux_signal_new("insert_text", kLast, type, SLOT(insert_text),
                     rux_marshal_none__pointer_int_pointer, RUX_TYPE_NONE, 3, RUX_TYPE_STRING,
                     RUX_TYPE_INT, RUX_TYPE_POINTER);
  editable_signals[DELETE_TEXT] =
      rux_signal_new("delete_text", kLast, type, SLOT(delete_text), rux_marshal_none__int_int,
                     RUX_TYPE_NONE, 2, RUX_TYPE_INT, RUX_TYPE_INT);
  editable_signals[ACTIVATE] = rux_signal_new("activate", kAction, type, SLOT(activate),
                                              rux_marshal_none__none, RUX_TYPE_NONE, 0);
  editable_signals[SET_EDITABLE] =
      rux_signal_new("set-editable", kAction, type, SLOT(set_editable), rux_marshal_none__bool,
                     RUX_TYPE_NONE, 1, RUX_TYPE_BOOL);
  editable_signals[MOVE_CURSOR] =
      rux_signal_new("move_cursor", kAction, type, SLOT(move_cursor), rux_marshal_none__int_int,
                     RUX_TYPE_NONE, 2, RUX_TYPE_INT, RUX_TYPE_INT);
  editable_signals[MOVE_WORD] = rux_signal_new("move_word", kAction, type, SLOT(move_word),
                                               rux_marshal_none__int, RUX_TYPE_NONE, 1,
                                               RUX_TYPE_INT);
  editable_signals[MOVE_PAGE] =
      rux_signal_new("move_page", kAction, type, SLOT(move_page), rux_marshal_none__int_int,
                     RUX_TYPE_NONE, 2, RUX_TYPE_INT, RUX_TYPE_INT);
  editable_signals[MOVE_TO_ROW] = rux_signal_new("move_to_row", kAction, type, SLOT(move_to_row),
                                                 rux_marshal_none__int, RUX_TYPE_NONE, 1,
                                                 RUX_TYPE_INT);
  editable_signals[MOVE_TO_COLUMN] =
      rux_signal_new("move_to_column", kAction, type, SLOT(move_to_column),
                     rux_marshal_none__int, RUX_TYPE_NONE, 1, RUX_TYPE_INT);
  editable_signals[KILL_CHAR] = rux_signal_new("kill_char", kAction, type, SLOT(kill_char),
                                               rux_marshal_none__int, RUX_TYPE_NONE, 1,
                                               RUX_TYPE_INT);
  editable_signals[KILL_WORD] = rux_signal_new("kill_word", kAction, type, SLOT(kill_word),
                                               rux_marshal_none__int, RUX_TYPE_NONE, 1,
                                               RUX_TYPE_INT);
  editable_signals[KILL_LINE] = rux_signal_new("kill_line", kAction, type, SLOT(kill_line),
                                               rux_marshal_none__int, RUX_TYPE_NONE, 1,
                                               RUX_TYPE_INT);
  editable_signals[CUT_CLIPBOARD] =
      rux_signal_new("cut_clipboard", kAction, type, SLOT(cut_clipboard),
                     rux_marshal_none__none, RUX_TYPE_NONE, 0);
  editable_signals[COPY_CLIPBOARD] =
      rux_signal_new("copy_clipboard", kAction, type, SLOT(copy_clipboard),
                     rux_marshal_none__none, RUX_TYPE_NONE, 0);
  editable_signals[PASTE_CLIPBOARD] =
      rux_signal_new("paste_clipboard", kAction, type, SLOT(paste_clipboard),
                     rux_marshal_none__none, RUX_TYPE_NONE, 0);
#undef SLOT
  rux_object_class_add_signals(object_class, editable_signals, LAST_SIGNAL);
  object_class->set_arg = editable_set_arg;
  object_class->get_arg = editable_get_arg;
  widget_class->selection_clear_event = editable_selection_clear;
  widget_class->selection_get = editable_selection_get;
  widget_class->selection_received = editable_selection_received;
  // Only these four slots get a default here, as they need no knowledge of how the text is stored.
  // Inserting, deleting and moving are left to the subclass.
  editable_class->set_editable = real_set_editable;
  editable_class->cut_clipboard = real_cut_clipboard;
  editable_class->copy_clipboard = real_copy_clipboard;
  editable_class->paste_clipboard = real_paste_clipboard;
}

void editable_init(ilvopointer object, ilvopointer) {
  // The last number of each entry comes back as info in editable_selection_get, so the two must be
  // changed together.
  static const RuxTargetEntry targets[] = {
      {const_cast<ilvochar *>("STRING"), 0, 0},
      {const_cast<ilvochar *>("TEXT"), 0, 1},
      {const_cast<ilvochar *>("COMPOUND_TEXT"), 0, 2},
  };
  RuxEditable *editable = as_editable(object);
  RuxWidget *widget = as_widget(editable);
  RUX_WIDGET_SET_FLAGS(widget, RUX_CAN_FOCUS);
  editable->editable = TRUE;
  editable->visible = TRUE;
  // Must precede the registration of the clipboard targets below. Later instances find the atom
  // already set.
  if (!clipboard_atom) clipboard_atom = nox_atom_intern("CLIPBOARD", FALSE);
  rux_selection_add_targets(widget, NOX_SELECTION_PRIMARY, targets, 3);
  rux_selection_add_targets(widget, clipboard_atom, targets, 3);
}

}  // namespace

RuxType rux_editable_get_type(void) {
  static RuxType editable_type = 0;
  // Registers the type on the first call only. Class and instance initialization are left to the
  // type system, which calls the two functions given here.
  if (!editable_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxEditable";
    info.object_size = sizeof(RuxEditable);
    info.class_size = sizeof(RuxEditableClass);
    info.class_init_func = editable_class_init;
    info.object_init_func = editable_init;
    editable_type = rux_type_unique(RUX_TYPE_WIDGET, &info);
  }
  return editable_type;
}

// Handlers get a private copy of the text, so new_text may point into memory that they change. The
// copy lives only until this call returns, so a handler that wants to keep the text must copy it.
void rux_editable_insert_text(RuxEditable *editable, const ilvochar *new_text,
                              ilvoint new_text_length, ilvoint *position) {
  ilvo_return_if_fail(editable != NULL);
  ilvo_return_if_fail(RUX_IS_EDITABLE (editable));
  if (!new_text) new_text = "";
  // A negative length means a zero-terminated text. The copy always ends
  // in a zero byte, so that handlers may read it as a string too.
  ilvoint length = new_text_length < 0 ? ilvoint(std::strlen(new_text)) : new_text_length;
  // The extra byte is for the closing zero: 64 bytes still fit in the scratch buffer, while 65
  // lead to an allocation of 66.
  ilvochar scratch[kScratchSize + 1];
  ilvochar *buffer = scratch;
  if (length > kScratchSize) buffer = static_cast<ilvochar *>(ilvo_malloc(size_t(length) + 1));
  // Stops at a zero byte in new_text and fills the rest with zeros, so a given length larger than
  // the text does not read past its end. length itself is passed on unchanged.
  std::strncpy(buffer, new_text, size_t(length));
  buffer[length] = '\0';
  rux_signal_emit(RUX_OBJECT(editable), editable_signals[INSERT_TEXT], buffer, length, position);
  // Comes after the insertion so that handlers see the new text. It is emitted even if the text is
  // empty or a handler stopped the insertion.
  rux_signal_emit(RUX_OBJECT(editable), editable_signals[CHANGED]);
  if (buffer != scratch) ilvo_free(buffer);
}

void rux_editable_delete_text(RuxEditable *editable, ilvoint start_pos, ilvoint end_pos) {
  ilvo_return_if_fail(editable != NULL);
  ilvo_return_if_fail(RUX_IS_EDITABLE (editable));
  // The bounds go to the handlers as given; checking them against the text is up to the subclass.
  // The changed signal follows even for an empty range.
  rux_signal_emit(RUX_OBJECT(editable), editable_signals[DELETE_TEXT], start_pos, end_pos);
  rux_signal_emit(RUX_OBJECT(editable), editable_signals[CHANGED]);
}

ilvochar *rux_editable_get_chars(RuxEditable *editable, ilvoint start_pos, ilvoint end_pos) {
  ilvo_return_val_if_fail(editable != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_EDITABLE (editable), NULL);
  RuxEditableClass *klass = class_of(editable);
  // The caller owns the result and frees it with ilvo_free. It is null if the subclass has no such
  // slot, so callers have to allow for that.
  return klass->get_chars ? klass->get_chars(editable, start_pos, end_pos) : nullptr;
}

void rux_editable_set_position(RuxEditable *editable, ilvoint position) {
  ilvo_return_if_fail(editable != NULL);
  ilvo_return_if_fail(RUX_IS_EDITABLE (editable));
  RuxEditableClass *klass = class_of(editable);
  // Without the slot the call does nothing; current_pos is not written here.
  if (klass->set_position) klass->set_position(editable, position);
}

ilvoint rux_editable_get_position(RuxEditable *editable) {
  ilvo_return_val_if_fail(editable != NULL, -1);
  ilvo_return_val_if_fail(RUX_IS_EDITABLE (editable), -1);
  // Read straight from the field, without asking the subclass. A failed check gives -1, which is
  // no valid position.
  return ilvoint(editable->current_pos);
}

void rux_editable_select_region(RuxEditable *editable, ilvoint start, ilvoint end) {
  ilvo_return_if_fail(editable != NULL);
  ilvo_return_if_fail(RUX_IS_EDITABLE (editable));
  // The subclass clamps the bounds to its text; the claim follows what it kept.
  rux_editable_set_selection(editable, start, end);
  // Claiming needs an X window, so before the widget is realized only the bounds are set. An empty
  // range gives the primary selection back instead of claiming it.
  if (RUX_WIDGET_REALIZED(as_widget(editable)))
    rux_editable_claim_selection(editable,
                                 editable->selection_start_pos != editable->selection_end_pos, 0);
}

void rux_editable_claim_selection(RuxEditable *editable, ilvoboolean claim, ilvouint32 time) {
  ilvo_return_if_fail(editable != NULL);
  ilvo_return_if_fail(RUX_IS_EDITABLE (editable));
  ilvo_return_if_fail(RUX_WIDGET_REALIZED (editable));
  // Cleared first, so that a refused claim leaves it FALSE. It turns TRUE only once the ownership
  // has been granted.
  editable->has_selection = FALSE;
  if (claim) {
    if (rux_selection_owner_set(as_widget(editable), NOX_SELECTION_PRIMARY, time))
      editable->has_selection = TRUE;
  } else if (owns_primary(editable)) {
    rux_selection_owner_set(nullptr, NOX_SELECTION_PRIMARY, time);
  }
}

void rux_editable_delete_selection(RuxEditable *editable) {
  ilvo_return_if_fail(editable != NULL);
  ilvo_return_if_fail(RUX_IS_EDITABLE (editable));
  // A read-only widget keeps its text, its bounds and its ownership.
  if (!editable->editable) return;
  ilvouint32 start = std::min(editable->selection_start_pos, editable->selection_end_pos);
  ilvouint32 end = std::max(editable->selection_start_pos, editable->selection_end_pos);
  // The bounds are cleared before the text shrinks, so that the handlers of the deletion do not
  // find a range reaching past the new end. The old values are kept in start and end for the
  // deletion.
  editable->selection_start_pos = 0;
  editable->selection_end_pos = 0;
  if (start != end) rux_editable_delete_text(editable, ilvoint(start), ilvoint(end));
  if (editable->has_selection) {
    // The flag falls before the ownership is given up, so a clear event that results finds nothing
    // left to redraw.
    editable->has_selection = FALSE;
    if (owns_primary(editable)) rux_selection_owner_set(nullptr, NOX_SELECTION_PRIMARY, 0);
  }
}

void rux_editable_cut_clipboard(RuxEditable *editable) {
  ilvo_return_if_fail(editable != NULL);
  ilvo_return_if_fail(RUX_IS_EDITABLE (editable));
  // Emits the signal instead of calling the default directly, so that connected handlers and a
  // subclass's own slot take part. Copy and paste below do the same.
  rux_signal_emit(RUX_OBJECT(editable), editable_signals[CUT_CLIPBOARD]);
}

void rux_editable_copy_clipboard(RuxEditable *editable) {
  ilvo_return_if_fail(editable != NULL);
  ilvo_return_if_fail(RUX_IS_EDITABLE (editable));
  rux_signal_emit(RUX_OBJECT(editable), editable_signals[COPY_CLIPBOARD]);
}

void rux_editable_paste_clipboard(RuxEditable *editable) {
  ilvo_return_if_fail(editable != NULL);
  ilvo_return_if_fail(RUX_IS_EDITABLE (editable));
  // Returns before the text has arrived, so the caller cannot count on the text having changed
  // yet.
  rux_signal_emit(RUX_OBJECT(editable), editable_signals[PASTE_CLIPBOARD]);
}

void rux_editable_set_editable(RuxEditable *editable, ilvoboolean is_editable) {
  ilvo_return_if_fail(editable != NULL);
  ilvo_return_if_fail(RUX_IS_EDITABLE (editable));
  // The value is reduced to 0 or 1 for the boolean parameter; real_set_editable then stores it and
  // redraws.
  rux_signal_emit(RUX_OBJECT(editable), editable_signals[SET_EDITABLE], is_editable != FALSE);
}

void rux_editable_changed(RuxEditable *editable) {
  ilvo_return_if_fail(editable != NULL);
  ilvo_return_if_fail(RUX_IS_EDITABLE (editable));
  // Only announces a change that the caller has already made by other means than the insert and
  // delete calls.
  rux_signal_emit(RUX_OBJECT(editable), editable_signals[CHANGED]);
}

// Asks the subclass to redraw the text between the two positions. Unlike the public calls above it
// does not check the object, so callers must pass a valid editable.
void rux_editable_update_text(RuxEditable *editable, ilvoint start, ilvoint end) {
  RuxEditableClass *klass = class_of(editable);
  if (klass->update_text) klass->update_text(editable, start, end);
}

void rux_editable_set_selection(RuxEditable *editable, ilvoint start, ilvoint end) {
  RuxEditableClass *klass = class_of(editable);
  // Goes straight to the slot and does not touch the ownership of the primary selection;
  // rux_editable_select_region adds that.
  if (klass->set_selection) klass->set_selection(editable, start, end);
}

// What may leave the widget through a selection: the text itself, or one asterisk for each
// position if it is hidden, so 2 to 6 gives "****". The caller frees the result in both cases.
ilvochar *rux_editable_get_shown_chars(RuxEditable *editable, ilvoint start, ilvoint end) {
  if (editable->visible) return rux_editable_get_chars(editable, start, end);
  size_t count = size_t(std::abs(end - start));
  auto *stars = static_cast<ilvochar *>(ilvo_malloc(count + 1));
  std::memset(stars, '*', count);
  stars[count] = '\0';
  return stars;
}

ilvouint32 rux_editable_event_time(RuxEditable *) {
  // Selection requests should carry the time of the event that caused them, so that the X server
  // can put competing claims in order. Outside an event the result is 0. The event is released
  // here, so its time has to be read first.
  NoxEvent *event = rux_get_current_event();
  if (!event) return 0;
  ilvouint32 time = nox_event_get_time(event);
  nox_event_free(event);
  return time;
}
