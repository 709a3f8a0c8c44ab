#!/usr/bin/env bash
# Builds the program and every test with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs the whole suite there. Any sanitizer report fails the run: the first one ends its
# process, and every report (a child process's too) is written under build-asan/sanitizer-logs, which
# must stay empty. The crash harness kills its child fewer times here (HR_CRASH_KILLS, 60 by default),
# as each start of the instrumented child costs more. The benchmarks are built in build/ only.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-asan"
[ -n "${HR_SETUP_DONE:-}" ] || bash "$here/scripts/setup.sh"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
start=$(date +%s)
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" -DHR_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j"$(nproc)"
built=$(date +%s)
echo "sanitizer build: $((built - start)) s"

logs="$build/sanitizer-logs"
rm -rf "$logs"
mkdir -p "$logs"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:log_path=$logs/asan"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1:log_path=$logs/ubsan"
export LSAN_OPTIONS="suppressions=$here/tests/sanitizers/lsan.supp:print_suppressions=0"
export HR_CRASH_KILLS="${HR_CRASH_KILLS:-60}"
status=0
(cd "$build" && ctest --output-on-failure -j"$(nproc)") || status=$?
echo "sanitizer tests: $(($(date +%s) - built)) s"

reports=$(find "$logs" -type f | sort)
if [ -n "$reports" ]; then
  for f in $reports; do
    echo "== $f"
    cat "$f"
  done
  echo "sanitizer reports: $(echo "$reports" | wc -l)" >&2
  exit 1
fi
exit "$status"
