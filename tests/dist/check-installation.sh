#!/usr/bin/env bash
# Installs the build folder into a temporary prefix and runs the installed
# programs from outside the source tree on a temporary demo installation.
# Also stages a /usr installation, as the package has it.
# They must find their settings in PREFIX/etc/rendo and their data in
# PREFIX/share/rendo, and write the same file as the build folder's programs.
# Usage: check-installation.sh BUILD_DIR VERSION APP_ID
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
version=$2
app_id=$3

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

failed=0
fail() {
  echo "$1" >&2
  failed=1
}

while read -r file; do
  case $file in
    "$prefix"/*) ;;
    *) fail "installed outside the prefix: $file" ;;
  esac
done <"$build/install_manifest.txt"

for file in \
  bin/rendo-wizard bin/rendo-export bin/rendo-data bin/rendo-demo bin/rendo-environment \
  etc/rendo/AppInfo.ini etc/rendo/rendo.ini \
  share/rendo/progress.avi share/rendo/sql/draccdef.sql share/rendo/sql/dracc.sql share/rendo/sql/dracc-newer-columns.sql \
  "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
  "share/icons/hicolor/scalable/apps/$app_id.svg" \
  share/man/man1/rendo-wizard.1.gz share/man/man1/rendo-export.1.gz share/man/man1/rendo-data.1.gz \
  share/man/man1/rendo-demo.1.gz \
  share/man/man1/rendo-environment.1.gz; do
  [ -e "$prefix/$file" ] || fail "not installed: $file"
done
# Installing again keeps a settings file the administrator changed.
echo "; changed by the administrator" >>"$prefix/etc/rendo/rendo.ini"
cmake --install "$build" --prefix "$prefix" >/dev/null
grep -q "changed by the administrator" "$prefix/etc/rendo/rendo.ini" || fail "installing again lost a changed rendo.ini"
cmp -s "$prefix/etc/rendo/rendo.ini.new" "$source_dir/dist/rendo.ini" || fail "the shipped rendo.ini is not beside the changed one"
cmp -s "$prefix/etc/rendo/AppInfo.ini" "$source_dir/dist/AppInfo.ini" || fail "an unchanged AppInfo.ini was not installed"
[ ! -e "$prefix/etc/rendo/AppInfo.ini.new" ] || fail "an unchanged AppInfo.ini got a .new copy"
sed -i '/changed by the administrator/d' "$prefix/etc/rendo/rendo.ini"
rm "$prefix/etc/rendo/rendo.ini.new"

# The package's layout: a /usr installation keeps its settings in /etc.
DESTDIR=$tmp/stage cmake --install "$build" --prefix /usr >/dev/null
for file in etc/rendo/AppInfo.ini etc/rendo/rendo.ini usr/bin/rendo-export usr/share/rendo/progress.avi; do
  [ -e "$tmp/stage/$file" ] || fail "a /usr installation lacks /$file"
done
[ ! -e "$tmp/stage/usr/etc" ] || fail "a /usr installation has /usr/etc"
rm -rf "$tmp/stage"

for program in "$prefix"/bin/*; do
  answer=$("$program" --version) || fail "$program --version failed"
  [ "$answer" = "$(basename "$program") (rendo) $version" ] || fail "$program --version: $answer"
done

# A demo installation of one company, made and exported by the installed programs.
cd "$tmp"
export RENDO_COMMON_APPDATA=$tmp/common RENDO_DOCUMENTS=$tmp/documents
unset RENDO_REGISTRY TEMP
mkdir -p "$RENDO_COMMON_APPDATA" "$RENDO_DOCUMENTS"
"$prefix/bin/rendo-demo" --companies 1 >demo.txt || { cat demo.txt >&2; fail "the installed rendo-demo failed"; }
"$prefix/bin/rendo-environment" >environment.txt || { cat environment.txt >&2; fail "the installed rendo-environment found no profile"; }
grep -q "^USER=DROMEL" "$RENDO_COMMON_APPDATA/vintaro/zevivorezez/voduzor.ini" ||
  fail "the client settings lack the database account of the installed rendo.ini"

data_set=$RENDO_COMMON_APPDATA/vintaro/zevivorezez/data/0001
"$prefix/bin/rendo-export" --data-folder "$data_set" --output installed.xml >/dev/null ||
  fail "the installed rendo-export failed"
"$build/bin/rendo-export" --data-folder "$data_set" --output built.xml >/dev/null ||
  fail "the build folder's rendo-export failed"
cmp -s installed.xml built.xml || fail "the installed and the built rendo-export wrote different files"
exit "$failed"
