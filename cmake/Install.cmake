# cmake --install: the shared libraries with their so-names, every public
# header under one include folder, a pkg-config file per library and the
# CMake package RuxPlus with the imported targets RuxPlus::ilvo,
# RuxPlus::noxlib and RuxPlus::ruxlib.
#
# The public headers are the .h files of the library folders, less the
# C++ ones the sources share among themselves (*internal.h, *private.h, and
# the argument readers' ruxargcollect.h); ruxlib's generated headers join
# them.  The install test compiles each installed header alone as C99.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(RUX_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/ruxplus)
set(RUX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/RuxPlus)
set(RUX_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(rux_installed_libraries "")
foreach(lib ilvo noxlib ruxlib)
  if(TARGET ${lib})
    list(APPEND rux_installed_libraries ${lib})
  endif()
endforeach()

install(TARGETS ${rux_installed_libraries} EXPORT RuxPlusTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${RUX_INSTALL_INCLUDEDIR})

foreach(lib IN LISTS rux_installed_libraries)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${lib}/ DESTINATION ${RUX_INSTALL_INCLUDEDIR}/${lib}
    FILES_MATCHING PATTERN "*.h"
    PATTERN "*internal.h" EXCLUDE
    PATTERN "*private.h" EXCLUDE
    PATTERN "ruxargcollect.h" EXCLUDE)
endforeach()
if(TARGET ruxlib)
  install(DIRECTORY ${PROJECT_BINARY_DIR}/ruxlib/generated/ruxlib/
    DESTINATION ${RUX_INSTALL_INCLUDEDIR}/ruxlib FILES_MATCHING PATTERN "*.h")
endif()

# The pkg-config files find the prefix from their own place, so that they
# hold wherever the tree is installed (cmake --install --prefix).
file(RELATIVE_PATH rux_pc_to_prefix /prefix/${RUX_INSTALL_PKGCONFIGDIR} /prefix)
string(REGEX REPLACE "/$" "" rux_pc_to_prefix "${rux_pc_to_prefix}")
foreach(lib IN LISTS rux_installed_libraries)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/install/${lib}.pc.in
    ${PROJECT_BINARY_DIR}/pkgconfig/${lib}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${lib}.pc DESTINATION ${RUX_INSTALL_PKGCONFIGDIR})
endforeach()

install(EXPORT RuxPlusTargets NAMESPACE RuxPlus:: DESTINATION ${RUX_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/install/RuxPlusConfig.cmake.in
  ${PROJECT_BINARY_DIR}/RuxPlusConfig.cmake INSTALL_DESTINATION ${RUX_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/RuxPlusConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/RuxPlusConfig.cmake
  ${PROJECT_BINARY_DIR}/RuxPlusConfigVersion.cmake DESTINATION ${RUX_INSTALL_CMAKEDIR})
