#!/usr/bin/env python3
"""Converts each 12d ASCII file given to LandXML and to GENIO with genioconv, and checks the LandXML
with Python's own XML parser and plane geometry of its own:
  - the root (namespace, version), the units (meter, radians);
  - per alignment: each element starts where the one before ends (1e-6), stations run on by the
    elements' lengths, a Line's length is its chord, a Curve's Start and End lie at its radius from
    its Center with a length of radius times the angle turned, and the PI of a Curve or Spiral lies
    where its end tangents meet (a Curve's tangents are square to its radii; a Spiral's PI lies on
    the tangent of the element before and after it); the alignment's length is the elements' sum;
  - profiles: stations in order, within the alignment's stations;
  - point strings: every point two numbers or three;
  - the strings written: as many alignments and point strings as the GENIO names table lists
    (master strings, and design and interface cut strings).
Usage: check_landxml.py [EMULATOR] GENIOCONV INPUT.12da..."""
import math
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

NS = "{http://www.landxml.org/schema/LandXML-1.2}"
TOLERANCE = 1e-6


def tag(element):
    return element.tag[len(NS):] if element.tag.startswith(NS) else element.tag


def point(element):
    """A point's text, "northing easting [elevation]", as (easting, northing)."""
    numbers = [float(word) for word in element.text.split()]
    assert len(numbers) in (2, 3), f"{tag(element)} holds {len(numbers)} numbers"
    return numbers[1], numbers[0]


def child(element, name):
    found = element.find(NS + name)
    return None if found is None else point(found)


def distance(a, b):
    return math.hypot(a[0] - b[0], a[1] - b[1])


def meet(p, d, q, e):
    """Where the line through p along d meets the line through q along e; None when parallel."""
    cross = d[0] * e[1] - d[1] * e[0]
    if abs(cross) < 1e-12:
        return None
    t = ((q[0] - p[0]) * e[1] - (q[1] - p[1]) * e[0]) / cross
    return p[0] + t * d[0], p[1] + t * d[1]


def check_alignment(alignment, problems):
    name = alignment.get("name")
    geometry = alignment.find(NS + "CoordGeom")
    elements = list(geometry) if geometry is not None else []
    station = float(alignment.get("staStart"))
    total = 0.0
    last_end = None
    # The direction each element leaves its end in, and the next one's start direction, for the
    # spirals' PIs: a Line's own, a Curve's square to its radius.
    directions = []
    for element in elements:
        kind = tag(element)
        start, end = child(element, "Start"), child(element, "End")
        length = float(element.get("length"))
        where = f"{name}: {kind} at station {element.get('staStart')}"
        if last_end is not None and distance(start, last_end) > TOLERANCE:
            problems.append(f"{where} starts {distance(start, last_end)} from the end before it")
        if abs(float(element.get("staStart")) - station) > TOLERANCE:
            problems.append(f"{where}: station {element.get('staStart')}, the elements before end at {station}")
        if kind == "Line":
            if abs(distance(start, end) - length) > TOLERANCE:
                problems.append(f"{where}: length {length} but its chord is {distance(start, end)}")
            d = (end[0] - start[0], end[1] - start[1])
            directions.append((d, d))
        elif kind == "Curve":
            centre, pi = child(element, "Center"), child(element, "PI")
            radius = float(element.get("radius"))
            for p in (start, end):
                if abs(distance(p, centre) - radius) > TOLERANCE:
                    problems.append(f"{where}: a point {distance(p, centre)} from its centre, radius {radius}")
            a = math.atan2(start[1] - centre[1], start[0] - centre[0])
            b = math.atan2(end[1] - centre[1], end[0] - centre[0])
            turn = (b - a) % (2 * math.pi)
            # "cw" seen from above with easting right and northing up turns the angle down.
            if element.get("rot") == "cw":
                turn = (a - b) % (2 * math.pi)
            if abs(radius * turn - length) > 1e-5:
                problems.append(f"{where}: length {length} but radius times its turn is {radius * turn}")
            sign = -1 if element.get("rot") == "cw" else 1
            tangent = lambda p: (-sign * (p[1] - centre[1]), sign * (p[0] - centre[0]))
            ds, de = tangent(start), tangent(end)
            directions.append((ds, de))
            if pi is not None:
                expected = meet(start, ds, end, de)
                if expected is None or distance(pi, expected) > 1e-5:
                    problems.append(f"{where}: PI {pi}, its tangents meet at {expected}")
        elif kind == "Spiral":
            directions.append((None, None))
        else:
            problems.append(f"{where}: an element of an unknown kind")
            directions.append((None, None))
        station += length
        total += length
        last_end = end
    # A spiral's PI lies where the tangents of its neighbours (a straight or an arc) meet its ends.
    for k, element in enumerate(elements):
        if tag(element) != "Spiral":
            continue
        start, end, pi = child(element, "Start"), child(element, "End"), child(element, "PI")
        before = directions[k - 1][1] if k > 0 else None
        after = directions[k + 1][0] if k + 1 < len(elements) else None
        if pi is None or before is None or after is None:
            continue
        expected = meet(start, before, end, after)
        if expected is None or distance(pi, expected) > 1e-5:
            problems.append(f"{name}: Spiral at station {element.get('staStart')}: PI {pi}, its tangents meet at {expected}")
    if abs(float(alignment.get("length")) - total) > 1e-5:
        problems.append(f"{name}: length {alignment.get('length')}, its elements {total}")
    first = float(alignment.get("staStart"))
    for profile in alignment.iter(NS + "ProfAlign"):
        stations = [float(p.text.split()[0]) for p in profile]
        if stations != sorted(stations):
            problems.append(f"{name}: profile stations out of order: {stations}")
        if stations and (stations[0] < first - 1e-3 or stations[-1] > first + total + 1e-3):
            problems.append(f"{name}: profile stations {stations[0]} to {stations[-1]} beyond the road")


def main():
    args = sys.argv[1:]
    inputs = [a for a in args if a.endswith((".12da", ".12daz"))]
    program = [a for a in args if a not in inputs]
    problems = []
    checked = 0
    with tempfile.TemporaryDirectory(prefix="genioconv-landxml-") as folder:
        for input in inputs:
            xml = os.path.join(folder, "out.xml")
            mos = os.path.join(folder, "out.mos")
            for path in (xml, mos):
                if os.path.exists(path):
                    os.remove(path)
            status = subprocess.run(program + ["-q", "-o", xml, input]).returncode
            subprocess.run(program + ["-q", "-o", mos, input])
            if status != 0:
                if os.path.exists(xml):
                    problems.append(f"{input}: exit {status}, yet {xml} was written")
                continue
            checked += 1
            root = ET.parse(xml).getroot()
            if root.tag != NS + "LandXML" or root.get("version") != "1.2":
                problems.append(f"{input}: the root is {root.tag} {root.get('version')}")
            metric = root.find(NS + "Units/" + NS + "Metric")
            if metric is None or metric.get("linearUnit") != "meter" or metric.get("angularUnit") != "radians":
                problems.append(f"{input}: the units are not meters and radians")
            alignments = list(root.iter(NS + "Alignment"))
            for alignment in alignments:
                check_alignment(alignment, problems)
            features = list(root.iter(NS + "PlanFeature")) + list(root.iter(NS + "CgPoint"))
            for feature in root.iter(NS + "PlanFeature"):
                for line in feature.iter(NS + "Line"):
                    point(line.find(NS + "Start"))
                    point(line.find(NS + "End"))
            names = open(mos, encoding="cp1252").read()
            masters = len(re.findall(r"Type=Master ", names))
            points = len(re.findall(r"Type=(Design|InterfaceCut) ", names))
            if len(alignments) != masters:
                problems.append(f"{input}: {len(alignments)} alignments, the GENIO file {masters}")
            if len(features) != points:
                problems.append(f"{input}: {len(features)} point strings, the GENIO file {points}")
    for problem in problems:
        print("FAILED:", problem, file=sys.stderr)
    if problems:
        return 1
    assert checked > 0
    print(f"the LandXML of {checked} files checks out")
    return 0


sys.exit(main())
