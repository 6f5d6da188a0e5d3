# SPDX-License-Identifier: GPL-3.0-or-later
# End-to-end tests: the real program under Xvfb with openbox, each with a display of its own.
foreach(name startup playback dialog ended no_libmpv tracks)
  add_test(NAME e2e_${name} COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/${name}_test.sh)
  set_tests_properties(e2e_${name} PROPERTIES LABELS e2e TIMEOUT 180
    ENVIRONMENT "KESTRELBOX=$<TARGET_FILE:Kestrelbox>;QT_QPA_PLATFORM=xcb")
endforeach()
add_test(NAME e2e_x11_widgets COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/x11_tests.sh)
set_tests_properties(e2e_x11_widgets PROPERTIES LABELS e2e TIMEOUT 180
  ENVIRONMENT "KBX_X11_TESTS=$<TARGET_FILE:kbx_x11_tests>")

# Keyboard and two-button gestures under openbox; the keyboard resize is asked for by a small X
# client, as a window's menu asks.
add_executable(kbx_wm_moveresize ${CMAKE_CURRENT_LIST_DIR}/../x11/wm_moveresize.c)
target_link_libraries(kbx_wm_moveresize PRIVATE PkgConfig::X11)
add_test(NAME e2e_gestures COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/gestures_test.sh)
set_tests_properties(e2e_gestures PROPERTIES LABELS e2e TIMEOUT 180
  ENVIRONMENT "KESTRELBOX=$<TARGET_FILE:Kestrelbox>;QT_QPA_PLATFORM=xcb;KBX_WM_MOVERESIZE=$<TARGET_FILE:kbx_wm_moveresize>")

# Under headless sway through XWayland, driven by the virtual pointer of tests/wayland. No
# QT_QPA_PLATFORM: the program chooses X itself, as on a Wayland desktop.
add_test(NAME e2e_sway COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/sway_test.sh)
set_tests_properties(e2e_sway PROPERTIES LABELS e2e TIMEOUT 180
  ENVIRONMENT "KESTRELBOX=$<TARGET_FILE:Kestrelbox>;KBX_VIRTUAL_POINTER=$<TARGET_FILE:kbx_virtual_pointer>")

# On the desktops people run: KWin on Wayland (its fake input) and on X11 (xdotool), GNOME Shell
# on Wayland (Mutter's remote desktop) and on X11, Xfce's xfwm4, each with its own buses. A
# desktop that cannot start on the machine skips with a line that says why.
foreach(desktop kwin-wayland kwin-x11 gnome-wayland gnome-x11 xfwm4)
  add_test(NAME e2e_desktop_${desktop} COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/desktops_test.sh ${desktop})
  set_tests_properties(e2e_desktop_${desktop} PROPERTIES LABELS e2e TIMEOUT 240 SKIP_RETURN_CODE 77
    ENVIRONMENT "KESTRELBOX=$<TARGET_FILE:Kestrelbox>;QT_QPA_PLATFORM=xcb;KBX_VIRTUAL_POINTER=$<TARGET_FILE:kbx_virtual_pointer>")
endforeach()

# The desktop's own file chooser: xdg-desktop-portal with its GTK back end on the test's bus.
add_test(NAME e2e_portal COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/portal_test.sh)
set_tests_properties(e2e_portal PROPERTIES LABELS e2e TIMEOUT 180
  ENVIRONMENT "KESTRELBOX=$<TARGET_FILE:Kestrelbox>;QT_QPA_PLATFORM=xcb")

# Both windows as a screen reader meets them, over an AT-SPI bus of the test's own (at-spi2-core,
# python3-pyatspi).
add_test(NAME e2e_a11y COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/a11y_test.sh)
set_tests_properties(e2e_a11y PROPERTIES LABELS e2e TIMEOUT 180
  ENVIRONMENT "KESTRELBOX=$<TARGET_FILE:Kestrelbox>;QT_QPA_PLATFORM=xcb")

# The keys people expect of a player, and bad input chosen in the open dialog.
foreach(name keys bad_input)
  add_test(NAME e2e_${name} COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/${name}_test.sh)
  set_tests_properties(e2e_${name} PROPERTIES LABELS e2e TIMEOUT 300
    ENVIRONMENT "KESTRELBOX=$<TARGET_FILE:Kestrelbox>;QT_QPA_PLATFORM=xcb")
endforeach()

# The information dialog opened and closed 30 times (the full soak is 500: bench/dialog_soak.sh).
add_test(NAME e2e_dialog_soak COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../../bench/dialog_soak.sh 30 5)
set_tests_properties(e2e_dialog_soak PROPERTIES LABELS e2e TIMEOUT 180
  ENVIRONMENT "KESTRELBOX=$<TARGET_FILE:Kestrelbox>;QT_QPA_PLATFORM=xcb")

# The screen kept on while a picture plays, against a stand-in screen saver on the test's bus.
add_executable(kbx_screensaver_standin ${CMAKE_CURRENT_LIST_DIR}/../support/screensaver_standin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../support/test_idle_services.cpp)
set_target_properties(kbx_screensaver_standin PROPERTIES AUTOMOC ON)
target_link_libraries(kbx_screensaver_standin PRIVATE Qt6::Core Qt6::DBus)
add_test(NAME e2e_inhibit COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/inhibit_test.sh)
set_tests_properties(e2e_inhibit PROPERTIES LABELS e2e TIMEOUT 180
  ENVIRONMENT "KESTRELBOX=$<TARGET_FILE:Kestrelbox>;QT_QPA_PLATFORM=xcb;KBX_SCREENSAVER=$<TARGET_FILE:kbx_screensaver_standin>")

# Private memory over fifty rebuilds that each open an ended file again, after a warm-up of
# twenty, and over fifty files chosen in the open dialog, after a warm-up of forty: on two cores
# the heap of the open-and-play cycle settles only after about thirty files (the full soaks are
# 200: bench/).
add_test(NAME e2e_ended_rebuild_soak
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../../bench/ended_rebuild_soak.sh 50 20 25)
add_test(NAME e2e_open_soak COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../../bench/open_soak.sh 50 40 25)
set_tests_properties(e2e_ended_rebuild_soak PROPERTIES LABELS e2e TIMEOUT 400
  ENVIRONMENT "KESTRELBOX=$<TARGET_FILE:Kestrelbox>;QT_QPA_PLATFORM=xcb")
# On two cores the open-and-play heap wanders between about 28 and 40 MiB over fifty files, up
# and down, as the trim after each file's start meets the decoders' frames: fifty files judge
# growth within 12 MiB and drift within 8, and the level against the first file's (a heap that
# keeps what it freed); a slow leak shows in the full soak.
set_tests_properties(e2e_open_soak PROPERTIES LABELS e2e TIMEOUT 400
  ENVIRONMENT "KESTRELBOX=$<TARGET_FILE:Kestrelbox>;QT_QPA_PLATFORM=xcb;KBX_SOAK_LIMIT_KIB=12288;KBX_SOAK_DRIFT_KIB=8192")

# No session bus at all: nothing autolaunched; a bus that never answers: the start does not wait
# on it (against a silent socket of tests/support).
add_executable(kbx_silent_bus ${CMAKE_CURRENT_LIST_DIR}/../support/silent_bus.cpp)
add_test(NAME e2e_nobus COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/nobus_test.sh)
add_test(NAME e2e_deadbus COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/deadbus_test.sh)
set_tests_properties(e2e_nobus e2e_deadbus PROPERTIES LABELS e2e TIMEOUT 180
  ENVIRONMENT "KESTRELBOX=$<TARGET_FILE:Kestrelbox>;QT_QPA_PLATFORM=xcb;KBX_SILENT_BUS=$<TARGET_FILE:kbx_silent_bus>")

# The display gone while a clip plays, and a logout's SIGTERM and SIGINT: clean ends.
add_test(NAME e2e_display_gone COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/display_gone_test.sh)
add_test(NAME e2e_quit_signals COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/quit_signals_test.sh)
set_tests_properties(e2e_display_gone e2e_quit_signals PROPERTIES LABELS e2e TIMEOUT 180
  ENVIRONMENT "KESTRELBOX=$<TARGET_FILE:Kestrelbox>;QT_QPA_PLATFORM=xcb;KBX_SCREENSAVER=$<TARGET_FILE:kbx_screensaver_standin>")
