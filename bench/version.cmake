# SPDX-License-Identifier: GPL-3.0-or-later
# The version reader's benchmark reads the program's own executable.
if(NOT TARGET version_info_bench OR NOT TARGET Kestrelbox)
  message(FATAL_ERROR "bench/version.cmake needs the targets version_info_bench and Kestrelbox")
endif()
target_compile_definitions(version_info_bench PRIVATE KBX_PROGRAM_FILE="$<TARGET_FILE:Kestrelbox>")
add_dependencies(version_info_bench Kestrelbox)
