#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need. Runs itself through sudo when not root.
set -euo pipefail
if [ "$(id -u)" != 0 ]; then
  exec sudo "$0" "$@"
fi
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-odbc qt6-httpserver-dev qt6-websockets-dev
  libgl-dev libxcb1-dev
  unixodbc-dev tdsodbc libsqliteodbc libsqlite3-dev libssl-dev zlib1g-dev
  wget unar libarchive-tools
  # The downloader's own window, where wget shows its progress.
  xterm
  # Qt's own texts (file dialogs, context menus, standard buttons) in Turkish.
  qt6-translations-l10n
  xvfb xauth
  fonts-dejavu-core fonts-dejavu-extra
  desktop-file-utils
  # The format check's version, named in scripts/test.sh: another one lays out some lines differently.
  clang-format-14
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
