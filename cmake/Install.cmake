# SPDX-License-Identifier: GPL-3.0-or-later
# Installation as a Linux desktop application, and the Debian package that CPack makes of it.
#
# `cmake --install` puts in place: the program, its desktop entry, its icon in the hicolor sizes
# and as scalable, its AppStream metadata, its manual page, the Debian copyright file and
# changelog, and lintian's overrides for the package. Included from the top-level CMakeLists.txt
# once the program's target and the author's build settings (info/) exist.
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

# Directories that installing creates are rwxr-xr-x whatever the umask (Debian policy); CPack
# takes this over for the package. install(FILES) makes files rw-r--r--, programs rwxr-xr-x.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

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
# CPack puts a space before each line: lines of at most 78 characters keep the control file's
# within 79 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Kestrelbox plays any video or sound file that libmpv can play, in a window
with a button bar over the picture and a transport bar under it. Whenever the
window's size has changed it builds its player anew at the end of the move or
size gesture, carrying over the file, the volume and the position; the caption
counts the players built. Its information dialog shows the version, the
operating system and live memory and time figures. It is an MPRIS player on
the session bus.")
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

# The package's documentation folder is named after the package, not the project.
set(kbx_docdir ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})

# The copyright file in Debian's machine-readable format. Its Copyright field holds the holder,
# the version resource's copyright without the word "Copyright" and "(C)" before it.
string(REGEX REPLACE "^Copyright +(\\([Cc]\\) +)?" "" KBX_COPYRIGHT_HOLDER
       "${KBX_LEGAL_COPYRIGHT}")
string(STRIP "${KBX_COPYRIGHT_HOLDER}" KBX_COPYRIGHT_HOLDER)
if(KBX_COPYRIGHT_HOLDER STREQUAL "" OR KBX_COPYRIGHT_HOLDER MATCHES "\n")
  message(FATAL_ERROR "KBX_LEGAL_COPYRIGHT names no copyright holder on one line: "
                      "'${KBX_LEGAL_COPYRIGHT}'")
endif()
configure_file(${kbx_packaging}/copyright.in ${kbx_generated}/copyright @ONLY)
install(FILES ${kbx_generated}/copyright DESTINATION ${kbx_docdir})

# The Debian changelog: one entry for this version and package release, dated the release day
# at noon UTC, in RFC 2822 form with English names (`date` knows the weekday).
execute_process(COMMAND env LC_ALL=C date -u -R -d "${KBX_RELEASE_DATE} 12:00:00"
  OUTPUT_VARIABLE KBX_CHANGELOG_DATE
  OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
configure_file(${kbx_packaging}/changelog.Debian.in ${kbx_generated}/changelog.Debian @ONLY)
# Compressed like the manual page.
add_custom_command(OUTPUT ${kbx_generated}/changelog.Debian.gz
  COMMAND gzip -9 -n -k -f ${kbx_generated}/changelog.Debian
  DEPENDS ${kbx_generated}/changelog.Debian
  COMMENT "Compressing the Debian changelog"
  VERBATIM)
add_custom_target(kbx_debian_changelog ALL DEPENDS ${kbx_generated}/changelog.Debian.gz)
install(FILES ${kbx_generated}/changelog.Debian.gz DESTINATION ${kbx_docdir})

# What lintian says of the package that does not apply to it, and why: see the file.
install(FILES ${kbx_packaging}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${CPACK_PACKAGE_NAME})
include(CPack)
