#!/usr/bin/env bash
# After `make install`: rebuilds the MIME and desktop entry caches under PREFIX, so that file
# managers and xdg-open see the thing file type now, and says how to reach the programs when
# PREFIX/bin is not on the PATH yet.
# Usage: post-install.sh PREFIX
set -euo pipefail
prefix=$1

if command -v update-mime-database >/dev/null; then
  update-mime-database "$prefix/share/mime"
else
  echo "note: update-mime-database (package shared-mime-info) is missing; file managers will not see the thing file type"
fi
if command -v update-desktop-database >/dev/null; then
  update-desktop-database -q "$prefix/share/applications"
else
  echo "note: update-desktop-database (package desktop-file-utils) is missing; gio open and xdg-open will not find Quillmere"
fi

bin=$(cd "$prefix/bin" && pwd)
case ":$PATH:" in
  *":$bin:"*) ;;
  *)
    echo "note: $bin is not on your PATH yet, so 'quillmere' and 'tngtool' are not found by name."
    if [ "$bin" = "$HOME/.local/bin" ] && [ -f "$HOME/.profile" ]; then
      echo "      Debian's ~/.profile adds it at the next login; for this shell now: . ~/.profile"
    else
      echo "      For this shell now: export PATH=\"$bin:\$PATH\" (add that line to ~/.profile to keep it)"
    fi
    ;;
esac
