/* The status bar: one line of status text, shared by the parts of an
 * application through contexts.
 *
 * Each part asks for a context id by a description of its own, then
 * pushes messages under it and pops or removes them again.  All messages
 * form one stack and the bar shows the text of the topmost one, whatever
 * its context.  The text sits left-aligned in a sunken frame. */
#ifndef RUX_STATUSBAR_H
#define RUX_STATUSBAR_H

#include <ilvo/ilvotypes.h>
#include <ilvo/ilvolist.h>
#include <ilvo/ilvomemchunk.h>
#include <ruxlib/widgets/basic/ruxhbox.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_STATUSBAR (rux_statusbar_get_type())
#define RUX_STATUSBAR(obj) RUX_CHECK_CAST((obj), RUX_TYPE_STATUSBAR, RuxStatusbar)
#define RUX_STATUSBAR_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_STATUSBAR, RuxStatusbarClass)
#define RUX_IS_STATUSBAR(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_STATUSBAR)
#define RUX_IS_STATUSBAR_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_STATUSBAR)

typedef struct _RuxStatusbar RuxStatusbar;
typedef struct _RuxStatusbarClass RuxStatusbarClass;
typedef struct _RuxStatusbarMsg RuxStatusbarMsg;

struct _RuxStatusbar {
  RuxHBox parent_widget;

  /* The frame (a child of the bar) and the label inside it. */
  RuxWidget *frame;
  RuxWidget *label;

  /* RuxStatusbarMsg records, topmost first. */
  IlvoSList *messages;
  /* The context keys handed out so far (owned strings). */
  IlvoSList *keys;

  /* The next context id and the next message id, both from 1. */
  ilvouint32 seq_context_id;
  ilvouint32 seq_message_id;
};

struct _RuxStatusbarClass {
  RuxHBoxClass parent_class;

  /* Where every status bar's message records come from. */
  IlvoMemChunk *messages_mem_chunk;

  /* Both show the text, or nothing for NULL. */
  void (*text_pushed)(RuxStatusbar *statusbar, ilvouint context_id, const ilvochar *text);
  void (*text_popped)(RuxStatusbar *statusbar, ilvouint context_id, const ilvochar *text);
};

struct _RuxStatusbarMsg {
  ilvochar *text; /* owned */
  ilvouint32 context_id;
  ilvouint32 message_id;
};

RuxType rux_statusbar_get_type(void);
RuxWidget *rux_statusbar_new(void);
/* The same description always gives the same id on one status bar. */
ilvouint rux_statusbar_get_context_id(RuxStatusbar *statusbar,
                                      const ilvochar *context_description);
/* Shows the text; answers the new message's id. */
ilvouint rux_statusbar_push(RuxStatusbar *statusbar, ilvouint context_id, const ilvochar *text);
/* Removes the context's topmost message and shows the new top. */
void rux_statusbar_pop(RuxStatusbar *statusbar, ilvouint context_id);
/* Removes one message; only removing the top one changes the text. */
void rux_statusbar_remove(RuxStatusbar *statusbar, ilvouint context_id, ilvouint message_id);

ILVO_END_DECLS

#endif /* RUX_STATUSBAR_H */
