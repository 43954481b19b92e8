#!/usr/bin/env bash
# Starts the editor, or says clearly why it cannot be shown.
set -euo pipefail
binary=$1
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Quillmere needs a graphical display, and none is set (DISPLAY and WAYLAND_DISPLAY are empty)." >&2
  echo "Run it from a desktop session, or under a virtual display: xvfb-run -a make run" >&2
  exit 1
fi
exec "$binary"
