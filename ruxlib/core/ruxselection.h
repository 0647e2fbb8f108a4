/* Selection transfers between widgets and other X clients.
 *
 * A widget claims a selection with rux_selection_owner_set and lists the
 * targets it converts to; other clients' requests reach it through the
 * signal "selection_get", whose handlers fill the data with
 * rux_selection_data_set (or leave the length at -1 to refuse).  TARGETS,
 * TIMESTAMP and MULTIPLE requests are answered here, and data over 4000
 * bytes goes in incremental chunks.  A widget asks for a selection with
 * rux_selection_convert and receives the answer as "selection_received";
 * a length of -1 there means the conversion failed or timed out.  The data
 * given to "selection_received" belongs to the toolkit: a handler that
 * keeps it copies it. */
#ifndef RUX_SELECTION_H
#define RUX_SELECTION_H

#include <noxlib/nox.h>
#include <ruxlib/core/ruxwidget.h>

ILVO_BEGIN_DECLS

typedef enum { RUX_TARGET_SAME_APP = 1 << 0, RUX_TARGET_SAME_WIDGET = 1 << 1 } RuxTargetFlags;

typedef struct _RuxTargetEntry RuxTargetEntry;
typedef struct _RuxTargetPair RuxTargetPair;
typedef struct _RuxTargetList RuxTargetList;

/* A row of a caller's table of targets. */
struct _RuxTargetEntry {
  ilvochar *target;
  ilvouint flags; /* RuxTargetFlags */
  ilvouint info;
};

struct _RuxTargetPair {
  NoxAtom target;
  ilvouint flags;
  ilvouint info;
};

/* A reference-counted list of RuxTargetPair records. */
struct _RuxTargetList {
  IlvoList *list;
  ilvouint ref_count;
};

/* data is a private copy followed by a zero byte when set with
 * rux_selection_data_set; length -1 means refused or failed. */
struct _RuxSelectionData {
  NoxAtom selection;
  NoxAtom target;
  NoxAtom type;
  ilvoint format;
  ilvouchar *data;
  ilvoint length;
};

/* Target lists.  A new list has one reference; the table may be NULL. */
RuxTargetList *rux_target_list_new(const RuxTargetEntry *targets, ilvouint ntargets);
void rux_target_list_ref(RuxTargetList *list);
void rux_target_list_unref(RuxTargetList *list);
void rux_target_list_add(RuxTargetList *list, NoxAtom target, ilvouint flags, ilvouint info);
/* The rows go to the head of the list, in table order. */
void rux_target_list_add_table(RuxTargetList *list, const RuxTargetEntry *targets,
                               ilvouint ntargets);
void rux_target_list_remove(RuxTargetList *list, NoxAtom target);
ilvoboolean rux_target_list_find(RuxTargetList *list, NoxAtom target, ilvouint *info);

/* TRUE when the widget owns the selection afterwards (or, for NULL, when
 * the selection was released).  The widget is realized if it is not. */
ilvoboolean rux_selection_owner_set(RuxWidget *widget, NoxAtom selection, ilvouint32 time);
void rux_selection_add_target(RuxWidget *widget, NoxAtom selection, NoxAtom target,
                              ilvouint info);
void rux_selection_add_targets(RuxWidget *widget, NoxAtom selection,
                               const RuxTargetEntry *targets, ilvouint ntargets);
/* Forgets the widget's selections, targets and transfers. */
void rux_selection_remove_all(RuxWidget *widget);
/* FALSE while the widget waits for an earlier conversion; otherwise TRUE,
 * and the answer comes as "selection_received" (at once when the owner is
 * a widget of this program). */
ilvoint rux_selection_convert(RuxWidget *widget, NoxAtom selection, NoxAtom target,
                              ilvouint32 time);
/* Stores a copy of the bytes; NULL bytes with length 0 store an empty
 * string, with a negative length nothing. */
void rux_selection_data_set(RuxSelectionData *selection_data, NoxAtom type, ilvoint format,
                            const ilvouchar *data, ilvoint length);
/* A new record with the same fields; the bytes are shared. */
RuxSelectionData *rux_selection_data_copy(RuxSelectionData *data);
/* Frees the record, not the bytes. */
void rux_selection_data_free(RuxSelectionData *data);

/* The widget's default handlers of the selection and property events. */
ilvoint rux_selection_clear(RuxWidget *widget, NoxEventSelection *event);
ilvoint rux_selection_request(RuxWidget *widget, NoxEventSelection *event);
ilvoint rux_selection_notify(RuxWidget *widget, NoxEventSelection *event);
ilvoint rux_selection_property_notify(RuxWidget *widget, NoxEventProperty *event);
/* A property change of a window without a widget: TRUE when it belonged
 * to an incremental transfer to another client. */
ilvoint rux_selection_incr_event(NoxWindow *window, NoxEventProperty *event);

ILVO_END_DECLS

#endif /* RUX_SELECTION_H */
