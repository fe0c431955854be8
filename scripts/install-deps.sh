#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent and quiet.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev googletest
  libxml2-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-server firebird3.0-utils
  qt6-base-dev qt6-base-dev-tools
  fonts-ipafont-gothic qt6-translations-l10n
  time bc libxml2-utils
  help2man man-db dpkg-dev file appstream desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
