#!/usr/bin/env python3
"""The game's icon: a red car on a road under an evening sky, as an SVG and as PNGs.

    python3 tools/icongen/icongen.py            # write packaging/icons/
    python3 tools/icongen/icongen.py --check    # are the committed icons what this makes?

Python 3 with its standard library only. The same list of shapes is written as SVG and rasterised
(with 4x4 samples a pixel) into the PNG sizes, so the two never drift apart.
"""
import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "packaging", "icons")
SIZES = (48, 128, 256)
SAMPLES = 4

# Every shape in a 256 x 256 box: ("rrect", x, y, w, h, radius, colour), ("circle", cx, cy, r, colour),
# ("poly", [(x, y), ...], colour). Colours are (r, g, b); later shapes cover earlier ones.
SKY_TOP, SKY_LOW = (38, 64, 140), (236, 120, 76)
SHAPES = [
    ("rrect", 8, 8, 240, 240, 48, None),  # the background, filled with the sky's gradient below
    ("circle", 188, 92, 30, (255, 214, 120)),  # the sun going down
    ("poly", [(8, 170), (248, 170), (248, 248), (8, 248)], (52, 56, 64)),  # the road
    ("rrect", 28, 206, 44, 8, 4, (236, 236, 224)),  # lane marks
    ("rrect", 106, 206, 44, 8, 4, (236, 236, 224)),
    ("rrect", 184, 206, 44, 8, 4, (236, 236, 224)),
    ("poly", [(62, 128), (96, 98), (160, 98), (196, 128)], (200, 40, 44)),  # the cabin
    ("poly", [(80, 126), (102, 106), (126, 106), (126, 126)], (170, 210, 236)),  # windows
    ("poly", [(134, 126), (134, 106), (156, 106), (178, 126)], (170, 210, 236)),
    ("rrect", 36, 124, 184, 46, 16, (222, 48, 52)),  # the body
    ("rrect", 204, 136, 14, 10, 4, (255, 236, 170)),  # a headlight
    ("circle", 84, 170, 21, (30, 30, 34)),  # wheels
    ("circle", 172, 170, 21, (30, 30, 34)),
    ("circle", 84, 170, 9, (180, 184, 190)),
    ("circle", 172, 170, 9, (180, 184, 190)),
]


def sky(y):
    t = min(1.0, max(0.0, (y - 8) / 162.0))
    return tuple(round(a + (b - a) * t) for a, b in zip(SKY_TOP, SKY_LOW))


def inside(shape, x, y):
    kind = shape[0]
    if kind == "circle":
        _, cx, cy, r, _ = shape
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    if kind == "rrect":
        _, rx, ry, w, h, rad, _ = shape
        if not (rx <= x <= rx + w and ry <= y <= ry + h):
            return False
        qx = min(max(x, rx + rad), rx + w - rad)
        qy = min(max(y, ry + rad), ry + h - rad)
        return (x - qx) ** 2 + (y - qy) ** 2 <= rad * rad
    pts = shape[1]
    hit = False
    for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            hit = not hit
    return hit


def colour_at(x, y):
    """The colour of one sample point in the 256 box; None outside the rounded background, which
    clips every shape as the SVG's clip path does."""
    if not inside(SHAPES[0], x, y):
        return None
    c = sky(y)
    for s in SHAPES[1:]:
        if inside(s, x, y):
            c = s[-1]
    return c


def raster(size):
    scale = 256.0 / size
    rows = []
    for py in range(size):
        row = bytearray([0])  # PNG filter type: none
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((px + (sx + 0.5) / SAMPLES) * scale, (py + (sy + 0.5) / SAMPLES) * scale)
                    if c is not None:
                        r += c[0]; g += c[1]; b += c[2]; a += 1
            n = SAMPLES * SAMPLES
            if a:
                row += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / n)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raster(size), 9))
            + chunk(b"IEND", b""))


def svg():
    hexc = lambda c: "#%02x%02x%02x" % c
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
           '<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1" gradientUnits="objectBoundingBox">'
           '<stop offset="0" stop-color="%s"/><stop offset="0.675" stop-color="%s"/></linearGradient>'
           '<clipPath id="bg"><rect x="8" y="8" width="240" height="240" rx="48"/></clipPath></defs>'
           % (hexc(SKY_TOP), hexc(SKY_LOW)),
           '<rect x="8" y="8" width="240" height="240" rx="48" fill="url(#sky)"/>', '<g clip-path="url(#bg)">']
    for s in SHAPES[1:]:
        if s[0] == "circle":
            out.append('<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (s[1], s[2], s[3], hexc(s[4])))
        elif s[0] == "rrect":
            out.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>' % (s[1:6] + (hexc(s[6]),)))
        else:
            out.append('<polygon points="%s" fill="%s"/>' % (" ".join("%g,%g" % p for p in s[1]), hexc(s[2])))
    out += ["</g>", "</svg>", ""]
    return "\n".join(out).encode()


def outputs():
    files = {"citydrive.svg": svg()}
    for size in SIZES:
        files["citydrive_%d.png" % size] = png(size)
    return files


def main(argv):
    check = "--check" in argv
    stale = []
    for name, data in outputs().items():
        path = os.path.join(OUT, name)
        if check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(name)
            except OSError:
                stale.append(name)
        else:
            os.makedirs(OUT, exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    if stale:
        print("icongen: stale or missing in packaging/icons: " + ", ".join(stale) + " (run tools/icongen/icongen.py)",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
