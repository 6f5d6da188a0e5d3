# SPDX-License-Identifier: GPL-3.0-or-later
# kbx_add_version_resource(<target>)
#
# Compiles app/Kestrelbox.rc with GNU windres into a .res file and embeds it in <target> as the
# ELF section ".rsrc", where the version library reads it. The script's LegalCopyright is the
# build setting KBX_LEGAL_COPYRIGHT. The .res path is left in the target property
# KBX_VERSION_RES for tests.
#
# windres flags: --preprocessor=cat (windres otherwise looks for a mingw gcc that is not
# installed; the script has no preprocessor lines and no comments), -c 65001 (the script is
# UTF-8; without it the Japanese text is garbled).

find_program(KBX_WINDRES i686-w64-mingw32-windres REQUIRED)

function(kbx_add_version_resource target)
  # Resource-script string escapes: a backslash doubles, a quote doubles.
  string(REPLACE "\\" "\\\\" KBX_LEGAL_COPYRIGHT "${KBX_LEGAL_COPYRIGHT}")
  string(REPLACE "\"" "\"\"" KBX_LEGAL_COPYRIGHT "${KBX_LEGAL_COPYRIGHT}")

  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_version)
  set(rc ${dir}/${target}.rc)
  set(res ${dir}/${target}.res)
  set(asm ${dir}/${target}_rsrc.s)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../app/Kestrelbox.rc ${rc} @ONLY)

  add_custom_command(OUTPUT ${res}
    COMMAND ${KBX_WINDRES} --preprocessor=cat -c 65001 -J rc -O res -i ${rc} -o ${res}
    DEPENDS ${rc}
    COMMENT "Compiling the version resource of ${target}"
    VERBATIM)
  add_custom_target(${target}_version_res DEPENDS ${res})

  # .incbin is not dependency-scanned: OBJECT_DEPENDS makes a changed .res rebuild the object.
  # "aR" would keep the section under --gc-sections; we link without it.
  file(CONFIGURE OUTPUT ${asm} CONTENT [[
	.section .rsrc,"a",@progbits
	.balign 4
	.incbin "@res@"
	.section .note.GNU-stack,"",@progbits
]] @ONLY)
  set_source_files_properties(${asm} PROPERTIES LANGUAGE ASM OBJECT_DEPENDS ${res})
  target_sources(${target} PRIVATE ${asm})
  add_dependencies(${target} ${target}_version_res)
  set_target_properties(${target} PROPERTIES KBX_VERSION_RES ${res})
endfunction()
