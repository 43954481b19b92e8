#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need, only those missing.
# Usage: install-deps.sh [fuzz] [lint] [windows]
#   fuzz     also clang and its fuzzer runtime, for the fuzz build (-DQUILLMERE_FUZZ=ON)
#   lint     also lintian, so that the package test runs it instead of being skipped
#   windows  also MinGW-w64 (posix threads), Ninja, zip and wine, for the Windows bundle and its
#            tests (make windows)
# As root it installs with apt-get; otherwise through sudo when the user may use it. Where
# neither works it names the missing packages, prints the command that installs them, and
# exits with 1 before anything is built.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev libxkbcommon-dev qt6-translations-l10n
  libgtest-dev libgmock-dev googletest libbenchmark-dev time acl
  xvfb xauth xdotool
  desktop-file-utils appstream dpkg-dev file groff-base libxml2-utils
  shared-mime-info libglib2.0-bin libfile-mimeinfo-perl
)
for group in "$@"; do
  case $group in
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    lint) packages+=(lintian) ;;
    windows) packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix ninja-build zip unzip
                        wine wine64 x11-utils) ;;
    *)
      echo "usage: $0 [fuzz] [lint] [windows]" >&2
      exit 2
      ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  # sudo -n answers at once: 0, or "a password is required" for a user it will ask; any other
  # answer (no sudo, not in the sudoers file) means it cannot help.
  sudo_answer=$(sudo -n -v 2>&1) && sudo_ok=1 || sudo_ok=0
  if [ "$sudo_ok" -eq 0 ] && ! grep -q 'password is required' <<<"$sudo_answer"; then
    if ! command -v sudo >/dev/null; then
      reason="sudo is not installed"
    else
      reason="sudo does not let $(id -un) install packages"
    fi
    {
      echo "Missing Debian packages: ${missing[*]}"
      echo "They must be installed as root, and $reason. Run, with the root password:"
      echo
      echo "  su -c 'apt-get update && apt-get install --no-install-recommends ${missing[*]}'"
      echo
      echo "then run make again."
    } >&2
    exit 1
  fi
  as_root=(sudo)
fi

# One line per step; apt-get's own output goes to a log that is shown only when a step fails.
log=$(mktemp "${TMPDIR:-/tmp}/quillmere-install-deps.XXXXXX.log")
say() { echo "install-deps: $*"; }
say "${#missing[@]} Debian packages are missing: ${missing[*]}"
if [ ${#as_root[@]} -gt 0 ] && [ "$sudo_ok" -eq 0 ]; then
  say "sudo asks for the password of $(id -un) to install them:"
  # The prompt on a line of its own, asked once here, before the quiet steps.
  sudo -v -p "[sudo] password for %u: "
fi
# step TEXT COMMAND...: TEXT, then COMMAND with its output in the log; a failure shows the log.
step() {
  local text=$1
  shift
  printf 'install-deps: %s ... ' "$text"
  if "$@" >>"$log" 2>&1 </dev/null; then
    echo done
  else
    echo failed
    echo "----- $log" >&2
    tail -n 40 "$log" >&2
    echo "-----" >&2
    say "the step failed: see above, or the whole log in $log" >&2
    exit 1
  fi
}
step "updating the package lists (apt-get update)" \
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
step "installing the packages (apt-get install)" \
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y --no-install-recommends "${missing[@]}"
rm -f "$log"
say "all packages are installed"
