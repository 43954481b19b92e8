#!/usr/bin/env bash
# Fetches Debian's qt6-base source of the same version as the installed host Qt into DIR, with a
# deb-src entry derived from this machine's own apt sources (same mirrors, same suites). apt's own
# configuration is left as it is: the source index goes into a private folder under DIR.
# Usage: qt-mingw-source.sh DIR VERSION
set -euo pipefail
dir=$1 version=$2
mkdir -p "$dir/apt/lists/partial" "$dir/apt/parts"
sources=$dir/apt/sources.list
: >"$sources"

# One-line sources: every "deb" line again as "deb-src".
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list" >>"$sources"
done
# deb822 sources: each stanza of type deb becomes one-line deb-src entries.
for list in /etc/apt/sources.list.d/*.sources; do
    [ -f "$list" ] || continue
    awk '
        function flush(   n, u, s, i, j, opt) {
            if (types ~ /(^|[[:space:]])deb([[:space:]]|$)/ && enabled != "no" && uris != "") {
                opt = signed != "" ? " [signed-by=" signed "]" : ""
                n = split(uris, u, /[[:space:]]+/); m = split(suites, s, /[[:space:]]+/)
                for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
                    if (u[i] != "" && s[j] != "") print "deb-src" opt " " u[i] " " s[j] " " comps
            }
            types = uris = suites = comps = signed = enabled = ""
        }
        /^[[:space:]]*#/ { next }
        /^[[:space:]]*$/ { flush(); next }
        {
            key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^[[:space:]]+/, "")
            if (key == "types") types = $0
            else if (key == "uris") uris = $0
            else if (key == "suites") suites = $0
            else if (key == "components") comps = $0
            else if (key == "signed-by") signed = $0
            else if (key == "enabled") enabled = tolower($0)
        }
        END { flush() }' "$list" >>"$sources"
done
if [ ! -s "$sources" ]; then
    echo "qt-mingw-source: no deb entries in this machine's apt sources" >&2
    exit 1
fi

mkdir -p "$dir/apt/cache/archives/partial"
apt_private=(-o "Dir::Etc::SourceList=$sources" -o "Dir::Etc::SourceParts=$dir/apt/parts"
             -o "Dir::State::Lists=$dir/apt/lists" -o "Dir::Cache=$dir/apt/cache")
# As root, apt downloads as its own user, who may not write into the cache folder.
[ "$(id -u)" -ne 0 ] || apt_private+=(-o "APT::Sandbox::User=root")
apt-get "${apt_private[@]}" update -qq
cd "$dir"
apt-get "${apt_private[@]}" source -qq --download-only "qt6-base=$version"
dpkg-source -x --no-check qt6-base_*.dsc src >/dev/null
