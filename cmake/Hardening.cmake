# SPDX-License-Identifier: GPL-3.0-or-later
# The hardening that Debian builds its packages with (`dpkg-buildflags` with hardening=+all):
#
#   -D_FORTIFY_SOURCE=2                     checked variants of the C library's string, memory
#                                           and I/O functions; needs optimisation, so only in
#                                           optimised configurations (not Debug)
#   -fstack-protector-strong                a canary in every function with local arrays or
#                                           locals whose address is taken
#   -Wformat -Werror=format-security        no printf-like call with a format that is not a literal
#   -Wl,-z,relro -Wl,-z,now                 relocations read-only after start, every symbol bound
#                                           at start
#   position-independent executables       CMake's own: CMAKE_POSITION_INDEPENDENT_CODE, with the
#                                           linker's support checked by check_pie_supported()
#
# KBX_HARDEN is on by default except in Debug builds and with the sanitizers (whose build is a
# Debug build). Included from the top-level CMakeLists.txt before any target exists.

if(CMAKE_BUILD_TYPE STREQUAL "Debug" OR KBX_SANITIZE)
  set(kbx_harden_default OFF)
else()
  set(kbx_harden_default ON)
endif()
option(KBX_HARDEN "Build with Debian's hardening flags (fortified functions, stack protector, \
format checks, full RELRO, PIE)" ${kbx_harden_default})

if(KBX_HARDEN)
  include(CheckPIESupported)
  check_pie_supported(OUTPUT_VARIABLE kbx_pie_output LANGUAGES C CXX)
  if(NOT CMAKE_C_LINK_PIE_SUPPORTED OR NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
    message(FATAL_ERROR "KBX_HARDEN: the linker makes no position-independent executables:\n"
                        "${kbx_pie_output}")
  endif()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)

  # A compiler that defines _FORTIFY_SOURCE itself would warn of the redefinition: undefine first.
  set(kbx_c_cxx "$<COMPILE_LANGUAGE:C,CXX>")
  add_compile_options(
    "$<$<AND:${kbx_c_cxx},$<NOT:$<CONFIG:Debug>>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
    "$<${kbx_c_cxx}:-fstack-protector-strong;-Wformat;-Werror=format-security>")
  add_link_options("LINKER:-z,relro" "LINKER:-z,now")
endif()
