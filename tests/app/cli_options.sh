#!/bin/bash
# Both executables' command lines from a shell, without a display: --version, --help in the locale's
# language naming the data folder, unknown options refused with exit code 2; and where an installed
# copy keeps its data. Run by CTest as: cli_options.sh <hr> <bak> <version> <work folder>
set -u
hr=$1
bak=$2
version=$3
work=$4
rm -rf "$work"
mkdir -p "$work/portable" "$work/installed/usr/lib/app" "$work/home"
cp "$hr" "$bak" "$work/portable/"
cp "$hr" "$bak" "$work/installed/usr/lib/app/"
touch "$work/installed/usr/lib/app/INSTALLED"
fail=0
check() { # what, condition...
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; fail=1; fi
}
run() { # expected-code program args...: no display, a clean locale, stdout and stderr apart
    local expected=$1 program=$2
    shift 2
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LC_ALL -u LC_MESSAGES -u LANGUAGE \
        -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$work/home" LANG="${LANG_FOR_RUN:-C.UTF-8}" \
        ${EXTRA_ENV:-} "$program" "$@" > "$work/out" 2> "$work/err"
    local code=$?
    check "$(basename "$program") $* exits with $expected (got $code)" test "$code" = "$expected"
}
has() { grep -qF -- "$2" "$work/$1"; }

for name in hr bak; do
    p=$work/portable/$name
    run 0 "$p" --version
    check "$name --version prints name and version" test "$(cat "$work/out")" = "$name $version"

    LANG_FOR_RUN=zh_CN.UTF-8 run 0 "$p" --help
    check "$name --help is Chinese under zh_CN" has out "用法"
    check "$name --help names the program folder as data folder" has out "数据文件夹：$work/portable"
    check "$name --help goes to stdout alone" test ! -s "$work/err"
    LANG_FOR_RUN=en_US.UTF-8 run 0 "$p" --help
    check "$name --help is English under en_US" has out "Usage: $name"
    check "$name --help in English names the data folder" has out "Data folder: $work/portable"
    EXTRA_ENV="LC_ALL=de_DE.UTF-8" LANG_FOR_RUN=zh_CN.UTF-8 run 0 "$p" -h
    check "$name: LC_ALL outranks LANG" has out "Data folder:"

    for bad in --frobnicate -x; do
        LANG_FOR_RUN=zh_CN.UTF-8 run 2 "$p" $bad
        check "$name $bad is named in a Chinese error" has err "不认识的参数：$bad"
        check "$name $bad prints nothing on stdout" test ! -s "$work/out"
        LANG_FOR_RUN=en_US.UTF-8 run 2 "$p" $bad
        check "$name $bad is named in an English error" has err "unknown option: $bad"
    done
done

run 2 "$work/portable/hr" stray
check "hr refuses a stray argument" has err "不认识的参数：stray"
run 2 "$work/portable/hr" --server
check "hr --server without a name is refused" has err "--server"
run 2 "$work/portable/hr" --server a --copy-to-server b
run 0 "$work/portable/hr" -platform offscreen -style=fusion --version
check "Qt's own options pass" has out "hr $version"

# An installed copy: the user's data folder, or the one a setting file names; the copy itself untouched.
touch "$work/stamp"
sleep 1
user=$work/home/.local/share/quorvel-hr
for name in hr bak; do
    p=$work/installed/usr/lib/app/$name
    LANG_FOR_RUN=en_US.UTF-8 run 0 "$p" --help
    check "installed $name uses the user's data folder" has out "Data folder: $user"
    mkdir -p "$work/home/.config/quorvel-hr"
    printf '# shared by every clerk\nDataFolder = %s\n' "$work/shared" > "$work/home/.config/quorvel-hr/quorvel-hr.conf"
    LANG_FOR_RUN=en_US.UTF-8 run 0 "$p" --help
    check "installed $name follows the setting file" has out "Data folder: $work/shared"
    check "installed $name names the setting file" has out "$work/home/.config/quorvel-hr/quorvel-hr.conf"
    rm -rf "$work/home/.config"
    run 0 "$work/portable/$name" --help
    check "the portable $name ignores the installed layout" has out "数据文件夹：$work/portable"
done
run 1 "$work/installed/usr/lib/app/bak" --backup "$work/backups"
check "installed bak looks for the database in the user's data folder" has err "$user/data/personnel.db"
check "nothing was written beside the installed executables" test -z "$(find "$work/installed" -newer "$work/stamp")"
exit $fail
