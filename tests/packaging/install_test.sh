#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `cmake --install` of a build into a folder of its own (DESTDIR, prefix /usr), then what a
# desktop and its tools read of it: the program under the name its desktop entry starts, the
# desktop entry (desktop-file-validate, no MIME types, no file arguments), the icon it names in
# every hicolor size with the pixels its folder says, and scalable; the AppStream metadata
# (appstreamcli) for this version and this desktop entry; the manual page as man renders it.
# Usage: install_test.sh BUILD_DIR VERSION
set -euo pipefail

build=${1:?the build folder}
version=${2:?the project version}

missing=()
for tool in desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIP: not installed: ${missing[*]} (scripts/setup test installs them)"
  exit 77
fi

work=$(mktemp -d /tmp/kbx-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
root=$work/root
usr=$root/usr

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$work/install.log")"

# --- The program ---
[ -x "$usr/bin/Kestrelbox" ] || fail "no executable usr/bin/Kestrelbox: $(ls -R "$usr/bin" 2>&1)"

# --- The desktop entry ---
desktop=$usr/share/applications/kestrelbox.desktop
[ -f "$desktop" ] || fail "no desktop entry kestrelbox.desktop"
desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 ||
  fail "desktop-file-validate: $(cat "$work/desktop.log")"
[ ! -s "$work/desktop.log" ] || fail "desktop-file-validate: $(cat "$work/desktop.log")"
# The value of KEY in the [Desktop Entry] group.
entry() { awk -F= -v key="$1" '/^\[/ { group = $0 } group == "[Desktop Entry]" && $1 == key { sub(/^[^=]*=/, ""); print; exit }' "$desktop"; }
[ -z "$(entry MimeType)" ] || fail "the entry offers MIME types, but the program reads no command line"
exec_line=$(entry Exec)
[[ "$exec_line" != *%* ]] || fail "Exec passes files ($exec_line), but the program reads no command line"
read -r command _ <<<"$exec_line"
[ -x "$usr/bin/$command" ] || fail "Exec starts '$command', which is not installed in usr/bin"

# --- The icon the entry names ---
icon=$(entry Icon)
[ -n "$icon" ] || fail "the entry names no icon"
hicolor=$usr/share/icons/hicolor
# Width and height from a PNG's header (big-endian at bytes 16 and 20).
png_size() {
  od -An -tu1 -j16 -N8 "$1" |
    awk '{ printf "%dx%d\n", $1 * 2^24 + $2 * 2^16 + $3 * 2^8 + $4, $5 * 2^24 + $6 * 2^16 + $7 * 2^8 + $8 }'
}
for size in 16 32 48 64 128 256; do
  png=$hicolor/${size}x${size}/apps/$icon.png
  [ -f "$png" ] || fail "no icon $icon in ${size}x${size}"
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
  actual=$(png_size "$png")
  [ "$actual" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $actual"
done
svg=$hicolor/scalable/apps/$icon.svg
[ -f "$svg" ] || fail "no scalable icon $icon.svg"
grep -q '<svg' "$svg" || fail "$svg is not an SVG"

# --- The AppStream metadata ---
shopt -s nullglob
metainfo=("$usr"/share/metainfo/*.metainfo.xml)
shopt -u nullglob
[ ${#metainfo[@]} -eq 1 ] || fail "expected one metainfo file, found: ${metainfo[*]:-none}"
appstreamcli validate --no-net "${metainfo[0]}" >"$work/appstream.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/appstream.log")"
# The tree as a whole: the launchable desktop entry must be there.
appstreamcli validate-tree --no-net "$root" >"$work/tree.log" 2>&1 ||
  fail "appstreamcli validate-tree: $(cat "$work/tree.log")"
id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "${metainfo[0]}")
[ "$(basename "${metainfo[0]}")" = "$id.metainfo.xml" ] || fail "the metainfo file is not named after its id $id"
grep -q '<launchable type="desktop-id">kestrelbox.desktop</launchable>' "${metainfo[0]}" ||
  fail "the metainfo does not launch kestrelbox.desktop"
grep -q "<binary>$command</binary>" "${metainfo[0]}" || fail "the metainfo does not provide the binary $command"
grep -q "<release version=\"$version\" date=\"[0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}\"" "${metainfo[0]}" ||
  fail "the metainfo has no dated release $version"

# --- The manual page ---
page=$usr/share/man/man1/$command.1.gz
[ -f "$page" ] || fail "no manual page man1/$command.1.gz"
gzip -t "$page" || fail "$page is not gzip data"
env -u MAN_KEEP_FORMATTING LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$work/man.txt" 2>"$work/man.err" ||
  fail "man -l failed: $(cat "$work/man.err")"
[ ! -s "$work/man.err" ] || fail "man -l warns: $(cat "$work/man.err")"
for section in NAME SYNOPSIS DESCRIPTION ENVIRONMENT; do
  grep -q "^$section\$" "$work/man.txt" || fail "the manual page has no $section section"
done
grep -Eq "^ *$command +- " "$work/man.txt" || fail "the manual page's NAME is not $command"
grep -q "Kestrelbox $version" "$work/man.txt" || fail "the manual page is not of version $version"
grep -q KESTRELBOX_AO "$work/man.txt" || fail "the manual page does not document KESTRELBOX_AO"

echo PASS
