#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need (only those missing); ccache speeds up
# builds again of the same sources, clang-format is the format check's (scripts/check-format.sh).
set -euo pipefail
pkgs=(cmake g++ make pkg-config qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-translations-l10n libsqlite3-dev sqlite3 postgresql-15 libpq-dev libjpeg-dev
      libxlsxwriter-dev libsodium-dev fonts-wqy-microhei xvfb xauth xdotool imagemagick
      poppler-utils python3-xlrd python3-openpyxl
      libminizip-dev python3-xlwt ccache clang-format)
source "$(dirname "$0")/lib/install.sh"
install_missing "${pkgs[@]}"
