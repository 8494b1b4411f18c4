#!/usr/bin/env python3
"""same-pictures.py ICON.ico PICTURE.png...: each PNG shows, pixel for pixel, one of the pictures
of the Windows icon (32-bit images with their alpha). Exit status 1 names the first that does not."""
import struct
import sys
import zlib


def png_pixels(data, name):
    """(width, height, RGBA rows) of an 8-bit RGBA PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{name} is no PNG")
    at, compressed = 8, b""
    while at < len(data):
        (length,) = struct.unpack(">I", data[at : at + 4])
        kind, body = data[at + 4 : at + 8], data[at + 8 : at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if (depth, colour) != (8, 6):
                raise ValueError(f"{name} is not 8-bit RGBA")
        elif kind == b"IDAT":
            compressed += body
    raw = zlib.decompress(compressed)
    stride, rows, previous = width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                guess = left + up - corner
                pa, pb, pc = abs(guess - left), abs(guess - up), abs(guess - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(row))
        previous = row
    return width, height, rows


def icon_pictures(path):
    """(width, height, RGBA rows) of every 32-bit picture of an .ico (bitmaps or PNGs)."""
    data = open(path, "rb").read()
    (count,) = struct.unpack("<H", data[4:6])
    pictures = []
    for k in range(count):
        size, offset = struct.unpack("<II", data[6 + 16 * k + 8 : 6 + 16 * k + 16])
        image = data[offset : offset + size]
        if image[:8] == b"\x89PNG\r\n\x1a\n":
            pictures.append(png_pixels(image, f"{path} picture {k + 1}"))
            continue
        header, width, height, _, bits = struct.unpack("<IiiHH", image[:16])
        if bits != 32:
            continue
        height //= 2  # the bitmap's height counts its mask too
        pixels = image[header : header + width * height * 4]
        rows = []
        for y in range(height - 1, -1, -1):  # stored bottom up, as BGRA
            line = pixels[y * width * 4 : (y + 1) * width * 4]
            rows.append(b"".join(bytes((line[i + 2], line[i + 1], line[i], line[i + 3])) for i in range(0, len(line), 4)))
        pictures.append((width, height, rows))
    return pictures


def main():
    pictures = icon_pictures(sys.argv[1])
    for png in sys.argv[2:]:
        if png_pixels(open(png, "rb").read(), png) not in pictures:
            print(f"{png} is not one of the pictures of {sys.argv[1]}", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
