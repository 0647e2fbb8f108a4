// The status bar: its frame and label, context ids kept as object data,
// and the message stack with the signals that show its top.
#include "ruxlib/widgets/basic/ruxstatusbar.h"

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvostrfuncs.h>

#include "ruxlib/object/ruxmarshallers.h"
#include "ruxlib/widgets/basic/ruxframe.h"
#include "ruxlib/widgets/basic/ruxlabel.h"

namespace {

enum { TEXT_PUSHED, TEXT_POPPED, LAST_SIGNAL };

ilvouint statusbar_signals[LAST_SIGNAL];
RuxObjectClass *parent_class = nullptr;

RuxStatusbar *as_statusbar(ilvopointer object) { return static_cast<RuxStatusbar *>(object); }
RuxStatusbarMsg *message_of(IlvoSList *node) { return static_cast<RuxStatusbarMsg *>(node->data); }

// Allocation in rux_statusbar_push and release in free_message both come through here, so a
// message goes back to the chunk it was taken from.
IlvoMemChunk *chunk_of(RuxStatusbar *statusbar) {
  return reinterpret_cast<RuxStatusbarClass *>(RUX_OBJECT(statusbar)->klass)->messages_mem_chunk;
}

void free_message(RuxStatusbar *statusbar, RuxStatusbarMsg *message) {
  ilvo_free(message->text);
  ilvo_chunk_free(message, chunk_of(statusbar));
}

// The link is detached first and freed last, because the message is still reached through it in
// between. A caller walking the list must not use the node afterwards.
void unlink_message(RuxStatusbar *statusbar, IlvoSList *node) {
  statusbar->messages = ilvo_slist_remove_link(statusbar->messages, node);
  free_message(statusbar, message_of(node));
  ilvo_slist_free_1(node);
}

// Handlers get a copy of the text: one that pops or removes messages may
// free the message's own text before the default handler shows it.
void emit_text(RuxStatusbar *statusbar, int signal, ilvouint context_id, const ilvochar *text) {
  ilvochar *copy = ilvo_strdup(text);
  rux_signal_emit(RUX_OBJECT(statusbar), statusbar_signals[signal], context_id, copy);
  ilvo_free(copy);
}

// The signal describes the message now on top, not the one that went. An empty stack is announced
// as context 0 with null text; rux_statusbar_push refuses 0, so it cannot be mistaken for a pushed
// context.
void announce_top(RuxStatusbar *statusbar) {
  RuxStatusbarMsg *top = statusbar->messages ? message_of(statusbar->messages) : nullptr;
  emit_text(statusbar, TEXT_POPPED, top ? top->context_id : 0, top ? top->text : nullptr);
}

// The label is gone once the bar is destroyed; messages pushed after that
// are still kept, and freed with the bar.
void statusbar_update(RuxStatusbar *statusbar, ilvouint, const ilvochar *text) {
  ilvo_return_if_fail(statusbar != NULL);
  ilvo_return_if_fail(RUX_IS_STATUSBAR (statusbar));
  // Null text, sent when the stack has run empty, clears the label.
  if (statusbar->label) rux_label_set_text(RUX_LABEL(statusbar->label), text ? text : "");
}

// Runs from both destroy and finalize. Resetting the two heads to null makes the second run
// release only what was added in between. The loops free what the nodes point to and leave the
// nodes themselves for ilvo_slist_free, so node->next stays readable.
void free_stack(RuxStatusbar *statusbar) {
  for (IlvoSList *node = statusbar->messages; node; node = node->next)
    free_message(statusbar, message_of(node));
  ilvo_slist_free(statusbar->messages);
  statusbar->messages = nullptr;
  for (IlvoSList *node = statusbar->keys; node; node = node->next) ilvo_free(node->data);
  ilvo_slist_free(statusbar->keys);
  statusbar->keys = nullptr;
}

void statusbar_destroy(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_STATUSBAR (object));
  RuxStatusbar *statusbar = as_statusbar(object);
  free_stack(statusbar);
  parent_class->destroy(object);
  // The box's destroy took the frame and the label with it.
  statusbar->frame = nullptr;
  statusbar->label = nullptr;
}

void statusbar_finalize(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_STATUSBAR (object));
  // This has to come before the parent's finalize, since it reads the bar's lists and reaches the
  // chunk through the object's class.
  free_stack(as_statusbar(object));
  parent_class->finalize(object);
}

void statusbar_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *statusbar_class = static_cast<RuxStatusbarClass *>(klass);
  parent_class = static_cast<RuxObjectClass *>(rux_type_class(RUX_TYPE_HBOX));
  RuxType type = object_class->type;
#define SLOT(field) RUX_SIGNAL_OFFSET(RuxStatusbarClass, field)
  statusbar_signals[TEXT_PUSHED] =
      rux_signal_new("text_pushed", RUX_RUN_LAST, type, SLOT(text_pushed),
                     rux_marshal_none__int_pointer, RUX_TYPE_NONE, 2, RUX_TYPE_UINT,
                     RUX_TYPE_STRING);
  statusbar_signals[TEXT_POPPED] =
      rux_signal_new("text_popped", RUX_RUN_LAST, type, SLOT(text_popped),
                     rux_marshal_none__int_pointer, RUX_TYPE_NONE, 2, RUX_TYPE_UINT,
                     RUX_TYPE_STRING);
#undef SLOT
  rux_object_class_add_signals(object_class, statusbar_signals, LAST_SIGNAL);
  object_class->destroy = statusbar_destroy;
  object_class->finalize = statusbar_finalize;
  // One chunk, made with the class, serves the messages of all its bars. Messages are released one
  // at a time, which is why it is created for both allocating and freeing.
  statusbar_class->messages_mem_chunk =
      ilvo_mem_chunk_new("RuxStatusBar messages mem chunk", sizeof(RuxStatusbarMsg), 768,
                         ILVO_ALLOC_AND_FREE);
  statusbar_class->text_pushed = statusbar_update;
  statusbar_class->text_popped = statusbar_update;
}

void statusbar_init(ilvopointer object, ilvopointer) {
  RuxStatusbar *statusbar = as_statusbar(object);
  auto *box = reinterpret_cast<RuxBox *>(statusbar);
  box->spacing = 2;
  box->homogeneous = FALSE;

  statusbar->frame = rux_frame_new(nullptr);
  rux_frame_set_shadow_type(RUX_FRAME(statusbar->frame), RUX_SHADOW_IN);
  rux_box_pack_start(box, statusbar->frame, TRUE, TRUE, 0);
  rux_widget_show(statusbar->frame);

  statusbar->label = rux_label_new("");
  rux_misc_set_alignment(RUX_MISC(statusbar->label), 0.0f, 0.0f);
  rux_container_add(RUX_CONTAINER(statusbar->frame), statusbar->label);
  rux_widget_show(statusbar->label);

  // Both counters start at 1 because 0 is the failure result of the functions that hand out ids,
  // and pop and remove reject it.
  statusbar->seq_context_id = 1;
  statusbar->seq_message_id = 1;
  statusbar->messages = nullptr;
  statusbar->keys = nullptr;
}

}  // namespace

RuxType rux_statusbar_get_type(void) {
  static RuxType statusbar_type = 0;
  if (!statusbar_type) {
    RuxTypeInfo statusbar_info = {};
    statusbar_info.type_name = "RuxStatusbar";
    statusbar_info.object_size = sizeof(RuxStatusbar);
    statusbar_info.class_size = sizeof(RuxStatusbarClass);
    statusbar_info.class_init_func = statusbar_class_init;
    statusbar_info.object_init_func = statusbar_init;
    statusbar_type = rux_type_unique(RUX_TYPE_HBOX, &statusbar_info);
  }
  return statusbar_type;
}

RuxWidget *rux_statusbar_new(void) {
  return static_cast<RuxWidget *>(rux_type_new(rux_statusbar_get_type()));
}

// Both macros expect a variable named statusbar in the calling function. They expand to two
// statements, so they cannot stand as the unbraced body of an if.
#define CHECK_STATUSBAR_VAL(val)                     \
  ilvo_return_val_if_fail(statusbar != NULL, val); \
  ilvo_return_val_if_fail(RUX_IS_STATUSBAR (statusbar), val)

#define CHECK_STATUSBAR()                     \
  ilvo_return_if_fail(statusbar != NULL); \
  ilvo_return_if_fail(RUX_IS_STATUSBAR (statusbar))

ilvouint rux_statusbar_get_context_id(RuxStatusbar *statusbar,
                                      const ilvochar *context_description) {
  CHECK_STATUSBAR_VAL(0);
  ilvo_return_val_if_fail(context_description != NULL, 0);
  ilvochar *key = ilvo_strdup_printf("rux-status-bar-context:%s", context_description);
  // A known description returns its stored id, and the key built for the lookup is discarded. On a
  // new bar "file" gets 1, "edit" gets 2, and "file" again gives 1.
  if (auto *id = static_cast<ilvouint *>(rux_object_get_data(RUX_OBJECT(statusbar), key))) {
    ilvo_free(key);
    return *id;
  }
  auto *id = ilvo_new(ilvouint, 1);
  *id = statusbar->seq_context_id++;
  // The id now belongs to the object data, which gets ilvo_free to release it; the key string
  // stays with the keys list until free_stack.
  rux_object_set_data_full(RUX_OBJECT(statusbar), key, id, ilvo_free);
  statusbar->keys = ilvo_slist_prepend(statusbar->keys, key);
  return *id;
}

ilvouint rux_statusbar_push(RuxStatusbar *statusbar, ilvouint context_id, const ilvochar *text) {
  CHECK_STATUSBAR_VAL(0);
  ilvo_return_val_if_fail(text != NULL, 0);
  ilvo_return_val_if_fail(context_id > 0, 0);
  auto *message = ilvo_chunk_new(RuxStatusbarMsg, chunk_of(statusbar));
  message->text = ilvo_strdup(text);
  message->context_id = context_id;
  message->message_id = statusbar->seq_message_id++;
  statusbar->messages = ilvo_slist_prepend(statusbar->messages, message);
  // The id is saved before the signal, because a handler may pop or remove this message and so
  // free it.
  ilvouint message_id = message->message_id;
  emit_text(statusbar, TEXT_PUSHED, context_id, message->text);
  return message_id;
}

void rux_statusbar_pop(RuxStatusbar *statusbar, ilvouint context_id) {
  CHECK_STATUSBAR();
  ilvo_return_if_fail(context_id > 0);
  // The newest message of the context goes, even from below the top. With messages 3 (context 2),
  // 2 and 1 (both context 1), popping context 1 removes 2 and announces 3 again. The announcement
  // is made even when nothing matched.
  for (IlvoSList *node = statusbar->messages; node; node = node->next) {
    if (message_of(node)->context_id != context_id) continue;
    unlink_message(statusbar, node);
    // The node has just been freed, so the loop must end before it reads node->next.
    break;
  }
  announce_top(statusbar);
}

void rux_statusbar_remove(RuxStatusbar *statusbar, ilvouint context_id, ilvouint message_id) {
  CHECK_STATUSBAR();
  ilvo_return_if_fail(context_id > 0);
  ilvo_return_if_fail(message_id > 0);
  auto matches = [&](IlvoSList *node) {
    return message_of(node)->context_id == context_id &&
           message_of(node)->message_id == message_id;
  };
  // The top message is necessarily the first of its context, so popping that context removes
  // exactly this one and lets the label show the next.
  if (statusbar->messages && matches(statusbar->messages)) {
    rux_statusbar_pop(statusbar, context_id);
    return;
  }
  // A message below the top is not on display, so it is unlinked without a signal and the label
  // stays as it is. If no message has both ids, nothing happens.
  for (IlvoSList *node = statusbar->messages; node; node = node->next) {
    if (!matches(node)) continue;
    unlink_message(statusbar, node);
    return;
  }
}
