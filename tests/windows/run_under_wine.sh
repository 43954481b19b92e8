#!/usr/bin/env bash
# The Windows build's tests under wine, from the unzipped bundle: the unit tests that mean the
# same on Windows, tngtool.exe against the Linux tngtool, and one start of quillmere.exe FILE on
# Xvfb whose title names the file, with an edit kept in the recovery journal whose save equals the
# normalized file with it.
# Usage: run_under_wine.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR
# Needs wine, Xvfb, xdotool, xprop and unzip; uses a wine prefix of its own, removed at the end.
set -euo pipefail
windows=$(cd "$1" && pwd)
linux=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
fixtures=$here/../fixtures
qt=$(sed -n 's/^QUILLMERE_QT_PREFIX:[A-Z]*=//p' "$windows/CMakeCache.txt")

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
unset WAYLAND_DISPLAY
server=""
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null
    wineserver -k 2>/dev/null || true
    [ -n "$server" ] && kill "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0

# The screen first: wine's desktop process, started with the prefix, takes the display it finds.
Xvfb -r -displayfd 3 -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
export DISPLAY=:$(cat "$work/display")
# One wine server for the whole run, so that each program starts at once.
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot -i >/dev/null 2>&1

# The bundle as a user unzips it; the test programs go beside its programs, with what Qt's tests
# need on top (the test library, the offscreen platform).
unzip -q "$windows"/quillmere-*-windows-x86_64.zip -d "$work"
bundle=$(echo "$work"/quillmere-*-windows-x86_64)
mkdir "$work/tests"
cp -r "$bundle"/. "$work/tests"
cp "$windows"/bin/*_tests.exe "$qt/bin/Qt6Test.dll" "$work/tests"
cp "$qt/plugins/platforms/qoffscreen.dll" "$work/tests/platforms"

echo "== unit tests under wine"
# PaneAgainstQt compares the pane with Qt's text box as Qt behaves on Linux (word selection,
# clicks); on Windows Qt's own behaviour differs, so it is left out there.
for program in text_tests document_tests tngtool_command_tests \
    "platform_tests --gtest_filter=-PaneAgainstQt.*"; do
    set -- $program
    if (cd "$work/tests" && QT_QPA_PLATFORM=offscreen wine "$1.exe" "${@:2}") \
        >"$work/$1.log" 2>&1; then
        echo "$1: $(grep -E '^\[  PASSED  \]' "$work/$1.log")"
    else
        echo "$1: FAILED"
        grep -E '^\[  FAILED  \]|Failure' "$work/$1.log" | head -20
        failures=$((failures + 1))
    fi
done

echo "== tngtool.exe against tngtool"
printf '#!/bin/sh\nexec wine "%s/tngtool.exe" "$@"\n' "$bundle" >"$work/tngtool-wine"
chmod +x "$work/tngtool-wine"
"$linux/bin/generate_tng" 8 "$work/generated-8mb.tng" >/dev/null
"$linux/bin/generate_tng" --adversarial crossed-groups "$work/crossed-groups.tng" >/dev/null
bash "$here/compare_tngtool.sh" "$linux/bin/tngtool" "$work/tngtool-wine" "$fixtures" \
    "$work/generated-8mb.tng" "$work/crossed-groups.tng" || failures=$((failures + 1))

echo "== quillmere.exe FILE on Xvfb"
mkdir "$work/maps"
cp "$fixtures/ui/north.tng" "$work/maps/north.tng"
"$linux/bin/tngtool" normalize "$work/maps/north.tng" "$work/normalized.tng"
(cd "$work/maps" && exec wine "$bundle/quillmere.exe" north.tng) >"$work/quillmere.log" 2>&1 &
app=$!
title="Quillmere by Ozzerin (Z:${work//\//\\}\\maps\\north.tng)"
window=$(timeout 60 xdotool search --sync --onlyvisible --name 'Quillmere by Ozzerin' | head -1)
sleep 2
shown=$(xdotool getwindowname "$window")
if [ "$shown" = "$title" ]; then
    echo "title: $shown"
else
    echo "title FAILED: '$shown', expected '$title'"
    failures=$((failures + 1))
fi
# The window shows the program file's icon: wine hands the icon Qt gives the window to X, whose
# pixels (ARGB, as numbers) hold the page's colour, #fbfaf6 opaque.
icon=$(xprop -id "$window" -f _NET_WM_ICON 32c _NET_WM_ICON | tr -c '0-9' '\n')
if grep -qx 4294703862 <<<"$icon"; then
    echo "icon: the window shows the program file's icon"
else
    echo "icon FAILED: $(xprop -id "$window" _NET_WM_ICON | head -3)"
    failures=$((failures + 1))
fi
# An edit: "q" typed at the end of the second thing (the list's rows are 13 pixels high from
# 24 pixels below the window's top; the content pane is right of 200 pixels in).
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 40)) $((Y + 30 + 13 * 2)) click 1
sleep 0.5
xdotool mousemove $((X + 250)) $((Y + 40)) click 1
sleep 0.5
xdotool key ctrl+End
xdotool type q
sleep 0.5
perl -0pe 's/(.*)Beta;\r\n/$1Beta;q\r\n/s' "$work/normalized.tng" >"$work/edited.tng"
# The unsaved edit reaches the recovery folder as a journal, with a record naming its writer.
recovery=$(echo "$WINEPREFIX"/drive_c/users/*/AppData/Local/Quillmere/recovery)
for _ in $(seq 50); do
    ls "$recovery"/*.journal >/dev/null 2>&1 && break
    sleep 0.2
done
record=$(ls "$recovery"/*.record 2>/dev/null | head -1)
if ls "$recovery"/*.journal >/dev/null 2>&1 && grep -q '^program quillmere$' "$record" &&
    grep -q '^executable [0-9]* [1-9]' "$record"; then
    echo "journal: $(basename "$(ls "$recovery"/*.journal | head -1)") and its record"
else
    echo "journal FAILED: $(ls -A "$recovery" 2>&1)"
    failures=$((failures + 1))
fi
# Save file (the button under the list), then a new name in the French save dialog.
xdotool mousemove $((X + 140)) $((Y + 296)) click 1
dialog=$(timeout 30 xdotool search --sync --onlyvisible --name '^Enregistrer sous$' | head -1)
xdotool windowfocus --sync "$dialog" type saved
xdotool key Return
for _ in $(seq 50); do
    [ "$(xdotool getwindowname "$window")" != "$title" ] && break
    sleep 0.2
done
if cmp -s "$work/edited.tng" "$work/maps/saved.tng"; then
    echo "edit and save: the file is tngtool normalize's with the edit, window: $(xdotool getwindowname "$window")"
else
    echo "edit and save FAILED: $(ls "$work/maps")"
    cmp "$work/edited.tng" "$work/maps/saved.tng" || true
    failures=$((failures + 1))
fi
if ls "$recovery"/*.journal >/dev/null 2>&1; then
    echo "journal after the save FAILED: $(ls -A "$recovery")"
    failures=$((failures + 1))
fi
kill "$app" 2>/dev/null
app=""

[ "$failures" -eq 0 ] && echo "Windows build under wine: all passed" && exit 0
echo "Windows build under wine: $failures part(s) failed"
exit 1
