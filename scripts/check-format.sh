#!/usr/bin/env bash
# Checks the C++ files against .clang-format with Debian 12's clang-format (installed when missing).
#   check-format.sh            every .h/.cpp under src/, tests/ and tools/; fails naming each file that differs
#   check-format.sh --changed  only the files changed since origin/main (or main), for a quick look
#   check-format.sh --fix      rewrites every file in place (one tree-wide commit, then the check holds)
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-all}

source scripts/lib/install.sh
install_missing clang-format

case "$mode" in
all | --fix) mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h') ;;
--changed)
  base=$(git merge-base HEAD origin/main 2>/dev/null || git merge-base HEAD main)
  mapfile -t files < <(git diff --name-only --diff-filter=ACMR "$base" -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' \
    'tests/*.h' 'tools/*.cpp' 'tools/*.h')
  ;;
*) echo "usage: $0 [--changed|--fix]" >&2; exit 2 ;;
esac
[ ${#files[@]} -gt 0 ] || { echo "format: no files to check"; exit 0; }

if [ "$mode" = --fix ]; then
  clang-format -i --style=file "${files[@]}"
  echo "format: ${#files[@]} files formatted"
  exit 0
fi
# One clang-format for all files (a process per file costs far more than the formatting); each file
# that differs is named in its "code should be clang-formatted" messages.
mapfile -t differ < <(clang-format --style=file --dry-run --Werror "${files[@]}" 2>&1 |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ ${#differ[@]} -gt 0 ]; then
  printf '%s: not formatted as .clang-format says\n' "${differ[@]}"
  echo "format: ${#differ[@]} of ${#files[@]} files differ; bash scripts/check-format.sh --fix rewrites them"
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format says"
