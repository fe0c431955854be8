#!/usr/bin/env bash
# Every manual page renders without a warning and has what a reader looks
# for: usage, options, environment, files and the product version.
# Usage: check-manual-pages.sh VERSION PAGE...
set -euo pipefail
version=$1
shift
failed=0
fail() {
  echo "$1" >&2
  failed=1
}
for page in "$@"; do
  name=$(basename "$page" .1.gz)
  [ -s "$page" ] || { fail "$name: no manual page at $page"; continue; }
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "$name: man failed"
  [ -z "$warnings" ] || fail "$name: $warnings"
  text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
  for heading in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES; do
    grep -q "^$heading" <<<"$text" || fail "$name: no $heading section"
  done
  grep -q -- "--version" <<<"$text" || fail "$name: --version is not described"
  grep -q "^rendo $version " <<<"$text" || fail "$name: not the page of version $version"
done
exit "$failed"
