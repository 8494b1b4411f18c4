#!/usr/bin/env python3
"""Reads a LandXML document that landxml_sample wrote, with Python's own XML parser, and checks it
against the manifest the program wrote beside it: every name, and every number of a point, a
station, a length or a radius, read back from its text to exactly the double the geometry gave.
Also checks the root, the units, the application and the project, that points carry two numbers
or three, and that the lines of a plan feature run on from one to the next.

  read_back.py --program landxml_sample [--emulator wine] [--xmllint]

With --xmllint the document must also be well-formed to xmllint --noout; without xmllint on the
machine the test is skipped (exit 77)."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

NS = "{http://www.landxml.org/schema/LandXML-1.2}"
NAMED = {"Alignments", "Alignment", "ProfAlign", "PlanFeatures", "PlanFeature", "CgPoints", "CgPoint"}
NUMBER_ATTRIBUTES = ["length", "staStart", "radius", "radiusStart", "radiusEnd"]
TEXT_NUMBERS = {"Start", "End", "Center", "PI", "PVI", "ParaCurve", "CircCurve", "CgPoint"}


def value(text):
    return float("inf") if text == "inf" else float.fromhex(text)


def expected_items(manifest):
    items = []
    with open(manifest, encoding="ascii") as f:
        for line in f:
            words = line.split()
            if words[0] == "name":
                items.append(("name", words[1], bytes.fromhex(words[2]).decode("utf-8") if words[2] != "-" else ""))
            elif words[0] == "attr":
                items.append(("attr", words[1], words[2], value(words[3])))
            else:
                items.append(("text", words[1], [value(w) for w in words[2:]]))
    return items


def read_items(root, problems):
    items = []
    for element in root.iter():
        tag = element.tag[len(NS):] if element.tag.startswith(NS) else None
        if tag is None:
            problems.append("element outside the LandXML 1.2 namespace: " + element.tag)
            continue
        if tag in NAMED and "name" in element.attrib:
            items.append(("name", tag, element.attrib["name"]))
        for attribute in NUMBER_ATTRIBUTES:
            if attribute in element.attrib:
                text = element.attrib[attribute]
                items.append(("attr", tag, attribute, float("inf") if text == "INF" else float(text)))
        if tag in TEXT_NUMBERS:
            numbers = [float(word) for word in (element.text or "").split()]
            if len(numbers) not in (2, 3):
                problems.append("%s holds %d numbers" % (tag, len(numbers)))
            items.append(("text", tag, numbers))
    return items


def check_header(root, problems):
    def expect(what, actual, wanted):
        if actual != wanted:
            problems.append("%s is %r, not %r" % (what, actual, wanted))

    expect("the root", root.tag, NS + "LandXML")
    expect("version", root.get("version"), "1.2")
    expect("date", root.get("date"), "2024-05-06")
    expect("time", root.get("time"), "07:08:09")
    metric = root.find(NS + "Units/" + NS + "Metric")
    if metric is None:
        problems.append("no Units/Metric")
    else:
        for key, wanted in [("linearUnit", "meter"), ("areaUnit", "squareMeter"), ("volumeUnit", "cubicMeter"),
                            ("angularUnit", "radians"), ("directionUnit", "radians")]:
            expect("Metric " + key, metric.get(key), wanted)
    application = root.find(NS + "Application")
    expect("Application name", None if application is None else application.get("name"), "genioconv")
    expect("Application version", None if application is None else application.get("version"), "0.1.0")
    project = root.find(NS + "Project")
    expect("Project name", None if project is None else project.get("name"), "site \u00e9")


def check_lines_run_on(root, problems):
    for feature in root.iter(NS + "PlanFeature"):
        lines = feature.findall(NS + "CoordGeom/" + NS + "Line")
        for before, after in zip(lines, lines[1:]):
            if before.find(NS + "End").text != after.find(NS + "Start").text:
                problems.append("plan feature %s: a line does not start where the one before ends" %
                                feature.get("name"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--emulator")
    parser.add_argument("--xmllint", action="store_true")
    args = parser.parse_args()
    if args.xmllint and shutil.which("xmllint") is None:
        print("xmllint is not installed (libxml2-utils): skipped")
        return 77
    with tempfile.TemporaryDirectory(prefix="genioconv-landxml-") as folder:
        document = os.path.join(folder, "sample.xml")
        manifest = os.path.join(folder, "sample.manifest")
        command = ([args.emulator] if args.emulator else []) + [args.program, document, manifest]
        subprocess.run(command, check=True)
        if args.xmllint:
            subprocess.run(["xmllint", "--noout", document], check=True)
            print("well-formed")
            return 0
        with open(document, "rb") as f:
            head = f.read(40)
        problems = []
        if not head.startswith(b'<?xml version="1.0" encoding="UTF-8"?>'):
            problems.append("the document does not begin with the XML declaration saying UTF-8")
        root = ET.parse(document).getroot()
        check_header(root, problems)
        check_lines_run_on(root, problems)
        wanted = expected_items(manifest)
        found = read_items(root, problems)
        for index, (a, b) in enumerate(zip(found, wanted)):
            if a != b:
                problems.append("item %d: read %r, the geometry gave %r" % (index, a, b))
                if len(problems) > 20:
                    break
        if len(found) != len(wanted):
            problems.append("read %d items, the geometry gave %d" % (len(found), len(wanted)))
        for problem in problems[:40]:
            print(problem)
        if problems:
            return 1
        print("%d items read back to the written doubles" % len(found))
        return 0


if __name__ == "__main__":
    sys.exit(main())
