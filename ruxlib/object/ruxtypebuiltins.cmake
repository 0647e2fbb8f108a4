# rux_generate_type_builtins(<list file> <header> <source>)
#
# Turns the list of built-in types (ruxtypebuiltins.list, whose head
# describes its format) into two files:
#   <header>  declares the exported type-id words;
#   <source>  defines the words, the static value tables and the table of
#             records that the registry walks at start-up (the registry's
#             source includes it after defining the record type).
# It runs at configure time and the list is a configure dependency, so an
# edit of the list regenerates both files; unchanged output is not touched.

# The exported word of a type: RuxCListDragPos -> RUX_TYPE_CLIST_DRAG_POS,
# NoxGCValuesMask -> RUX_TYPE_NOX_GC_VALUES_MASK.
function(_rux_type_word type_name out_var)
  if(type_name MATCHES "^Nox(.+)$")
    set(word "RUX_TYPE_NOX_")
  elseif(type_name MATCHES "^Rux(.+)$")
    set(word "RUX_TYPE_")
  else()
    message(FATAL_ERROR "built-in type `${type_name}' lacks the Rux or Nox prefix")
  endif()
  set(words "${CMAKE_MATCH_1}")
  # CList and CTree are one word each.
  string(REPLACE "CList" "Clist" words "${words}")
  string(REPLACE "CTree" "Ctree" words "${words}")
  # A capital after a small letter or a digit starts a word, and so does
  # the last capital of a run that a small letter follows (GC|Values).
  string(REGEX REPLACE "([a-z0-9])([A-Z])" "\\1_\\2" words "${words}")
  string(REGEX REPLACE "([A-Z])([A-Z][a-z])" "\\1_\\2" words "${words}")
  string(TOUPPER "${word}${words}" word)
  set(${out_var} "${word}" PARENT_SCOPE)
endfunction()

# Appends one value record to `values' of the caller.  A nick may carry its
# own value name as nick=NAME.
macro(_rux_type_value nick_spec value)
  if("${nick_spec}" MATCHES "^([^=]+)=([A-Z0-9_]+)$")
    set(_nick "${CMAKE_MATCH_1}")
    set(_name "${CMAKE_MATCH_2}")
  else()
    set(_nick "${nick_spec}")
    string(REPLACE "-" "_" _name "${prefix}${nick_spec}")
    string(TOUPPER "${_name}" _name)
  endif()
  math(EXPR _value "${value}")
  string(APPEND values "  { ${_value}, \"${_name}\", \"${_nick}\" },\n")
endmacro()

# Appends a progression of values (from, from + step, ... or, with step 0,
# from, 2 from, 4 from, ...) for the nicks in the space-separated list.
macro(_rux_type_progression from step nicks)
  string(REGEX MATCHALL "[^ \t]+" _nicks "${nicks}")
  math(EXPR _next "${from}")
  foreach(_n IN LISTS _nicks)
    _rux_type_value("${_n}" "${_next}")
    if(${step} EQUAL 0)
      math(EXPR _next "${_next} * 2")
    else()
      math(EXPR _next "${_next} + ${step}")
    endif()
  endforeach()
endmacro()

# Closes the value table of the record being read, if it has one.
macro(_rux_type_close_table)
  if(table_name)
    string(APPEND tables "static RuxEnumValue ${table_name}[] = {\n${values}  { 0, NULL, NULL }\n};\n\n")
  endif()
  set(table_name "")
  set(values "")
endmacro()

function(rux_generate_type_builtins list_file header source)
  file(STRINGS "${list_file}" lines)
  set(decls "")
  set(words "")
  set(tables "")
  set(records "")
  set(table_name "")
  set(values "")
  set(n_types 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^#" OR line MATCHES "^[ \t]*$")
      continue()
    endif()
    if(line MATCHES "^(enum|flags|boxed) +([A-Za-z]+)( +([A-Z_]+))?$")
      _rux_type_close_table()
      set(kind "${CMAKE_MATCH_1}")
      set(type_name "${CMAKE_MATCH_2}")
      set(prefix "${CMAKE_MATCH_4}")
      if((kind STREQUAL "boxed" AND NOT prefix STREQUAL "") OR
         (NOT kind STREQUAL "boxed" AND prefix STREQUAL ""))
        message(FATAL_ERROR "${list_file}: `${type_name}': enum and flags types have a prefix, boxed types none")
      endif()
      _rux_type_word("${type_name}" word)
      string(TOUPPER "${kind}" parent)
      if(kind STREQUAL "boxed")
        set(table "NULL")
      else()
        string(REGEX REPLACE "^RUX_TYPE_" "" table_name "${word}")
        string(TOLOWER "${table_name}_values" table_name)
        set(table "${table_name}")
      endif()
      string(APPEND decls "extern RuxType ${word};\n")
      string(APPEND words "RuxType ${word} = 0;\n")
      string(APPEND records "  { \"${type_name}\", &${word}, RUX_TYPE_${parent}, ${table} },\n")
      math(EXPR n_types "${n_types} + 1")
    elseif(NOT table_name)
      message(FATAL_ERROR "${list_file}: values outside an enum or flags record: ${line}")
    elseif(line MATCHES "^[ \t]+from (-?[0-9a-fx]+) by ([0-9]+): (.+)$")
      _rux_type_progression("${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" "${CMAKE_MATCH_3}")
    elseif(line MATCHES "^[ \t]+from (-?[0-9a-fx]+): (.+)$")
      _rux_type_progression("${CMAKE_MATCH_1}" 1 "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^[ \t]+bits ([0-9a-fx]+): (.+)$")
      _rux_type_progression("${CMAKE_MATCH_1}" 0 "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^[ \t]+([^ \t]+)[ \t]+(-?[0-9a-fx]+)$")
      _rux_type_value("${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
    else()
      message(FATAL_ERROR "${list_file}: cannot read the value line: ${line}")
    endif()
  endforeach()
  _rux_type_close_table()

  set(origin "Generated from ruxtypebuiltins.list; edit that file instead.")
  file(CONFIGURE OUTPUT "${header}" @ONLY CONTENT
"/* Type ids of the built-in enumeration, flags and boxed types: 0 until
 * rux_type_init registers the types.
 * ${origin} */
#ifndef RUX_TYPE_BUILTINS_H
#define RUX_TYPE_BUILTINS_H

#include <ruxlib/object/ruxtypeutils.h>

ILVO_BEGIN_DECLS

${decls}
ILVO_END_DECLS

#endif /* RUX_TYPE_BUILTINS_H */
")
  file(CONFIGURE OUTPUT "${source}" @ONLY CONTENT
"/* The built-in enumeration, flags and boxed types (${n_types} records).
 * ${origin} */

${words}
${tables}static const BuiltinTypeInfo builtin_info[] = {
${records}};
")
endfunction()
