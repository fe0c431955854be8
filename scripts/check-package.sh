#!/usr/bin/env bash
# Builds the Debian package, installs it with apt, runs the installed
# rendo-demo and rendo-export from outside the source tree on a temporary demo
# installation and checks the file; then removes the package, which must
# leave only the settings in /etc/rendo (with an administrator's edit), and
# purges it, which must leave nothing. A machine that already has a rendo
# package is left alone: the check would replace it.
# Usage: scripts/check-package.sh [BUILD_DIR]   (as root, or with sudo)
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=$(cd "${1:-build}" && pwd)
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
apt_get() { $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -qq "$@"; }
package_status() { dpkg-query -W -f='${db:Status-Status}' rendo 2>/dev/null || true; }

status=$(package_status)
if [ -n "$status" ] && [ "$status" != not-installed ]; then
  echo "check-package: a rendo package is on this machine ($status); it is left alone" >&2
  exit 1
fi

cmake --build "$build" -j"$(nproc)" >/dev/null
version=$("$build/bin/rendo-export" --version | awk '{print $3}')
deb=$build/rendo_${version}_$(dpkg --print-architecture).deb
rm -f "$deb"
(cd "$build" && cpack -G DEB >/dev/null)
[ -f "$deb" ] || { echo "check-package: cpack made no $deb" >&2; exit 1; }

tmp=$(mktemp -d)
installed=
cleanup() {
  [ -z "$installed" ] || apt_get purge rendo >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT

failed=0
fail() {
  echo "check-package: $1" >&2
  failed=1
}

# Nothing outside the places a distribution's package may use.
while read -r path; do
  case $path in
    ./etc/rendo/* | ./usr/bin/rendo-* | ./usr/share/*) ;;
    *) fail "a file outside the package's places: $path" ;;
  esac
done < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$')

installed=yes
apt_get install "$deb" >/dev/null
dpkg-query -L rendo | sort >"$tmp/files"

# The installed programs, from a folder far from the source tree.
cd "$tmp"
export RENDO_COMMON_APPDATA=$tmp/common RENDO_DOCUMENTS=$tmp/documents FIREBIRD_LOCK=$tmp/fblock
unset RENDO_REGISTRY TEMP
mkdir -p "$RENDO_COMMON_APPDATA" "$RENDO_DOCUMENTS" "$FIREBIRD_LOCK"
PATH=/usr/bin:/bin
for program in rendo-wizard rendo-export rendo-demo rendo-environment; do
  [ "$(command -v "$program")" = "/usr/bin/$program" ] || fail "$program is not on the PATH"
  [ "$($program --version)" = "$program (rendo) $version" ] || fail "$program --version"
  [ "$(man -w "$program" 2>/dev/null)" = "/usr/share/man/man1/$program.1.gz" ] || fail "man $program"
done
[ -f /usr/share/applications/org.rendo.Wizard.desktop ] || fail "no desktop entry"

rendo-demo --companies 2 >demo.txt || { cat demo.txt >&2; fail "the installed rendo-demo failed"; }
data_set=$RENDO_COMMON_APPDATA/vintaro/zevivorezez/data/0001
rendo-export --data-folder "$data_set" --output installed.xml >export.txt ||
  { cat export.txt >&2; fail "the installed rendo-export failed"; }
grep -q "HJK160119 straight-line: [1-9]" export.txt || fail "the installed rendo-export wrote no straight-line assets"
# The file: Shift_JIS as declared, and byte for byte what the build folder's
# exporter writes from the same data set.
[ "$(head -n 1 installed.xml)" = '<?xml version="1.0" encoding="Shift_JIS"?>' ] || fail "not the XML declaration"
iconv -f CP932 -t UTF-8 installed.xml >/dev/null || fail "not Shift_JIS text"
"$build/bin/rendo-export" --data-folder "$data_set" --output built.xml >/dev/null || fail "the build's rendo-export failed"
cmp -s installed.xml built.xml || fail "the installed and the built rendo-export wrote different files"
cd "$source_dir"

# Removal keeps the settings an administrator edits; purging takes them too.
echo "; edited by the administrator" | $SUDO tee -a /etc/rendo/rendo.ini >/dev/null
apt_get remove rendo >/dev/null
while read -r path; do
  [ -d "$path" ] && continue
  case $path in
    /etc/rendo/*) [ -f "$path" ] || fail "removal took the settings file $path" ;;
    *) [ ! -e "$path" ] || fail "removal left $path" ;;
  esac
done <"$tmp/files"
grep -q "edited by the administrator" /etc/rendo/rendo.ini 2>/dev/null || fail "removal lost the administrator's edit"
apt_get purge rendo >/dev/null
installed=
while read -r path; do
  case $path in
    /etc/rendo* | /usr/share/rendo* | /usr/bin/rendo-*) [ ! -e "$path" ] || fail "purging left $path" ;;
    *) [ -d "$path" ] || [ ! -e "$path" ] || fail "purging left $path" ;;
  esac
done <"$tmp/files"
[ "$(package_status)" = not-installed ] || [ -z "$(package_status)" ] || fail "dpkg still knows the package"

if [ "$failed" -eq 0 ]; then
  echo "check-package: $(basename "$deb") installs, runs from outside the source tree and purges cleanly"
fi
exit "$failed"
