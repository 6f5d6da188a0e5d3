# SPDX-License-Identifier: GPL-3.0-or-later
# The installed application: what `cmake --install` puts in place, checked by the desktop's tools.
add_test(NAME packaging_install
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(packaging_install PROPERTIES LABELS packaging TIMEOUT 120
  SKIP_RETURN_CODE 77)
# The Debian package, read without installing it.
add_test(NAME packaging_deb
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/deb_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(packaging_deb PROPERTIES LABELS packaging TIMEOUT 300
  SKIP_RETURN_CODE 77)
