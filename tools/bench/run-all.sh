#!/usr/bin/env bash
# Runs every benchmark at one number of employees, one after another, and prints a table of what each
# measured against its plain tool (the lines with a ratio) and its peak memory, so that two sizes can
# be read side by side.
# Usage: bash tools/bench/run-all.sh [employees=100000] [build folder=build] [bench ...]
# The logs stay in a folder of their own, named at the end.
set -u
rows=${1:-100000}
build=${2:-build}
shift $(($# > 2 ? 2 : $#))
benches=("$@")
[ ${#benches[@]} -gt 0 ] || benches=(bench_dataset bench_records bench_queries bench_registers bench_remind
                                     bench_exchange bench_xls bench_report bench_pinyin bench_server)
logs=$(mktemp -d "${TMPDIR:-/tmp}/hr-bench-all-XXXXXX")
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
printf '%d employees, %s, load %s\n\n' "$rows" "$(date -u '+%F %T UTC')" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-16s %-10s %s\n' bench "peak MB" "figures with a ratio"
for b in "${benches[@]}"; do
    if [ ! -x "$build/$b" ]; then
        printf '%-16s %-10s %s\n' "$b" - "not built"
        continue
    fi
    case $b in
    bench_xls) args=("$rows" 65535 "$logs/$b") ;;
    bench_report | bench_pinyin) args=("$rows") ;;
    *) args=("$rows" "$logs/$b") ;;
    esac
    if ! "$build/$b" "${args[@]}" >"$logs/$b.log" 2>&1; then
        printf '%-16s %-10s %s\n' "$b" - "failed, see $logs/$b.log"
        continue
    fi
    peak=$(grep -Eio 'peak (memory|RSS) *[0-9]+' "$logs/$b.log" | grep -Eo '[0-9]+' | sort -n | tail -1)
    # What the bench printed from its first ratio on (a table's header names it), its peak aside: a line
    # that only gives the peak, not one that gives a ratio and then the peak.
    awk -v name="$b" -v peak="${peak:--}" '
        tolower($0) ~ /ratio|[0-9] x/ {on = 1}
        !on || NF == 0 || /^QStandardPaths|^ *peak (memory|RSS)/ {next}
        {f = n == 0; n++; printf "%-16s %-10s %s\n", (f ? name : ""), (f ? peak : ""), $0}
        END {if (!n) printf "%-16s %-10s %s\n", name, peak, "(no ratio printed)"}' "$logs/$b.log"
done
printf '\nlogs: %s\n' "$logs"
