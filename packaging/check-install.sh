#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR with prefix /usr, as the Debian package does, and
# checks that every installed file is there and that the files agree with one another.
# Usage: check-install.sh BUILD_DIR APP_ID VERSION
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 BUILD_DIR APP_ID VERSION" >&2
  exit 2
fi
build_dir=$1
app_id=$2
version=$3

destdir=$(mktemp -d)
trap 'rm -rf "$destdir"' EXIT
DESTDIR=$destdir cmake --install "$build_dir" --prefix /usr >"$destdir/install.log" ||
  { cat "$destdir/install.log" >&2; exit 1; }
root=$destdir/usr

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

desktop=$root/share/applications/quillmere.desktop
icon=$root/share/icons/hicolor/scalable/apps/quillmere.svg
metainfo=$root/share/metainfo/$app_id.metainfo.xml
mime=$root/share/mime/packages/quillmere.xml
copyright=$root/share/doc/quillmere/copyright

for program in quillmere tngtool; do
  [ -x "$root/bin/$program" ] || fail "bin/$program is not installed as an executable"
done
for file in "$desktop" "$icon" "$metainfo" "$mime" "$copyright" "${copyright%/*}/changelog.Debian.gz" \
  "$root/share/man/man1/tngtool.1.gz" "$root/share/man/man1/quillmere.1.gz"; do
  [ -s "$file" ] || fail "${file#"$destdir"} is missing or empty"
done

# The menu entry starts the installed editor with the file opened, if any, finds its icon by
# name, and opens the thing file type that the package installs.
if [ -f "$desktop" ]; then
  exec_line=$(sed -n 's/^Exec=//p' "$desktop")
  [ "$exec_line" = "quillmere %f" ] || fail "desktop entry runs '$exec_line', not 'quillmere %f'"
  icon_name=$(sed -n 's/^Icon=//p' "$desktop")
  [ "$icon_name" = "$(basename "$icon" .svg)" ] || fail "desktop entry names icon '$icon_name'"
  for type in $(sed -n 's/^MimeType=//p' "$desktop" | tr ';' ' '); do
    grep -q "<mime-type type=\"$type\">" "$mime" || fail "desktop entry opens $type, not installed"
  done
fi

# The metainfo points at the installed desktop entry, and its newest release is this version.
if [ -f "$metainfo" ]; then
  appstreamcli validate-tree --no-net "$root" >"$destdir/tree.log" 2>&1 ||
    { cat "$destdir/tree.log" >&2; fail "appstreamcli rejects the installed tree"; }
  newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
  [ "$newest" = "$version" ] || fail "newest release in the metainfo is '$newest', not $version"
fi

for page in tngtool quillmere; do
  archive=$root/share/man/man1/$page.1.gz
  [ -f "$archive" ] || continue
  gzip -dc "$archive" | grep -q "^\.TH ${page^^} 1 .*\"Quillmere $version\"" ||
    fail "$page.1.gz does not hold a man page of version $version"
done

# The installed companion runs from its new place.
if [ -x "$root/bin/tngtool" ]; then
  "$root/bin/tngtool" --help >"$destdir/help.txt" || fail "installed tngtool --help exits $?"
  grep -q normalize "$destdir/help.txt" || fail "installed tngtool --help does not explain normalize"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures problem(s) in the installed tree:" >&2
  (cd "$destdir" && find . -type f | sort) >&2
  exit 1
fi
echo "install layout ok"
