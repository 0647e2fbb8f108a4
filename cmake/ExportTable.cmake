# rux_export_table(<target> <def-file>)
#
# A library's export table is a module-definition file:
#
#   LIBRARY name
#   DESCRIPTION 'text'
#   EXPORTS
#       FUNCTION_NAME
#       variable_name DATA
#
# Lines starting with ';' are comments.  Functions stand in upper case and
# are exported under their lower-case C names; variables marked DATA keep
# their spelling.  The table becomes a linker version script, so the library
# exports exactly what it lists (the sources build with hidden visibility,
# and the public headers switch it back on for their declarations).
# rux_read_export_table(<def-file> <out-var>): the exported names, as the
# library shows them (functions lower-cased, variables as spelled).
function(rux_read_export_table deffile outvar)
  file(STRINGS "${deffile}" lines)
  set(in_exports FALSE)
  set(names "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^;")
      continue()
    endif()
    if(line STREQUAL "EXPORTS")
      set(in_exports TRUE)
      continue()
    endif()
    if(NOT in_exports)
      continue()
    endif()
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)[ \t]+DATA$")
      list(APPEND names "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)$")
      string(TOLOWER "${CMAKE_MATCH_1}" fn)
      list(APPEND names "${fn}")
    else()
      message(FATAL_ERROR "${deffile}: cannot read export line '${line}'")
    endif()
  endforeach()
  set(${outvar} "${names}" PARENT_SCOPE)
endfunction()

function(rux_export_table target deffile)
  get_filename_component(deffile "${deffile}" ABSOLUTE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${deffile}")
  rux_read_export_table("${deffile}" names)
  list(LENGTH names count)
  if(count EQUAL 0)
    set(body "{\n  local: *;\n};\n")
  else()
    list(JOIN names ";\n    " joined)
    set(body "{\n  global:\n    ${joined};\n  local: *;\n};\n")
  endif()
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}.map")
  file(CONFIGURE OUTPUT "${script}" CONTENT "${body}")
  target_link_options(${target} PRIVATE "-Wl,--version-script=${script}" "-Wl,--no-undefined")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
  set_property(TARGET ${target} PROPERTY RUX_EXPORT_TABLE "${deffile}")
endfunction()
