#!/usr/bin/env python3
"""Checks the gallery screenshot: its size, and that regions the gallery names
show the flat colours of the slate look, pixel for pixel.

usage: check_gallery_screenshot.py <png> <regions>
The regions file has one "name x y width height" line per region."""
import struct
import sys
import zlib

# The slate look's flat backgrounds.
COLOURS = {
    "group-interior": (30, 30, 30),
    "item-view": (30, 30, 30),
    "menu-bar": (49, 49, 49),
}


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    assert depth == 8 and colour in (2, 6) and interlace == 0, (depth, colour, interlace)
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = prev[i]
            corner = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + pred) & 255
        rows.append(line)
        prev = line
    return width, height, bpp, rows


def main():
    width, height, bpp, rows = read_png(sys.argv[1])
    assert width >= 1000 and height >= 600, (width, height)
    failures = 0
    seen = set()
    for line in open(sys.argv[2]):
        name, x, y, w, h = line.split()
        x, y, w, h = int(x), int(y), int(w), int(h)
        want = COLOURS[name]
        seen.add(name)
        assert w >= 8 and h >= 8 and x + w <= width and y + h <= height, (name, x, y, w, h)
        off = {}
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                got = tuple(rows[yy][xx * bpp:xx * bpp + 3])
                if got != want:
                    off[got] = off.get(got, 0) + 1
        if off:
            failures += 1
            common = sorted(off.items(), key=lambda kv: -kv[1])[:5]
            print("%s at %d,%d %dx%d: %d of %d pixels are not rgb%s, e.g. %s"
                  % (name, x, y, w, h, sum(off.values()), w * h, want, common))
    missing = set(COLOURS) - seen
    if missing:
        print("regions not named by the gallery:", sorted(missing))
        failures += 1
    sys.exit(1 if failures else 0)


main()
