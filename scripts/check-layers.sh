#!/usr/bin/env bash
# Keeps the folders' dependencies running one way (the order is README.md's source map): a file may
# include its own folder and the folders below it, never one above or beside it. Also checks that no file of
# the widget-free core library (CORE_SOURCES) includes a Qt Widgets header or a widget file of ours.
set -uo pipefail
cd "$(dirname "$0")/.."

# Folder -> level. Folders on the same level may not include each other.
declare -A level=(
  [platform/text]=0
  [platform/db]=1 [platform/image]=1
  [platform/sheet]=2
  [platform/ui]=3
  [platform/report]=4
  [store]=5
  [data]=6 [backup]=6
  [exchange]=7
  [records]=8
  [queries]=9 [registers]=9
  [app]=10
)
folder_of() { # src/<a>/<b>/... -> "platform/b" or "a"
  local p=${1#src/}
  case $p in
    platform/*) p=${p#platform/}; echo "platform/${p%%/*}" ;;
    */*) echo "${p%%/*}" ;;
    *) echo "" ;; # src/main.cpp: the top
  esac
}

status=0
while IFS= read -r file; do
  from=$(folder_of "$file")
  [ -z "$from" ] && continue
  if [ -z "${level[$from]+x}" ]; then
    echo "$file: folder $from has no place in the layer order (scripts/check-layers.sh, README.md, \"Source map\")"
    status=1
    continue
  fi
  while IFS=: read -r line inc; do
    to=$(folder_of "src/$inc")
    [ "$to" = "$from" ] && continue
    if [ -z "${level[$to]+x}" ] || [ "${level[$to]}" -ge "${level[$from]}" ]; then
      echo "$file:$line: includes \"$inc\" from $to, which is not below $from"
      status=1
    fi
  done < <(grep -n -o '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*"' "$file" |
           sed -E 's/^([0-9]+):.*"([^"]*)"/\1:\2/')
done < <(find src -name '*.h' -o -name '*.cpp' | sort)

# The core library: files listed under CORE_SOURCES.
core=$(for list in $(find src -name sources.cmake | sort); do
  dir=$(dirname "$list")
  awk '/list\(APPEND CORE_SOURCES/{on=1} on{print} on && /\)/{on=0}' "$list" |
    grep -o '\${SRC_DIR}/[^ )]*' | sed "s#\${SRC_DIR}#$dir#"
done)
widgets_dir=$(ls -d /usr/include/*/qt6/QtWidgets /usr/include/qt6/QtWidgets 2>/dev/null | head -n 1)
gui=$(for list in $(find src -name sources.cmake | sort); do
  dir=$(dirname "$list")
  awk '/list\(APPEND GUI_SOURCES/{on=1} on{print} on && /\)/{on=0}' "$list" |
    grep -o '\${SRC_DIR}/[^ )]*\.h' | sed "s#\${SRC_DIR}/##; s#^#$(folder_of "$dir/x")/#; s#^platform/platform#platform#"
done)
for file in $core; do
  [ -f "$file" ] || continue
  while IFS=: read -r line inc; do
    name=${inc#QtWidgets/}
    if [[ $inc == QtWidgets/* ]] || { [ -n "$widgets_dir" ] && [ -e "$widgets_dir/$name" ]; }; then
      echo "$file:$line: core file includes the Qt Widgets header <$inc>"
      status=1
    fi
  done < <(grep -n -o '^[[:space:]]*#[[:space:]]*include[[:space:]]*<[^>]*>' "$file" |
           sed -E 's/^([0-9]+):.*<([^>]*)>/\1:\2/')
  while IFS=: read -r line inc; do
    if printf '%s\n' $gui | grep -qx "$inc"; then
      echo "$file:$line: core file includes the widget file \"$inc\""
      status=1
    fi
  done < <(grep -n -o '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*"' "$file" |
           sed -E 's/^([0-9]+):.*"([^"]*)"/\1:\2/')
done
[ $status -eq 0 ] && echo "layers: every include runs downwards; the core library includes no widgets"
exit $status
