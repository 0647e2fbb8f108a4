// The entry: wide-character text storage with per-character pixel
// offsets, keyboard editing, the two windows, drawing through a deferred
// redraw, the mouse selection, and the input context of an input method.
#include "ruxlib/widgets/text/ruxentry.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>

#include "ruxlib/core/ruxmain.h"
#include "ruxlib/core/ruxmainprivate.h"
#include "ruxlib/core/ruxselection.h"
#include "ruxlib/core/ruxstyle.h"
#include "ruxlib/widgets/text/ruxeditableprivate.h"

namespace {

// Implements a one-line text entry on top of the editable base. Key, pointer and public calls
// change the text, the cursor or the selection bounds, then queue one delayed redraw that paints
// the visible part. The text array and its pixel offsets belong together: drawing, hit-testing and
// scrolling index the offsets, so an edit updates both while the widget is realized, and realizing
// rebuilds the offsets from scratch. The multibyte string handed to callers is a cache, marked
// stale by edits and rebuilt on the next request.
enum { ARG_0, ARG_MAX_LENGTH, ARG_VISIBILITY };

constexpr ilvoint kInnerBorder = 2;
constexpr ilvoint kMinTextWidth = 150;
// With one slot for the terminator this makes 2048, which grow_text reaches exactly by doubling
// from 128, so text_size and text_length fit their 16-bit fields.
constexpr ilvoint kMaxChars = 2047;
// Edits made within this delay share one repaint, because queue_draw starts a timeout only when
// none is pending.
constexpr ilvouint32 kDrawDelay = 20;

// Key symbols the entry handles.
constexpr ilvouint kBackSpace = 0xff08, kTab = 0xff09, kClear = 0xff0b, kReturn = 0xff0d,
                   kEscape = 0xff1b, kHome = 0xff50, kLeft = 0xff51, kRight = 0xff53,
                   kEnd = 0xff57, kInsert = 0xff63, kDelete = 0xffff;

// Set by entry_class_init so that unrealize and finalize can chain up to the base's versions.
RuxEditableClass *parent_class = nullptr;
NoxAtom ctext_atom = 0;

// These casts check nothing. They rely on each object struct beginning with its parent's, as
// RuxEditable begins with its RuxWidget, so that one address serves for all three types.
RuxEntry *as_entry(ilvopointer object) { return static_cast<RuxEntry *>(object); }
RuxEditable *as_editable(RuxEntry *entry) { return reinterpret_cast<RuxEditable *>(entry); }
RuxWidget *as_widget(RuxEntry *entry) { return reinterpret_cast<RuxWidget *>(entry); }

void draw_text(RuxEntry *entry);
void draw_cursor_on(RuxEntry *entry, NoxDrawable *drawable);
void adjust_scroll(RuxEntry *entry);

// Hidden text is measured as asterisks, so that the offsets match what draw_text paints. A change
// of font or visibility makes the stored offsets stale until recompute_offsets runs.
ilvoint char_width(RuxEntry *entry, NoxWChar c) {
  NoxFont *font = as_widget(entry)->style->font;
  return as_editable(entry)->visible ? nox_char_width_wc(font, c) : nox_char_width(font, '*');
}

// char_offset[i] is the pixel distance from the start of the text to character i, and one extra
// element holds the total width. Widths 7, 5 and 6 give 0, 7, 12, 18. The array therefore needs
// text_length + 1 elements, which insert_text ensures by growing it before the length can reach
// text_size.
void recompute_offsets(RuxEntry *entry) {
  ilvoint32 offset = 0;
  for (ilvoint i = 0; i < entry->text_length; i++) {
    entry->char_offset[i] = offset;
    offset += char_width(entry, entry->text[i]);
  }
  entry->char_offset[entry->text_length] = offset;
}

// Maps a pixel x, counted from the start of the text and not from the window edge, to the
// character that covers it. Callers add scroll_offset first. Positions left of the text give 0,
// and those at or past its end give text_length.
ilvoint find_position(RuxEntry *entry, ilvoint x) {
  if (x <= 0) return 0;
  if (x >= entry->char_offset[entry->text_length]) return entry->text_length;
  // The two tests above establish char_offset[lo] <= x < char_offset[hi], and each step keeps it.
  // With offsets 0, 10, 20, 30 and x = 14, mid 1 raises lo to 1, mid 2 lowers hi to 2, and the
  // answer is 1.
  ilvoint lo = 0, hi = entry->text_length;
  while (lo + 1 < hi) {
    ilvoint mid = (lo + hi) / 2;
    if (entry->char_offset[mid] <= x)
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

// Doubles both arrays together, from 128 slots on the first call, so that one text_size is valid
// for both. Pointers into either array are stale afterwards, which is why insert_text takes its
// offset pointer only after growing.
void grow_text(RuxEntry *entry) {
  ilvouint previous = entry->text_size;
  ilvouint size = previous ? previous * 2 : 128;
  entry->text = static_cast<NoxWChar *>(ilvo_realloc(entry->text, size * sizeof(NoxWChar)));
  entry->char_offset =
      static_cast<ilvoint32 *>(ilvo_realloc(entry->char_offset, size * sizeof(ilvoint32)));
  // Only the added half is cleared, since realloc leaves it undefined. The zeros also keep the
  // slot after the text a terminator.
  std::fill(entry->text + previous, entry->text + size, 0);
  std::fill(entry->char_offset + previous, entry->char_offset + size, 0);
  entry->text_size = ilvouint16(size);
  if (entry->text_length == 0) entry->char_offset[0] = 0;
}

ilvoboolean draw_timeout(ilvopointer data) {
  RuxGlobalLock lock;
  RuxEntry *entry = as_entry(data);
  // Cleared before drawing, or draw_text would take this running timeout for a pending one and
  // remove it.
  entry->timer = 0;
  draw_text(entry);
  return FALSE;
}

// Safe to call repeatedly during one edit: while timer is nonzero a redraw is already due, and it
// will paint the state as it is then.
void queue_draw(RuxEntry *entry) {
  if (!entry->timer) entry->timer = rux_timeout_add(kDrawDelay, draw_timeout, entry);
}

bool is_word_char(RuxEntry *entry, NoxWChar c) {
  ilvouint code = entry->use_wchar ? (c & 0xffff) : c;
  // The range test comes first because isalnum is defined only for unsigned char values and EOF.
  // Characters with codes above 255 therefore count as separators in word movement.
  return code <= 255 && std::isalnum(int(code));
}

// Skips separators, then the word after them. In "foo bar" the cursor goes from 0 to 3, and from 3
// to 7. It only moves current_pos; scrolling and redrawing are left to the caller.
void move_forward_word(RuxEntry *entry) {
  RuxEditable *editable = as_editable(entry);
  ilvouint i = editable->current_pos;
  if (!entry->text_length || i >= entry->text_length) return;
  while (i < entry->text_length && !is_word_char(entry, entry->text[i])) i++;
  while (i < entry->text_length && is_word_char(entry, entry->text[i])) i++;
  editable->current_pos = i;
}

void move_backward_word(RuxEntry *entry) {
  RuxEditable *editable = as_editable(entry);
  ilvoint i = ilvoint(editable->current_pos);
  if (i <= 0) return;
  // Stepping back first makes the cursor look at the character before it, so a cursor already at a
  // word start goes on to the previous word. In "foo bar" 7 leads to 4, and 4 leads to 0.
  i--;
  while (i > 0 && !is_word_char(entry, entry->text[i])) i--;
  while (i > 0 && is_word_char(entry, entry->text[i - 1])) i--;
  editable->current_pos = ilvouint32(i);
}

// Editing operations (the class's action handlers).

void insert_text(RuxEditable *editable, const ilvochar *new_text, ilvoint length,
                 ilvoint *position) {
  // Inserts at *position and moves *position past the characters that really went in, which may be
  // fewer than were given. It leaves current_pos alone, so callers that want the cursor after the
  // new text must set it from *position.
  RuxEntry *entry = as_entry(editable);
  RuxWidget *widget = as_widget(entry);
  // The storage mode is chosen only while the entry is empty, so text already stored is never
  // reinterpreted. An unrealized widget may have no style yet, hence the call that ensures one
  // before the font is looked at.
  if (entry->text_length == 0 && !entry->use_wchar) {
    if (!RUX_WIDGET_REALIZED(widget)) rux_widget_ensure_style(widget);
    if (widget->style && widget->style->font->type == NOX_FONT_FONTSET) entry->use_wchar = TRUE;
  }
  if (!new_text) return;
  if (length < 0) length = ilvoint(std::strlen(new_text));
  if (length == 0) return;
  // The caller's text need not be terminated when a length is given, while the conversions below
  // read up to a terminator.
  std::vector<ilvochar> copy(new_text, new_text + length);
  copy.push_back('\0');
  // A maximum of 0, or one above kMaxChars, falls back to kMaxChars: 0 gives 2047, 5000 gives
  // 2047, and 10 stays 10.
  ilvoint limit = entry->text_max_length >= 1 && entry->text_max_length <= kMaxChars
                      ? entry->text_max_length
                      : kMaxChars;
  std::vector<NoxWChar> chars(size_t(length) + 1, 0);
  ilvoint count;
  if (entry->use_wchar) {
    count = nox_mbstowcs(chars.data(), copy.data(), length);
    // A failed conversion drops the whole insertion and leaves *position, the text and the
    // selection as they were.
    if (count < 0) return;
  } else {
    count = ilvoint(std::strlen(copy.data()));
    // Going through ilvouchar keeps bytes above 127 positive, so each is stored as a code from 128
    // to 255.
    for (ilvoint i = 0; i < count; i++) chars[size_t(i)] = ilvouchar(copy[size_t(i)]);
  }
  // Excess characters are cut off, not refused: with 8 characters stored and a limit of 10,
  // inserting 5 keeps the first 2. The count is in characters, so a multibyte character is never
  // split.
  if (entry->text_length + count > limit) count = limit - entry->text_length;
  if (count <= 0) return;
  ilvoint start = std::clamp(*position, 0, ilvoint(entry->text_length));
  // A bound at or after the insertion point moves along with the text behind it. Inserting 2
  // characters at 3 turns the selection 3 to 6 into 5 to 8.
  if (editable->selection_start_pos >= ilvouint32(*position))
    editable->selection_start_pos += ilvouint32(count);
  if (editable->selection_end_pos >= ilvouint32(*position))
    editable->selection_end_pos += ilvouint32(count);
  while (entry->text_length + count >= entry->text_size) grow_text(entry);
  // The tail moves to higher addresses and may overlap itself, so it must be copied from its last
  // element down.
  std::copy_backward(entry->text + start, entry->text + entry->text_length,
                     entry->text + entry->text_length + count);
  std::copy(chars.begin(), chars.begin() + count, entry->text + start);
  // An unrealized entry skips the offsets, and entry_realize computes them all at once. The text
  // must already be in place here, because char_width reads the new characters.
  if (RUX_WIDGET_REALIZED(widget)) {
    ilvoint32 *off = entry->char_offset;
    // The extra element with the total width moves too, hence the + 1.
    std::copy_backward(off + start, off + entry->text_length + 1,
                       off + entry->text_length + count + 1);
    // off[start] still holds the pixel where the new text begins, since the move above wrote only
    // from start + count on. With offsets 0, 10, 20 and one character 8 wide inserted at 1, the
    // result is 0, 10, 18, 28.
    ilvoint32 x = off[start], inserted = 0;
    for (ilvoint i = 0; i < count; i++) {
      off[start + i] = x + inserted;
      inserted += char_width(entry, entry->text[start + i]);
    }
    for (ilvoint i = start + count; i <= entry->text_length + count; i++) off[i] += inserted;
  }
  // Updated only now, because the moves above count from the old length.
  entry->text_length = ilvouint16(entry->text_length + count);
  *position = start + count;
  entry->text_mbs_stale = TRUE;
  queue_draw(entry);
}

// Removes the characters from start up to, but not including, end; a negative end means the end of
// the text. The cursor lands on start whatever its position was, and kill_by relies on this after
// moving it.
void delete_text(RuxEditable *editable, ilvoint start, ilvoint end) {
  RuxEntry *entry = as_entry(editable);
  if (end < 0) end = entry->text_length;
  // A range outside the text deletes nothing, so it moves no bound either.
  if (start < end && start >= 0 && end <= entry->text_length) {
    ilvouint32 ustart = ilvouint32(start), uend = ilvouint32(end);
    // A bound behind the range moves back by the full length, and one inside it falls to start.
    // Deleting 2 to 5 takes a bound of 8 to 5 and a bound of 4 to 2.
    if (editable->selection_start_pos > ustart)
      editable->selection_start_pos -= std::min(uend, editable->selection_start_pos) - ustart;
    if (editable->selection_end_pos > ustart)
      editable->selection_end_pos -= std::min(uend, editable->selection_end_pos) - ustart;
    ilvoint removed = end - start;
    if (RUX_WIDGET_REALIZED(as_widget(entry))) {
      ilvoint32 *off = entry->char_offset;
      ilvoint32 width = off[end] - off[start];
      // Runs upwards because elements move to lower indexes, and includes the element for the
      // total width. The width is read before the loop, which may overwrite off[end].
      for (ilvoint i = end; i <= entry->text_length; i++) off[i - removed] = off[i] - width;
    }
    std::copy(entry->text + end, entry->text + entry->text_length, entry->text + start);
    // Clears the slots given up by the tail, so that the text stays terminated at its new length.
    std::fill(entry->text + entry->text_length - removed, entry->text + entry->text_length, 0);
    entry->text_length = ilvouint16(entry->text_length - removed);
    editable->current_pos = ilvouint32(start);
  }
  entry->text_mbs_stale = TRUE;
  queue_draw(entry);
}

// Returns a new string for the characters from start up to end, or null if start is negative or
// lies past end. Both bounds are first cut to the text length, so asking beyond the text gives
// what exists. The text is returned in clear even when the entry hides it.
ilvochar *get_chars(RuxEditable *editable, ilvoint start, ilvoint end) {
  RuxEntry *entry = as_entry(editable);
  if (end < 0) end = entry->text_length;
  start = std::min(start, ilvoint(entry->text_length));
  end = std::min(end, ilvoint(entry->text_length));
  if (start < 0 || start > end) return nullptr;
  if (entry->use_wchar) {
    if (end >= entry->text_size) grow_text(entry);
    // nox_wcstombs is given no length, so a terminator is put at end for the duration of the call.
    // The saved character must go back on every path, or the text would be cut short.
    NoxWChar saved = entry->text[end];
    entry->text[end] = 0;
    ilvochar *result = nox_wcstombs(entry->text + start);
    entry->text[end] = saved;
    return result;
  }
  auto *result = static_cast<ilvochar *>(ilvo_malloc(size_t(end - start) + 1));
  // Without wide characters insert_text stored one byte per element, so the low byte is the
  // original one.
  for (ilvoint i = start; i < end; i++) result[i - start] = ilvochar(entry->text[i] & 0xff);
  result[end - start] = '\0';
  return result;
}

// Stores the bounds in the order given, even if start is above end; draw_text orders them when
// painting. It neither claims PRIMARY nor changes has_selection.
void set_selection(RuxEditable *editable, ilvoint start, ilvoint end) {
  RuxEntry *entry = as_entry(editable);
  if (end < 0) end = entry->text_length;
  // Bounds past the text would select characters that do not exist.
  editable->selection_start_pos = ilvouint32(std::clamp(start, 0, ilvoint(entry->text_length)));
  editable->selection_end_pos = ilvouint32(std::clamp(end, 0, ilvoint(entry->text_length)));
  queue_draw(entry);
}

// Goes through the public function so that the class handler shares its range check and scrolling.
void slot_set_position(RuxEditable *editable, ilvoint position) {
  rux_entry_set_position(as_entry(editable), position);
}

// The range is ignored, because draw_text repaints the whole visible text anyway.
void update_text(RuxEditable *editable, ilvoint, ilvoint) { queue_draw(as_entry(editable)); }

// A text change can shorten the total width or move the cursor out of view, so the scroll offset
// is checked again.
void changed(RuxEditable *editable) { adjust_scroll(as_entry(editable)); }

void move_cursor(RuxEditable *editable, ilvoint x, ilvoint) {
  RuxEntry *entry = as_entry(editable);
  // The sum is made in signed arithmetic so that a step left of 0 is clamped instead of wrapping:
  // from 2, a step of -5 ends at 0.
  ilvoint pos = ilvoint(editable->current_pos) + x;
  editable->current_pos = ilvouint32(std::clamp(pos, 0, ilvoint(entry->text_length)));
}

// The sign of n gives the direction, and only one of the two loops runs; 0 moves nothing.
void move_word(RuxEditable *editable, ilvoint n) {
  for (; n > 0; n--) move_forward_word(as_entry(editable));
  for (; n < 0; n++) move_backward_word(as_entry(editable));
}

// A column outside the text, negative ones included, means its end, whereas move_cursor clamps a
// negative result to 0.
void move_to_column(RuxEditable *editable, ilvoint column) {
  RuxEntry *entry = as_entry(editable);
  editable->current_pos =
      ilvouint32(column >= 0 && column <= entry->text_length ? column : entry->text_length);
}

// A nonempty selection is deleted in place of the character or word. Otherwise the cursor is moved
// by one unit and the span it crossed is deleted; a direction of 0 counts as forward.
void kill_by(RuxEditable *editable, ilvoint direction, bool words) {
  if (editable->selection_start_pos != editable->selection_end_pos) {
    rux_editable_delete_selection(editable);
    return;
  }
  ilvoint old_pos = ilvoint(editable->current_pos);
  if (words)
    move_word(editable, direction >= 0 ? 1 : -1);
  else
    move_cursor(editable, direction >= 0 ? 1 : -1, 0);
  ilvoint new_pos = ilvoint(editable->current_pos);
  // Equal positions mean the cursor was already at the edge of the text. Deleting forward from 3
  // moves the cursor to 4 and removes 3 to 4, and delete_text then puts it back on 3.
  if (new_pos != old_pos)
    rux_editable_delete_text(editable, std::min(old_pos, new_pos), std::max(old_pos, new_pos));
}

void kill_char(RuxEditable *editable, ilvoint direction) { kill_by(editable, direction, false); }
void kill_word(RuxEditable *editable, ilvoint direction) { kill_by(editable, direction, true); }

// Deletes from the cursor to the start of the text for a negative direction, else to its end.
// Unlike kill_by it pays no heed to a selection.
void kill_line(RuxEditable *editable, ilvoint direction) {
  ilvoint pos = ilvoint(editable->current_pos);
  if (direction < 0) {
    if (pos > 0) rux_editable_delete_text(editable, 0, pos);
  } else {
    rux_editable_delete_text(editable, pos, -1);
  }
}

// Keeps the cursor within the text area by changing scroll_offset as little as needed. It indexes
// char_offset with current_pos, so the cursor must already be inside the text and the offsets up
// to date. Without a text area it does nothing.
void adjust_scroll(RuxEntry *entry) {
  if (!entry->text_area) return;
  ilvoint width = 0, height = 0;
  nox_window_get_size(entry->text_area, &width, &height);
  // Scrolling further than this would leave empty space at the right while text is hidden at the
  // left, as happens after a deletion or when the window widens.
  ilvoint max_offset = std::max(0, entry->char_offset[entry->text_length] - width);
  entry->scroll_offset = std::min(entry->scroll_offset, max_offset);
  // x is the cursor's place in the window. With a 300 pixel text, width 150, offset 100 and the
  // cursor at pixel 260, x is 160, so the offset grows by 11 to 111 and the cursor shows at 149.
  ilvoint x = entry->char_offset[as_editable(entry)->current_pos] - entry->scroll_offset;
  if (x < 0)
    entry->scroll_offset += x;
  else if (x > width)
    entry->scroll_offset += x - width + 1;
  rux_widget_queue_draw(as_widget(entry));
}

// Keyboard.

bool control_action(RuxEntry *entry, ilvouint key, ilvouint32 time) {
  RuxEditable *editable = as_editable(entry);
  switch (std::tolower(int(key))) {
    case 'a': editable->current_pos = 0; return true;
    case 'b': move_cursor(editable, -1, 0); return true;
    case 'c': rux_editable_copy_clipboard(editable); return true;
    case 'd': kill_char(editable, 1); return true;
    case 'e': editable->current_pos = entry->text_length; return true;
    case 'f': move_cursor(editable, 1, 0); return true;
    case 'h': kill_char(editable, -1); return true;
    case 'k': rux_editable_delete_text(editable, ilvoint(editable->current_pos), -1); return true;
    case 'u':
      // With the cursor at 0 first, deleting forward empties the whole text.
      editable->current_pos = 0;
      kill_line(editable, 1);
      return true;
    case 'v': rux_editable_paste_clipboard(editable); return true;
    case 'w': kill_word(editable, -1); return true;
    case 'x': rux_editable_cut_clipboard(editable); return true;
    default: (void)time; return false;
  }
}

bool alt_action(RuxEntry *entry, ilvouint key) {
  RuxEditable *editable = as_editable(entry);
  switch (std::tolower(int(key))) {
    case 'b': move_backward_word(entry); return true;
    case 'd': kill_word(editable, 1); return true;
    case 'f': move_forward_word(entry); return true;
    default: return false;
  }
}

// Runs in three steps: note the cursor and modifiers, let the key act on the text or cursor, then
// bring the selection, scrolling and display in line with where the cursor ended up. The return
// value says whether the key was used.
ilvoint entry_key_press(RuxWidget *widget, NoxEventKey *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_ENTRY (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxEntry *entry = as_entry(widget);
  RuxEditable *editable = as_editable(entry);
  // A read-only entry handles no keys at all, cursor keys included.
  if (!editable->editable) return FALSE;
  ilvouint32 initial_pos = editable->current_pos;
  bool extend = (event->state & NOX_SHIFT_MASK) != 0;
  bool extend_start = false;
  bool control = (event->state & NOX_CONTROL_MASK) != 0;
  bool alt = (event->state & NOX_MOD1_MASK) != 0;
  if (extend) {
    // With nothing selected, both bounds move to the cursor first, so that the cursor movement to
    // come starts the selection there.
    if (editable->selection_start_pos == editable->selection_end_pos) {
      editable->selection_start_pos = editable->current_pos;
      editable->selection_end_pos = editable->current_pos;
    }
    // Tells which end of the selection the cursor is on, which can no longer be seen once the key
    // has moved it.
    extend_start = editable->current_pos == editable->selection_start_pos;
  }
  bool handled = true;
  switch (event->keyval) {
    case kBackSpace:
      if (control)
        kill_word(editable, -1);
      else
        kill_char(editable, -1);
      break;
    case kClear:
      editable->current_pos = 0;
      kill_line(editable, 1);
      break;
    case kInsert:
      if (extend) {
        rux_editable_paste_clipboard(editable);
        // Shift chose the command here, so it must not also stretch the selection over the change
        // in cursor position.
        extend = false;
      } else if (control) {
        rux_editable_copy_clipboard(editable);
      }
      break;
    case kDelete:
      if (control) {
        kill_word(editable, 1);
      } else if (extend) {
        rux_editable_cut_clipboard(editable);
        extend = false;
      } else {
        kill_char(editable, 1);
      }
      break;
    case kHome: editable->current_pos = 0; break;
    case kEnd: editable->current_pos = entry->text_length; break;
    case kLeft:
      if (control)
        move_backward_word(entry);
      else
        move_cursor(editable, -1, 0);
      break;
    case kRight:
      if (control)
        move_forward_word(entry);
      else
        move_cursor(editable, 1, 0);
      break;
    case kReturn: rux_signal_emit_by_name(RUX_OBJECT(widget), "activate"); break;
    case kTab:
    // Reported as unhandled, so the entry neither inserts these keys nor claims them.
    case kEscape: handled = false; break;
    default:
      // Control and Alt combinations are tested before the string, so that the text an event may
      // carry with them is not inserted.
      if (event->keyval >= 0x20 && event->keyval <= 0xff && control) {
        handled = control_action(entry, event->keyval, event->time);
      } else if (event->keyval >= 0x20 && event->keyval <= 0xff && alt) {
        handled = alt_action(entry, event->keyval);
      } else if (event->length > 0 && event->string) {
        // Typed text replaces the selection. The cursor is read only after the deletion, which may
        // have moved it, and is then set from position, which the insertion has moved.
        extend = false;
        rux_editable_delete_selection(editable);
        ilvoint position = ilvoint(editable->current_pos);
        rux_editable_insert_text(editable, event->string, event->length, &position);
        rux_editable_set_position(editable, position);
      } else {
        handled = false;
      }
      break;
  }
  if (handled && RUX_WIDGET_REALIZED(widget) && editable->current_pos != initial_pos) {
    ilvouint32 pos = editable->current_pos;
    // A cursor beyond a bound pushes that bound outwards; one still inside moves the end it
    // started from. With 2 to 5 selected, the cursor at 5 and a step left, pos is 4 and
    // extend_start is false, so the selection shrinks to 2 to 4.
    if (extend) {
      if (pos < editable->selection_start_pos)
        editable->selection_start_pos = pos;
      else if (pos > editable->selection_end_pos)
        editable->selection_end_pos = pos;
      else if (extend_start)
        editable->selection_start_pos = pos;
      else
        editable->selection_end_pos = pos;
    } else {
      // Moving the cursor without extending drops the selection.
      editable->selection_start_pos = 0;
      editable->selection_end_pos = 0;
    }
    // The comparison is passed as the claim flag, so an empty selection passes false.
    rux_editable_claim_selection(
        editable, editable->selection_start_pos != editable->selection_end_pos, event->time);
    adjust_scroll(entry);
    queue_draw(entry);
  }
  return handled;
}

// Windows, size and drawing.

ilvoint text_height(RuxEntry *entry) {
  NoxFont *font = as_widget(entry)->style->font;
  return font->ascent + font->descent;
}

// Input method. The context is made on the text area with the best style
// the method offers of those the entry can draw: over-the-spot needs the
// style's font to be a font set.

bool has_position_style(RuxEditable *editable) {
  // Also false when there is no input context, so callers need no null test before touching
  // ic_attr.
  return editable->ic && (nox_ic_get_style(editable->ic) & NOX_IM_PREEDIT_POSITION);
}

// Must run after the text area exists, since the context is bound to it. Without an input method
// it leaves ic null, and the other input method code tests for that.
void create_input_context(RuxEntry *entry) {
  RuxWidget *widget = as_widget(entry);
  RuxEditable *editable = as_editable(entry);
  if (!nox_im_ready()) return;
  NoxICAttr *attr = nox_ic_attr_new();
  if (!attr) return;
  editable->ic_attr = attr;
  NoxFont *font = widget->style->font;
  bool fontset = font->type == NOX_FONT_FONTSET;
  // The method chooses among these bits only, so the position style is offered just when the font
  // allows it.
  ilvoint supported = NOX_IM_PREEDIT_NONE | NOX_IM_PREEDIT_NOTHING | NOX_IM_STATUS_NONE |
                      NOX_IM_STATUS_NOTHING;
  if (fontset) supported |= NOX_IM_PREEDIT_POSITION;
  attr->style = nox_im_decide_style(NoxIMStyle(supported));
  attr->client_window = entry->text_area;
  ilvoint mask = NOX_IC_ALL_REQ;
  NoxColormap *colormap = rux_widget_get_colormap(widget);
  // The colormap is passed on only when it differs from the default one.
  if (colormap != rux_widget_get_default_colormap()) {
    attr->preedit_colormap = colormap;
    mask |= NOX_IC_PREEDIT_COLORMAP;
  }
  attr->preedit_foreground = widget->style->fg[RUX_STATE_NORMAL];
  attr->preedit_background = widget->style->base[RUX_STATE_NORMAL];
  mask |= NOX_IC_PREEDIT_FOREGROUND | NOX_IC_PREEDIT_BACKGROUND;
  if (attr->style & NOX_IM_PREEDIT_POSITION) {
    if (!fontset) {
      ilvo_warning("over-the-spot style requires fontset");
    } else {
      ilvoint width = 0, height = 0;
      nox_window_get_size(entry->text_area, &width, &height);
      attr->spot_location = {0, ilvoint16(height)};
      attr->preedit_area = {0, 0, ilvouint16(width), ilvouint16(height)};
      attr->preedit_fontset = font;
      mask |= NOX_IC_PREEDIT_POSITION_REQ;
    }
  }
  editable->ic = nox_ic_new(attr, NoxICAttributesType(mask));
  if (!editable->ic) {
    ilvo_warning("Can't create input context.");
    // ic_attr stays allocated here while ic is null, and entry_unrealize frees each of the two on
    // its own.
    return;
  }
  // Adds the events the input method wants to those already selected, which a plain assignment
  // would have lost.
  nox_window_set_events(entry->text_area,
                        NoxEventMask(nox_window_get_events(entry->text_area) |
                                     nox_ic_get_events(editable->ic)));
  // The widget may have had the focus before it was realized, when entry_focus_in found no context
  // to begin.
  if (RUX_WIDGET_HAS_FOCUS(widget)) nox_im_begin(editable->ic, entry->text_area);
}

// Follows the style's colours and font set after a style or state change.
void update_ic_attr(RuxEntry *entry) {
  RuxWidget *widget = as_widget(entry);
  RuxEditable *editable = as_editable(entry);
  if (!editable->ic) return;
  NoxICAttr *attr = editable->ic_attr;
  nox_ic_get_attr(editable->ic, attr,
                  NoxICAttributesType(NOX_IC_PREEDIT_FOREGROUND | NOX_IC_PREEDIT_BACKGROUND |
                                      NOX_IC_PREEDIT_FONTSET));
  // Collects only the attributes that differ from those just read back, so an unchanged style
  // makes no call to set them.
  ilvoint mask = 0;
  RuxStyle *style = widget->style;
  if (attr->preedit_foreground.pixel != style->fg[RUX_STATE_NORMAL].pixel) {
    attr->preedit_foreground = style->fg[RUX_STATE_NORMAL];
    mask |= NOX_IC_PREEDIT_FOREGROUND;
  }
  if (attr->preedit_background.pixel != style->base[RUX_STATE_NORMAL].pixel) {
    attr->preedit_background = style->base[RUX_STATE_NORMAL];
    mask |= NOX_IC_PREEDIT_BACKGROUND;
  }
  if (has_position_style(editable) && style->font->type == NOX_FONT_FONTSET &&
      !nox_font_equal(style->font, attr->preedit_fontset)) {
    attr->preedit_fontset = style->font;
    mask |= NOX_IC_PREEDIT_FONTSET;
  }
  if (mask) nox_ic_set_attr(editable->ic, attr, NoxICAttributesType(mask));
}

void entry_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_ENTRY (widget));
  ilvo_return_if_fail(requisition != NULL);
  RuxStyleClass *klass = widget->style->klass;
  // Each side takes the frame and the inner border: with an xthickness of 2 this is 150 + 2 * (2 +
  // 2) = 158. The height is built the same way around one line of text.
  requisition->width = ilvoint16(kMinTextWidth + 2 * (klass->xthickness + kInnerBorder));
  requisition->height =
      ilvoint16(text_height(as_entry(widget)) + 2 * (klass->ythickness + kInnerBorder));
}

void entry_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_ENTRY (widget));
  ilvo_return_if_fail(allocation != NULL);
  RuxEntry *entry = as_entry(widget);
  // Recorded even before realization, because entry_realize places the windows from it.
  widget->allocation = *allocation;
  if (!RUX_WIDGET_REALIZED(widget)) return;
  RuxRequisition requisition;
  rux_widget_get_child_requisition(widget, &requisition);
  RuxStyleClass *klass = widget->style->klass;
  // The entry keeps its requested height and is centred in a taller allocation: 40 pixels for a
  // request of 22 put it 9 pixels down. The text area inside is kept at least 1 pixel wide and
  // high.
  nox_window_move_resize(widget->window, allocation->x,
                         allocation->y + (allocation->height - requisition.height) / 2,
                         allocation->width, requisition.height);
  nox_window_move_resize(entry->text_area, klass->xthickness, klass->ythickness,
                         std::max(1, ilvoint(allocation->width) - 2 * klass->xthickness),
                         std::max(1, ilvoint(requisition.height) - 2 * klass->ythickness));
  // Must follow the resize, as it reads the new width from the window.
  adjust_scroll(entry);
  RuxEditable *editable = as_editable(entry);
  if (has_position_style(editable)) {
    ilvoint width = 0, height = 0;
    nox_window_get_size(entry->text_area, &width, &height);
    editable->ic_attr->preedit_area.width = ilvouint16(width);
    editable->ic_attr->preedit_area.height = ilvouint16(height);
    nox_ic_set_attr(editable->ic, editable->ic_attr, NOX_IC_PREEDIT_AREA);
  }
}

// Creates the outer window, which carries the frame, and inside it the text area, which carries
// the text. The order matters: the style is attached to a window that must exist, and the input
// context needs both the text area and the attached style.
void entry_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_ENTRY (widget));
  RuxEntry *entry = as_entry(widget);
  RuxEditable *editable = as_editable(entry);
  RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);
  RuxRequisition requisition;
  rux_widget_get_child_requisition(widget, &requisition);
  NoxWindowAttr attributes = {};
  attributes.window_type = NOX_WINDOW_CHILD;
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.x = widget->allocation.x;
  attributes.y = ilvoint16(widget->allocation.y +
                           (widget->allocation.height - requisition.height) / 2);
  attributes.width = ilvoint16(widget->allocation.width);
  attributes.height = requisition.height;
  attributes.visual = rux_widget_get_visual(widget);
  attributes.colormap = rux_widget_get_colormap(widget);
  // Dragging is followed for buttons 1 and 3. Because of the motion hint mask, a motion event may
  // be a mere hint, and entry_motion then asks for the pointer itself.
  attributes.event_mask =
      rux_widget_get_events(widget) | NOX_EXPOSURE_MASK | NOX_BUTTON_PRESS_MASK |
      NOX_BUTTON_RELEASE_MASK | NOX_BUTTON1_MOTION_MASK | NOX_BUTTON3_MOTION_MASK |
      NOX_POINTER_MOTION_HINT_MASK | NOX_ENTER_NOTIFY_MASK | NOX_LEAVE_NOTIFY_MASK |
      NOX_KEY_PRESS_MASK;
  ilvoint mask = NOX_WA_X | NOX_WA_Y | NOX_WA_VISUAL | NOX_WA_COLORMAP;
  widget->window = nox_window_new(rux_widget_get_parent_window(widget), &attributes, mask);
  nox_window_set_user_data(widget->window, entry);
  RuxStyleClass *klass = widget->style->klass;
  // The same attributes serve for the text area; only its place, size and cursor differ.
  attributes.x = ilvoint16(klass->xthickness);
  attributes.y = ilvoint16(klass->ythickness);
  attributes.width = ilvoint16(std::max(1, widget->allocation.width - 2 * klass->xthickness));
  attributes.height = ilvoint16(std::max(1, requisition.height - 2 * klass->ythickness));
  entry->cursor = nox_cursor_new(NOX_XTERM);
  attributes.cursor = entry->cursor;
  entry->text_area = nox_window_new(widget->window, &attributes, mask | NOX_WA_CURSOR);
  nox_window_set_user_data(entry->text_area, entry);
  widget->style = rux_style_attach(widget->style, widget->window);
  nox_window_set_background(widget->window, &widget->style->base[widget->state]);
  nox_window_set_background(entry->text_area, &widget->style->base[widget->state]);
  create_input_context(entry);
  nox_window_show(entry->text_area);
  // A selection set before there was a window can be claimed only now; no event is at hand, so the
  // time is 0.
  if (editable->selection_start_pos != editable->selection_end_pos)
    rux_editable_claim_selection(editable, TRUE, 0);
  // Edits made while unrealized did not maintain the offsets, so they are all computed here.
  recompute_offsets(entry);
}

void entry_unrealize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_ENTRY (widget));
  RuxEntry *entry = as_entry(widget);
  RuxEditable *editable = as_editable(entry);
  // The context goes before the text area it was made for. Clearing the pointers matters because
  // later code tests ic for null and the entry may be realized again.
  if (editable->ic) {
    nox_ic_destroy(editable->ic);
    editable->ic = nullptr;
  }
  if (editable->ic_attr) {
    nox_ic_attr_destroy(editable->ic_attr);
    editable->ic_attr = nullptr;
  }
  if (entry->text_area) {
    nox_window_set_user_data(entry->text_area, nullptr);
    nox_window_destroy(entry->text_area);
    entry->text_area = nullptr;
    nox_cursor_destroy(entry->cursor);
    entry->cursor = nullptr;
  }
  // The base's version comes last, after the resources that belong to the entry itself.
  RUX_WIDGET_CLASS(parent_class)->unrealize(widget);
}

// Draws the frame and the cursor, both of which look different with the focus. The focus handlers
// set or clear the flag before asking for this, since it is read here.
void entry_draw_focus(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_ENTRY (widget));
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  ilvoint x = 0, y = 0, width = 0, height = 0;
  nox_window_get_size(widget->window, &width, &height);
  bool focus = RUX_WIDGET_HAS_FOCUS(widget);
  // The shadow gives up one pixel on each side for the focus line: a 100 by 22 window has its
  // shadow at 1, 1 with 98 by 20, and the focus line around the full area.
  if (focus) {
    x = y = 1;
    width -= 2;
    height -= 2;
  }
  rux_paint_shadow(widget->style, widget->window, RUX_STATE_NORMAL, RUX_SHADOW_IN, nullptr,
                   widget, "entry", x, y, width, height);
  if (focus) {
    nox_window_get_size(widget->window, &width, &height);
    rux_paint_focus(widget->style, widget->window, nullptr, widget, "entry", 0, 0, width - 1,
                    height - 1);
  }
  if (as_editable(as_entry(widget))->editable)
    draw_cursor_on(as_entry(widget), as_entry(widget)->text_area);
}

// Draws the characters from one position up to another in one colour. chars starts at position
// first, not at the start of the text, so from is rebased: with first 10 and from 12, drawing
// starts at chars[2].
void draw_run(RuxEntry *entry, NoxDrawable *drawable, NoxGC *gc, const NoxWChar *chars,
              ilvoint from, ilvoint to, ilvoint first, ilvoint baseline) {
  if (to <= from) return;
  nox_draw_text_wc(drawable, as_widget(entry)->style->font, gc,
                   kInnerBorder + entry->char_offset[from] - entry->scroll_offset, baseline,
                   chars + (from - first), to - from);
}

void draw_text(RuxEntry *entry) {
  // This paint covers whatever the timeout was meant to show, so the timeout is cancelled, even if
  // the widget turns out not to be drawable.
  if (entry->timer) {
    rux_timeout_remove(entry->timer);
    entry->timer = 0;
  }
  RuxWidget *widget = as_widget(entry);
  RuxEditable *editable = as_editable(entry);
  if (!RUX_WIDGET_DRAWABLE(widget) || !entry->text_area) return;
  ilvoint width = 0, height = 0;
  nox_window_get_size(entry->text_area, &width, &height);
  NoxDrawable *drawable = entry->text_area;
  // With the focus, painting goes to an off-screen pixmap and is copied over at the end, so that
  // background, text and cursor appear at once.
  if (RUX_WIDGET_HAS_FOCUS(widget) && entry->text) {
    if (entry->backing_pixmap) {
      ilvoint pw = 0, ph = 0;
      nox_window_get_size(entry->backing_pixmap, &pw, &ph);
      // The pixmap is kept from one paint to the next and replaced only when the text area has
      // changed size.
      if (pw != width || ph != height) {
        nox_pixmap_unref(entry->backing_pixmap);
        entry->backing_pixmap = nullptr;
      }
    }
    if (!entry->backing_pixmap)
      entry->backing_pixmap = nox_pixmap_new(entry->text_area, width, height, -1);
    drawable = entry->backing_pixmap;
  }
  RuxStyle *style = widget->style;
  RuxStateType state = RuxStateType(widget->state);
  rux_paint_flat_box(style, drawable, state, RUX_SHADOW_NONE, nullptr, widget, "entry_bg", 0,
                     0, width, height);
  ilvoint baseline = (height - text_height(entry)) / 2 + style->font->ascent;
  // Only characters that can be seen are drawn. The one at the right edge may be partly visible,
  // so last is moved past it unless the text ends there.
  ilvoint first = find_position(entry, entry->scroll_offset);
  ilvoint last = find_position(entry, entry->scroll_offset + width);
  if (last < entry->text_length) last++;
  RuxStateType selected_state = editable->has_selection ? RUX_STATE_SELECTED : RUX_STATE_ACTIVE;
  ilvoint sel_start = ilvoint(std::min(editable->selection_start_pos, editable->selection_end_pos));
  ilvoint sel_end = ilvoint(std::max(editable->selection_start_pos, editable->selection_end_pos));
  // Clamping to the visible range keeps the three runs below inside chars, and makes a selection
  // that is scrolled out of view empty.
  sel_start = std::clamp(sel_start, first, last);
  sel_end = std::clamp(sel_end, first, last);
  std::vector<NoxWChar> stars;
  const NoxWChar *chars = entry->text + first;
  if (!editable->visible) {
    // Only the visible stretch is filled with asterisks, and char_offset was measured with the
    // same asterisk width, so positions agree.
    stars.assign(size_t(last - first), NoxWChar('*'));
    chars = stars.data();
  }
  // The text is painted in three runs: before, inside and after the selection. With an empty
  // selection the first and last meet, and draw_run skips those of no length.
  draw_run(entry, drawable, style->fg_gc[state], chars, first, sel_start, first, baseline);
  if (sel_start < sel_end) {
    rux_paint_flat_box(style, drawable, selected_state, RUX_SHADOW_NONE, nullptr, widget, "text",
                       kInnerBorder + entry->char_offset[sel_start] - entry->scroll_offset,
                       kInnerBorder, entry->char_offset[sel_end] - entry->char_offset[sel_start],
                       height - 4);
    draw_run(entry, drawable, style->fg_gc[selected_state], chars, sel_start, sel_end, first,
             baseline);
  }
  draw_run(entry, drawable, style->fg_gc[state], chars, sel_end, last, first, baseline);
  // Drawn last and on the same drawable, so that neither the background nor the text covers it.
  if (editable->editable) draw_cursor_on(entry, drawable);
  if (drawable != entry->text_area)
    nox_draw_pixmap(entry->text_area, style->fg_gc[RUX_STATE_NORMAL], drawable, 0, 0, 0, 0,
                    width, height);
}

// Draws the cursor as a line only with the focus and no selection. In other cases it paints the
// background over the line's place. It may be called on the text area or on the pixmap, and takes
// the size from the text area in both cases.
void draw_cursor_on(RuxEntry *entry, NoxDrawable *drawable) {
  RuxWidget *widget = as_widget(entry);
  RuxEditable *editable = as_editable(entry);
  if (!RUX_WIDGET_DRAWABLE(widget) || !drawable) return;
  ilvoint width = 0, height = 0;
  nox_window_get_size(entry->text_area, &width, &height);
  RuxStyle *style = widget->style;
  ilvoint x = kInnerBorder + entry->char_offset[editable->current_pos] - entry->scroll_offset;
  bool empty = editable->selection_start_pos == editable->selection_end_pos;
  if (RUX_WIDGET_HAS_FOCUS(widget) && empty) {
    nox_draw_line(drawable, style->fg_gc[RUX_STATE_NORMAL], x, kInnerBorder, x,
                  height - kInnerBorder);
  } else {
    RuxStateType state = RuxStateType(widget->state);
    rux_paint_flat_box(style, drawable, state, RUX_SHADOW_NONE, nullptr, widget, "entry_bg", x,
                       kInnerBorder, 1, height - kInnerBorder);
    // The background strip cuts into the character to the right of the cursor, so that character
    // is drawn again, as an asterisk when the text is hidden.
    if (editable->current_pos < entry->text_length && empty) {
      NoxWChar c = editable->visible ? entry->text[editable->current_pos] : NoxWChar('*');
      ilvoint baseline = (height - text_height(entry)) / 2 + style->font->ascent;
      nox_draw_text_wc(drawable, style->font, style->fg_gc[state], x, baseline, &c, 1);
    }
  }
  // The input method shows its preedit text at the cursor.
  if (RUX_WIDGET_HAS_FOCUS(widget) && nox_im_ready() && has_position_style(editable)) {
    // The spot is the text baseline at the cursor. With height 20, ascent 11 and descent 3 this is
    // (20 + 11 - 3 + 1) / 2 = 14, the same as the baseline draw_text computes.
    editable->ic_attr->spot_location = {
        ilvoint16(x), ilvoint16((height + style->font->ascent - style->font->descent + 1) / 2)};
    nox_ic_set_attr(editable->ic, editable->ic_attr, NOX_IC_SPOT_LOCATION);
  }
}

// The area is only checked for null; frame and text are repainted in full.
void entry_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_ENTRY (widget));
  ilvo_return_if_fail(area != NULL);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  rux_widget_draw_focus(widget);
  draw_text(as_entry(widget));
}

ilvoint entry_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_ENTRY (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxEntry *entry = as_entry(widget);
  // Each window repaints just its own content: the frame for the outer one, the text for the inner
  // one.
  if (event->window == widget->window)
    rux_widget_draw_focus(widget);
  else if (event->window == entry->text_area)
    draw_text(entry);
  return FALSE;
}

// Pointer.

bool owns_primary(RuxEntry *entry) {
  RuxWidget *widget = as_widget(entry);
  return widget->window && nox_selection_owner_get(NOX_SELECTION_PRIMARY) == widget->window;
}

ilvoint entry_button_press(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_ENTRY (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxEntry *entry = as_entry(widget);
  RuxEditable *editable = as_editable(entry);
  // Interned on the first press and kept for all entries, for the paste request below.
  if (!ctext_atom) ctext_atom = nox_atom_intern("COMPOUND_TEXT", FALSE);
  // While one button is held, presses of others are ignored, so a drag keeps the button it began
  // with.
  if (entry->button && event->button != entry->button) return FALSE;
  entry->button = event->button;
  if (!RUX_WIDGET_HAS_FOCUS(widget)) rux_widget_grab_focus(widget);
  ilvoint pointer = find_position(entry, ilvoint(event->x) + entry->scroll_offset);
  if (event->button == 1) {
    if (event->type == NOX_BUTTON_PRESS) {
      rux_grab_add(widget);
      editable->has_selection = TRUE;
      // The press sets an empty selection at the pointer; entry_motion then moves the end, and the
      // release decides about PRIMARY.
      editable->selection_start_pos = editable->selection_end_pos = ilvouint32(pointer);
      editable->current_pos = ilvouint32(pointer);
    } else {
      ilvouint32 start, end;
      // A double click goes back to the word's start and then forward to its end. In "foo bar" a
      // cursor at 5 gives 4 and then 7. The remaining case, a triple click, selects all the text.
      if (event->type == NOX_2BUTTON_PRESS) {
        move_backward_word(entry);
        start = editable->current_pos;
        move_forward_word(entry);
        end = editable->current_pos;
      } else {
        start = 0;
        end = entry->text_length;
        editable->current_pos = end;
      }
      editable->selection_start_pos = start;
      editable->selection_end_pos = end;
      editable->has_selection = TRUE;
      if (start != end) rux_editable_claim_selection(editable, TRUE, event->time);
    }
    queue_draw(entry);
  } else if (event->type == NOX_BUTTON_PRESS) {
    if (event->button == 2 && editable->editable) {
      // The cursor stays where it was only if there is a selection whose has_selection flag is
      // off; otherwise the paste goes to the pointer.
      if (editable->selection_start_pos == editable->selection_end_pos || editable->has_selection)
        editable->current_pos = ilvouint32(pointer);
      rux_selection_convert(widget, NOX_SELECTION_PRIMARY, ctext_atom, event->time);
    } else {
      rux_grab_add(widget);
      editable->selection_start_pos = editable->selection_end_pos = ilvouint32(pointer);
      editable->current_pos = ilvouint32(pointer);
      // A drag with button 3 selects without PRIMARY, so draw_text shows it in the ACTIVE colours,
      // and PRIMARY is given up if this entry held it.
      editable->has_selection = FALSE;
      if (owns_primary(entry)) rux_selection_owner_set(nullptr, NOX_SELECTION_PRIMARY, event->time);
      queue_draw(entry);
    }
  }
  return FALSE;
}

ilvoint entry_motion(RuxWidget *widget, NoxEventMotion *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_ENTRY (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxEntry *entry = as_entry(widget);
  RuxEditable *editable = as_editable(entry);
  if (!entry->button) return FALSE;
  ilvoint x = ilvoint(event->x);
  // A hint carries no position to rely on, and another window has other coordinates, so the
  // pointer is asked for relative to the text area.
  if (event->is_hint || event->window != entry->text_area) {
    ilvoint y = 0;
    nox_window_get_pointer(entry->text_area, &x, &y, nullptr);
  }
  ilvoint pos = find_position(entry, x + entry->scroll_offset);
  // Only the end follows the pointer. Dragging left from the press leaves it below the start,
  // which draw_text allows for.
  editable->selection_end_pos = ilvouint32(pos);
  editable->current_pos = ilvouint32(pos);
  // Brings the cursor into view, so dragging past an edge scrolls the text.
  adjust_scroll(entry);
  queue_draw(entry);
  return FALSE;
}

ilvoint entry_button_release(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_ENTRY (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxEntry *entry = as_entry(widget);
  RuxEditable *editable = as_editable(entry);
  // Only the release of the button that began the action ends it.
  if (entry->button != event->button) return FALSE;
  entry->button = 0;
  if (event->button == 1) {
    rux_grab_remove(widget);
    // Off until ownership is granted: if the claim fails, the bounds stay but the selection is
    // redrawn in the ACTIVE colours.
    editable->has_selection = FALSE;
    if (editable->selection_start_pos != editable->selection_end_pos) {
      if (rux_selection_owner_set(widget, NOX_SELECTION_PRIMARY, event->time))
        editable->has_selection = TRUE;
      else
        queue_draw(entry);
    } else if (owns_primary(entry)) {
      rux_selection_owner_set(nullptr, NOX_SELECTION_PRIMARY, event->time);
    }
  } else if (event->button == 3) {
    rux_grab_remove(widget);
  }
  return FALSE;
}

// Focus, style and state.

ilvoint entry_focus_in(RuxWidget *widget, NoxEventFocus *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_ENTRY (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RUX_WIDGET_SET_FLAGS(widget, RUX_HAS_FOCUS);
  rux_widget_draw_focus(widget);
  RuxEntry *entry = as_entry(widget);
  // The input method is started for the text area and stopped again by entry_focus_out.
  if (as_editable(entry)->ic) nox_im_begin(as_editable(entry)->ic, entry->text_area);
  return FALSE;
}

ilvoint entry_focus_out(RuxWidget *widget, NoxEventFocus *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_ENTRY (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_HAS_FOCUS);
  rux_widget_draw_focus(widget);
  nox_im_end();
  return FALSE;
}

void set_backgrounds(RuxEntry *entry) {
  RuxWidget *widget = as_widget(entry);
  nox_window_set_background(widget->window, &widget->style->base[widget->state]);
  nox_window_set_background(entry->text_area, &widget->style->base[widget->state]);
}

void entry_style_set(RuxWidget *widget, RuxStyle *previous_style) {
  RuxEntry *entry = as_entry(widget);
  // For a first style or an unrealized entry there are no windows or offsets to update;
  // entry_realize deals with those.
  if (!previous_style || !RUX_WIDGET_REALIZED(widget)) return;
  // The first visible character is found with the old offsets, before they are replaced, so that
  // it stays first in the new font. If character 5 goes from pixel 40 to pixel 50, the scroll
  // offset becomes 50.
  ilvoint first = find_position(entry, entry->scroll_offset);
  recompute_offsets(entry);
  entry->scroll_offset = entry->char_offset[first];
  adjust_scroll(entry);
  set_backgrounds(entry);
  update_ic_attr(entry);
}

// The background depends on the state, so both windows get the new one before the redraw is
// queued.
void entry_state_changed(RuxWidget *widget, RuxStateType) {
  if (!RUX_WIDGET_REALIZED(widget)) return;
  set_backgrounds(as_entry(widget));
  update_ic_attr(as_entry(widget));
  if (RUX_WIDGET_DRAWABLE(widget)) rux_widget_queue_clear(widget);
}

// Object.

void entry_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxEntry *entry = as_entry(object);
  switch (arg_id) {
    case ARG_MAX_LENGTH:
      rux_entry_set_max_length(entry, ilvouint16(RUX_VALUE_UINT(*arg) & 0xffff));
      break;
    case ARG_VISIBILITY: rux_entry_set_visibility(entry, RUX_VALUE_BOOL(*arg)); break;
    default: break;
  }
}

void entry_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxEntry *entry = as_entry(object);
  switch (arg_id) {
    case ARG_MAX_LENGTH: RUX_VALUE_UINT(*arg) = entry->text_max_length; break;
    case ARG_VISIBILITY: RUX_VALUE_BOOL(*arg) = as_editable(entry)->visible; break;
    // An unknown argument is reported through its type, as there is no return value.
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

void entry_finalize(RuxObject *object) {
  RuxEntry *entry = as_entry(object);
  // The timeout holds a plain pointer to this entry, so it must be gone before the memory is.
  if (entry->timer) {
    rux_timeout_remove(entry->timer);
    entry->timer = 0;
  }
  entry->text_size = 0;
  ilvo_free(entry->text);
  entry->text = nullptr;
  ilvo_free(entry->char_offset);
  entry->char_offset = nullptr;
  ilvo_free(entry->text_mbs);
  entry->text_mbs = nullptr;
  if (entry->backing_pixmap) nox_pixmap_unref(entry->backing_pixmap);
  entry->backing_pixmap = nullptr;
  RUX_OBJECT_CLASS(parent_class)->finalize(object);
}

void entry_class_init(ilvopointer klass) {
  // One class pointer is viewed at each level of the hierarchy, which works because every class
  // struct begins with its parent's.
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *editable_class = static_cast<RuxEditableClass *>(klass);
  parent_class = static_cast<RuxEditableClass *>(rux_type_class(RUX_TYPE_EDITABLE));
  rux_object_add_arg_type("RuxEntry::max_length", RUX_TYPE_UINT, RUX_ARG_READWRITE,
                          ARG_MAX_LENGTH);
  rux_object_add_arg_type("RuxEntry::visibility", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                          ARG_VISIBILITY);
  object_class->set_arg = entry_set_arg;
  object_class->get_arg = entry_get_arg;
  object_class->finalize = entry_finalize;
  widget_class->realize = entry_realize;
  widget_class->unrealize = entry_unrealize;
  widget_class->draw_focus = entry_draw_focus;
  widget_class->size_request = entry_size_request;
  widget_class->size_allocate = entry_size_allocate;
  widget_class->draw = entry_draw;
  widget_class->expose_event = entry_expose;
  widget_class->button_press_event = entry_button_press;
  widget_class->button_release_event = entry_button_release;
  widget_class->motion_notify_event = entry_motion;
  widget_class->key_press_event = entry_key_press;
  widget_class->focus_in_event = entry_focus_in;
  widget_class->focus_out_event = entry_focus_out;
  widget_class->style_set = entry_style_set;
  widget_class->state_changed = entry_state_changed;
  editable_class->changed = changed;
  editable_class->insert_text = insert_text;
  editable_class->delete_text = delete_text;
  editable_class->move_cursor = move_cursor;
  editable_class->move_word = move_word;
  editable_class->move_to_column = move_to_column;
  editable_class->kill_char = kill_char;
  editable_class->kill_word = kill_word;
  editable_class->kill_line = kill_line;
  editable_class->update_text = update_text;
  editable_class->get_chars = get_chars;
  editable_class->set_selection = set_selection;
  editable_class->set_position = slot_set_position;
}

void entry_init(ilvopointer object, ilvopointer) {
  RuxEntry *entry = as_entry(object);
  RUX_WIDGET_SET_FLAGS(as_widget(entry), RUX_CAN_FOCUS);
  entry->visible = TRUE;
  entry->text_mbs_stale = TRUE;
  // Gives the entry its arrays from the start, so that the text is never null in a live entry and
  // there is a slot for the terminator.
  grow_text(entry);
}

}  // namespace

// The type is registered on the first call and its number kept for later ones.
RuxType rux_entry_get_type(void) {
  static RuxType entry_type = 0;
  if (!entry_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxEntry";
    info.object_size = sizeof(RuxEntry);
    info.class_size = sizeof(RuxEntryClass);
    info.class_init_func = entry_class_init;
    info.object_init_func = entry_init;
    entry_type = rux_type_unique(RUX_TYPE_EDITABLE, &info);
  }
  return entry_type;
}

RuxWidget *rux_entry_new(void) { return rux_widget_new(rux_entry_get_type(), NULL); }

RuxWidget *rux_entry_new_with_max_length(ilvouint16 max) {
  RuxWidget *widget = rux_entry_new();
  // The field can be set directly, as a new entry has no text to shorten.
  as_entry(widget)->text_max_length = max;
  return widget;
}

void rux_entry_set_text(RuxEntry *entry, const ilvochar *text) {
  ilvo_return_if_fail(entry != NULL);
  ilvo_return_if_fail(RUX_IS_ENTRY (entry));
  ilvo_return_if_fail(text != NULL);
  RuxEditable *editable = as_editable(entry);
  // Clears the text through the entry's own handler, while the insertion goes through the base's
  // function. Deleting first also matters for the length limit, which would otherwise count the
  // old text.
  delete_text(editable, 0, entry->text_length);
  ilvoint position = 0;
  rux_editable_insert_text(editable, text, ilvoint(std::strlen(text)), &position);
  // Inserting does not move the cursor and may have shifted the selection bounds, so both are set
  // afterwards.
  editable->current_pos = ilvouint32(position);
  editable->selection_start_pos = editable->selection_end_pos = 0;
  // Painting at once also cancels the redraw queued by the two edits.
  if (RUX_WIDGET_DRAWABLE(as_widget(entry))) draw_text(entry);
}

void rux_entry_append_text(RuxEntry *entry, const ilvochar *text) {
  ilvo_return_if_fail(entry != NULL);
  ilvo_return_if_fail(RUX_IS_ENTRY (entry));
  ilvo_return_if_fail(text != NULL);
  ilvoint position = entry->text_length;
  rux_editable_insert_text(as_editable(entry), text, ilvoint(std::strlen(text)), &position);
  // If the limit let nothing in, position is still the old end of the text and the cursor goes
  // there.
  rux_entry_set_position(entry, position);
}

void rux_entry_prepend_text(RuxEntry *entry, const ilvochar *text) {
  ilvo_return_if_fail(entry != NULL);
  ilvo_return_if_fail(RUX_IS_ENTRY (entry));
  ilvo_return_if_fail(text != NULL);
  ilvoint position = 0;
  rux_editable_insert_text(as_editable(entry), text, ilvoint(std::strlen(text)), &position);
  // Position now lies just after the new text, which is where the cursor goes.
  rux_entry_set_position(entry, position);
}

// Moves the cursor and scrolls it into view; the selection is left as it is.
void rux_entry_set_position(RuxEntry *entry, ilvoint position) {
  ilvo_return_if_fail(entry != NULL);
  ilvo_return_if_fail(RUX_IS_ENTRY (entry));
  // Anything outside the text, below -1 included, means its end.
  if (position < 0 || position > entry->text_length) position = entry->text_length;
  as_editable(entry)->current_pos = ilvouint32(position);
  adjust_scroll(entry);
}

// Returns a string owned by the entry, which the caller must not free. It stays valid until the
// first call after a later edit, when it is freed and rebuilt.
const ilvochar *rux_entry_get_text(RuxEntry *entry) {
  ilvo_return_val_if_fail(entry != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_ENTRY (entry), NULL);
  if (entry->text_mbs_stale) {
    ilvo_free(entry->text_mbs);
    entry->text_mbs = entry->text ? get_chars(as_editable(entry), 0, -1) : nullptr;
    // Text that cannot be converted gives an empty string, so a valid entry does not return null.
    if (!entry->text_mbs) entry->text_mbs = static_cast<ilvochar *>(ilvo_malloc0(1));
    entry->text_mbs_stale = FALSE;
  }
  return entry->text_mbs;
}

void rux_entry_select_region(RuxEntry *entry, ilvoint start, ilvoint end) {
  ilvo_return_if_fail(entry != NULL);
  ilvo_return_if_fail(RUX_IS_ENTRY (entry));
  rux_editable_select_region(as_editable(entry), start, end);
}

void rux_entry_set_visibility(RuxEntry *entry, ilvoboolean visible) {
  ilvo_return_if_fail(entry != NULL);
  ilvo_return_if_fail(RUX_IS_ENTRY (entry));
  entry->visible = visible != FALSE;
  as_editable(entry)->visible = visible != FALSE;
  // Characters and asterisks differ in width, so each offset changes. An unrealized entry has this
  // done by entry_realize.
  if (RUX_WIDGET_REALIZED(as_widget(entry))) recompute_offsets(entry);
  rux_widget_queue_draw(as_widget(entry));
}

void rux_entry_set_editable(RuxEntry *entry, ilvoboolean editable) {
  ilvo_return_if_fail(entry != NULL);
  ilvo_return_if_fail(RUX_IS_ENTRY (entry));
  rux_editable_set_editable(as_editable(entry), editable);
}

void rux_entry_set_max_length(RuxEntry *entry, ilvouint16 max) {
  ilvo_return_if_fail(entry != NULL);
  ilvo_return_if_fail(RUX_IS_ENTRY (entry));
  // Text over the new limit loses its end: with 10 characters and a maximum of 6, those from 6 on
  // are deleted. A maximum of 0 removes nothing and leaves kMaxChars as the limit.
  if (max && entry->text_length > max) rux_editable_delete_text(as_editable(entry), max, -1);
  entry->text_max_length = max;
}
