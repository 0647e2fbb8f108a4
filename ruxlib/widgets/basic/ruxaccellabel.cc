// The accelerator label: the accelerator text built from the accelerator
// widget's entries, the idle that rebuilds it after they change, and the
// drawing of both texts.
#include "ruxlib/widgets/basic/ruxaccellabel.h"

#include <ctype.h>

#include <string>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvostrfuncs.h>

#include "ruxlib/core/ruxmain.h"
#include "ruxlib/core/ruxmainprivate.h"

namespace {

// Builds one string from the visible accelerators of a watched widget and draws it to the right of
// an ordinary label. Signals from that widget only schedule an idle; the idle runs the refetch,
// which replaces accel_text and queues a resize, and the next size request measures the new text.
// The expose handler then uses that width to decide whether both texts fit. The watched widget's
// reference, its two signal connections and the pending idle belong together: the setter gives up
// all three before it takes another widget, and destroy uses the same path by passing null.
enum { ARG_0, ARG_ACCEL_WIDGET };

// Before the resize idle, so that a changed text is measured in the same
// main-loop turn.
constexpr ilvoint kRefetchPriority = 100;

RuxLabelClass *parent_class = nullptr;

RuxAccelLabel *as_accel_label(ilvopointer object) { return static_cast<RuxAccelLabel *>(object); }
RuxWidget *as_widget(RuxAccelLabel *accel_label) {
  return reinterpret_cast<RuxWidget *>(accel_label);
}
RuxObjectClass *parent_object_class() { return reinterpret_cast<RuxObjectClass *>(parent_class); }
RuxWidgetClass *parent_widget_class() { return reinterpret_cast<RuxWidgetClass *>(parent_class); }

RuxAccelLabelClass *class_of(RuxAccelLabel *accel_label) {
  return reinterpret_cast<RuxAccelLabelClass *>(RUX_OBJECT(accel_label)->klass);
}

// The lock is held for the whole rebuild. The refetch clears refetch_idle before it returns, so a
// signal that comes later can queue a new idle.
ilvoint refetch_in_idle(ilvopointer data) {
  RuxGlobalLock lock;
  return rux_accel_label_refetch(as_accel_label(data));
}

// Folds a burst of changes into one rebuild: while refetch_idle is non-zero, further calls do
// nothing. Three accelerators added before the idle runs lead to one refetch, which reads all
// three.
void queue_refetch(RuxAccelLabel *accel_label) {
  ilvo_return_if_fail(accel_label != NULL);
  ilvo_return_if_fail(RUX_IS_ACCEL_LABEL (accel_label));
  if (accel_label->refetch_idle == 0)
    accel_label->refetch_idle =
        rux_idle_add_priority(kRefetchPriority, refetch_in_idle, accel_label);
}

// Handlers of the accelerator widget's signals, connected with the label
// in the object's place.
void accelerator_added(RuxObject *accel_label, ilvoint, ilvopointer, ilvoint, ilvoint, ilvoint,
                       ilvopointer) {
  // The details of the signal are ignored, because the refetch reads the whole entry list again.
  queue_refetch(as_accel_label(accel_label));
}

void accelerator_removed(RuxObject *accel_label, ilvopointer, ilvoint, ilvoint, ilvopointer) {
  queue_refetch(as_accel_label(accel_label));
}

// The runtime library's upper case, as a one-byte character.
void append_upper(std::string &text, ilvouint character) {
  // A zero would be stored inside the string and cut the text short when c_str() is copied, so it
  // is dropped. Callers pass 0 to 255, which toupper accepts; 'q' becomes 'Q'.
  if (character != 0) text += char(toupper(int(character)));
}

// Chooses between the character itself and the key's name. Code 128 always goes by name, and 129
// to 255 do so when latin1_direct is off. A blank is spelled out because it could not be seen in
// the text.
void append_key(std::string &text, const RuxAccelLabelClass *klass, ilvouint key) {
  if (key < 128 || (key > 128 && key <= 255 && klass->latin1_direct)) {
    if (key == ' ')
      text += "Space";
    else if (key == '\\')
      text += "Backslash";
    else
      append_upper(text, key);
    return;
  }
  // The name is asked for without modifiers, since append_entry has already written them.
  ilvochar *name = rux_accelerator_name(key, NoxModifierType(0));
  // A one-character name is treated like a direct key and upper-cased. The cast to ilvouchar keeps
  // a byte above 127 from reaching toupper as a negative number.
  if (name[0] && !name[1])
    append_upper(text, ilvouchar(name[0]));
  else
    text += name;
  ilvo_free(name);
}

// One accelerator: "<:signal:>" when its signal is shown, the modifiers,
// then the key.
void append_entry(std::string &text, const RuxAccelLabelClass *klass, const RuxAccelEntry *entry) {
  // No blank follows the closing mark, so a signal named "activate" on Control and Q reads
  // "<:activate:>Ctl+Q".
  if (entry->accel_flags & RUX_ACCEL_SIGNAL_VISIBLE) {
    text += klass->signal_open;
    text += rux_signal_name(entry->signal_id);
    text += klass->signal_close;
  }
  struct Modifier {
    ilvouint mask;
    const ilvochar *name;
  };
  // The order of this table is the order in the text, whatever the mask values are. Modifier bits
  // outside these three are not shown.
  const Modifier modifiers[] = {{NOX_SHIFT_MASK, klass->shift_text},
                                {NOX_CONTROL_MASK, klass->control_text},
                                {NOX_MOD1_MASK, klass->alt_text}};
  // Tells whether a modifier has been written: the joiner goes before each later modifier and once
  // more before the key. A key without modifiers stands alone, as in "Q".
  bool any = false;
  for (const Modifier &modifier : modifiers) {
    if (!(entry->accelerator_mods & modifier.mask)) continue;
    if (any) text += klass->modifier_joiner;
    text += modifier.name;
    any = true;
  }
  if (any) text += klass->modifier_joiner;
  append_key(text, klass, entry->accelerator_key);
}

void accel_label_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_ACCEL_LABEL (widget));
  ilvo_return_if_fail(requisition != NULL);
  parent_widget_class()->size_request(widget, requisition);
  RuxAccelLabel *accel_label = as_accel_label(widget);
  // Measured with the same font that the expose handler draws with. The text is a string even on a
  // new label, because the init function has run a refetch. Until this line runs,
  // rux_accel_label_get_accel_width still answers for the earlier text.
  accel_label->accel_text_width =
      ilvouint16(nox_string_width(widget->style->font, accel_label->accel_text));
}

ilvoint accel_label_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_ACCEL_LABEL (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_DRAWABLE(widget)) return TRUE;
  RuxAccelLabel *accel_label = as_accel_label(widget);
  ilvouint accel_width = rux_accel_label_get_accel_width(accel_label);
  RuxAllocation &allocation = widget->allocation;
  // With a request of 80, a text of 40 and a gap of 3, both texts need 123 pixels: an allocation
  // of 122 shows the label alone, 123 shows both.
  if (allocation.width < ilvouint(widget->requisition.width) + accel_width) {
    parent_widget_class()->expose_event(widget, event);
    return TRUE;
  }
  // The label text goes to the left of the room kept for the accelerators.
  allocation.width = ilvouint16(allocation.width - accel_width);
  parent_widget_class()->expose_event(widget, event);
  // The reference points at the widget's own allocation, so the width must be restored before the
  // position below is computed and before other code reads it. For 200 pixels and an accelerator
  // room of 43, the parent's handler sees 157.
  allocation.width = ilvouint16(allocation.width + accel_width);

  const RuxMisc &misc = accel_label->label.misc;
  NoxFont *font = widget->style->font;
  // Counted back from the right edge: an allocation at 10 with width 200, xpad 2 and accel_width
  // 43 starts the text at 165.
  ilvoint x = allocation.x + ilvoint(allocation.width) - misc.xpad - ilvoint(accel_width);
  // Blends the top and bottom positions by yalign, then adds the ascent to get from the top of the
  // text to its baseline. At y 0, with height 30, a request of 20, no padding, yalign 0.5 and
  // ascent 10, this is 5 + 10 + 1.5, cut to 16.
  ilvoint y = ilvoint((1.0 - misc.yalign) * allocation.y +
                      misc.yalign * (allocation.y + ilvoint(allocation.height) -
                                     (widget->requisition.height - 2 * misc.ypad)) +
                      font->ascent + 1.5);
  // The white copy, one pixel right and down, is drawn first so that the normal text lies over it.
  if (widget->state == RUX_STATE_INSENSITIVE)
    nox_draw_string(widget->window, font, widget->style->white_gc, x + 1, y + 1,
                    accel_label->accel_text);
  nox_draw_string(widget->window, font, widget->style->fg_gc[widget->state], x, y,
                  accel_label->accel_text);
  return TRUE;
}

void accel_label_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  // Goes through the setter, so writing the argument also moves the reference and the signal
  // connections.
  if (arg_id == ARG_ACCEL_WIDGET)
    rux_accel_label_set_accel_widget(as_accel_label(object),
                                     reinterpret_cast<RuxWidget *>(RUX_VALUE_OBJECT(*arg)));
}

void accel_label_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  // The widget is handed out without an added reference.
  if (arg_id == ARG_ACCEL_WIDGET)
    RUX_VALUE_OBJECT(*arg) = RUX_OBJECT(as_accel_label(object)->accel_widget);
  else
    arg->type = RUX_TYPE_INVALID;
}

// The widget is given up here and not in finalize, so that its signals and a pending idle, which
// holds a plain pointer to the label, are gone while the label still exists. A repeated destroy
// finds accel_widget null, and the setter returns at once.
void accel_label_destroy(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_ACCEL_LABEL (object));
  rux_accel_label_set_accel_widget(as_accel_label(object), nullptr);
  parent_object_class()->destroy(object);
}

void accel_label_finalize(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_ACCEL_LABEL (object));
  RuxAccelLabel *accel_label = as_accel_label(object);
  // The text outlives destroy and is freed only here, so a label already destroyed but still
  // referenced keeps a valid string.
  ilvo_free(accel_label->accel_text);
  accel_label->accel_text = nullptr;
  parent_object_class()->finalize(object);
}

void accel_label_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *accel_label_class = static_cast<RuxAccelLabelClass *>(klass);
  // Must be set before an instance is used: the size request, expose, destroy and finalize
  // handlers all call the parent's version through it.
  parent_class = static_cast<RuxLabelClass *>(rux_type_class(RUX_TYPE_LABEL));
  rux_object_add_arg_type("RuxAccelLabel::accel_widget", RUX_TYPE_WIDGET, RUX_ARG_READWRITE,
                          ARG_ACCEL_WIDGET);
  object_class->set_arg = accel_label_set_arg;
  object_class->get_arg = accel_label_get_arg;
  object_class->destroy = accel_label_destroy;
  object_class->finalize = accel_label_finalize;
  widget_class->size_request = accel_label_size_request;
  widget_class->expose_event = accel_label_expose;
  accel_label_class->signal_open = ilvo_strdup("<:");
  accel_label_class->signal_close = ilvo_strdup(":>");
  accel_label_class->shift_text = ilvo_strdup("Shft");
  accel_label_class->control_text = ilvo_strdup("Ctl");
  accel_label_class->alt_text = ilvo_strdup("Alt");
  accel_label_class->modifier_joiner = ilvo_strdup("+");
  accel_label_class->entry_joiner = ilvo_strdup(" / ");
  accel_label_class->latin1_direct = TRUE;
}

void accel_label_init(ilvopointer object, ilvopointer) {
  RuxAccelLabel *accel_label = as_accel_label(object);
  // The fields are set before the refetch at the end, which frees accel_text and tests
  // refetch_idle.
  accel_label->refetch_idle = 0;
  accel_label->accel_gap = 3;
  accel_label->accel_widget = nullptr;
  accel_label->accel_text = nullptr;
  accel_label->accel_text_width = 0;
  // With no widget set this stores an empty string, so measuring and drawing never meet a null
  // text.
  rux_accel_label_refetch(accel_label);
}

}  // namespace

RuxType rux_accel_label_get_type(void) {
  static RuxType accel_label_type = 0;
  // Registers the type on the first call; later calls answer the stored id.
  if (!accel_label_type) {
    RuxTypeInfo accel_label_info = {};
    accel_label_info.type_name = "RuxAccelLabel";
    accel_label_info.object_size = sizeof(RuxAccelLabel);
    accel_label_info.class_size = sizeof(RuxAccelLabelClass);
    accel_label_info.class_init_func = accel_label_class_init;
    accel_label_info.object_init_func = accel_label_init;
    accel_label_type = rux_type_unique(RUX_TYPE_LABEL, &accel_label_info);
  }
  return accel_label_type;
}

RuxWidget *rux_accel_label_new(const ilvochar *string) {
  ilvo_return_val_if_fail(string != NULL, NULL);
  RuxAccelLabel *accel_label = as_accel_label(rux_type_new(rux_accel_label_get_type()));
  rux_label_set_text(&accel_label->label, string);
  return as_widget(accel_label);
}

ilvouint rux_accel_label_get_accel_width(RuxAccelLabel *accel_label) {
  ilvo_return_val_if_fail(accel_label != NULL, 0);
  ilvo_return_val_if_fail(RUX_IS_ACCEL_LABEL (accel_label), 0);
  // The gap is dropped together with the text: 40 pixels of text and a gap of 3 give 43, but no
  // text gives 0 and not 3.
  if (accel_label->accel_text_width == 0) return 0;
  return accel_label->accel_text_width + accel_label->accel_gap;
}

void rux_accel_label_set_accel_widget(RuxAccelLabel *accel_label, RuxWidget *accel_widget) {
  ilvo_return_if_fail(accel_label != NULL);
  ilvo_return_if_fail(RUX_IS_ACCEL_LABEL (accel_label));
  if (accel_widget) ilvo_return_if_fail(RUX_IS_WIDGET (accel_widget));
  // Setting the same widget again must stop here, or its two handlers would be taken down and
  // connected anew for nothing.
  if (accel_widget == accel_label->accel_widget) return;
  if (RuxWidget *old = accel_label->accel_widget) {
    // The handlers are found by function and label together, so other labels watching the same
    // widget keep theirs. This comes before the unref, which may release the widget.
    rux_signal_disconnect_by_func(RUX_OBJECT(old), RUX_SIGNAL_FUNC(accelerator_added),
                                  accel_label);
    rux_signal_disconnect_by_func(RUX_OBJECT(old), RUX_SIGNAL_FUNC(accelerator_removed),
                                  accel_label);
    rux_widget_unref(old);
  }
  // A rebuild queued by the former widget's signals is no longer wanted.
  if (accel_label->refetch_idle) {
    rux_idle_remove(accel_label->refetch_idle);
    accel_label->refetch_idle = 0;
  }
  // Neither a new widget nor null rebuilds the text here. Accelerators the widget already has
  // appear after its next signal or a direct refetch.
  accel_label->accel_widget = accel_widget;
  if (!accel_widget) return;
  rux_widget_ref(accel_widget);
  rux_signal_connect_object_after(RUX_OBJECT(accel_widget), "add-accelerator",
                                  RUX_SIGNAL_FUNC(accelerator_added), RUX_OBJECT(accel_label));
  rux_signal_connect_object_after(RUX_OBJECT(accel_widget), "remove-accelerator",
                                  RUX_SIGNAL_FUNC(accelerator_removed), RUX_OBJECT(accel_label));
}

ilvoboolean rux_accel_label_refetch(RuxAccelLabel *accel_label) {
  ilvo_return_val_if_fail(accel_label != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_ACCEL_LABEL (accel_label), FALSE);
  ilvo_free(accel_label->accel_text);
  accel_label->accel_text = nullptr;
  std::string text;
  if (accel_label->accel_widget) {
    const RuxAccelLabelClass *klass = class_of(accel_label);
    IlvoSList *entries = rux_accel_group_entries_from_object(RUX_OBJECT(accel_label->accel_widget));
    for (IlvoSList *node = entries; node; node = node->next) {
      auto *entry = static_cast<const RuxAccelEntry *>(node->data);
      if (!(entry->accel_flags & RUX_ACCEL_VISIBLE)) continue;
      // Three blanks set the first accelerator off from the label. Testing the text and not the
      // list position means that a hidden first entry leaves no stray joiner: Control Q and Alt X
      // give "   Ctl+Q / Alt+X".
      text += text.empty() ? "   " : klass->entry_joiner;
      append_entry(text, klass, entry);
    }
  }
  // Copied with ilvo_strdup because the next refetch and finalize release it with ilvo_free.
  accel_label->accel_text = ilvo_strdup(text.c_str());
  // A direct call makes a waiting rebuild pointless, so it is cancelled. When the idle itself is
  // the caller, this clears its own id.
  if (accel_label->refetch_idle) {
    rux_idle_remove(accel_label->refetch_idle);
    accel_label->refetch_idle = 0;
  }
  // The stored width still belongs to the old text until the resize leads to a new size request.
  rux_widget_queue_resize(as_widget(accel_label));
  return FALSE;
}
