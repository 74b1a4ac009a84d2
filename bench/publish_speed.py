"""How soon a publish reaches the widget service's pictures, and what a publish that changes
nothing costs it.

Each side (this build, the build before when given, and the floor) gets an environment of its own
(data, runtime and home folders in a temporary directory) with its widget service running for
the whole measurement, drawing both sizes in the light scheme. A run publishes a snapshot that
changes what the widget shows, with that side's bridge, and takes the time from the bridge's
exit to the moment both pictures have been renamed into place (seen through inotify, so the
waiting costs the machine nothing). The sides take turns in a shuffled order, round by round.

The floor is `oru_picture_floor` of this build beside this build's bridge: a listener that wakes
on the reload request, reads the snapshot and replaces both picture files by rename, drawing
nothing. It is what no service can go below on this machine.

Then each side is sent publishes of the very bytes it holds already (the bridge sends its reload
request each time): the pictures it replaces for them are counted, against the two that a
publish of new data replaces.
"""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import random
import select
import signal
import statistics
import struct
import subprocess
import tempfile
import time
from pathlib import Path
from typing import Optional

import timing

PICTURES = ("small-light.png", "medium-light.png")
IN_MOVED_TO = 0x00000080
IN_NONBLOCK = 0o4000
IN_CLOEXEC = 0o2000000
PATIENCE_S = 20.0

_libc = ctypes.CDLL(ctypes.util.find_library("c") or "libc.so.6", use_errno=True)


class Watch:
    """The names renamed into a directory, as inotify reports them."""

    def __init__(self, directory: Path) -> None:
        self.fd = _libc.inotify_init1(IN_NONBLOCK | IN_CLOEXEC)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        if _libc.inotify_add_watch(self.fd, str(directory).encode(), IN_MOVED_TO) < 0:
            raise OSError(ctypes.get_errno(), f"inotify_add_watch {directory}")

    def names(self, timeout_s: float) -> list[str]:
        """The names renamed in, waiting up to `timeout_s` for the first; none after that."""
        ready, _, _ = select.select([self.fd], [], [], timeout_s)
        if not ready:
            return []
        try:
            data = os.read(self.fd, 65536)
        except BlockingIOError:
            return []
        names, at = [], 0
        while at < len(data):
            _, _, _, length = struct.unpack_from("iIII", data, at)
            raw = data[at + 16: at + 16 + length]
            names.append(raw.split(b"\0", 1)[0].decode())
            at += 16 + length
        return names

    def await_all(self, wanted: set[str]) -> Optional[float]:
        """Waits until every wanted name was renamed in; the moment it happened (perf_counter),
        none after the patience ran out."""
        missing = set(wanted)
        deadline = time.perf_counter() + PATIENCE_S
        while missing:
            left = deadline - time.perf_counter()
            if left <= 0:
                return None
            missing -= set(self.names(left))
        return time.perf_counter()

    def drain(self, quiet_s: float) -> list[str]:
        """Every name renamed in until nothing more comes for `quiet_s`."""
        taken: list[str] = []
        while True:
            names = self.names(quiet_s)
            if not names:
                return taken
            taken += names

    def close(self) -> None:
        os.close(self.fd)


def document(used_pct: int) -> bytes:
    now_ms = int(time.time() * 1000)
    return (
        f'{{"updatedAt":{now_ms},"hostCount":1,"reports":[{{"id":"studio/alpha",'
        f'"hostName":"studio","providerName":"Alpha","status":"available","balances":[],'
        f'"windows":[{{"id":"5h","label":"5 hours","usedPct":{used_pct}}}]}}]}}'
    ).encode()


class Side:
    """One service (or the floor) running in an environment of its own, and the bridge that
    publishes to it."""

    def __init__(self, root: Path, bridge: Path, service: list[str]) -> None:
        self.root = root
        self.bridge = bridge
        self.env = timing.user_environment(root)
        self.pictures = root / "pictures"
        self.pictures.mkdir()
        self.document = root / "document"
        self.used_pct = 0
        self.publish(document(self.used_pct))
        self.watch = Watch(self.pictures)
        self.process = subprocess.Popen(
            service, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE)
        if self.watch.await_all(set(PICTURES)) is None:
            self.stop()
            raise timing.CommandFailed(f"{service[0]} drew nothing")
        # Its socket is bound before it draws; let anything the start left go by.
        self.watch.drain(0.3)

    def publish(self, content: bytes) -> float:
        """Publishes `content`; the moment the bridge had exited (perf_counter)."""
        self.document.write_bytes(content)
        with open(self.document, "rb") as stdin:
            pid = os.posix_spawn(str(self.bridge), [str(self.bridge)], self.env,
                                 file_actions=[(os.POSIX_SPAWN_DUP2, stdin.fileno(), 0)])
            _, status = os.waitpid(pid, 0)
        exited = time.perf_counter()
        if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
            raise timing.CommandFailed(f"{self.bridge} ended with status {status}")
        return exited

    def publish_change(self) -> float:
        """Publishes data that change what the widget shows; the ms from the bridge's exit to
        both pictures replaced."""
        self.used_pct = (self.used_pct + 7) % 100
        exited = self.publish(document(self.used_pct))
        replaced = self.watch.await_all(set(PICTURES))
        if replaced is None:
            raise timing.CommandFailed(f"a publish did not reach the pictures in {self.root}")
        return (replaced - exited) * 1000

    def pictures_for_unchanged(self, publishes: int) -> float:
        """Pictures replaced per publish of the bytes stored already: those replaced before the
        next publish of new data has replaced its two."""
        same = self.document.read_bytes()
        for _ in range(publishes):
            self.publish(same)
        self.used_pct = (self.used_pct + 7) % 100
        self.publish(document(self.used_pct))
        seen: list[str] = []
        missing = set(PICTURES)
        deadline = time.perf_counter() + PATIENCE_S
        while missing and time.perf_counter() < deadline:
            names = self.watch.names(deadline - time.perf_counter())
            seen += names
            missing -= set(names)
        # A redraw still on its way for the unchanged bytes would come before the new data's.
        seen += self.watch.drain(0.3)
        counted = sum(1 for name in seen if name in PICTURES)
        return max(0, counted - len(PICTURES)) / publishes

    def stop(self) -> None:
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.watch.close()


def service_argv(build: Path, output: Path) -> list[str]:
    return [str(build / "widget" / "oru-quota-widget"), "--family", "all", "--scheme", "light",
            "--output", str(output)]


def rows(build: Path, before: Optional[Path], runs: int) -> list[timing.Row]:
    with tempfile.TemporaryDirectory(prefix="oru-publish-speed.") as scratch:
        root = Path(scratch)
        sides: dict[str, Side] = {}
        try:
            sides["now"] = Side(root / "now", build / "bridge" / "oru-widget-bridge",
                                service_argv(build, root / "now" / "pictures"))
            if before is not None:
                sides["before"] = Side(root / "before", before / "bridge" / "oru-widget-bridge",
                                       service_argv(before, root / "before" / "pictures"))
            sides["floor"] = Side(root / "floor", build / "bridge" / "oru-widget-bridge",
                                  [str(build / "bench" / "oru_picture_floor"),
                                   str(root / "floor" / "pictures"), *PICTURES])

            names = list(sides)
            for name in names:  # warm-up
                sides[name].publish_change()
            delays: dict[str, list[float]] = {name: [] for name in names}
            for _ in range(runs):
                random.shuffle(names)
                for name in names:
                    delays[name].append(sides[name].publish_change())
            median = {name: statistics.median(taken) for name, taken in delays.items()}

            unchanged = {name: sides[name].pictures_for_unchanged(3)
                         for name in sides if name != "floor"}
        finally:
            for side in sides.values():
                side.stop()

    return [
        timing.Row(
            "publish → both pictures replaced (from the bridge's exit)",
            median["now"], "a listener that reads the snapshot and renames two files",
            median["floor"], before=median.get("before")),
        timing.Row(
            "reload of an unchanged snapshot: pictures written (per publish)",
            unchanged["now"], "a publish of new data", float(len(PICTURES)), unit="pictures",
            before=unchanged.get("before"), goal=0.0),
    ]
