#!/usr/bin/env bash
# Builds the libFuzzer programs with clang into build-fuzz/ and runs each for SECONDS (default 600),
# one at a time, niced:  bash scripts/fuzz.sh [SECONDS] [TARGET...]
# Each works on a corpus of its own under build-fuzz/corpus/<target>, started from
# tests/fuzz/seeds/<target> and tests/fuzz/corpus/<target>; a crash, hang or sanitizer report leaves
# its input under build-fuzz/artifacts/<target>/ and the output under build-fuzz/logs/<target>.log.
# An input that made a reader fail belongs, once fixed, in tests/fuzz/corpus/<target>/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-fuzz"
seconds="${1:-600}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(jpeg bmp frf frp listfile gbk biff2 xls xlsx tabtext)

bash "$here/scripts/setup.sh"
# The fuzzers alone need clang and its sanitizer runtimes (CI does not).
source "$here/scripts/lib/install.sh"
install_missing clang libclang-rt-14-dev

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DHR_FUZZ=ON \
  "${launcher[@]}" >/dev/null
nice cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/logs"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export ASAN_OPTIONS="detect_leaks=1"
status=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  artifacts="$build/artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  cp -n "$here/tests/fuzz/seeds/$t/"* "$corpus/" 2>/dev/null || true
  cp -n "$here/tests/fuzz/corpus/$t/"* "$corpus/" 2>/dev/null || true
  echo "== $t: $seconds s"
  nice "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" >"$build/logs/$t.log" 2>&1 || status=1
  grep -E "^Done|stat::number_of_executed_units|ERROR|SUMMARY|broken promise" "$build/logs/$t.log" || true
done
exit "$status"
