#!/usr/bin/env bash
# Builds both test executables under ThreadSanitizer or AddressSanitizer in
# their own build folder (build-tsan, build-asan) and runs them, the window
# tests on a virtual screen. Usage: scripts/sanitize.sh thread|address [gtest filter]
set -euo pipefail
cd "$(dirname "$0")/.."

kind="${1:-}"
filter="${2:-*}"
case "$kind" in
  thread) dir=build-tsan ;;
  address) dir=build-asan ;;
  *) echo "usage: $0 thread|address [gtest filter]" >&2; exit 2 ;;
esac

launcher=()
if command -v ccache > /dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_SANITIZE="$kind" \
  -DORVO_BUILD_TESTS=ON -DORVO_BUILD_BENCH=OFF "${launcher[@]}"
cmake --build "$dir" -j"${SANITIZE_JOBS:-8}" --target orvo_tests orvo_ui_tests

suppressions="$PWD/scripts/sanitizer-suppressions"
export TSAN_OPTIONS="suppressions=$suppressions/tsan.txt second_deadlock_stack=1 history_size=7 ${TSAN_OPTIONS:-}"
export ASAN_OPTIONS="detect_leaks=1 ${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.txt ${LSAN_OPTIONS:-}"

# ThreadSanitizer cannot map its shadow memory with this kernel's address
# randomisation ("unexpected memory mapping"); run without it.
run=()
if [ "$kind" = thread ] && command -v setarch > /dev/null; then
  run=(setarch "$(uname -m)" -R)
fi

status=0
"${run[@]}" "$dir/tests/orvo_tests" --gtest_filter="$filter" || status=1
xvfb-run -a -s "-screen 0 1920x1200x24" "${run[@]}" "$dir/tests/ui/orvo_ui_tests" --gtest_filter="$filter" || status=1
exit $status
