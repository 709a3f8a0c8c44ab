#!/bin/bash
# The real bak executable from a shell, as a scheduled job runs it: no display, exit codes, the file
# made on stdout and messages on stderr. Run by CTest as: bak_cli.sh <bak> <crash_child> <work folder>
set -u
bak=$1
child=$2
work=$3
rm -rf "$work"
mkdir -p "$work/program"
cp "$bak" "$work/program/bak"
cp "$child" "$work/program/crash_child"
fail=0
check() { # what, condition...
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; fail=1; fi
}
# A database of the program's own kind beside the executables.
QT_QPA_PLATFORM=offscreen "$work/program/crash_child" setup 5 > /dev/null 2>&1
db=$work/program/data/personnel.db
check "the program folder has its database" test -f "$db"

run() { # expected-code args...: runs bak without any display, stdout and stderr apart
    local expected=$1
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/program/bak" "$@" > "$work/out" 2> "$work/err"
    local code=$?
    check "bak $* exits with $expected (got $code)" test "$code" = "$expected"
}

run 0 --backup "$work/cron"
made=$(cat "$work/out")
check "stdout names the backup made" test -f "$made"
check "the backup is named with date and time" bash -c "[[ \$(basename '$made') =~ ^personnel-[0-9]{8}-[0-9]{6}\\.db$ ]]"
check "stderr says it is done" grep -q 备份完成 "$work/err"

check "the checksum file is beside the backup" test -f "$made.sha256"
check "sha256sum -c accepts the checksum file" bash -c "cd '$work/cron' && sha256sum -c --status '$(basename "$made").sha256'"

run 0 --list "$work/cron"
check "the list shows the backup" grep -q "$(basename "$made")" "$work/out"
check "the list says its checksum holds" grep -q "$(basename "$made").*校验正确" "$work/out"

# One byte of a row changed: the engine cannot see it, the checksum can.
changed=$work/cron/personnel-20200101-000000.db
cp "$made" "$changed"
cp "$made.sha256" "$changed.sha256"
sed -i "s/$(basename "$made")/$(basename "$changed")/" "$changed.sha256"
# The digit of the name 员工3 (a column without an index, so only the row holds it).
offset=$(LC_ALL=C grep -abo '员工3' "$changed" | head -1 | cut -d: -f1)
check "the employee's name is in the backup" test -n "$offset"
printf '4' | dd of="$changed" bs=1 seek="$((offset + 6))" conv=notrunc status=none
command -v sqlite3 > /dev/null && check "the engine's own check cannot see the change" bash -c "sqlite3 -readonly '$changed' 'PRAGMA integrity_check' | grep -qx ok && sqlite3 -readonly '$changed' 'select count(*) from FileData where 姓名 = \"员工4\"' | grep -qx 2"
sum=$(sha256sum < "$db")
run 1 --restore "$changed"
check "a changed backup is refused by its checksum" grep -q 校验值不符 "$work/err"
check "the database is byte-identical after the checksum refusal" test "$(sha256sum < "$db")" = "$sum"
run 1 --restore "$changed" --no-checksum
check "--no-checksum never overrides a wrong checksum" grep -q 校验值不符 "$work/err"
run 0 --list "$work/cron"
check "the list says its checksum fails" grep -q "$(basename "$changed").*校验不符" "$work/out"

# An older backup without a checksum: only with --no-checksum.
old=$work/old.db
cp "$made" "$old"
run 1 --restore "$old"
check "a backup without checksum needs --no-checksum" grep -q -- --no-checksum "$work/err"
check "and says its content cannot be checked" grep -q 无法检查它的内容 "$work/err"
check "the database is byte-identical without --no-checksum" test "$(sha256sum < "$db")" = "$sum"
run 0 --restore "$old" --no-checksum

head -c 3000 "$made" > "$work/cut.db"
sum=$(sha256sum < "$db")
run 1 --restore "$work/cut.db"
check "a damaged backup is refused on stderr" grep -q 不能用这个备份恢复 "$work/err"
check "nothing on stdout" test ! -s "$work/out"
check "the database is byte-identical after the refusal" test "$(sha256sum < "$db")" = "$sum"

run 0 --restore "$made"
check "the restore names the copy kept aside" grep -q personnel-before-restore- "$work/err"
check "the copy kept aside is in data/" bash -c "ls '$work/program/data'/personnel-before-restore-*.db > /dev/null"

# The checksum file beside the backup deleted, then one byte of a name changed: the folder's list
# still holds its checksum, so it is refused, --no-checksum or not.
check "the folder's list holds the backup's checksum" \
    test "$(awk -F'\t' -v n="$(basename "$made")" '$1 == n {print $3}' "$work/cron/backup-list.txt")" = "$(sha256sum < "$made" | cut -d' ' -f1)"
rm "$made.sha256"
offset=$(LC_ALL=C grep -abo '员工3' "$made" | head -1 | cut -d: -f1)
printf '4' | dd of="$made" bs=1 seek="$((offset + 6))" conv=notrunc status=none
sum=$(sha256sum < "$db")
run 1 --restore "$made"
check "without its .sha256 a changed backup is refused by the list" grep -q 校验值不符 "$work/err"
run 1 --restore "$made" --no-checksum
check "--no-checksum does not override the list's checksum" grep -q 校验值不符 "$work/err"
check "the database is byte-identical after the list's refusal" test "$(sha256sum < "$db")" = "$sum"

# A backup onto a full disk, three times: 备份失败 in the backup's words, nothing left behind. A small
# file system of its own where it can be mounted, else a size limit on the files bak writes.
full=$work/full
mkdir -p "$full"
mounted=0
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=16k tmpfs "$full" 2> /dev/null; then mounted=1; fi
for attempt in 1 2 3; do
    if [ $mounted = 1 ]; then
        run 1 --backup "$full"
    else
        (
            trap '' XFSZ
            ulimit -f 16
            env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/program/bak" --backup "$full"
        ) > "$work/out" 2> "$work/err"
        check "bak --backup on a full disk exits with 1 (got $?)" test $? = 1
    fi
    check "a full disk: 备份失败" grep -q 备份失败 "$work/err"
    check "a full disk: not the forms' 本次修改没有保存" bash -c "! grep -q 本次修改没有保存 '$work/err'"
done
check "a full disk: nothing left in the folder ($(ls -A "$full" | tr '\n' ' '))" test -z "$(ls -A "$full")"
[ $mounted = 1 ] && umount "$full"

run 2 --restore
run 2 --frobnicate x
check "the usage is shown" grep -q 用法 "$work/err"
exit $fail
