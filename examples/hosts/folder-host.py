#!/usr/bin/env python3
"""An example host: publishes the quota reports dropped in a folder as one snapshot.

Each file `*.json` in the folder holds one report object, as the snapshot document has them
(id, hostName, providerName, status, windows, balances...). Whenever the files change (one is
added, removed, rewritten or touched), the reports are merged into one snapshot, in the order
of their file names, and piped to the bridge. Nothing is published while nothing changes: the
widget turns the data stale by itself once they are old (see docs/hosts.md).

    folder-host.py --folder ~/.cache/quota-reports [--pin studio/alpha] [--locale en]
    folder-host.py --folder DIR --once      # publish what is there now, and end

A report without observedAt is taken as observed when its file was last written, so a
program that writes a report file and rewrites (or touches) it at each fetch keeps it fresh;
one that stops writing sees its report turn stale 5 minutes later. Write a file under another
name first (a name starting with a dot, or not ending in .json, is not read) and rename it
into place, so that no half-written report is read. A file that holds no JSON object is left
out, with a warning.

The exit status of --once is the bridge's (see docs/hosts.md); watching ends with 0 on SIGINT
or SIGTERM. Python 3 standard library only.
"""

import argparse
import json
import os
import pathlib
import signal
import subprocess
import sys
import time

# The bridge's exit statuses (see docs/hosts.md).
REFUSED = 65  # the document is no snapshot: a fault of this host; the same again is refused
NOT_STORED = 74  # could not be stored (a full disk...): publish again later


def warn(message):
    print(f"folder-host: {message}", file=sys.stderr, flush=True)


def report_files(folder):
    return sorted(
        path
        for path in folder.glob("*.json")
        if not path.name.startswith(".") and path.is_file()
    )


def fingerprint(folder):
    """What changes whenever a report file is added, removed, rewritten or touched."""
    state = []
    for path in report_files(folder):
        try:
            status = path.stat()
        except FileNotFoundError:  # removed meanwhile: the next look sees it gone
            continue
        state.append((path.name, status.st_mtime_ns, status.st_size, status.st_ino))
    return tuple(state)


def refuse_constant(name):
    raise ValueError(f"{name} is no JSON number")


def read_report(path):
    """The report in a file, with observedAt from the file's time when it has none."""
    try:
        with path.open("rb") as file:
            modified = os.fstat(file.fileno()).st_mtime_ns
            report = json.loads(file.read(), parse_constant=refuse_constant)
    except (OSError, ValueError) as error:
        warn(f"{path.name} left out: {error}")
        return None
    if not isinstance(report, dict):
        warn(f"{path.name} left out: it holds no JSON object")
        return None
    if report.get("observedAt") is None:
        report["observedAt"] = modified // 1_000_000  # milliseconds since 1970
    return report


def snapshot(folder, pin, locale):
    reports = [report for report in map(read_report, report_files(folder)) if report]
    document = {
        "updatedAt": time.time_ns() // 1_000_000,  # now, in milliseconds since 1970
        "reports": reports,
        "hostCount": len({report.get("hostName") for report in reports}),
    }
    if pin is not None:
        document["pinnedId"] = pin
    if locale is not None:
        document["locale"] = locale
    return document


def publish(bridge, document):
    """Pipes the document to the bridge; its exit status."""
    data = json.dumps(document, ensure_ascii=False, allow_nan=False).encode("utf-8")
    run = subprocess.run([bridge], input=data, stderr=subprocess.PIPE, check=False)
    if run.returncode == 0:
        print(f"published {len(document['reports'])} reports", flush=True)
    else:
        message = run.stderr.decode("utf-8", "replace").strip()
        warn(f"the bridge exited with {run.returncode}: {message}")
    return run.returncode


def watch(arguments):
    """Publishes at start and after every change, until a signal ends it."""
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    published = None  # the fingerprint last published, or refused
    retry_at = None  # when to try again a publish that failed for want of resources
    try:
        while True:
            current = fingerprint(arguments.folder)
            if current != published or (retry_at is not None and time.monotonic() >= retry_at):
                status = publish(arguments.bridge, snapshot(arguments.folder, arguments.pin,
                                                            arguments.locale))
                retry_at = None
                if status in (0, REFUSED):
                    # Refused: the same files would be refused again; wait for them to change.
                    published = current
                else:
                    retry_at = time.monotonic() + arguments.retry
            elif arguments.verbose:
                print("nothing changed", flush=True)
            time.sleep(arguments.interval)
    except KeyboardInterrupt:
        pass
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--folder", type=pathlib.Path, required=True,
                        help="the folder of report files")
    parser.add_argument("--bridge", default=os.environ.get("ORU_BRIDGE", "oru-widget-bridge"),
                        help="the bridge to run (default: $ORU_BRIDGE, else oru-widget-bridge)")
    parser.add_argument("--pin", help="the id of the report the user pinned")
    parser.add_argument("--locale", help="the widget's language, such as en or fr-CA")
    parser.add_argument("--once", action="store_true", help="publish once and end")
    parser.add_argument("--interval", type=float, default=2.0,
                        help="seconds between looks at the folder (default 2)")
    parser.add_argument("--verbose", action="store_true",
                        help="say so at each look that finds nothing changed")
    parser.add_argument("--retry", type=float, default=30.0,
                        help="seconds before a failed publish is tried again (default 30)")
    arguments = parser.parse_args()
    if not arguments.folder.is_dir():
        parser.error(f"{arguments.folder} is no folder")
    if arguments.once:
        return publish(arguments.bridge,
                       snapshot(arguments.folder, arguments.pin, arguments.locale))
    return watch(arguments)


if __name__ == "__main__":
    sys.exit(main())
