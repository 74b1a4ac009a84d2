#!/usr/bin/env bash
# Builds the snapshot reader's fuzz target with clang in build-fuzz/ and fuzzes it for a
# bounded time.
#
#   fuzz/run.sh [SECONDS] [LIBFUZZER OPTIONS...]
#
# SECONDS defaults to 60. The fuzzer works on build-fuzz/corpus, which starts as a copy of
# fuzz/corpus and keeps what it learns between runs; the repository's corpus is never
# written. Inputs that fail are saved in build-fuzz/artifacts/. Exits non-zero when the
# fuzzer finds a failing input or the build fails. ORU_FUZZ_CXX picks another clang.
set -euo pipefail

seconds="${1:-60}"
if [[ ! "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [SECONDS] [LIBFUZZER OPTIONS...]  (SECONDS: a positive whole number)" >&2
  exit 2
fi
shift $(($# > 0 ? 1 : 0))

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

build=build-fuzz
compiler="${ORU_FUZZ_CXX:-clang++-16}"

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORU_BUILD_FUZZERS=ON -DORU_BUILD_TESTS=OFF -DORU_BUILD_BENCHMARKS=OFF
cmake --build "$build" --target snapshot_decoder_fuzzer

corpus="$build/corpus"
artifacts="$build/artifacts"
mkdir -p "$corpus" "$artifacts"
cp -- fuzz/corpus/* "$corpus/"

# The fuzzer's progress goes to a log; its closing statistics, or on failure the end of the
# log with the report, are shown.
log="$build/fuzz.log"
status=0
"$build/fuzz/snapshot_decoder_fuzzer" "$corpus" \
  -max_total_time="$seconds" -dict=fuzz/json.dict -max_len=4096 \
  -artifact_prefix="$artifacts/" -print_final_stats=1 "$@" >"$log" 2>&1 || status=$?

if ((status != 0)); then
  tail -n 80 "$log" >&2
  echo "fuzz/run.sh: the fuzzer failed (exit status $status); inputs kept in $root/$artifacts/," \
    "the whole log in $root/$log" >&2
  exit "$status"
fi
grep -E '^(Done|stat::)' "$log" >&2 || true
echo "fuzz/run.sh: no failure found in ${seconds}s" >&2
