#!/usr/bin/python3
"""Checks that docs/snapshot.schema.json judges snapshot documents exactly as the bridge does.

The cases are every document that the reader's and the bridge's tests read (oru_tests run with
ORU_RECORD_DOCUMENTS, see tests/support/RecordedDocuments.hpp), the examples (the template
filled in), and probes: examples/quota.json with each key of each record left out, null, or of
each JSON type. Each is given to the real oru-widget-bridge (exit status 0: accepted, 65: refused)
and judged with the schema twice: with numbers read exactly, as JSON Schema defines them, and
with every number read as a double, as most validators read them (JavaScript's all). The two
verdicts must agree with the bridge's, except for the known exceptions below: rules that a
schema cannot state. Each known exception must be met by at least one case, so that the list
stays true.

Exit status 0 when all agree, 1 otherwise, 77 (skipped) without python3-jsonschema.
"""

import argparse
import dataclasses
import decimal
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile

try:
    import jsonschema
except ImportError:
    print("skipped: python3-jsonschema is not installed", file=sys.stderr)
    sys.exit(77)

ACCEPTED, REFUSED = "accepted", "refused"

# The bridge reads at most this many bytes, and arrays and objects nested this deep.
SIZE_BOUND = 2_000_000
NESTING_BOUND = 1024

# Deeper documents are not parsed here (Python's parser recurses); the nesting exception
# covers them.
PARSED_NESTING = 4096


@dataclasses.dataclass
class Case:
    name: str
    raw: bytes

    def __post_init__(self):
        self.depth = nesting_depth(self.raw)
        self.values = {}

    def value(self, mode):
        """The document's value read with exact numbers or with doubles (see read_document);
        None when the bytes are not one JSON value, or nest too deep to be read here."""
        if self.depth > PARSED_NESTING:
            return None
        if mode not in self.values:
            self.values[mode] = read_document(self.raw, mode)
        return self.values[mode]


@dataclasses.dataclass
class KnownException:
    rule: str  # the bridge's rule that the schema cannot state
    reason: str  # why not
    bridge: str  # the bridge's verdict on every case the rule applies to
    applies: object  # Case -> bool
    modes: tuple = ("exact", "doubles")  # the readings it is an exception for
    met: int = 0


STRING_OR_BRACKET = re.compile(rb'"(?:[^"\\]|\\.)*"|[\[\]{}]', re.DOTALL)


def nesting_depth(raw):
    """The deepest nesting of arrays and objects, strings skipped."""
    depth = deepest = 0
    for match in STRING_OR_BRACKET.finditer(raw):
        token = match.group()
        if token in (b"[", b"{"):
            depth += 1
            deepest = max(deepest, depth)
        elif token in (b"]", b"}"):
            depth -= 1
    return deepest


def refuse_constant(name):
    raise ValueError(f"{name} is not JSON")


# An exponent of more significant digits than these changes nothing that is judged here (the
# number still overflows, or still cannot be told from zero), and Python's decimals do not
# hold larger ones; the bridge's reader clamps them the same way.
HUGE_EXPONENT = re.compile(r"([eE][+-]?)0*[0-9]{10,}$")


def exact_number(text):
    if "e" in text or "E" in text:
        text = HUGE_EXPONENT.sub(lambda match: match.group(1) + "9" * 9, text)
    return decimal.Decimal(text)


def read_document(raw, mode):
    """The document's value, numbers exact (int, or Decimal with a fraction or an exponent) or
    as doubles (float); None when the bytes are not one JSON value."""
    try:
        return json.loads(
            raw.decode("utf-8"),
            parse_float=exact_number if mode == "exact" else float,
            parse_int=int if mode == "exact" else float,
            parse_constant=refuse_constant,
        )
    except (UnicodeDecodeError, ValueError):
        return None


def texts_of(value):
    """Every key and string in a value."""
    pending = [value]
    while pending:
        value = pending.pop()
        if isinstance(value, str):
            yield value
        elif isinstance(value, dict):
            yield from value.keys()
            pending.extend(value.values())
        elif isinstance(value, list):
            pending.extend(value)


SURROGATE_ESCAPE = re.compile(rb"\\u[dD][89a-fA-F]")


def holds_lone_surrogate(case):
    if not SURROGATE_ESCAPE.search(case.raw):
        return False
    value = case.value("doubles")
    return value is not None and any(
        any(0xD800 <= ord(c) <= 0xDFFF for c in text) for text in texts_of(value)
    )


def host_count_beyond_a_double(case):
    """Whether hostCount is written as a number that a double does not hold exactly, or lies
    beyond 2^53, from where doubles skip whole numbers (the schema's bounds, 2^63 - 1 and
    -2^63, read as doubles, are +-2^63)."""
    value = case.value("exact")
    written = value.get("hostCount") if isinstance(value, dict) else None
    if isinstance(written, bool) or not isinstance(written, (int, decimal.Decimal)):
        return False
    written = decimal.Decimal(written)
    if written.copy_abs() > 2**53:
        return True
    return decimal.Decimal(float(written)) != written


KNOWN_EXCEPTIONS = [
    KnownException(
        rule="an input of more than 2,000,000 bytes is refused",
        reason="a schema judges the value a document holds, not the bytes it is written in",
        bridge=REFUSED,
        applies=lambda case: len(case.raw) > SIZE_BOUND,
    ),
    KnownException(
        rule="arrays and objects nested deeper than 1024 levels are refused",
        reason="values under keys the snapshot does not name are allowed whatever they hold, "
        "and a schema has no keyword for the depth of a value",
        bridge=REFUSED,
        applies=lambda case: case.depth > NESTING_BOUND,
    ),
    KnownException(
        rule="a \\u escape of half a surrogate pair (such as \\ud800) is not valid JSON",
        reason="JSON's grammar admits it and most parsers read it into a string; a schema sees "
        "only the parsed string, not how it was escaped",
        bridge=REFUSED,
        applies=holds_lone_surrogate,
    ),
    KnownException(
        rule="hostCount is judged on the number as written",
        reason="a validator that reads numbers as doubles judges hostCount's nearest double "
        "(2.0000000000000001 reads as 2, 1e-400 as 0) against the nearest doubles of the "
        "schema's bounds (9223372036854775807 reads as 2^63, and so does 9223372036854775808)",
        bridge=None,  # either way
        applies=host_count_beyond_a_double,
        modes=("doubles",),
    ),
]


def validator_for(schema_path, mode):
    """A draft 2020-12 validator for the schema, which is read as the documents are: with
    exact numbers, or with every number a double."""
    schema = read_document(schema_path.read_bytes(), mode)
    jsonschema.Draft202012Validator.check_schema(json.loads(schema_path.read_text()))
    base = jsonschema.Draft202012Validator

    def is_integer(checker, instance):
        if isinstance(instance, decimal.Decimal):
            if not instance.is_finite():
                return False
            _, digits, exponent = instance.as_tuple()
            while exponent < 0 and digits and digits[-1] == 0:
                digits, exponent = digits[:-1], exponent + 1
            return exponent >= 0 or not any(digits)
        return base.TYPE_CHECKER.is_type(instance, "integer")

    checker = base.TYPE_CHECKER.redefine("integer", is_integer)
    return jsonschema.validators.extend(base, type_checker=checker)(schema)


def schema_verdict(validator, case, mode):
    """The verdict and, when refused, why."""
    if case.depth > PARSED_NESTING:
        return None, "too deep to read here"
    value = case.value(mode)
    if value is None:
        return REFUSED, "not one JSON value"
    # The first error is enough, and the only one looked for: a document may hold a million.
    error = next(validator.iter_errors(value), None)
    if error is None:
        return ACCEPTED, ""
    return REFUSED, f"{error.json_path}: {error.message[:200]}"


def bridge_verdict(bridge, case, scratch):
    environment = dict(
        os.environ,
        HOME=str(scratch / "home"),
        XDG_DATA_HOME=str(scratch / "data"),
        XDG_RUNTIME_DIR=str(scratch / "run"),
    )
    run = subprocess.run(
        [bridge], input=case.raw, env=environment, capture_output=True, check=False
    )
    message = run.stderr.decode("utf-8", "replace").strip()
    if run.returncode == 0:
        return ACCEPTED, message
    if run.returncode == 65:
        return REFUSED, message
    raise RuntimeError(f"{case.name}: the bridge exited with {run.returncode}: {message}")


def recorded_cases(tests_program, folder):
    """Every document that the reader's and the bridge's tests read."""
    folder.mkdir()
    run = subprocess.run(
        [
            tests_program,
            "--gtest_filter=SnapshotDecoder*:WidgetBridge*:BridgeCommand*",
            "--gtest_brief=1",
        ],
        env=dict(os.environ, ORU_RECORD_DOCUMENTS=str(folder)),
        capture_output=True,
        text=True,
        check=False,
    )
    if run.returncode != 0:
        raise RuntimeError(f"the reader's and the bridge's tests failed:\n{run.stdout[-4000:]}")
    return [Case(path.stem, path.read_bytes()) for path in sorted(folder.glob("*.json"))]


# The template's placeholders, as scripts/run.sh fills them in.
TEMPLATE_VALUES = {
    "@UPDATED_AT@": "1767225600000",
    "@OBSERVED_AT@": "1767225540000",
    "@FETCHED_AT@": "2026-01-01T00:00:00Z",
    "@RESET_SOON@": "2026-01-01T03:00:00.000Z",
    "@RESET_LATER@": "2026-01-05T00:00:00+00:00",
    "@LOCALE@": "ar",
}


def example_cases(folder):
    cases = []
    for path in sorted(folder.glob("*.json")):
        text = path.read_text()
        for placeholder, value in TEMPLATE_VALUES.items():
            text = text.replace(placeholder, value)
        left = re.findall(r"@[A-Z_]+@", text)
        if left:
            raise RuntimeError(f"{path.name}: no value to fill {', '.join(sorted(set(left)))} in")
        cases.append(Case(f"examples/{path.name}", text.encode("utf-8")))
    return cases


# Where each record of examples/quota.json sits, and its definition in the schema.
PROBED_RECORDS = [
    ((), None),
    (("reports", 0), "report"),
    (("reports", 0, "windows", 0), "window"),
    (("reports", 1, "balances", 0), "balance"),
]
ABSENT = object()
PROBE_VALUES = [ABSENT, None, "text", 2.5, True, {}, []]


def probe_cases(example, schema_path):
    """examples/quota.json with each key of each record, those the example holds and those the
    schema names, left out, null, or given a value of each JSON type in turn: whatever the
    reader's tests leave out, every key's type, whether it is required and whether it may be
    null is judged by both."""
    document = json.loads(example.read_text())
    schema = json.loads(schema_path.read_text())
    cases = []
    for place, definition in PROBED_RECORDS:
        record = document
        for step in place:
            record = record[step]
        described = schema["$defs"][definition] if definition else schema
        where = "".join(f"[{step}]" if isinstance(step, int) else f".{step}" for step in place)
        for key in sorted(set(record) | set(described["properties"])):
            for value in PROBE_VALUES:
                probed = json.loads(json.dumps(document))
                target = probed
                for step in place:
                    target = target[step]
                if value is ABSENT:
                    target.pop(key, None)
                else:
                    target[key] = value
                shown = "absent" if value is ABSENT else json.dumps(value)
                cases.append(Case(f"probe {where}.{key} {shown}".replace("probe .", "probe "),
                                  json.dumps(probed).encode("utf-8")))
    return cases


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--schema", type=pathlib.Path, required=True)
    parser.add_argument("--bridge", required=True)
    parser.add_argument("--tests", required=True, help="the oru_tests program")
    parser.add_argument("--examples", type=pathlib.Path, required=True)
    arguments = parser.parse_args()
    sys.setrecursionlimit(PARSED_NESTING * 4)
    sys.set_int_max_str_digits(0)

    validators = {mode: validator_for(arguments.schema, mode) for mode in ("exact", "doubles")}
    failures = []
    counts = {ACCEPTED: 0, REFUSED: 0}
    with tempfile.TemporaryDirectory(prefix="oru-schema-") as scratch:
        scratch = pathlib.Path(scratch)
        cases = recorded_cases(arguments.tests, scratch / "cases")
        if len(cases) < 100:
            failures.append(f"only {len(cases)} documents were recorded from the tests")
        cases += example_cases(arguments.examples)
        cases += probe_cases(arguments.examples / "quota.json", arguments.schema)
        for case in cases:
            bridge, message = bridge_verdict(arguments.bridge, case, scratch)
            counts[bridge] += 1
            exceptions = [known for known in KNOWN_EXCEPTIONS if known.applies(case)]
            for known in exceptions:
                known.met += 1
                if known.bridge not in (None, bridge):
                    failures.append(f"{case.name}: the bridge {bridge} it, yet {known.rule}")
            for mode, validator in validators.items():
                verdict, why = schema_verdict(validator, case, mode)
                if verdict == bridge or any(mode in known.modes for known in exceptions):
                    continue
                failures.append(
                    f"{case.name} ({len(case.raw)} bytes): the bridge {bridge} it"
                    f"{' (' + message + ')' if message else ''}, the schema with {mode} numbers "
                    f"{verdict or 'could not judge'} it{' (' + why + ')' if why else ''}"
                )

    for known in KNOWN_EXCEPTIONS:
        if known.met == 0:
            failures.append(f"no case meets the known exception '{known.rule}'")
    print(
        f"{len(cases)} documents: the bridge accepted {counts[ACCEPTED]}, "
        f"refused {counts[REFUSED]}"
    )
    print("Known exceptions, rules the schema cannot state:")
    for known in KNOWN_EXCEPTIONS:
        modes = " and ".join(known.modes)
        cases = "1 case" if known.met == 1 else f"{known.met} cases"
        print(f"  {known.rule} ({cases}; {modes} numbers): {known.reason}")
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
