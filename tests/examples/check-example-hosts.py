#!/usr/bin/python3
"""Runs the example hosts (examples/hosts) against the real bridge in a scratch data home, and
checks what they publish: the stored snapshot, what the widget makes of it
(`oru-quota-widget --text plain --once`), and, where python3-jsonschema is installed, that it
is valid against docs/snapshot.schema.json.

Exit status 0 when every check passes, 1 otherwise, 77 (skipped) without jq.
"""

import argparse
import datetime
import json
import os
import pathlib
import queue
import shutil
import signal
import subprocess
import sys
import tempfile
import threading

# How long a watching host may take to publish after a change before the check gives up. Only
# a bound on waiting: no check depends on how quickly anything happens.
PATIENCE_SECONDS = 60


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def expect(self, name, condition, detail=""):
        if condition:
            self.passed += 1
        else:
            self.failed += 1
            print(f"FAILED: {name}{': ' + detail if detail else ''}", flush=True)
        return condition

    def expect_equal(self, name, actual, expected):
        return self.expect(name, actual == expected, f"{actual!r}, expected {expected!r}")


class Scratch:
    """A home of its own: data home, runtime folder, settings, state."""

    def __init__(self, root, arguments):
        self.root = root
        self.arguments = arguments
        root.mkdir()
        for name in ("home", "data", "config", "state"):
            (root / name).mkdir()
        (root / "run").mkdir(mode=0o700)
        self.snapshot_path = root / "data" / arguments.app_group / "quota.json"

    def environment(self, **more):
        environment = {
            name: value
            for name, value in os.environ.items()
            if name not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES") and not name.startswith("ORU_")
        }
        environment.update(
            HOME=str(self.root / "home"),
            XDG_DATA_HOME=str(self.root / "data"),
            XDG_RUNTIME_DIR=str(self.root / "run"),
            XDG_CONFIG_HOME=str(self.root / "config"),
            XDG_STATE_HOME=str(self.root / "state"),
            LANG="C.UTF-8",
            TZ="UTC",
            ORU_BRIDGE=self.arguments.bridge,
        )
        environment.update(more)
        return environment

    def stored(self):
        return self.snapshot_path.read_bytes() if self.snapshot_path.exists() else None

    def widget_line(self):
        """The widget's plain line for the stored snapshot, without the isolating marks."""
        run = subprocess.run(
            [self.arguments.widget, "--text", "plain", "--once"],
            env=self.environment(),
            capture_output=True,
            text=True,
            check=False,
        )
        return run.stdout.strip().replace("\u2068", "").replace("\u2069", "")


def schema_check(schema_path):
    """A function that says why a document is not valid against the schema, or None when it
    is; None itself without python3-jsonschema."""
    try:
        import jsonschema
    except ImportError:
        print("python3-jsonschema is not installed: published documents are not validated")
        return None
    validator = jsonschema.Draft202012Validator(json.loads(schema_path.read_text()))

    def why_invalid(document):
        error = jsonschema.exceptions.best_match(validator.iter_errors(document))
        return None if error is None else f"{error.json_path}: {error.message}"

    return why_invalid


def rfc3339(moment):
    return moment.strftime("%Y-%m-%dT%H:%M:%SZ")


def check_shell_host(checks, scratch, hosts, why_invalid):
    host = [str(hosts / "shell-host.sh")]
    now = datetime.datetime.now(datetime.timezone.utc)
    figures = [
        "-p", "Alpha", "-n", "studio", "-l", "Pro", "-L", "en",
        "-w", f"5h,5 hours,40,{rfc3339(now + datetime.timedelta(hours=3))}",
        "-w", f"week,Week,97,{rfc3339(now + datetime.timedelta(days=2))}",
        "-b", "credit,Credit,12.5,usd",
    ]  # fmt: skip
    run = subprocess.run(host + figures, env=scratch.environment(), capture_output=True,
                         text=True, check=False)
    checks.expect_equal("shell host: exit status", run.returncode, 0)
    checks.expect_equal("shell host: says nothing", run.stderr, "")
    stored = scratch.stored()
    if not checks.expect("shell host: a snapshot is stored", stored is not None):
        return
    document = json.loads(stored)
    report = document["reports"][0]
    checks.expect_equal(
        "shell host: the report",
        (report["id"], report["providerName"], report["hostName"], report["plan"],
         report["status"], [window["usedPct"] for window in report["windows"]],
         report["balances"], document["hostCount"], document["locale"]),
        ("studio/Alpha", "Alpha", "studio", "Pro", "available", [40, 97],
         [{"id": "credit", "label": "Credit", "remaining": 12.5, "unit": "usd"}], 1, "en"),
    )  # fmt: skip
    checks.expect_equal("shell host: observed when published", report["observedAt"],
                        document["updatedAt"])
    if why_invalid:
        checks.expect_equal("shell host: valid against the schema", why_invalid(document), None)
    checks.expect_equal("shell host: the widget's line", scratch.widget_line(), "Alpha Week 3%")

    # Figures that make no snapshot publish nothing; the snapshot stored stays.
    for name, bad in [
        ("a percentage that is no number", ["-p", "Alpha", "-w", "5h,5 hours,forty"]),
        ("a balance without a unit", ["-p", "Alpha", "-b", "credit,Credit,3"]),
        ("no provider", ["-w", "5h,5 hours,40"]),
    ]:
        run = subprocess.run(host + bad, env=scratch.environment(), capture_output=True,
                             text=True, check=False)
        checks.expect_equal(f"shell host, {name}: exit status", run.returncode, 64)
        checks.expect_equal(f"shell host, {name}: the stored snapshot stays", scratch.stored(),
                            stored)

    # A snapshot that cannot be stored: the bridge's status comes through, with advice.
    blocked = scratch.root / "blocked"
    blocked.write_text("a file where the data home belongs")
    run = subprocess.run(host + figures, env=scratch.environment(XDG_DATA_HOME=str(blocked)),
                         capture_output=True, text=True, check=False)
    checks.expect_equal("shell host, nowhere to store: exit status", run.returncode, 74)
    checks.expect("shell host, nowhere to store: says to publish again later",
                  "publish again later" in run.stderr, run.stderr)


def write_report(folder, name, report):
    """Writes a report file as a host's writer should: under a hidden name, then renamed."""
    hidden = folder / f".{name}.tmp"
    hidden.write_text(json.dumps(report))
    hidden.rename(folder / name)


def report(report_id, provider, **more):
    return {"id": report_id, "hostName": "studio", "providerName": provider,
            "status": "available", "windows": [], "balances": [], **more}


def check_folder_host_once(checks, scratch, hosts, folder, why_invalid):
    host = [sys.executable, str(hosts / "folder-host.py"), "--folder", str(folder)]
    window = {"id": "5h", "label": "5 hours", "usedPct": 40}
    write_report(folder, "alpha.json", report("studio/alpha", "Alpha", windows=[window],
                                              observedAt=1767225540000))
    write_report(folder, "beta.json", report(
        "studio/beta", "Beta", balances=[{"id": "c", "label": "Credit", "remaining": 12.5,
                                          "unit": "usd"}]))
    (folder / "broken.json").write_text('{"id": "half-writ')
    (folder / ".hidden.json").write_text("{}")
    (folder / "notes.txt").write_text("not a report")
    beta_written = (folder / "beta.json").stat().st_mtime_ns // 1_000_000

    run = subprocess.run(host + ["--once", "--pin", "studio/beta", "--locale", "en"],
                         env=scratch.environment(), capture_output=True, text=True, check=False)
    checks.expect_equal("folder host: exit status", run.returncode, 0)
    checks.expect("folder host: warns of the broken file", "broken.json left out" in run.stderr,
                  run.stderr)
    stored = scratch.stored()
    if not checks.expect("folder host: a snapshot is stored", stored is not None):
        return
    document = json.loads(stored)
    checks.expect_equal(
        "folder host: the reports, in the order of their files",
        [(item["id"], item["observedAt"]) for item in document["reports"]],
        [("studio/alpha", 1767225540000), ("studio/beta", beta_written)],
    )
    checks.expect_equal("folder host: pin, locale, hosts",
                        (document["pinnedId"], document["locale"], document["hostCount"]),
                        ("studio/beta", "en", 1))
    if why_invalid:
        checks.expect_equal("folder host: valid against the schema", why_invalid(document), None)
    checks.expect_equal("folder host: the widget's line", scratch.widget_line(), "Beta 12.5 USD")
    (folder / "broken.json").unlink()

    # A report the bridge refuses: its message comes through, the stored snapshot stays.
    write_report(folder, "zeta.json", {"id": "studio/zeta", "hostName": "studio"})
    run = subprocess.run(host + ["--once"], env=scratch.environment(), capture_output=True,
                         text=True, check=False)
    checks.expect_equal("folder host, a refused report: exit status", run.returncode, 65)
    checks.expect("folder host, a refused report: names the violation",
                  "missing key at reports[2].providerName" in run.stderr, run.stderr)
    checks.expect_equal("folder host, a refused report: the stored snapshot stays",
                        scratch.stored(), stored)
    (folder / "zeta.json").unlink()


def check_folder_host_watching(checks, scratch, hosts, folder):
    """Publishes at start and at each change of the folder, and at nothing else: between
    changes, it looks at the folder again and again and publishes nothing."""
    host = subprocess.Popen(
        [sys.executable, str(hosts / "folder-host.py"), "--folder", str(folder),
         "--interval", "0.05", "--locale", "en", "--verbose"],
        env=scratch.environment(), stdout=subprocess.PIPE, text=True,
    )  # fmt: skip
    lines = queue.Queue()
    reader = threading.Thread(target=lambda: [lines.put(line.strip()) for line in host.stdout])
    reader.start()
    publishes = []

    def next_line():
        """The host's next line, or None when it says nothing for too long."""
        try:
            return lines.get(timeout=PATIENCE_SECONDS)
        except queue.Empty:
            return None

    def next_publish():
        """The next line that is not a look that found nothing changed."""
        while (line := next_line()) == "nothing changed":
            pass
        if line is not None:
            publishes.append(line)
        return line

    def looks_without_publishing(count):
        """Whether the host looks `count` times at the unchanged folder, publishing nothing."""
        for _ in range(count):
            line = next_line()
            if line != "nothing changed":
                if line is not None:
                    publishes.append(line)
                return False
        return True

    def stored_ids():
        return [item["id"] for item in json.loads(scratch.stored())["reports"]]

    try:
        checks.expect_equal("watching: publishes at start", next_publish(), "published 2 reports")
        checks.expect("watching: then publishes nothing", looks_without_publishing(3))
        write_report(folder, "gamma.json", report("studio/gamma", "Gamma"))
        checks.expect_equal("watching: publishes a new file", next_publish(),
                            "published 3 reports")
        checks.expect_equal("watching: the new report is stored", stored_ids(),
                            ["studio/alpha", "studio/beta", "studio/gamma"])
        checks.expect("watching: then publishes nothing", looks_without_publishing(3))
        (folder / "beta.json").unlink()
        checks.expect_equal("watching: publishes a removal", next_publish(),
                            "published 2 reports")
        checks.expect_equal("watching: the report is gone", stored_ids(),
                            ["studio/alpha", "studio/gamma"])
    finally:
        host.send_signal(signal.SIGTERM)
        host.wait(timeout=PATIENCE_SECONDS)
        reader.join()
    checks.expect_equal("watching: ends with 0 on SIGTERM", host.returncode, 0)
    checks.expect_equal("watching: publishes once a change", len(publishes), 3)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bridge", required=True)
    parser.add_argument("--widget", required=True)
    parser.add_argument("--app-group", required=True)
    parser.add_argument("--hosts", type=pathlib.Path, required=True, help="examples/hosts")
    parser.add_argument("--schema", type=pathlib.Path, required=True)
    arguments = parser.parse_args()
    if shutil.which("jq") is None:
        print("skipped: jq is not installed", file=sys.stderr)
        return 77

    why_invalid = schema_check(arguments.schema)
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="oru-hosts-") as root:
        scratch = Scratch(pathlib.Path(root) / "shell", arguments)
        check_shell_host(checks, scratch, arguments.hosts, why_invalid)

        scratch = Scratch(pathlib.Path(root) / "folder", arguments)
        folder = pathlib.Path(root) / "reports"
        folder.mkdir()
        check_folder_host_once(checks, scratch, arguments.hosts, folder, why_invalid)
        check_folder_host_watching(checks, scratch, arguments.hosts, folder)
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
