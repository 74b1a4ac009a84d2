"""Rows of the speed table for the widget's commands as fresh processes.

`render` (medium and small, light, PNG) and `timeline` are timed from spawn to exit, beside
oru_library_load_peer: a program that loads the same shared libraries and returns from main at
once, the floor of any process of the widget. `render` is also held against
oru_minimal_draw_peer drawing the same picture once (`--once`): the floor of any fresh process
that draws those texts and shapes with Cairo and Pango, which loads and matches its fonts and
rasterises its glyphs as `render` must. All of them read one fixed snapshot (the reload
program's, published by this build's bridge into a temporary data folder) at one fixed moment,
so every run does the same work.
"""

from __future__ import annotations

import shutil
import subprocess
import tempfile
from pathlib import Path

import timing

NOW = "2026-01-01T00:01:00Z"
GOAL = 1.5


def loaded_libraries(executable: Path) -> set[str]:
    """The names of the shared libraries the dynamic loader maps for `executable`."""
    listed = subprocess.run(["ldd", str(executable)], check=True, capture_output=True, text=True)
    names = set()
    for line in listed.stdout.splitlines():
        name = line.split()[0] if line.split() else ""
        if name and not name.startswith("linux-vdso"):
            names.add(Path(name).name)
    return names


def medium_picture(description: Path) -> str:
    """The lines of the medium picture in a description of several."""
    kept, keeping = [], False
    for line in description.read_text().splitlines(keepends=True):
        if line.startswith("picture "):
            keeping = line.split()[1].startswith("medium")
        if keeping:
            kept.append(line)
    return "".join(kept)


def widget_commands(widget: Path, env: dict[str, str], output: Path) -> dict[str, timing.Command]:
    def render(family: str) -> timing.Command:
        return timing.Command(
            [str(widget), "render", "--family", family, "--scheme", "light", "--now", NOW,
             "--output", str(output / f"{family}-light.png")],
            env=env,
        )

    return {
        "render medium": render("medium"),
        "render small": render("small"),
        "timeline": timing.Command([str(widget), "timeline", "--now", NOW], env=env),
    }


def rows(build: Path, before: Path | None, runs: int) -> list[timing.Row]:
    widget = build / "widget" / "oru-quota-widget"
    peer = build / "bench" / "oru_library_load_peer"
    bridge = build / "bridge" / "oru-widget-bridge"
    reload_program = build / "bench" / "oru_reload_draw_bench"
    draw_peer = build / "bench" / "oru_minimal_draw_peer"

    missing = loaded_libraries(widget) ^ loaded_libraries(peer)
    if missing:
        raise RuntimeError(f"{peer.name} does not load the same libraries as {widget.name}: "
                           + ", ".join(sorted(missing)))

    directory = Path(tempfile.mkdtemp(prefix="oru-startup-"))
    try:
        env = timing.user_environment(directory)
        snapshot = subprocess.run([str(reload_program), "--snapshot"], check=True,
                                  capture_output=True).stdout
        subprocess.run([str(bridge)], input=snapshot, env=env, check=True)
        # The medium picture alone, as the reload program describes it, for the drawing peer.
        subprocess.run([str(reload_program), "--reloads", "1", "--describe",
                        str(directory / "pictures.txt")], check=True, capture_output=True)
        (directory / "medium.txt").write_text(medium_picture(directory / "pictures.txt"))
        (directory / "peer").mkdir()
        (directory / "now").mkdir()
        commands = {f"now {name}": command
                    for name, command in widget_commands(widget, env, directory / "now").items()}
        if before is not None:
            (directory / "before").mkdir()
            commands |= {
                f"before {name}": command
                for name, command in widget_commands(
                    before / "widget" / "oru-quota-widget", env, directory / "before").items()
            }
        commands["peer"] = timing.Command([str(peer)], env=env)
        commands["draw peer"] = timing.Command(
            [str(draw_peer), str(directory / "medium.txt"), "--once", str(directory / "peer")],
            env=env)
        medians = timing.alternate(commands, runs)
    finally:
        shutil.rmtree(directory, ignore_errors=True)

    peer_name = "a program that only loads the same libraries"
    labels = {
        "render medium": "`render` as a fresh process (medium, light, PNG)",
        "render small": "`render` as a fresh process (small, light, PNG)",
        "timeline": "`timeline` as a fresh process",
    }
    # Each command beside the library-loading floor, and `render` beside the drawing peer too.
    pairs = [(name, "peer", peer_name) for name in labels]
    pairs.insert(1, ("render medium", "draw peer",
                     "a minimal Cairo + Pango program drawing the same picture once"))
    rows = []
    # Wall time, the library-loading rows held to the goal; then the CPU time of the same runs
    # (every thread's), which a busy machine disturbs less.
    for figure, suffix, goal in (("wall_ms", "", GOAL), ("cpu_ms", ", CPU time", None)):
        for name, floor, floor_name in pairs:
            rows.append(timing.Row(
                measurement=labels[name] + suffix,
                now=getattr(medians[f"now {name}"], figure),
                peer_name=floor_name,
                peer=getattr(medians[floor], figure),
                before=getattr(medians[f"before {name}"], figure) if before is not None else None,
                goal=goal if floor == "peer" else None,
            ))
    return rows
