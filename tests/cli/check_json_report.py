"""The JSON report of every e2e fixture parses, follows docs/report.schema.json, and says what the
text summary on standard error says: the strings written by kind, every string that wrote nothing
and every warning (in order, with their lines), the exit status. With --list, the models.
Usage: check_json_report.py GENIOCONV SCHEMA FIXTURE... (an emulator may come before GENIOCONV)"""
import json
import os
import re
import subprocess
import sys
import tempfile

KINDS = {"design": "design", "interface cut": "interfaceCut", "geometry": "geometry",
         "master alignment": "masterAlignment"}


def validate(value, schema, root, where="$"):
    """The parts of JSON Schema the report's schema uses: $ref, type, const, enum, required,
    properties, items, minimum."""
    if "$ref" in schema:
        node = root
        for part in schema["$ref"].lstrip("#/").split("/"):
            node = node[part]
        return validate(value, node, root, where)
    types = {"object": dict, "array": list, "string": str, "boolean": bool}
    kind = schema.get("type")
    if kind == "integer":
        assert isinstance(value, int) and not isinstance(value, bool), f"{where}: not an integer: {value!r}"
    elif kind:
        assert isinstance(value, types[kind]), f"{where}: not of type {kind}: {value!r}"
    if "const" in schema:
        assert value == schema["const"], f"{where}: {value!r} is not {schema['const']!r}"
    if "enum" in schema:
        assert value in schema["enum"], f"{where}: {value!r} is none of {schema['enum']}"
    if "minimum" in schema:
        assert value >= schema["minimum"], f"{where}: {value} < {schema['minimum']}"
    for key in schema.get("required", []):
        assert key in value, f"{where}: no {key}"
    for key, sub in schema.get("properties", {}).items():
        if isinstance(value, dict) and key in value:
            validate(value[key], sub, root, f"{where}.{key}")
    if "items" in schema and isinstance(value, list):
        for k, item in enumerate(value):
            validate(item, schema["items"], root, f"{where}[{k}]")


def run(command):
    done = subprocess.run(command, capture_output=True)
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8", "replace")


def check_conversion(program, schema, fixture, folder):
    output = os.path.join(folder, "out.mos")
    status, out, err = run(program + ["--report", "json", "-f", "-o", output, fixture])
    report = json.loads(out)
    validate(report, schema, schema)
    assert report["exitStatus"] == status, f"exit status {status}, the report says {report['exitStatus']}"
    assert len(report["inputs"]) == 1
    entry = report["inputs"][0]
    assert entry["input"] == fixture
    # Every notice the text gives, in order, and the report's.
    text = [line for line in err.splitlines() if line.startswith("genioconv: warning: ")]
    said = []
    for line in text:
        m = re.match(r"genioconv: warning: (.*):(\d+): string '(.*)' of model '(.*)'(?: was not written)?: ", line)
        assert m, line
        said.append(("dropped" if "' was not written: " in line else "warning", int(m.group(2)), m.group(3)))
    noticed = [(n["type"], n["line"], n["string"]) for n in entry["notices"]]
    assert noticed == said, f"notices {noticed} but the text says {said}"
    assert entry["droppedCount"] == sum(1 for n in said if n[0] == "dropped")
    assert entry["warningCount"] == sum(1 for n in said if n[0] == "warning")
    # The strings written, as the summary line words them.
    summary = re.search(r"genioconv: wrote (.*) from (\d+) models? to ", err)
    if status == 0:
        assert summary, err
        written = {kind: 0 for kind in KINDS.values()}
        for count, words in re.findall(r"(\d+) (design|interface cut|geometry|master alignment)", summary.group(1)):
            written[KINDS[words]] = int(count)
        assert entry["written"] == written, f"written {entry['written']}, the text says {written}"
        assert entry["models"] == int(summary.group(2))
        assert entry["outcome"] == "saved"
    else:
        assert not summary, err
        assert entry["outcome"] != "saved"
    return status


def check_listing(program, schema, fixture):
    status, out, err = run(program + ["--report", "json", "--list", fixture])
    report = json.loads(out)
    validate(report, schema, schema)
    assert report["exitStatus"] == status
    _, text, _ = run(program + ["--list", fixture])
    listed = [(m["hasAlignment"], m["name"]) for m in report["listings"][0]["models"]]
    shown = [(line.startswith("* "), line[2:]) for line in text.splitlines()]
    assert listed == shown, f"listed {listed} but the text lists {shown}"
    for model in report["listings"][0]["models"]:
        holds = model["holds"]
        assert model["hasAlignment"] == (holds["alignments"] + holds["superAlignments"] > 0), model


def main():
    args = sys.argv[1:]
    fixtures = [a for a in args if a.endswith((".12da", ".12daz"))]
    rest = [a for a in args if a not in fixtures]
    schema_path = rest[-1]
    program = rest[:-1]
    schema = json.load(open(schema_path, encoding="utf-8"))
    statuses = set()
    with tempfile.TemporaryDirectory(prefix="genioconv-json-") as folder:
        for fixture in fixtures:
            try:
                statuses.add(check_conversion(program, schema, fixture, folder))
                check_listing(program, schema, fixture)
            except AssertionError as error:
                print(f"FAILED: {fixture}: {error}", file=sys.stderr)
                return 1
    # The fixtures hold conversions that write, that fail and that have nothing to convert.
    assert {0, 1, 3} <= statuses, statuses
    print(f"the JSON report of {len(fixtures)} fixtures agrees with the text")
    return 0


sys.exit(main())
