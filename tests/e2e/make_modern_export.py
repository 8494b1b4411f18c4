#!/usr/bin/env python3
"""Writes modern.12da and modern.12daz: a file in the form of current 12d exports (UTF-16LE with a
byte-order mark, CR LF, a header of // option lines, models without braces, super alignments with
drawables, parts, geometry blocks, radius data, additional geometry, null levels, hexadecimal
numbers). The road is built forward here; its tangent points go into the data_2d block."""
import math
import zipfile

def simpson(f, a, b, n=2000):
    h = (b - a) / n
    s = f(a) + f(b)
    for k in range(1, n):
        s += (4 if k % 2 else 2) * f(a + k * h)
    return s * h / 3

def advance(p, bearing_of_s, length):
    x = p[0] + simpson(lambda s: math.sin(bearing_of_s(s)), 0, length)
    y = p[1] + simpson(lambda s: math.cos(bearing_of_s(s)), 0, length)
    return (x, y)

R, L = 150.0, 50.0
b0 = math.radians(60)
pts = [(5000.0, 2000.0)]
b = b0
# straight 100
pts.append(advance(pts[-1], lambda s: b, 100)); 
# entry spiral turning left, curvature 0 -> 1/R over L
b1 = b
pts.append(advance(pts[-1], lambda s: b1 - s * s / (2 * R * L), L)); b = b1 - L / (2 * R)
# arc left, radius R, length 60
b2 = b
pts.append(advance(pts[-1], lambda s: b2 - s / R, 60)); b = b2 - 60 / R
# exit spiral turning left, curvature 1/R -> 0 over L
b3 = b
pts.append(advance(pts[-1], lambda s: b3 - (s / R - s * s / (2 * R * L)), L)); b = b3 - L / (2 * R)
# straight 80
b4 = b
pts.append(advance(pts[-1], lambda s: b4, 80))
# arc right, radius 650, length 100
pts.append(advance(pts[-1], lambda s: b4 + s / 650, 100)); b = b4 + 100 / 650
b5 = b
pts.append(advance(pts[-1], lambda s: b5, 50))

def curve(leading, radius):
    return ["curve {", 'type "natural clothoid"', "leading %s" % ("true" if leading else "false"),
            "xorigin 0", "yorigin 0", "radius %g" % radius, "length %g" % L, "start 0", "end %g" % L,
            "angle 72.5", "offset 0", "mvalue 0", "}"]

lines = ["null null",
         "// 12d ASCII export",
         "// null -999", "// null_keyword true", "// output_hex_floats false",
         "// output_tin_hex_floats true", "// output_model_paths true",
         'model "ALIGN Z56"',
         "string super_alignment {",
         ' name "MC56"', " chainage -55", " breakline 1", " colour red", ' style "1"', " time_created 1700000000",
         " drawables {",
         "  string 2d {", '   name "MC56 labels"', "   chainage 0", "   data_2d {", "    5000 2000", "    5010 2010", "   }", "  }",
         " }",
         " design {", "  speed 80", " }",
         " horizontal_parts {", "  fixed_line {", "   x1 5000", "   y1 2000", "  }", "  free_arc_radius {", "   r 150", "  }", " }",
         " horizontal_data {", '  name "MC56"', "  chainage -55", "  colour red",
         "  data_2d {"] + ["   %.9f %.9f" % p for p in pts] + ["  }",
         "  geometry_data {",
         "   straight {", "   }"] + ["   " + l for l in curve(True, -R)] + [
         "   arc {", "    radius %g" % -R, "    major 0", "   }"] + ["   " + l for l in curve(False, -R)] + [
         "   straight {", "   }",
         "   arc {", "    radius 650", "    major 0", "   }",
         "   straight {", "   }",
         "  }",
         "  vertex_text_data {", '   ""', "  }", "  colour_data {", "   1", "  }", "  vertex_uid_data {", "   1 2 3", "  }", "  interval {", "   5", "  }",
         " }",
         " vertical_parts {", "  fixed_point {", "   x 0", "  }", " }",
         " vertical_data {", '  name "MC56"', "  chainage -55",
         "  data_2d {", "   -55 100", "   100 103", "   435 101.5", "  }",
         "  geometry_modifiers {", "  }",
         " }",
         " additional_geometry {", '  name "superelevation"', "  horizontal_data {", '   name "left"', "   chainage 0",
         "   data_2d {", "    0 3", "    100 3", "   }", "  }", " }",
         " additional_geometry {", '  name "widening"', "  horizontal_data {", "   chainage 0",
         "   data_2d {", "    0 0", "    50 0.5", "   }", "  }", " }",
         "}",
         "string super_alignment {",
         ' name "MC57"',
         " horizontal_data {", "  chainage 0",
         "  data_2d {", "   6000 3000", "   6000 3100", "   6060 3160", "   6100 3160", "  }",
         "  radius_data {", "   0 60 0", "  }",
         "  major_data {", "   f f f", "  }",
         " }",
         " vertical_data {", "  data_2d {", "   0 -999", "   234.24777960769379 -999", "  }", " }",
         "}",
         'model "KERBS Z56"',
         "string super {",
         ' name "Kerb Z56"',
         " data_3d {", "  5010 2010 101.5", "  5020 2015 null", "  0x1.39cp+12 0x1.f54p+10 NULL", " }",
         "}",
         'model "TIN"',
         "string tin {",
         ' name "ground"',
         " points {", "  0x1.7593eff21e508p+18 0x1.388p+12 0x1.9p+6", " }",
         "}"]
text = "\r\n".join(lines) + "\r\n"
with open("modern.12da", "wb") as f:
    f.write(b"\xff\xfe" + text.encode("utf-16-le"))
with zipfile.ZipFile("modern.12daz", "w", zipfile.ZIP_DEFLATED) as z:
    z.write("modern.12da", "modern.12da")
for p in pts:
    print("%.9f %.9f" % p)
