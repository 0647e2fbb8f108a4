cmake_policy(SET CMP0057 NEW)
# Compares a library's export table with what the built library exports,
# both ways.  Called as: cmake -DLIB=<library> -DDEF=<table> -P <this file>
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ExportTable.cmake)
rux_read_export_table("${DEF}" wanted)

execute_process(COMMAND nm -D --defined-only "${LIB}"
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
string(REPLACE "\n" ";" out_lines "${out}")
set(exported "")
foreach(line IN LISTS out_lines)
  if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] ([A-Za-z_0-9.@]+)$")
    list(APPEND exported "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(missing "")
foreach(name IN LISTS wanted)
  if(NOT name IN_LIST exported)
    list(APPEND missing "${name}")
  endif()
endforeach()
set(extra "")
foreach(name IN LISTS exported)
  if(NOT name IN_LIST wanted)
    list(APPEND extra "${name}")
  endif()
endforeach()
list(REMOVE_DUPLICATES wanted)
list(LENGTH wanted n_wanted)
if(missing OR extra)
  message(FATAL_ERROR "export table ${DEF} and ${LIB} differ\n"
                      "  listed but not exported: ${missing}\n"
                      "  exported but not listed: ${extra}")
endif()
message(STATUS "${LIB}: ${n_wanted} exports match ${DEF}")
