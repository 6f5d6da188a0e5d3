#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package CPack makes of a build, read without installing it: its name and version,
# dependencies from dpkg-shlibdeps plus the ones it cannot see, the installed files, a stripped
# program that still carries its version resource (the information dialog reads it), the
# machine-readable copyright file and the Debian changelog; in a hardened build (KBX_HARDEN) the
# hardening Debian builds with (bind-now, RELRO, PIE, stack protector, fortified functions); then
# what Debian's and the desktop's checkers say of it: lintian (no error, no warning, and in a
# hardened build no hardening tag, info tags included), desktop-file-validate and appstreamcli.
# Usage: deb_test.sh BUILD_DIR VERSION
set -euo pipefail

build=${1:?the build folder}
version=${2:?the project version}

missing=()
for tool in cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog file readelf lintian \
  desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIP: not installed: ${missing[*]} (scripts/setup test installs them)"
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
  ./usr/share/icons/hicolor/scalable/apps/kestrelbox.svg ./usr/share/man/man1/Kestrelbox.1.gz \
  ./usr/share/doc/kestrelbox/copyright ./usr/share/doc/kestrelbox/changelog.Debian.gz; do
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

# --- The copyright file: machine-readable, the licence, the holder the build names ---
copyright=$work/tree/usr/share/doc/kestrelbox/copyright
format=https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
[ "$(head -n 1 "$copyright")" = "Format: $format" ] ||
  fail "the copyright file is not in the machine-readable format: $(head -n 1 "$copyright")"
grep -qx 'License: GPL-3.0-or-later' "$copyright" ||
  fail "the copyright file does not name GPL-3.0-or-later"
grep -q '/usr/share/common-licenses/GPL-3' "$copyright" ||
  fail "the copyright file does not point to common-licenses/GPL-3"
# The holder is the build's KBX_LEGAL_COPYRIGHT without its leading "Copyright (C)".
holder=$(sed -n 's/^KBX_LEGAL_COPYRIGHT:[A-Z]*=//p' "$build/CMakeCache.txt" |
  sed -E 's/^Copyright +(\([Cc]\) +)?//')
[ -n "$holder" ] || fail "no KBX_LEGAL_COPYRIGHT in $build/CMakeCache.txt"
grep -qxF "Copyright: $holder" "$copyright" ||
  fail "the copyright file's holder is not '$holder': $(grep '^Copyright:' "$copyright")"

# --- The Debian changelog: this version, by the maintainer, dated the release day ---
changelog=$work/tree/usr/share/doc/kestrelbox/changelog.Debian.gz
gzip -t "$changelog" || fail "changelog.Debian.gz is not gzip data"
gzip -dc "$changelog" >"$work/changelog"
dpkg-parsechangelog -l "$work/changelog" >"$work/changelog.fields" 2>"$work/changelog.err" ||
  fail "dpkg-parsechangelog: $(cat "$work/changelog.err")"
[ ! -s "$work/changelog.err" ] || fail "dpkg-parsechangelog warns: $(cat "$work/changelog.err")"
field() { sed -n "s/^$1: //p" "$work/changelog.fields"; }
[ "$(field Source)" = kestrelbox ] || fail "the changelog is not kestrelbox's: $(field Source)"
[ "$(field Version)" = "$version-1" ] ||
  fail "the changelog's version is $(field Version), not $version-1"
[ "$(field Distribution)" = unstable ] ||
  fail "the changelog's distribution is $(field Distribution)"
[ "$(field Maintainer)" = "$(dpkg-deb -f "$deb" Maintainer)" ] ||
  fail "the changelog's maintainer $(field Maintainer) is not the package's"
metainfo=$(find "$work/tree/usr/share/metainfo" -name '*.metainfo.xml' -print -quit)
released=$(sed -n "s:.*<release version=\"$version\" date=\"\([0-9-]*\)\".*:\1:p" "$metainfo")
[ "$(date -u -d "@$(field Timestamp)" +%F)" = "$released" ] ||
  fail "the changelog is dated $(field Date), the release $released"

# --- The hardening Debian builds with, when the build asks for it (KBX_HARDEN) ---
hardened=$(sed -n 's/^KBX_HARDEN:BOOL=//p' "$build/CMakeCache.txt")
case "$hardened" in
  ON | TRUE | YES | 1) hardened=1 ;;
  *) hardened=0 ;;
esac
if [ "$hardened" = 1 ]; then
  dynamic=$(readelf -d "$program")
  grep -q 'BIND_NOW' <<<"$dynamic" || fail "the program is not linked with -z now: $dynamic"
  grep -q 'Flags:.*PIE' <<<"$dynamic" || fail "the program is not a position-independent executable"
  grep -q ' GNU_RELRO ' <<<"$(readelf -lW "$program")" || fail "the program has no RELRO segment"
  imports=$(readelf --dyn-syms -W "$program")
  grep -q ' UND __stack_chk_fail' <<<"$imports" || fail "the program has no stack protector"
  grep -qE ' UND __[a-z_0-9]+_chk(@|$)' <<<"$imports" || fail "the program calls no fortified function"
else
  echo "note: KBX_HARDEN is off in $build: the program's hardening is not checked"
fi

# --- What Debian's and the desktop's checkers say ---
# Info tags are shown too (-I): lintian's hardening tags for bind-now and fortified functions are
# info tags, and a hardened build must raise none of its hardening tags.
lintian --fail-on error,warning -I "$deb" >"$work/lintian.log" 2>"$work/lintian.err" ||
  fail "lintian: $(cat "$work/lintian.log" "$work/lintian.err")"
! grep -q '^[EW]: ' "$work/lintian.log" || fail "lintian: $(cat "$work/lintian.log")"
if [ "$hardened" = 1 ] && grep -q '^[EWI]: [^ ]*: hardening-' "$work/lintian.log"; then
  fail "lintian: $(grep '^[EWI]: [^ ]*: hardening-' "$work/lintian.log")"
fi
desktop=$work/tree/usr/share/applications/kestrelbox.desktop
desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 ||
  fail "desktop-file-validate: $(cat "$work/desktop.log")"
[ ! -s "$work/desktop.log" ] || fail "desktop-file-validate: $(cat "$work/desktop.log")"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/appstream.log")"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
  fail "the metainfo does not name the licence GPL-3.0-or-later"
appstreamcli validate-tree --no-net "$work/tree" >"$work/tree.log" 2>&1 ||
  fail "appstreamcli validate-tree: $(cat "$work/tree.log")"

echo PASS
