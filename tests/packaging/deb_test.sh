#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package CPack makes of a build, read without installing it: its name and version,
# dependencies from dpkg-shlibdeps plus the ones it cannot see, the installed files, and a
# stripped program that still carries its version resource (the information dialog reads it).
# Usage: deb_test.sh BUILD_DIR VERSION
set -euo pipefail

build=${1:?the build folder}
version=${2:?the project version}

missing=()
for tool in cpack dpkg-deb dpkg-shlibdeps file readelf; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIP: not installed: ${missing[*]} (scripts/setup installs them)"
  exit 77
fi

work=$(mktemp -d /tmp/kbx-deb-XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
deb=$work/out/kestrelbox_${version}-1_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/out")"

[ "$(dpkg-deb -f "$deb" Package)" = kestrelbox ] || fail "the package is not named kestrelbox"
[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "the package's version is not $version-1"

# Each dependency's package name, one a line.
dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | sort -u >"$work/depends"
# What dpkg-shlibdeps finds in the program, and what it cannot see.
for package in libmpv2 libqt6widgets6 libqt6dbus6 libc6 fonts-ipafont-gothic fonts-liberation xdg-utils; do
  grep -qx "$package" "$work/depends" || fail "Depends lacks $package: $(dpkg-deb -f "$deb" Depends)"
done

dpkg-deb -c "$deb" | awk '{ print $NF }' >"$work/files"
for file in ./usr/bin/Kestrelbox ./usr/share/applications/kestrelbox.desktop \
  ./usr/share/icons/hicolor/scalable/apps/kestrelbox.svg ./usr/share/man/man1/Kestrelbox.1.gz; do
  grep -qx "$file" "$work/files" || fail "the package lacks $file"
done
grep -q '^\./usr/share/metainfo/.*\.metainfo\.xml$' "$work/files" || fail "the package lacks its metainfo"
! grep -v '^\./usr/' "$work/files" | grep -qv '^\./$' || fail "files outside /usr: $(grep -v '^\./usr/' "$work/files")"

dpkg-deb -x "$deb" "$work/tree"
program=$work/tree/usr/bin/Kestrelbox
# The section list is read whole first: with pipefail, grep -q closing the pipe early would
# fail readelf with SIGPIPE.
sections=$(readelf -S "$program")
grep -q ' \.symtab ' <<<"$sections" && fail "the packaged program is not stripped"
grep -q ' \.rsrc ' <<<"$sections" || fail "stripping removed the version resource (.rsrc)"

echo PASS
