#!/bin/bash
# The real program under Xvfb, driven by keys: after a normal exit (from the login dialog, or File →
# 退出 → 是) the database file alone holds everything and no -wal/-shm file is left; after a crash the
# next start still finds what was written. Run by CTest as: exit_database.sh <hr executable> <work folder>
set -u
# The program must reach the virtual display, whatever platform the test run chose for the others.
unset QT_QPA_PLATFORM
exe=$1
work=$2
here=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$work"
mkdir -p "$work/program"
cp "$exe" "$work/program/hr"
db=$work/program/data/personnel.db
fail=0
check() { # what, condition...
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; fail=1; fi
}

# Runs the program, types the keys of one scene, and waits for it to end (or kills it when asked).
run_scene() { # name keys-function [kill]
    local name=$1 keys=$2 kill=${3:-}
    xvfb-run -a -s '-screen 0 1280x1024x24' bash -c "
        # The program in the plainest language setting; xdotool needs UTF-8 to read Chinese titles.
        LANG=C LC_ALL=C '$work/program/hr' > '$work/$name.out' 2>&1 &
        export LC_ALL=C.UTF-8
        pid=\$!
        source '$work/keys.sh'
        $keys
        if [ -n '$kill' ]; then
            # Killed once the database has its write-ahead log, i.e. once it was written.
            for i in \$(seq 1 100); do [ -e '$db-wal' ] && break; sleep 0.1; done
            kill -9 \$pid
        fi
        for i in \$(seq 1 100); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
        if kill -0 \$pid 2>/dev/null; then echo 'still running' >> '$work/$name.out'; kill -9 \$pid; fi
    "
}

cat > "$work/keys.sh" <<'KEYS'
visible_windows() { xdotool search --onlyvisible --class . 2>/dev/null | wc -l; }
more_windows_than() { [ "$(visible_windows)" -gt "$1" ]; }
window() { find_window "$1"; }
type_text() { xdotool type --delay 20 "$1"; }
key() { xdotool key --delay 80 "$@"; }
first_admin() {
    window 创建系统管理员 > /dev/null || return
    type_text admin; key Tab; type_text secret; key Tab; type_text secret; key Return
}
log_in() {
    window 请选择进入该系统的用户 > /dev/null || return
    type_text admin; key Return; type_text secret; key Return Return
}
leave_login() {
    window 请选择进入该系统的用户 > /dev/null || return
    key Escape
}
exit_by_menu() {
    local id
    id=$(window '〖人事管理系统〗') || return
    xdotool getwindowname "$id" > "$WORK/title.txt"
    local before
    before=$(visible_windows)
    key alt+f
    wait_for more_windows_than "$before" || return # the menu is open
    key e
    window 提示 > /dev/null || return
    key y
}
KEYS
sed -i "1i WORK='$work'; XWINDOW_LOG='$work/keys.out'; source '$here/scripts/lib/xwindow.sh'" "$work/keys.sh"

no_log_files() { [ ! -e "$db-wal" ] && [ ! -e "$db-shm" ]; }
# The database file copied alone, as a backup takes it.
alone() {
    rm -rf "$work/copy" && mkdir "$work/copy" && cp "$db" "$work/copy/personnel.db"
    sqlite3 "$work/copy/personnel.db" "$1"
}

# 1. A new installation: the first administrator, then leaving from the login dialog.
run_scene first "first_admin; leave_login"
check "left from the login dialog: no -wal/-shm" no_log_files
check "left from the login dialog: the file alone holds the administrator" \
    test "$(alone "select 用户名 from login")" = admin

# 2. A crash on a new installation, right after the first administrator was written: the next start
# still finds the administrator.
rm -rf "$work/program/data" "$work/program/login.log"
run_scene crash "first_admin; window 请选择进入该系统的用户 > /dev/null" kill
check "the crash left the write-ahead log behind" test -e "$db-wal"

# 3. The next start: log in (the administrator came back from the log), File → 退出 → 是.
run_scene menu "log_in; exit_by_menu"
check "the main window's title is the program's caption alone" test "$(cat "$work/title.txt" 2>/dev/null)" = "〖人事管理系统〗"
check "exit by the menu: no -wal/-shm" no_log_files
check "exit by the menu: the file alone holds the administrator" \
    test "$(alone "select count(*) from login where 用户名='admin'")" = 1
check "the program logged the login" grep -q admin <(iconv -f GB18030 -t UTF-8 "$work/program/login.log")
for f in "$work"/*.out; do
    if [ -s "$f" ]; then echo "--- $f"; cat "$f"; fi
done
grep -q "still running\|no window\|timed out" "$work"/*.out && fail=1
exit $fail
