#!/usr/bin/env bash
# Runs Debian's lintian over the package that check-package.sh built: no error may remain; the
# warnings and informational tags are shown. The one warning expected is
# initial-upload-closes-no-bugs: the package is not meant for Debian's archive, so its first
# changelog entry closes no "intent to package" bug. Exits with 77 (skipped) when lintian is not
# installed (scripts/install-deps.sh lint installs it).
# Usage: check-lintian.sh BUILD_DIR VERSION
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR VERSION" >&2
  exit 2
fi
if ! command -v lintian >/dev/null; then
  echo "lintian is not installed: skipped"
  exit 77
fi
package=$1/quillmere_$2_$(dpkg --print-architecture).deb
if [ ! -f "$package" ]; then
  echo "FAIL: no package $package" >&2
  exit 1
fi
lintian --fail-on error --display-info "$package"
echo "lintian ok: $package"
