"""The widget service's CPU time per reload of its pictures, beside a minimal Cairo + Pango peer.

oru_reload_draw_bench does, warm and in one process, what one reload of the service does for
its pictures (snapshot, timeline, both sizes' views, layouts and drawings, PNG files written
durably) and prints the median CPU time of a reload, of its drawing alone and of its PNG
encoding alone. oru_minimal_draw_peer draws the same shapes and texts (from the description
the reload program writes) with Cairo and Pango alone, encodes them with Cairo's PNG writer and
writes them the same durable way, and prints the same three figures. Both are started `runs`
times, alternated in a shuffled order round by round; the rows give the medians of their
printed figures. The "Before" column comes from a build that has the reload program too.
"""

from __future__ import annotations

import random
import statistics
import subprocess
import tempfile
from pathlib import Path
from typing import Optional

import timing

RELOADS_PER_PROCESS = "10"


def _figures(argv: list[str]) -> dict[str, float]:
    output = subprocess.run(argv, check=True, capture_output=True, text=True).stdout
    figures = {}
    for line in output.splitlines():
        name, _, value = line.partition(" ")
        figures[name] = float(value)
    return figures


def _medians(commands: dict[str, list[str]], runs: int) -> dict[str, dict[str, float]]:
    names = list(commands)
    taken: dict[str, list[dict[str, float]]] = {name: [] for name in names}
    for _ in range(max(runs, 1)):
        random.shuffle(names)
        for name in names:
            taken[name].append(_figures(commands[name]))
    return {
        name: {key: statistics.median(run[key] for run in runs_of)
               for key in runs_of[0]}
        for name, runs_of in taken.items()
    }


def rows(build: Path, before: Optional[Path], runs: int) -> list[timing.Row]:
    ours = build / "bench" / "oru_reload_draw_bench"
    peer = build / "bench" / "oru_minimal_draw_peer"
    if not ours.exists() or not peer.exists():
        return []
    old = before / "bench" / "oru_reload_draw_bench" if before else None
    with tempfile.TemporaryDirectory(prefix="oru-reload-speed-") as scratch:
        description = Path(scratch) / "pictures.txt"
        subprocess.run([str(ours), "--reloads", "1", "--describe", str(description)], check=True,
                       capture_output=True)
        commands = {
            "ours": [str(ours), "--reloads", RELOADS_PER_PROCESS],
            "peer": [str(peer), str(description), "--reloads", RELOADS_PER_PROCESS],
        }
        if old is not None and old.exists():
            commands["before"] = [str(old), "--reloads", RELOADS_PER_PROCESS]
        # Fewer processes than the whole-command rows: each one runs many reloads.
        medians = _medians(commands, max(runs // 3, 5))

    def before_of(key: str) -> Optional[float]:
        return medians["before"][key] if "before" in medians else None

    peer_name = "minimal Cairo + Pango program, same texts and shapes"
    return [
        timing.Row("service CPU per reload (small + medium, PNG)", medians["ours"]["reload_cpu_ms"],
                   peer_name + ", Cairo's PNG writer, durable write", medians["peer"]["reload_cpu_ms"],
                   before=before_of("reload_cpu_ms"), goal=1.3),
        timing.Row("layout and drawing alone", medians["ours"]["draw_cpu_ms"],
                   "the peer's drawing alone (ours: with the timeline, views and layouts)",
                   medians["peer"]["draw_cpu_ms"], before=before_of("draw_cpu_ms")),
        timing.Row("PNG encoding", medians["ours"]["png_cpu_ms"],
                   "Cairo's PNG writer, both sizes (zlib level 6, adaptive filters)",
                   medians["peer"]["png_cpu_ms"], before=before_of("png_cpu_ms")),
        timing.Row("PNG size", medians["ours"]["png_bytes"], "Cairo's PNG writer, both sizes",
                   medians["peer"]["png_bytes"], unit="bytes", before=before_of("png_bytes")),
    ]
