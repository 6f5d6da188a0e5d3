# SPDX-License-Identifier: GPL-3.0-or-later
# Version-resource fixtures and the independent checks of our version resource.
# Included by tests/CMakeLists.txt after kbx_unit_tests is defined.
#
# Every resource script in win32/version_fixtures is compiled by windres and wrapped as the version
# library meets resources: <name>.elf / <name>.elf32, ELF objects whose ".rsrc" section is the
# .res file, and <name>.dll, a resource-only PE linked by the mingw ld. The program's own .res is
# also linked as program.dll. The unit tests find them under KBX_VERSION_FIXTURE_DIR, and the
# program itself at KBX_PROGRAM_FILE. What each script holds: win32/version_fixtures/README.md.

if(NOT TARGET Kestrelbox)
  message(FATAL_ERROR "win32/version_fixtures.cmake needs the Kestrelbox target (app/CMakeLists.txt)")
endif()

find_program(KBX_WINDRES i686-w64-mingw32-windres REQUIRED)
find_program(KBX_MINGW_LD i686-w64-mingw32-ld REQUIRED)
find_program(KBX_OBJCOPY objcopy REQUIRED)

set(kbx_fixture_sources ${CMAKE_CURRENT_SOURCE_DIR}/win32/version_fixtures)
set(kbx_fixture_dir ${CMAKE_CURRENT_BINARY_DIR}/version_fixtures)
file(MAKE_DIRECTORY ${kbx_fixture_dir})

file(GLOB kbx_fixture_scripts CONFIGURE_DEPENDS ${kbx_fixture_sources}/*.rc)
set(kbx_fixture_outputs)
foreach(script ${kbx_fixture_scripts})
  get_filename_component(name ${script} NAME_WE)
  set(base ${kbx_fixture_dir}/${name})
  set(rsrc_section .data=.rsrc,alloc,load,readonly,data,contents)
  add_custom_command(
    OUTPUT ${base}.res ${base}.elf ${base}.elf32 ${base}.dll
    COMMAND ${KBX_WINDRES} --preprocessor=cat -c 65001 -J rc -O res -i ${script} -o ${base}.res
    COMMAND ${KBX_OBJCOPY} -I binary -O elf64-x86-64 -B i386:x86-64
            --rename-section ${rsrc_section} ${base}.res ${base}.elf
    COMMAND ${KBX_OBJCOPY} -I binary -O elf32-i386 -B i386
            --rename-section ${rsrc_section} ${base}.res ${base}.elf32
    COMMAND ${KBX_WINDRES} --preprocessor=cat -c 65001 -J rc -O coff -i ${script} -o ${base}.o
    COMMAND ${KBX_MINGW_LD} --dll -e 0 -o ${base}.dll ${base}.o
    BYPRODUCTS ${base}.o
    DEPENDS ${script}
    WORKING_DIRECTORY ${kbx_fixture_dir}
    COMMENT "Version fixture ${name}"
    VERBATIM)
  list(APPEND kbx_fixture_outputs ${base}.res ${base}.elf ${base}.elf32 ${base}.dll)
endforeach()

# The program's own .res as a resource-only PE as well, for pefile to read.
get_target_property(kbx_program_res Kestrelbox KBX_VERSION_RES)
if(NOT kbx_program_res)
  message(FATAL_ERROR "Kestrelbox has no version resource: call kbx_add_version_resource(Kestrelbox)")
endif()
add_custom_command(
  OUTPUT ${kbx_fixture_dir}/program.dll
  COMMAND ${KBX_WINDRES} -J res -O coff -i ${kbx_program_res} -o ${kbx_fixture_dir}/program.o
  COMMAND ${KBX_MINGW_LD} --dll -e 0 -o ${kbx_fixture_dir}/program.dll ${kbx_fixture_dir}/program.o
  BYPRODUCTS ${kbx_fixture_dir}/program.o
  DEPENDS ${kbx_program_res}
  COMMENT "Version fixture program"
  VERBATIM)
list(APPEND kbx_fixture_outputs ${kbx_fixture_dir}/program.dll)

add_custom_target(kbx_version_fixtures DEPENDS ${kbx_fixture_outputs})
add_dependencies(kbx_version_fixtures Kestrelbox_version_res)
add_dependencies(kbx_unit_tests kbx_version_fixtures Kestrelbox)

target_compile_definitions(kbx_unit_tests PRIVATE
  KBX_VERSION_FIXTURE_DIR="${kbx_fixture_dir}"
  KBX_VERSION_FIXTURE_SOURCE_DIR="${kbx_fixture_sources}"
  KBX_PROGRAM_FILE="$<TARGET_FILE:Kestrelbox>"
  KBX_PROGRAM_RES="${kbx_program_res}"
  KBX_LEGAL_COPYRIGHT="${KBX_LEGAL_COPYRIGHT}"
  KBX_SYSTEM_PYTHON="/usr/bin/python3")

# The section embedded in the program must be a .res file that windres reads and writes back
# byte for byte.
add_test(NAME version_resource_windres_roundtrip
  COMMAND ${CMAKE_COMMAND}
          -DOBJCOPY=${KBX_OBJCOPY} -DWINDRES=${KBX_WINDRES}
          -DPROGRAM=$<TARGET_FILE:Kestrelbox>
          -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/version_roundtrip
          -P ${kbx_fixture_sources}/windres_roundtrip.cmake)
