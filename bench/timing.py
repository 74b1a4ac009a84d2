"""Times whole commands as fresh processes, alternated with their peers.

Each run starts the command with posix_spawn, feeds it a file on standard input if asked, and
waits for it with wait4: the wall time from spawn to exit, the CPU time (user + system) and the
page faults of the process come from the same run. The runs of the compared commands are
interleaved in a shuffled order, round by round, so that a slow spell of the shared machine is
spread over all of them rather than skewing one side of a ratio. Figures are medians.

A measurement module (bench/*_speed.py) builds `Row`s from these figures; bench/table.py prints
the rows of all of them as one table.
"""

from __future__ import annotations

import os
import random
import statistics
import time
from dataclasses import dataclass, field
from pathlib import Path
from typing import Callable, Optional


@dataclass
class Command:
    """A command to time: its arguments, an optional file for standard input, its environment
    (the benchmark's own when None), and an untimed step run before every run (to put its
    output directory back, say)."""

    argv: list[str]
    stdin: Optional[Path] = None
    env: Optional[dict[str, str]] = None
    before_each: Optional[Callable[[], None]] = None


def user_environment(directory: Path) -> dict[str, str]:
    """The environment of a user of its own in `directory`: data, runtime (made, owner only),
    cache and home folders there, a fixed language and time zone, and this one's PATH."""
    runtime = directory / "runtime"
    runtime.mkdir(mode=0o700, parents=True, exist_ok=True)
    return {
        "XDG_DATA_HOME": str(directory / "data"),
        "XDG_RUNTIME_DIR": str(runtime),
        "XDG_CACHE_HOME": str(directory / "cache"),
        "HOME": str(directory / "home"),
        "LANG": "C.UTF-8",
        "TZ": "UTC",
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
    }


@dataclass
class Sample:
    wall_ms: float
    cpu_ms: float
    faults: int


@dataclass
class Summary:
    """Medians over the runs of one command."""

    wall_ms: float
    cpu_ms: float
    faults: float
    samples: list[Sample] = field(repr=False, default_factory=list)


class CommandFailed(RuntimeError):
    pass


def run_once(command: Command) -> Sample:
    if command.before_each is not None:
        command.before_each()
    stdin = os.open(command.stdin, os.O_RDONLY) if command.stdin else os.open(os.devnull, os.O_RDONLY)
    devnull = os.open(os.devnull, os.O_WRONLY)
    try:
        actions = [
            (os.POSIX_SPAWN_DUP2, stdin, 0),
            (os.POSIX_SPAWN_DUP2, devnull, 1),
        ]
        env = command.env if command.env is not None else dict(os.environ)
        start = time.perf_counter_ns()
        pid = os.posix_spawn(command.argv[0], command.argv, env, file_actions=actions)
        _, status, usage = os.wait4(pid, 0)
        wall = (time.perf_counter_ns() - start) / 1e6
    finally:
        os.close(stdin)
        os.close(devnull)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        raise CommandFailed(f"{' '.join(command.argv)} ended with status {status}")
    return Sample(
        wall_ms=wall,
        cpu_ms=(usage.ru_utime + usage.ru_stime) * 1000,
        faults=usage.ru_minflt + usage.ru_majflt,
    )


def summarize(samples: list[Sample]) -> Summary:
    return Summary(
        wall_ms=statistics.median(s.wall_ms for s in samples),
        cpu_ms=statistics.median(s.cpu_ms for s in samples),
        faults=statistics.median(s.faults for s in samples),
        samples=samples,
    )


def alternate(commands: dict[str, Command], runs: int = 30, warmup: int = 2) -> dict[str, Summary]:
    """Runs every command `runs` times (after `warmup` untimed runs each), in a shuffled order
    within each round; the medians per command name."""
    names = list(commands)
    for _ in range(warmup):
        for name in names:
            run_once(commands[name])
    samples: dict[str, list[Sample]] = {name: [] for name in names}
    for _ in range(runs):
        random.shuffle(names)
        for name in names:
            samples[name].append(run_once(commands[name]))
    return {name: summarize(taken) for name, taken in samples.items()}


@dataclass
class Row:
    """One line of the table: what is measured, the figure before this build's changes (when a
    build of them is given), the figure now, the peer it is held against and its figure, and the
    goal for the ratio now / peer."""

    measurement: str
    now: float
    peer_name: str
    peer: float
    unit: str = "ms"
    before: Optional[float] = None
    goal: Optional[float] = None

    @property
    def ratio(self) -> float:
        return self.now / self.peer if self.peer > 0 else float("inf")


def print_table(rows: list[Row]) -> None:
    def figure(value: Optional[float], unit: str) -> str:
        if value is None:
            return "-"
        return f"{value:.0f} {unit}" if unit == "faults" else f"{value:.1f} {unit}"

    print("| Measurement | Before | Now | Peer or floor | Peer | Ratio | Goal |")
    print("|---|---|---|---|---|---|---|")
    for row in rows:
        goal = f"≤ {row.goal:g}×" if row.goal is not None else "-"
        print(
            f"| {row.measurement} | {figure(row.before, row.unit)} | {figure(row.now, row.unit)} "
            f"| {row.peer_name} | {figure(row.peer, row.unit)} | {row.ratio:.2f}× | {goal} |"
        )
