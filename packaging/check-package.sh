#!/usr/bin/env bash
# Builds the Debian package of a configured and built tree, shows its control information and
# contents, and checks that it holds exactly the installed files and depends on the Qt runtime.
# Usage: check-package.sh BUILD_DIR
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build_dir=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)

log=$(mktemp)
trap 'rm -f "$log"' EXIT
(cd "$build_dir" && cpack -G DEB) >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
package=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' "$log")
if [ ! -f "$package" ]; then
  cat "$log" >&2
  echo "FAIL: cpack named no package" >&2
  exit 1
fi

echo "== $package"
dpkg-deb -I "$package"
listing=$(dpkg-deb -c "$package")
echo "== contents"
echo "$listing"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

[ "$(dpkg-deb -f "$package" Package)" = quillmere ] || fail "package is not named quillmere"
# The Qt Widgets runtime brings Qt Gui and Qt Core with it; Qt's French texts come apart.
depends=$(dpkg-deb -f "$package" Depends)
depended_names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
for runtime in libqt6widgets6 libstdc++6 libc6 qt6-translations-l10n; do
  grep -qxF "$runtime" <<<"$depended_names" || fail "Depends lacks $runtime: $depends"
done

# Without these a bare window manager's file manager, gio open and xdg-open find no program for
# a thing file.
recommends=$(dpkg-deb -f "$package" Recommends)
for helper in desktop-file-utils shared-mime-info; do
  tr ',' '\n' <<<"$recommends" | sed 's/^ *//; s/[ (].*//' | grep -qxF "$helper" ||
    fail "Recommends lacks $helper: $recommends"
done
# The description names tngtool's commands that find and show things.
description=$(dpkg-deb -f "$package" Description)
for command in check map; do
  grep -qw "$command" <<<"$description" || fail "the description does not mention $command"
done

# Files only: directories come and go with what is inside them.
actual=$(awk '!/\/$/ { sub(/^\.\//, "", $NF); print $NF }' <<<"$listing" | sort)
expected=$(sort <<'EOF'
usr/bin/quillmere
usr/bin/tngtool
usr/share/applications/quillmere.desktop
usr/share/doc/quillmere/changelog.Debian.gz
usr/share/doc/quillmere/copyright
usr/share/icons/hicolor/scalable/apps/quillmere.svg
usr/share/man/man1/quillmere.1.gz
usr/share/man/man1/tngtool.1.gz
usr/share/metainfo/io.github.quillmere.Quillmere.metainfo.xml
usr/share/mime/packages/quillmere.xml
EOF
)
if [ "$actual" != "$expected" ]; then
  fail "package contents differ from the expected files (< expected, > packaged):"
  diff <(echo "$expected") <(echo "$actual") >&2 || true
fi
for program in quillmere tngtool; do
  grep -Eq "^-rwxr-xr-x .* \./usr/bin/$program$" <<<"$listing" ||
    fail "usr/bin/$program is not an executable of mode 0755"
done

# The copyright file in Debian's machine-readable format, holding the licence of LICENSE.
# The MIME and desktop caches are rebuilt by the triggers of shared-mime-info and
# desktop-file-utils, so the package needs no maintainer scripts.
unpacked=$(mktemp -d)
trap 'rm -f "$log"; rm -rf "$unpacked"' EXIT
dpkg-deb -x "$package" "$unpacked"
copyright=$unpacked/usr/share/doc/quillmere/copyright
if [ -f "$copyright" ]; then
  head -n 1 "$copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright does not start with the Format line of the machine-readable format"
  grep -qx 'Files: \*' "$copyright" || fail "copyright has no 'Files: *' paragraph"
  grep -qx 'Copyright: 2026 The Quillmere developers' "$copyright" ||
    fail "copyright does not name The Quillmere developers"
  # The stand-alone licence paragraph, its lines unindented and " ." made empty again.
  licence_text=$(awk 'BEGIN { RS = ""; FS = "\n" } $1 == "License: Expat" {
      for (i = 2; i <= NF; i++) print $i }' "$copyright" | sed 's/^ //; s/^\.$//')
  expected_text=$(sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE")
  [ -n "$licence_text" ] && [ "$licence_text" = "$expected_text" ] ||
    fail "copyright's Expat licence text differs from LICENSE"
fi
if dpkg-deb --ctrl-tarfile "$package" | tar -t | grep -Eq '(pre|post)(inst|rm)$'; then
  fail "the package has maintainer scripts"
fi

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "package ok: $package"
