# The version reader's benchmark needs the program's own executable.
if(TARGET version_info_bench AND TARGET Kestrelbox)
  target_compile_definitions(version_info_bench PRIVATE
    KBX_PROGRAM_FILE="$<TARGET_FILE:Kestrelbox>")
  add_dependencies(version_info_bench Kestrelbox)
endif()
