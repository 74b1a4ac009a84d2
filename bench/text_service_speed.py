"""Rows of the speed table for a bar's text service as a fresh process.

`oru-quota-widget --text waybar` (with the reload program's snapshot published into a
temporary data folder) is held against oru_text_line_peer: a program that loads ICU and GLib,
formats a percentage and a moment, prints one line and waits in a main loop. For each, run
alternately with the other: the time from spawn to its first whole line on standard output,
then, once the line is there, its peak resident memory (VmHWM) and its private anonymous
memory (RssAnon) from /proc/PID/status; then SIGTERM ends it. Figures are medians.
"""

from __future__ import annotations

import os
import random
import signal
import statistics
import subprocess
import tempfile
import time
from pathlib import Path

import timing

GOALS = {"first line": 1.5, "peak memory": 1.25}


def status_kilobytes(pid: int, field: str) -> int:
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1])
    raise RuntimeError(f"no {field} for process {pid}")


def run_once(argv: list[str], env: dict[str, str]) -> dict[str, float]:
    start = time.perf_counter()
    process = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
    try:
        line = process.stdout.readline()
        first = (time.perf_counter() - start) * 1000
        if not line.endswith(b"\n"):
            raise RuntimeError(f"{argv[0]} wrote no line")
        return {
            "first line": first,
            "peak memory": status_kilobytes(process.pid, "VmHWM") / 1024,
            "private anonymous memory": status_kilobytes(process.pid, "RssAnon") / 1024,
        }
    finally:
        process.send_signal(signal.SIGTERM)
        process.wait(timeout=10)


def rows(build: Path, before: Path | None, runs: int) -> list[timing.Row]:
    widget = build / "widget" / "oru-quota-widget"
    peer = build / "bench" / "oru_text_line_peer"
    bridge = build / "bridge" / "oru-widget-bridge"
    snapshot = Path(__file__).resolve().parent.parent / "examples" / "quota.json"
    with tempfile.TemporaryDirectory(prefix="oru-text-bench.") as scratch:
        env = timing.user_environment(Path(scratch))
        subprocess.run([str(bridge)], stdin=snapshot.open("rb"), env=env, check=True)
        commands = {
            "widget": [str(widget), "--text", "waybar"],
            "peer": [str(peer)],
        }
        samples: dict[str, list[dict[str, float]]] = {name: [] for name in commands}
        for _ in range(runs):
            order = list(commands)
            random.shuffle(order)
            for name in order:
                samples[name].append(run_once(commands[name], env))

    def median(name: str, figure: str) -> float:
        return statistics.median(sample[figure] for sample in samples[name])

    table = []
    for figure, unit in (("first line", "ms"), ("peak memory", "MB"),
                         ("private anonymous memory", "MB")):
        table.append(timing.Row(
            measurement=f"text service (--text waybar): {figure}",
            now=median("widget", figure),
            peer_name="ICU and GLib, one line, a main loop",
            peer=median("peer", figure),
            unit=unit,
            goal=GOALS.get(figure),
        ))
    return table
