#!/usr/bin/env bash
# Checks the thing file type against the shared MIME database's rules and as file managers see
# it: valid against shared-mime-info's DTD, built into a scratch database, given to the right
# files by GIO, by Qt and by Perl's File::MimeInfo (`mimetype`, which xdg-mime asks outside the
# big desktops), and opened with Quillmere by default.
# Usage: check-mime.sh MIME_XML DESKTOP_ENTRY QT_LOOKUP
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 MIME_XML DESKTOP_ENTRY QT_LOOKUP" >&2
  exit 2
fi
mime_xml=$1
desktop=$2
qt_lookup=$3
type=application/x-tng-thing
base=/usr/share/mime/packages/freedesktop.org.xml

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# shared-mime-info carries its DTD inside its own package file.
sed -n '/^<!DOCTYPE mime-info \[/,/^\]>/p' "$base" | sed '1d;$d' >"$work/mime-info.dtd"
xmllint --noout --dtdvalid "$work/mime-info.dtd" "$mime_xml" || fail "the MIME XML is not valid"

# A scratch data folder with the base types, ours, and the desktop entry; nobody's settings.
data=$work/data
mkdir -p "$data/mime/packages" "$data/applications" "$work/config"
cp "$base" "$data/mime/packages/"
cp "$mime_xml" "$data/mime/packages/quillmere.xml"
cp "$desktop" "$data/applications/quillmere.desktop"
update-mime-database "$data/mime" >"$work/update.log" 2>&1 || { cat "$work/update.log" >&2; fail "update-mime-database"; }
update-desktop-database "$data/applications" || fail "update-desktop-database"
export XDG_DATA_HOME=$data XDG_DATA_DIRS=$work/none XDG_CONFIG_HOME=$work/config XDG_CONFIG_DIRS=$work/none

files=$work/files
mkdir "$files"
printf 'Version 2;\r\n\r\nXXXSectionStart North;\r\n\r\n' >"$files/north.tng"
cp "$files/north.tng" "$files/NORTH.TNG"
cp "$files/north.tng" "$files/north.txt"
printf 'Some other format using the same extension\n' >"$files/other.tng"
printf 'Version 1;\r\n' >"$files/old.tng"
printf '\x89PNG\r\n\x1a\n\0\0\0\rIHDR' >"$files/image.tng"
# File name, the type it must get by GIO and by Qt, and by mimetype ("!" before a type: any type
# but that). mimetype looks at the content before the name, so a file starting with the version
# line is a thing file there whatever its name.
expected=(
  north.tng "$type" "$type"
  NORTH.TNG "$type" "$type"
  north.txt text/plain "$type"
  other.tng text/plain text/plain
  old.tng text/plain text/plain
  image.tng "!$type" "!$type"
)
for ((i = 0; i < ${#expected[@]}; i += 3)); do
  name=${expected[i]}
  gio_type=$(gio info -a standard::content-type "$files/$name" |
    sed -n 's/^ *standard::content-type: //p')
  perl_type=$(mimetype --brief "$files/$name")
  for got in "GIO:$gio_type" "Qt:$("$qt_lookup" "$files/$name")" "mimetype:$perl_type"; do
    want=${expected[i + 1]}
    [ "${got%%:*}" = mimetype ] && want=${expected[i + 2]}
    if [ "${want:0:1}" = '!' ]; then
      [ "${got#*:}" != "${want:1}" ] || fail "${got%%:*} gives $name the type ${want:1}"
    else
      [ "${got#*:}" = "$want" ] || fail "${got%%:*} gives $name the type '${got#*:}', not $want"
    fi
  done
done

grep -qx "MimeType=.*$type;.*" "$desktop" || fail "the desktop entry does not list $type"
# GIO offers only entries whose program is on the PATH.
mkdir "$work/bin"
printf '#!/bin/sh\n' >"$work/bin/quillmere"
chmod +x "$work/bin/quillmere"
export PATH=$work/bin:$PATH
default=$(gio mime "$type" | sed -n '1s/.*: //p')
[ "$default" = quillmere.desktop ] || fail "the default application of $type is '$default'"

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "MIME type ok"
