#!/usr/bin/env bash
# Runs every test: a check that every source is formatted as .clang-format says, a normal
# build, a bounded fuzzing run of the snapshot reader (ORU_FUZZ_SECONDS, default 60; 0 skips
# it), then the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
jobs=$(nproc)

echo "== formatting"
git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format-14 --dry-run --Werror

echo "== normal build"
# Tests and benchmarks are off unless asked for; the benchmarks are built (not run) so that
# they keep compiling.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORU_BUILD_TESTS=ON -DORU_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

seconds=${ORU_FUZZ_SECONDS:-60}
if ((seconds > 0)); then
  echo "== fuzzing the snapshot reader for ${seconds}s"
  bash fuzz/run.sh "$seconds"
fi

echo "== AddressSanitizer and UndefinedBehaviorSanitizer build"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORU_SANITIZE=ON \
  -DORU_BUILD_TESTS=ON -DORU_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-sanitize -j "$jobs"
# The programs the tests start inherit these; a summary of the suppressions used would add lines
# to the standard error that tests read, so none is printed.
ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 \
LSAN_OPTIONS=suppressions="$root/tests/lsan.supp":print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
