#!/bin/bash
# install_deps_test.sh: scripts/install-deps.sh as a user whom sudo asks for a password, on a
# machine where every package is missing, with stand-ins for id, sudo, dpkg-query and apt-get:
# one line per step, sudo's prompt on a line of its own, apt-get's output only on failure.
set -u
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/install-deps.sh
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
cat >"$fake/id" <<'STUB'
#!/bin/sh
case $1 in -u) echo 1000 ;; -un) echo modder ;; esac
STUB
cat >"$fake/sudo" <<'STUB'
#!/bin/sh
case $1 in
  -n) echo "sudo: a password is required" >&2; exit 1 ;;
  -v) printf '%s' "$3" | sed 's/%u/modder/' >&2; echo >&2; exit 0 ;;
esac
exec "$@"
STUB
cat >"$fake/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$fake/apt-get" <<'STUB'
#!/bin/sh
for i in $(seq 900); do echo "Get:$i package manager output"; done
case "$*" in *install*) [ -z "${FAIL_INSTALL:-}" ] || { echo "E: Unable to locate package"; exit 100; } ;; esac
exit 0
STUB
chmod +x "$fake"/*
failures=0
expect() {  # expect WHAT CONDITION...
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

output=$(PATH=$fake:$PATH TMPDIR=$fake bash "$script" 2>&1)
status=$?
expect "success exits with 0" [ "$status" -eq 0 ]
expect "sudo's prompt stands on its own line, after the line that announces it" \
    grep -qzP 'install-deps: sudo asks for the password of modder to install them:\n\[sudo\] password for modder: \n' <<<"$output"
expect "each step is one line" grep -qx 'install-deps: updating the package lists (apt-get update) ... done' <<<"$output"
expect "apt-get's output is not shown" bash -c '! grep -q "package manager output" <<<"$1"' _ "$output"
expect "six lines in all" [ "$(wc -l <<<"$output")" -eq 6 ]
expect "no log is left" bash -c '! ls "$1"/quillmere-install-deps.* >/dev/null 2>&1' _ "$fake"

output=$(PATH=$fake:$PATH TMPDIR=$fake FAIL_INSTALL=1 bash "$script" 2>&1)
status=$?
expect "a failed step exits with 1" [ "$status" -eq 1 ]
expect "a failed step says so on its line" grep -qx 'install-deps: installing the packages (apt-get install) ... failed' <<<"$output"
expect "a failed step shows the end of apt-get's output" grep -q 'E: Unable to locate package' <<<"$output"
expect "and keeps the log" bash -c 'ls "$1"/quillmere-install-deps.*.log >/dev/null 2>&1' _ "$fake"
[ "$failures" -eq 0 ]
