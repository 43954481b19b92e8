#!/bin/bash
# keys_xvfb_test.sh BUILD_DIR KEY: one command key of the real window under Xvfb, pressed with
# xdotool as a user presses it, and what it did, read from the window's title, the windows that
# show, or the file as Ctrl+S saves it (the ctrl+s case checks that key on its own).
# KEY: ctrl+o, ctrl+s, ctrl+shift+s, ctrl+f, f3, delete, ctrl+n (then Enter in Add NewThing),
# escape (in Add NewThing).
set -u
build=$(cd "$1" && pwd)
key=$2
source "$(dirname "$0")/../../bench/xvfb_session.sh"
level=$scratch/level.tng
cp "$bench/../tests/fixtures/ui/north.tng" "$level"

fail() {
    echo "$key: FAILED: $*"
    exit 1
}
# shown NAME: a visible window named NAME shows within five seconds.
shown() {
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
# absent NAME: no visible window is named NAME.
absent() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
# The document as Ctrl+S writes it to the open file.
saved() {
    xdotool windowfocus --sync "$window" key ctrl+s
    sleep 1
    cat "$level"
}
# Whether the window holds unsaved work: its recovery journal follows within a second.
unsaved() {
    sleep 2
    ls "$XDG_STATE_HOME"/quillmere/*.journal >/dev/null 2>&1
}
# Types q at the end of the thing "NewThing Object", the list's third caption.
edit_object() {
    xdotool $(caption 2)
    sleep 0.3
    into_pane ctrl+End
    sleep 0.3
    xdotool type q
    sleep 0.3
}

case $key in
    ctrl+o)
        open_window "$build"
        xdotool key ctrl+o
        shown Ouvrir || fail "no open dialog"
        xdotool type --delay 20 "$level"
        xdotool key Return
        sleep 1.5
        [ "$(xdotool getwindowname "$window")" = "Quillmere by Ozzerin (level.tng)" ] ||
            fail "the window reads $(xdotool getwindowname "$window")"
        ;;
    ctrl+s)
        open_window "$build" "$level"
        edit_object
        xdotool key ctrl+s
        sleep 1
        absent "Enregistrer sous" || fail "a save dialog showed"
        grep -aq $'^Beta;q\r$' "$level" || fail "the file was not saved"
        ;;
    ctrl+shift+s)
        open_window "$build" "$level"
        edit_object
        xdotool key ctrl+shift+s
        shown "Enregistrer sous" || fail "no save dialog"
        # The dialog proposes the open file: Enter, then Oui at the replace question.
        xdotool key Return
        sleep 1
        xdotool key alt+o
        sleep 1
        grep -aq $'^Beta;q\r$' "$level" || fail "the open file was not saved over"
        ;;
    ctrl+f)
        open_window "$build" "$level"
        xdotool key ctrl+f
        shown Rechercher || fail "no find dialog"
        ;;
    f3)
        open_window "$build" "$level"
        xdotool key F3
        shown Rechercher || fail "no search yet, and no find dialog"
        xdotool type beta
        xdotool key Return
        sleep 0.5
        xdotool key Escape
        sleep 0.5
        # A window manager gives the focus back to the main window; Xvfb has none.
        xdotool windowfocus --sync "$window"
        sleep 0.5
        # From the top again: the first F3 shows the AICreature, the second the Object, whose
        # found Beta typing replaces.
        xdotool key F3
        sleep 0.5
        xdotool key F3
        sleep 0.5
        xdotool type Z
        text=$(saved | tr -d '\r')
        grep -a -A1 '^NewThing Object;' <<<"$text" | grep -q '^Z;$' ||
            fail "the second hit was not the one typed into: $(tr "\n" "|" <<<"$text")"
        ;;
    delete)
        open_window "$build" "$level"
        xdotool $(caption 2)
        sleep 0.3
        xdotool key Delete
        unsaved || fail "no change to the document"
        ! saved | grep -aq 'NewThing Object' || fail "the thing is still there"
        ;;
    ctrl+n)
        open_window "$build" "$level"
        xdotool key ctrl+n
        shown "Add NewThing" || fail "no Add NewThing window"
        xdotool key Return
        sleep 0.5
        absent "Add NewThing" || fail "Enter left Add NewThing open"
        [ "$(saved | grep -ac '^NewThing AICreature;')" = 2 ] || fail "Enter did not press Go"
        ;;
    escape)
        open_window "$build" "$level"
        xdotool key ctrl+n
        shown "Add NewThing" || fail "no Add NewThing window"
        xdotool key Escape
        sleep 0.5
        absent "Add NewThing" || fail "Escape left Add NewThing open"
        ! unsaved || fail "the document changed"
        ;;
    *)
        echo "usage: $0 BUILD_DIR KEY" >&2
        exit 2
        ;;
esac
echo "$key: works"
