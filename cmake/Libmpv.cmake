# SPDX-License-Identifier: GPL-3.0-or-later
# libmpv is loaded when the first player needs it (platform/wmp/MpvLibrary.h), by the soname of
# the library found here; only its headers are used at build time. KBX_LIBMPV_SONAME is that
# soname, KBX_LIBMPV_PACKAGE the Debian package that holds it (a dependency dpkg-shlibdeps
# cannot see, since the program does not link the library).
find_package(PkgConfig REQUIRED)
pkg_check_modules(MPV REQUIRED IMPORTED_TARGET mpv)
find_library(KBX_LIBMPV_FILE NAMES mpv HINTS ${MPV_LIBRARY_DIRS} REQUIRED)
get_filename_component(kbx_libmpv_real "${KBX_LIBMPV_FILE}" REALPATH)
execute_process(COMMAND objdump -p "${kbx_libmpv_real}" OUTPUT_VARIABLE kbx_libmpv_dump
                RESULT_VARIABLE kbx_objdump_result)
if(NOT kbx_objdump_result EQUAL 0 OR NOT kbx_libmpv_dump MATCHES "SONAME +([^\n ]+)")
  message(FATAL_ERROR "cannot read the soname of ${kbx_libmpv_real}")
endif()
set(KBX_LIBMPV_SONAME "${CMAKE_MATCH_1}")
execute_process(COMMAND dpkg-query -S "${kbx_libmpv_real}" OUTPUT_VARIABLE kbx_libmpv_owner
                RESULT_VARIABLE kbx_dpkg_result ERROR_QUIET)
if(kbx_dpkg_result EQUAL 0 AND kbx_libmpv_owner MATCHES "^([^:]+):")
  set(KBX_LIBMPV_PACKAGE "${CMAKE_MATCH_1}")
else()
  set(KBX_LIBMPV_PACKAGE "libmpv2")
endif()

# The headers and the soname for a target that calls libmpv through MpvLibrary.
function(kbx_use_libmpv target)
  target_include_directories(${target} PRIVATE ${MPV_INCLUDE_DIRS})
  target_compile_definitions(${target} PRIVATE KBX_LIBMPV_SONAME="${KBX_LIBMPV_SONAME}")
  target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
endfunction()
