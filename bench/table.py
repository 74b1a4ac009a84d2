"""Prints the speed table: every measurement module's rows, each figure beside its peer.

Usage: python3 bench/table.py BUILD [--before BUILD_BEFORE] [--runs N] [--only MODULE]...

BUILD is a Release build directory of this tree with the benchmarks (bench/run.sh makes
build-bench). With --before, the same executables of another build (of an earlier commit, say)
are measured in the same run, for the table's "Before" column. Each module named in MODULES
defines rows(build, before, runs) -> list[timing.Row]; --only (repeatable) measures only the
modules it names, bridge_speed say.
"""

from __future__ import annotations

import argparse
import importlib
import importlib.util
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import timing  # noqa: E402

MODULES = [
    "bridge_speed", "reload_speed", "startup_speed", "publish_speed", "text_service_speed",
]


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("build", type=Path)
    parser.add_argument("--before", type=Path)
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--only", action="append", choices=MODULES)
    arguments = parser.parse_args()

    rows: list[timing.Row] = []
    for name in arguments.only or MODULES:
        if importlib.util.find_spec(name) is None:
            continue
        module = importlib.import_module(name)
        rows += module.rows(arguments.build.resolve(),
                            arguments.before.resolve() if arguments.before else None,
                            arguments.runs)
    print()
    timing.print_table(rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
