/* The base class of objects that widgets share but that are not widgets
 * themselves, such as adjustments.
 *
 * Its one signal, "disconnect", is never emitted by the toolkit: a user
 * of a data object emits it to ask the other users to let the object
 * go. */
#ifndef RUX_DATA_OBJECT_H
#define RUX_DATA_OBJECT_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/object/ruxobject.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_DATA (rux_data_get_type())
#define RUX_DATA(obj) RUX_CHECK_CAST((obj), RUX_TYPE_DATA, RuxData)
#define RUX_DATA_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_DATA, RuxDataClass)
#define RUX_IS_DATA(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_DATA)
#define RUX_IS_DATA_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_DATA)

typedef struct _RuxData RuxData;
typedef struct _RuxDataClass RuxDataClass;

struct _RuxData {
  RuxObject object;
};

struct _RuxDataClass {
  RuxObjectClass parent_class;
  /* The class handler of "disconnect"; no class of the toolkit sets it. */
  void (*disconnect)(RuxData *data);
};

RuxType rux_data_get_type(void);

ILVO_END_DECLS

#endif /* RUX_DATA_OBJECT_H */
