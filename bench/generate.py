#!/usr/bin/env python3
"""Generates large 12d ASCII inputs for the benchmarks (written for this project):
  points.12da      about 100 MB of 3D points in super and 3d strings over several models
  tin.12da         about 90 % TIN and other unconverted blocks, with a few point strings
  network.12da     many alignments and super alignments
  long-200.12da    one long alignment of about 200 horizontal elements with its vertical curves
  long-2000.12da   the same road ten times as long
  hip-1000.12da    one alignment of 1000 curved IPs on short legs, a parabola every 40 units
  hip-10000.12da   the same road ten times as long
  profile-10k.12da   a straight of 20 km under a profile of 10,000 VIPs (every other one a parabola)
  profile-100k.12da  the same straight under 100,000 VIPs
  labels-3k.12da   3000 point strings whose names begin alike: they share the label "Kerb"
  labels-30k.12da  30,000 such strings
  labels-1m.12da   1,000,000 such strings (only when asked for: "labels")
  files-300/       300 small inputs of one point string each, for one call
  files-3000/      3000 such inputs
Usage: generate.py OUTPUT_FOLDER [megabytes of points, default 100] [points|labels]
With "points" only points.12da is written (the 1 GB input of the memory target), with "labels" only
labels-1m.12da."""
import argparse
import math
import os
import random
import sys

def write_points(path, megabytes):
    rng = random.Random(12)
    target = megabytes * 1000 * 1000
    with open(path, "w", newline="\n") as f:
        size = 0
        model = 0
        while size < target:
            model += 1
            f.write('model "Survey %d"\n{\n' % model)
            for s in range(200):
                kind = "super" if s % 2 else "3d"
                block = "data_3d" if kind == "super" else "data"
                head = '  string %s {\n    name "S%d-%d"\n    %s {\n' % (kind, model, s, block)
                x, y, z = 300000 + rng.uniform(0, 5000), 6200000 + rng.uniform(0, 5000), rng.uniform(10, 300)
                rows = []
                for _ in range(500):
                    x += rng.uniform(-2, 2); y += rng.uniform(-2, 2); z += rng.uniform(-0.1, 0.1)
                    rows.append("      %.3f %.3f %.3f\n" % (x, y, z))
                text = head + "".join(rows) + "    }\n  }\n"
                f.write(text)
                size += len(text)
                if size >= target:
                    break
            f.write("}\n")

def write_tin(path, megabytes):
    rng = random.Random(7)
    target = megabytes * 1000 * 1000
    with open(path, "w", newline="\n") as f:
        f.write('model "Kerbs"\n{\n  string 3d {\n    name "kerb"\n    data {\n')
        for k in range(2000):
            f.write("      %.3f %.3f %.3f\n" % (1000 + k, 2000 + k * 0.5, 50 + k * 0.01))
        f.write("    }\n  }\n  string text {\n    name \"note\"\n    data {\n      1 2 \"text\"\n    }\n  }\n}\n")
        f.write('model "Ground"\n{\n  string tin {\n    name "existing"\n    points {\n')
        size = 0
        n = 0
        while size < target * 0.6:
            line = "      %.6f %.6f %.4f\n" % (300000 + rng.uniform(0, 9000), 6200000 + rng.uniform(0, 9000), rng.uniform(10, 300))
            f.write(line); size += len(line); n += 1
        f.write("    }\n    triangles {\n")
        while size < target * 0.9:
            a = rng.randrange(1, n)
            line = "      %d %d %d %d %d %d\n" % (a, a + 1, a + 2, a + 3, a + 4, a + 5)
            f.write(line); size += len(line)
        f.write("    }\n  }\n  string 4d {\n    name \"labels\"\n    data {\n")
        while size < target:
            line = "      %.3f %.3f %.3f \"label text\"\n" % (rng.uniform(0, 9000), rng.uniform(0, 9000), rng.uniform(10, 300))
            f.write(line); size += len(line)
        f.write("    }\n  }\n}\n")

def alignment_text(name, ips, x0, y0, leg=(400, 150), radii=(300, 250), spiral=40, vip_step=250,
                   parabola=120, rise=3):
    """A zigzag road of `ips` curved IPs: each a spiral-arc-spiral or an arc, with parabolas. Each
    leg runs leg[0] along and leg[1] across; the arcs alternate between radii[0] (plain) and
    radii[1] (with spirals of `spiral`); a parabola of `parabola` every `vip_step` of chainage,
    rising and falling by `rise`."""
    lines = ['  string alignment {\n    name "%s"\n    chainage 0\n    hipdata {\n' % name]
    x, y = x0, y0
    lines.append("      %.3f %.3f 0\n" % (x, y))
    for k in range(ips):
        x += leg[0]
        y += leg[1] if k % 2 else -leg[1]
        if k % 2:
            lines.append("      %.3f %.3f %g SPIL1 %g SPIL2 %g\n" % (x, y, radii[1], spiral, spiral))
        else:
            lines.append("      %.3f %.3f %g\n" % (x, y, radii[0]))
    x += leg[0]
    lines.append("      %.3f %.3f 0\n" % (x, y))
    lines.append("    }\n    vipdata {\n      0 100\n")
    length = (ips + 1) * leg[0] * 1.0
    ch = 0
    k = 0
    while ch + 1.2 * vip_step < length * 0.95:
        ch += vip_step
        k += 1
        lines.append("      %.1f %.3f %d parabola\n" % (ch, 100 + (rise if k % 2 else -rise), parabola))
    lines.append("      %.1f 100\n" % (length * 0.95))
    lines.append("    }\n  }\n")
    return "".join(lines)

def write_long(path, ips):
    with open(path, "w", newline="\n") as f:
        f.write('model "Roads"\n{\n')
        f.write(alignment_text("MC01", ips, 500000, 7000000))
        f.write("}\n")

def write_hip(path, ips):
    """One alignment of `ips` curved IPs 58 units apart: arcs of radius 30, spiralled arcs of 25."""
    with open(path, "w", newline="\n") as f:
        f.write('model "Roads"\n{\n')
        f.write(alignment_text("MC01", ips, 500000, 7000000, leg=(50, 30), radii=(30, 25), spiral=8, vip_step=40,
                               parabola=20, rise=1))
        f.write("}\n")

def write_profile(path, vips):
    """A straight of 20 km under a profile of `vips` VIPs evenly spaced, every other inner one a
    parabola reaching 0.4 of the way to its neighbours."""
    length = 20000.0
    step = length / (vips - 1)
    with open(path, "w", newline="\n") as f:
        f.write('model "Roads"\n{\n  string alignment {\n    name "MC01"\n    chainage 0\n    hipdata {\n')
        f.write("      500000 7000000 0\n      520000 7000000 0\n    }\n    vipdata {\n")
        for k in range(vips):
            level = 100 + (k % 7) * 0.01 * step
            if 0 < k < vips - 1 and k % 2:
                f.write("      %.4f %.4f %.4f parabola\n" % (k * step, level, 0.8 * step))
            else:
                f.write("      %.4f %.4f\n" % (min(k * step, length), level))
        f.write("    }\n  }\n}\n")

def write_labels(path, count):
    """`count` point strings of two points whose names all begin with "Kerb"."""
    with open(path, "w", newline="\n") as f:
        f.write('model "Design"\n{\n')
        for k in range(count):
            f.write('  string 3d {\n    name "Kerb %05d"\n    data {\n      %d 2000 100\n      %d 2010 101\n    }\n  }\n'
                    % (k, 5000 + k, 5000 + k))
        f.write("}\n")

def write_files(folder, count):
    """`count` small inputs, F00000.12da on, each a point string of three points."""
    os.makedirs(folder, exist_ok=True)
    for k in range(count):
        with open(os.path.join(folder, "F%05d.12da" % k), "w", newline="\n") as f:
            f.write('model "Design"\n{\n  string 3d {\n    name "Kerb"\n    data {\n')
            for j in range(3):
                f.write("      %d %d 100\n" % (5000 + k, 2000 + j))
            f.write("    }\n  }\n}\n")

def write_network(path, count):
    with open(path, "w", newline="\n") as f:
        f.write('model "Network"\n{\n')
        for k in range(count):
            f.write(alignment_text("R%03d" % k, 8, 500000 + k * 50, 7000000 + k * 3000))
            # A super alignment of plain points: straights.
            f.write('  string super_alignment {\n    name "S%03d"\n    horizontal_data {\n      data_2d {\n' % k)
            for j in range(20):
                f.write("        %.3f %.3f\n" % (600000 + j * 100, 7000000 + k * 3000 + (j % 2) * 30))
            f.write("      }\n    }\n    vertical_data {\n      data_2d {\n        0 50\n        900 60\n        1900 55\n      }\n    }\n  }\n")
        f.write("}\n")

def main():
    parser = argparse.ArgumentParser(
        description="Generates large 12d ASCII inputs for the benchmarks.",
        epilog=__doc__.split("Usage:")[0].split("\n", 1)[1].rstrip(),
        formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", help="the folder to write the inputs into (made when missing)")
    parser.add_argument("megabytes", nargs="?", type=int, default=100,
                        help="megabytes of points in points.12da and of tin.12da (default 100)")
    parser.add_argument("only", nargs="?", choices=["points", "labels"],
                        help='"points": write points.12da alone (the 1 GB input of the memory target); '
                             '"labels": write labels-1m.12da alone (1,000,000 strings sharing a label)')
    args = parser.parse_args()
    if args.megabytes < 0:
        parser.error("megabytes must not be negative")
    os.makedirs(args.folder, exist_ok=True)
    if args.only == "labels":
        write_labels(os.path.join(args.folder, "labels-1m.12da"), 1000000)
        return
    write_points(os.path.join(args.folder, "points.12da"), args.megabytes)
    if args.only == "points":
        return
    write_tin(os.path.join(args.folder, "tin.12da"), args.megabytes)
    write_network(os.path.join(args.folder, "network.12da"), 200)
    write_long(os.path.join(args.folder, "long-200.12da"), 50)
    write_long(os.path.join(args.folder, "long-2000.12da"), 500)
    write_hip(os.path.join(args.folder, "hip-1000.12da"), 1000)
    write_hip(os.path.join(args.folder, "hip-10000.12da"), 10000)
    write_profile(os.path.join(args.folder, "profile-10k.12da"), 10000)
    write_profile(os.path.join(args.folder, "profile-100k.12da"), 100000)
    write_labels(os.path.join(args.folder, "labels-3k.12da"), 3000)
    write_labels(os.path.join(args.folder, "labels-30k.12da"), 30000)
    write_files(os.path.join(args.folder, "files-300"), 300)
    write_files(os.path.join(args.folder, "files-3000"), 3000)

main()
