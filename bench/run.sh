#!/usr/bin/env bash
# Builds the benchmarks in Release, runs them and prints the decoder's cost relative to a bare
# simdjson parse of the same document, from the median of the repetitions. Then it times drawing
# one medium entry (view and layout, pixels in memory, a PNG file) for snapshots of 1 to 4,000
# reports and for texts of two million bytes (oru_render_bench) and prints that benchmark's
# table of medians and spreads, then building timelines of 1 to 10,000 entries
# (oru_timeline_bench), and what one reload request costs the bridge with nobody listening,
# with busy listeners, with sockets of killed services and in a crowded folder
# (oru_reload_bench). Last, it times how long a publish takes to reach the pictures on disk:
# from the bridge's exit to the widget service's replaced pictures, and to a bar's new line, and
# how long a fresh service takes to write a bar's first line and end (oru_publish_bench).
#
# Usage: bench/run.sh [extra benchmark flags...]   (the flags go to every benchmark)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORU_BUILD_TESTS=OFF \
  -DORU_BUILD_BENCHMARKS=ON
cmake --build build-bench --target oru_snapshot_bench oru_render_bench oru_timeline_bench \
  oru_reload_bench oru_publish_bench oru_reload_draw_bench oru_minimal_draw_peer \
  oru_library_load_peer oru_picture_floor oru_durable_replace_peer oru_text_line_peer \
  oru-quota-widget \
  oru-widget-bridge

results="$(mktemp "${TMPDIR:-/tmp}/oru-bench.XXXXXX.json")"
trap 'rm -f "$results"' EXIT

# The console table goes to the terminal, the JSON report to the temporary file. Repetitions
# of the benchmarks are interleaved in random order, so that a slow spell of the machine is
# spread over all of them rather than skewing one side of a ratio.
build-bench/bench/oru_snapshot_bench \
  --benchmark_repetitions=5 \
  --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true \
  --benchmark_out_format=json \
  --benchmark_out="$results" \
  "$@"

python3 - "$results" <<'EOF'
import json
import sys

with open(sys.argv[1]) as f:
    report = json.load(f)

scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
medians = {}
for run in report["benchmarks"]:
    if run.get("run_type") == "aggregate" and run.get("aggregate_name") == "median":
        medians[run["run_name"]] = run["real_time"] * scale[run["time_unit"]]

wanted = [
    "BM_DecodeSnapshot",
    "BM_DecodeWithCompleteParser",
    "BM_SimdjsonParse_ParserInLoop",
    "BM_SimdjsonParse_ParserOutsideLoop",
    "BM_BoostJsonParse",
]
missing = [name for name in wanted if name not in medians]
if missing:
    sys.exit("no median for: " + ", ".join(missing))

print()
print("Median wall time per 2,000,000-byte document:")
for name in wanted:
    print(f"  {name:<36} {medians[name]:8.3f} ms")

def ratio(label, numerator, denominator):
    print(f"  {label:<64} {medians[numerator] / medians[denominator]:6.2f}x")

print()
print("Ratios of medians:")
ratio("decodeSnapshot / simdjson parse (parser in loop)",
      "BM_DecodeSnapshot", "BM_SimdjsonParse_ParserInLoop")
ratio("decodeSnapshot / simdjson parse (parser outside loop)",
      "BM_DecodeSnapshot", "BM_SimdjsonParse_ParserOutsideLoop")
ratio("decodeWithCompleteParser / simdjson parse (parser in loop)",
      "BM_DecodeWithCompleteParser", "BM_SimdjsonParse_ParserInLoop")
ratio("decodeWithCompleteParser / simdjson parse (parser outside loop)",
      "BM_DecodeWithCompleteParser", "BM_SimdjsonParse_ParserOutsideLoop")
ratio("decodeWithCompleteParser / Boost.JSON parse",
      "BM_DecodeWithCompleteParser", "BM_BoostJsonParse")
EOF

# Drawing an entry: from 2 reports on, the cost should stay flat up to 4,000, since only the
# first two selected reports are drawn (a single report draws one column, so costs less).
echo
build-bench/bench/oru_render_bench \
  --benchmark_repetitions=5 \
  --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true \
  "$@"

# A timeline of 1 to 10,000 entries: time and heap per entry should stay flat, since all
# entries share the one snapshot.
echo
build-bench/bench/oru_timeline_bench \
  --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true \
  "$@"

# One reload request: it never waits for a listener, and a folder full of dead sockets or other
# files costs a bounded amount of work.
echo
build-bench/bench/oru_reload_bench \
  --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true \
  "$@"

# A publish reaching the pictures: the service is woken by the bridge's reload request, reads
# the snapshot, lays out and draws both sizes and replaces their files. Then reaching a bar's
# line (laid out for the tooltip, no picture drawn), and a bar's first line from a fresh process.
echo
build-bench/bench/oru_publish_bench \
  --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true \
  "$@"

# Whole commands as fresh processes and the service's cost per reload, each beside the peer
# program or floor it is held to, as one table. ORU_BENCH_BEFORE names the build directory of an
# earlier commit (built like build-bench) to measure in the same run, for the "Before" column.
python3 bench/table.py build-bench ${ORU_BENCH_BEFORE:+--before "$ORU_BENCH_BEFORE"}
