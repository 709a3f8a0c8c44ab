#!/usr/bin/env bash
# Makes the Debian package build/quorvel-hr_<version>-1_<arch>.deb, checks it with lintian, and tries
# it out: unpacked into a temporary root and started from there under Xvfb with a fresh HOME, the
# program must make its database in the user's data folder, ask for the first administrator, let
# them log in, and write nothing under the unpacked tree. SHOTS=<folder> keeps screenshots.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
pkgs=(cmake g++ dpkg-dev lintian file xvfb xauth xdotool imagemagick)
source "$here/scripts/lib/install.sh"
install_missing "${pkgs[@]}"

cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$here/build" -j"$(nproc)" --target hr bak package_files
rm -f "$here"/build/quorvel-hr_*.deb
(cd "$here/build" && cpack -G DEB > /dev/null)
deb=$(ls "$here"/build/quorvel-hr_*.deb)
echo "made $deb"
dpkg-deb --field "$deb" Package Version Depends Recommends

echo "lintian:"
lintian --fail-on error --display-level '>=pedantic' "$deb" || { echo "FAIL: lintian found errors"; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp/root"
mkdir "$tmp/home"
listing() { (cd "$tmp/root" && find . -printf '%p %s %T@ %m %y %l\n' | sort); }
listing > "$tmp/before"
user=$tmp/home/.local/share/quorvel-hr

xvfb-run -a -s '-screen 0 1280x1024x24' bash -s "$tmp" "$user" "${SHOTS:-}" "$here" > "$tmp/session.log" 2>&1 <<'SESSION' || true
tmp=$1 user=$2 shots=$3 here=$4
# A login as a new user would have it: only HOME and the display.
env -i HOME="$tmp/home" PATH=/usr/bin:/bin DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}" LANG=C.UTF-8 \
    "$tmp/root/usr/bin/quorvel-hr" > "$tmp/program.log" 2>&1 &
pid=$!
export LC_ALL=C.UTF-8
source "$here/scripts/lib/xwindow.sh"
window() { find_window "$1" 200 >/dev/null 2>&1 || { echo "no window $1"; return 1; }; }
shot() { [ -z "$shots" ] || import -window root "$shots/$1.png"; }
if window 创建系统管理员; then
    echo "seen: first administrator"
    [ -f "$user/data/personnel.db" ] && echo "seen: database in the user's folder"
    shot package-first-admin
    xdotool type --delay 20 admin; xdotool key Tab; xdotool type --delay 20 secret
    xdotool key Tab; xdotool type --delay 20 secret; xdotool key Return
fi
if window 请选择进入该系统的用户; then
    xdotool type --delay 20 admin; xdotool key Return; xdotool type --delay 20 secret; xdotool key Return Return
fi
if window 〖; then
    echo "seen: main window"
    sleep 1; shot package-main-window
    xdotool key alt+f; sleep 0.3; xdotool key e; sleep 0.5; xdotool key y
fi
for i in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { echo "still running"; kill -9 $pid; }
exit 0
SESSION

fail=0
check() { # what, condition...
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; fail=1; fi
}
check "the first-administrator dialog appeared" grep -q "seen: first administrator" "$tmp/session.log"
check "the database was made in the user's data folder first" grep -q "seen: database" "$tmp/session.log"
check "the administrator logged in to the main window" grep -q "seen: main window" "$tmp/session.log"
check "the program ended by its menu" bash -c "! grep -q 'still running' '$tmp/session.log'"
check "the lists were put in the user's data folder" test -f "$user/txt/mz.txt"
check "the templates were copied to the user's data folder" test -f "$user/reports/File.frf"
check "the login was logged in the user's data folder" test -s "$user/login.log"
listing > "$tmp/after"
check "nothing was written under the unpacked tree" diff "$tmp/before" "$tmp/after"
if [ "$fail" != 0 ]; then
    echo "--- session"; cat "$tmp/session.log"; echo "--- program"; cat "$tmp/program.log"
fi
exit $fail
