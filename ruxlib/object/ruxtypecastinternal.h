// Inside the library the checked casts and type tests first try the
// registry's ancestry table in line, and call the registry's functions
// only when that fails: the answers and warnings are the same, a cast that
// holds costs a few loads instead of two calls.
#pragma once

#ifdef __cplusplus

namespace rux {

// One entry per sequence number: the type, its parent, ..., its root, and
// their count (0 where no type is registered).
struct TypeAncestry {
  ilvouint32 depth;
  const RuxType *supers;
};

extern const TypeAncestry *type_ancestry;
extern RuxType type_ancestry_size;

inline bool type_derives_from(RuxType type, RuxType is_a_type) {
  RuxType seqno = RUX_TYPE_SEQNO(type), is_a_seqno = RUX_TYPE_SEQNO(is_a_type);
  if (seqno >= type_ancestry_size || is_a_seqno >= type_ancestry_size) return false;
  // An ancestor stands at a fixed distance from the root in every chain
  // that holds it.
  const TypeAncestry &chain = type_ancestry[seqno];
  ilvouint32 is_a_depth = type_ancestry[is_a_seqno].depth;
  return is_a_depth != 0 && chain.depth >= is_a_depth &&
         chain.supers[chain.depth - is_a_depth] == is_a_type;
}

inline bool type_is_a(RuxType type, RuxType is_a_type) {
  return type == is_a_type || type_derives_from(type, is_a_type);
}

inline RuxTypeObject *check_object_cast(RuxTypeObject *object, RuxType cast_type) {
  if (object && object->klass) {
    RuxType type = object->klass->type;
    if (type >= RUX_TYPE_OBJECT && (type == cast_type || type_derives_from(type, cast_type)))
      return object;
  }
  return rux_type_check_object_cast(object, cast_type);
}

}  // namespace rux

#undef RUX_CHECK_CAST
#define RUX_CHECK_CAST(tobj, cast_type, cast) \
  ((cast *)rux::check_object_cast((RuxTypeObject *)(tobj), (cast_type)))
#undef RUX_CHECK_CLASS_TYPE
#define RUX_CHECK_CLASS_TYPE(type_class, otype) \
  ((type_class) != NULL && rux::type_is_a(((RuxTypeClass *)(type_class))->type, (otype)))

#endif
