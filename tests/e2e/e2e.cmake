# End-to-end tests: the real program under Xvfb with openbox, each with a display of its own.
foreach(name startup playback dialog)
  add_test(NAME e2e_${name} COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/${name}_test.sh)
  set_tests_properties(e2e_${name} PROPERTIES LABELS e2e TIMEOUT 180
    ENVIRONMENT "KESTRELBOX=$<TARGET_FILE:Kestrelbox>;QT_QPA_PLATFORM=xcb")
endforeach()
add_test(NAME e2e_x11_widgets COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/x11_tests.sh)
set_tests_properties(e2e_x11_widgets PROPERTIES LABELS e2e TIMEOUT 180
  ENVIRONMENT "KBX_X11_TESTS=$<TARGET_FILE:kbx_x11_tests>")

# The information dialog opened and closed 30 times (the full soak is 500: bench/dialog_soak.sh).
add_test(NAME e2e_dialog_soak COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../../bench/dialog_soak.sh 30 5)
set_tests_properties(e2e_dialog_soak PROPERTIES LABELS e2e TIMEOUT 180
  ENVIRONMENT "KESTRELBOX=$<TARGET_FILE:Kestrelbox>;QT_QPA_PLATFORM=xcb")
