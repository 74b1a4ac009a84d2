"""The bridge as a fresh process, publishing snapshots of three sizes, beside the least a
program must do to replace a file with the same bytes durably (bench/DurableReplacePeer.cpp:
read the input whole, write and sync a temporary file, rename it over the target, sync the
directory), on the same file system.

The documents are valid snapshots built here from a fixed seed, in the shape of
bench/SnapshotDecodeBench.cpp's: reports with two windows and one balance each, then spaces
after the top-level object up to the exact size. They live in a temporary directory, which is
also where the bridge's environment puts its data home (and so its container) and its runtime
folder, and where the peer replaces a file of its own, so both files are on the same file
system. The peer reads standard input in blocks of 64 KiB, the size the bridge reads its input
in.
"""

from __future__ import annotations

import datetime
import random
import tempfile
from pathlib import Path
from typing import Optional

import timing

PUBLISHED_AT = 1_717_000_000_000  # milliseconds since 1970

PROVIDERS = ["Alder", "Birch", "Cedar", "Dogwood", "Elm"]
PLANS = ["Free", "Pro", "Team", "Enterprise"]
UNITS = ["USD", "EUR", "credits"]


def _date_time(milliseconds: int, shape: int) -> str:
    """An RFC 3339 date-time, in UTC or at +02:00, with or without milliseconds."""
    offset = 120 if shape & 1 else 0
    moment = datetime.datetime.fromtimestamp(milliseconds / 1000, datetime.timezone.utc)
    local = moment + datetime.timedelta(minutes=offset)
    text = local.strftime("%Y-%m-%dT%H:%M:%S")
    if shape & 2:
        text += f".{local.microsecond // 1000:03d}"
    return text + ("+02:00" if offset else "Z")


def _number(value: float) -> str:
    text = repr(value)
    return text[:-2] if text.endswith(".0") else text


def _report(index: int, rng: random.Random) -> str:
    provider = PROVIDERS[index % len(PROVIDERS)]
    host = f"workstation-{index // len(PROVIDERS) % 97}"
    fetched = PUBLISHED_AT - rng.randrange(3_600_000)
    weekly_used = rng.randrange(10_001)
    return (
        "{"
        f'"id":"{host}/{provider}-{index}","hostName":"{host}","providerName":"{provider}",'
        f'"plan":"{rng.choice(PLANS)}",'
        f'"status":"{"unavailable" if rng.randrange(10) == 0 else "available"}",'
        f'"fetchedAt":"{_date_time(fetched, rng.getrandbits(8))}",'
        '"windows":[{"id":"session","label":"Session",'
        f'"usedPct":{_number(rng.randrange(10_001) / 100)},'
        f'"resetsAt":"{_date_time(fetched + rng.randrange(18_000_000), rng.getrandbits(8))}"'
        '},{"id":"weekly","label":"Weekly",'
        f'"usedPct":{_number(weekly_used / 100)},'
        f'"remainingPct":{_number((10_000 - weekly_used) / 100)},'
        f'"resetsAt":"{_date_time(fetched + rng.randrange(604_800_000), rng.getrandbits(8))}"'
        "}],"
        '"balances":[{"id":"credit","label":"Credit",'
        f'"remaining":{_number(rng.randrange(5_000_000) / 100)},'
        f'"unit":"{rng.choice(UNITS)}"'
        "}],"
        f'"observedAt":{fetched + rng.randrange(60_000)}'
        "}"
    )


def snapshot_document(size: int, reports: Optional[int] = None) -> bytes:
    """A valid snapshot document of exactly `size` bytes: `reports` reports when given (they
    must fit), otherwise as many as fit, then spaces after the top-level object."""
    head = f'{{"updatedAt":{PUBLISHED_AT},"pinnedId":"workstation-0/Alder-0","reports":['
    tail = '],"hostCount":97,"locale":"en"}'
    rng = random.Random(0x5EED0F5A1105)
    parts: list[str] = []
    length = len(head) + len(tail)
    index = 0
    while reports is None or index < reports:
        report = _report(index, rng)
        grown = length + len(report) + (1 if parts else 0)
        if grown > size:
            if reports is not None:
                raise ValueError(f"{reports} reports do not fit in {size} bytes")
            break
        parts.append(report)
        length = grown
        index += 1
    text = head + ",".join(parts) + tail
    text += " " * (size - len(text))
    data = text.encode()
    assert len(data) == size
    return data


SIZES = [
    # measurement, bytes, reports (None: as many as fit), goal
    ("bridge, 2,000,000-byte snapshot (4,000 reports)", 2_000_000, 4_000, 2.0),
    ("bridge, 50 KB", 50_000, None, None),
    ("bridge, 1 KB", 1_000, None, 1.3),
]


PEER = "durable replace of the same bytes"


def rows(build: Path, before: Optional[Path], runs: int) -> list[timing.Row]:
    result: list[timing.Row] = []
    with tempfile.TemporaryDirectory(prefix="oru-bridge-speed.") as scratch:
        directory = Path(scratch)
        environment = timing.user_environment(directory)
        peer_folder = directory / "peer"
        peer_folder.mkdir()
        peer = build / "bench" / "oru_durable_replace_peer"

        commands: dict[str, timing.Command] = {}
        for measurement, size, reports, _ in SIZES:
            document = directory / f"snapshot-{size}.json"
            document.write_bytes(snapshot_document(size, reports))
            commands[f"now {size}"] = timing.Command(
                [str(build / "bridge" / "oru-widget-bridge")], stdin=document, env=environment)
            if before is not None:
                commands[f"before {size}"] = timing.Command(
                    [str(before / "bridge" / "oru-widget-bridge")], stdin=document,
                    env=environment)
            commands[f"peer {size}"] = timing.Command(
                [str(peer), str(peer_folder / "quota.json")], stdin=document, env=environment)

        summaries = timing.alternate(commands, runs)

        for measurement, size, _, goal in SIZES:
            result.append(timing.Row(
                measurement, summaries[f"now {size}"].wall_ms,
                PEER, summaries[f"peer {size}"].wall_ms,
                before=summaries[f"before {size}"].wall_ms if before is not None else None,
                goal=goal))
        largest = SIZES[0][1]
        result.append(timing.Row(
            "bridge, 2,000,000-byte snapshot: page faults", summaries[f"now {largest}"].faults,
            PEER, summaries[f"peer {largest}"].faults, unit="faults",
            before=summaries[f"before {largest}"].faults if before is not None else None))
    return result
