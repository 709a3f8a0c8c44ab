#!/usr/bin/env bash
# Sets up, builds and starts the program on its embedded default database.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "没有图形显示（DISPLAY 未设置）：请在桌面中运行，或用 xvfb-run -a bash scripts/run.sh 在虚拟显示上启动。" >&2
  exit 1
fi
exec "$here/build/program/hr"
