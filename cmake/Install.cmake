# SPDX-License-Identifier: GPL-3.0-or-later
# Installation as a Linux desktop application, and the Debian package that CPack makes of it.
#
# `cmake --install` puts in place: the program, its desktop entry, its icon in the hicolor sizes
# and as scalable, its AppStream metadata, and its manual page. Included from the top-level
# CMakeLists.txt once the program's target and the author's build settings (info/) exist.
#
# The executable keeps the name the build gives it, `Kestrelbox`: the program's title is made
# from its file name, so an installed `kestrelbox` would title itself "kestrelbox".
#
# The desktop entry is `kestrelbox.desktop`: the player's MPRIS `DesktopEntry` is the lower-cased
# application name, and desktops find the entry (and its icon) by that name.

if(NOT TARGET Kestrelbox OR NOT DEFINED KBX_AUTHOR_URL)
  message(FATAL_ERROR "Include cmake/Install.cmake after add_subdirectory(app)")
endif()

include(GNUInstallDirs)

# The date this version is released; goes with the version in the metainfo and the manual page.
set(KBX_RELEASE_DATE "2026-12-15")

set(kbx_packaging ${CMAKE_SOURCE_DIR}/packaging)
set(kbx_generated ${CMAKE_BINARY_DIR}/packaging)
set(KBX_APPSTREAM_ID example.kestrelbox.kestrelbox)

install(TARGETS Kestrelbox RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${kbx_packaging}/kestrelbox.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

foreach(size 16 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/app/icons/kestrelbox-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME kestrelbox.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/app/icons/kestrelbox.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The home page is a build setting: escaped for XML ("&" first).
string(REPLACE "&" "&amp;" KBX_XML_HOMEPAGE "${KBX_AUTHOR_URL}")
string(REPLACE "<" "&lt;" KBX_XML_HOMEPAGE "${KBX_XML_HOMEPAGE}")
string(REPLACE ">" "&gt;" KBX_XML_HOMEPAGE "${KBX_XML_HOMEPAGE}")
configure_file(${kbx_packaging}/kestrelbox.metainfo.xml.in
               ${kbx_generated}/${KBX_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${kbx_generated}/${KBX_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages are installed compressed (Debian policy); -n keeps the archive free of time stamps.
configure_file(${kbx_packaging}/Kestrelbox.1.in ${kbx_generated}/Kestrelbox.1 @ONLY)
add_custom_command(OUTPUT ${kbx_generated}/Kestrelbox.1.gz
  COMMAND gzip -9 -n -k -f ${kbx_generated}/Kestrelbox.1
  DEPENDS ${kbx_generated}/Kestrelbox.1
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(kbx_manual_page ALL DEPENDS ${kbx_generated}/Kestrelbox.1.gz)
install(FILES ${kbx_generated}/Kestrelbox.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# --- The Debian package ---
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrelbox)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kestrelbox developers")
set(CPACK_PACKAGE_CONTACT "Kestrelbox developers <${KBX_AUTHOR_MAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "small media player that rebuilds its player at the end of each resize")
set(CPACK_PACKAGE_DESCRIPTION
    "Kestrelbox plays any video or sound file that libmpv can play, in a window with a
button bar over the picture and a transport bar under it. Whenever the window's
size has changed it builds its player anew at the end of the move or size gesture,
carrying over the file, the volume and the position; the caption counts the
players built. Its information dialog shows the version, the operating system and
live memory and time figures. It is an MPRIS player on the session bus.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KBX_AUTHOR_URL}")
# Libraries from dpkg-shlibdeps; plus what it cannot see: libmpv, loaded when first needed, the
# fonts that the layouts name
# (Arial is Liberation Sans, the Japanese captions need IPAGothic) and the opener of links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "${KBX_LIBMPV_PACKAGE}, fonts-ipafont-gothic, fonts-liberation, xdg-utils")
include(CPack)
