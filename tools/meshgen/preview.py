#!/usr/bin/env python3
"""Draws glTF files of ours into a PNG, to look at a mesh without the game: flat shading by each
face's NORMAL, faces facing away left out (so a face wound the wrong way shows as a hole), the
emissive parts at full brightness. Reads back what the writer wrote, node transforms aside.

Usage: preview.py OUT.png FILE.gltf[@x,y,z]... [--eye X Y Z] [--at X Y Z] [--size WxH] [--fov DEG]
A file may carry an offset (@x,y,z) to stand it somewhere else and a tint (#rrggbb), as the scene's
material tints it. Python 3 standard library only.
"""

import argparse
import base64
import json
import math
import struct
import zlib


def read_triangles(path, offset=(0.0, 0.0, 0.0), tint=(1.0, 1.0, 1.0)):
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    uri = doc["buffers"][0]["uri"]
    blob = base64.b64decode(uri.split(",", 1)[1])
    sizes = {5126: ("f", 4), 5123: ("H", 2), 5125: ("I", 4)}
    widths = {"SCALAR": 1, "VEC3": 3, "VEC4": 4}

    def values(index):
        a = doc["accessors"][index]
        v = doc["bufferViews"][a["bufferView"]]
        code, size = sizes[a["componentType"]]
        n = a["count"] * widths[a["type"]]
        start = v.get("byteOffset", 0) + a.get("byteOffset", 0)
        flat = struct.unpack_from("<%d%s" % (n, code), blob, start)
        w = widths[a["type"]]
        return [flat[i:i + w] for i in range(0, n, w)] if w > 1 else list(flat)

    out = []
    for mesh in doc["meshes"]:
        for prim in mesh["primitives"]:
            mat = doc["materials"][prim["material"]]
            colour = [c * t for c, t in zip(mat["pbrMetallicRoughness"]["baseColorFactor"][:3], tint)]
            glow = mat.get("emissiveFactor")
            pos = values(prim["attributes"]["POSITION"])
            nor = values(prim["attributes"]["NORMAL"])
            idx = values(prim["indices"])
            for i in range(0, len(idx), 3):
                a, b, c = (tuple(p + o for p, o in zip(pos[k], offset)) for k in idx[i:i + 3])
                out.append((a, b, c, nor[idx[i]], colour, glow))
    return out


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def unit(v):
    n = math.sqrt(dot(v, v))
    return (v[0] / n, v[1] / n, v[2] / n)


def render(triangles, eye, at, width, height, fov):
    # The game's frame: x right, y up, z forward, seen from eye towards at.
    f = unit(sub(at, eye))
    r = unit(cross((0, 1, 0), f))
    u = cross(f, r)
    scale = (height / 2) / math.tan(math.radians(fov) / 2)
    sun = unit((0.4, 1.0, -0.3))
    sky = (0.62, 0.75, 0.9)
    pixels = [[sky for _ in range(width)] for _ in range(height)]
    depth = [[float("inf")] * width for _ in range(height)]
    for a, b, c, normal, colour, glow in triangles:
        wound = cross(sub(b, a), sub(c, a))
        if dot(wound, sub(eye, a)) <= 0:
            continue  # facing away
        light = 0.35 + 0.65 * max(0.0, dot(unit(normal), sun))
        shade = tuple(min(1.0, ch * light + (g if glow else 0.0)) for ch, g in zip(colour, glow or (0, 0, 0)))
        pts = []
        for p in (a, b, c):
            d = sub(p, eye)
            z = dot(d, f)
            if z < 0.05:
                break
            pts.append((width / 2 + dot(d, r) / z * scale, height / 2 - dot(d, u) / z * scale, z))
        if len(pts) < 3:
            continue
        (x0, y0, z0), (x1, y1, z1), (x2, y2, z2) = pts
        area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)
        if abs(area) < 1e-9:
            continue
        for y in range(max(0, int(min(y0, y1, y2))), min(height, int(max(y0, y1, y2)) + 1)):
            for x in range(max(0, int(min(x0, x1, x2))), min(width, int(max(x0, x1, x2)) + 1)):
                px, py = x + 0.5, y + 0.5
                w0 = ((x1 - px) * (y2 - py) - (x2 - px) * (y1 - py)) / area
                w1 = ((x2 - px) * (y0 - py) - (x0 - px) * (y2 - py)) / area
                w2 = 1 - w0 - w1
                if w0 < 0 or w1 < 0 or w2 < 0:
                    continue
                z = 1 / (w0 / z0 + w1 / z1 + w2 / z2)
                if z < depth[y][x]:
                    depth[y][x] = z
                    pixels[y][x] = shade
    return pixels


def write_png(path, pixels):
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\x00" + bytes(int(max(0, min(1, ch)) * 255) for px in row for ch in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    ap = argparse.ArgumentParser(description="Draw glTF meshes into a PNG.")
    ap.add_argument("out")
    ap.add_argument("files", nargs="+")
    ap.add_argument("--eye", nargs=3, type=float, default=[4, 2.5, -6])
    ap.add_argument("--at", nargs=3, type=float, default=[0, 0.6, 0])
    ap.add_argument("--size", default="480x360")
    ap.add_argument("--fov", type=float, default=40)
    args = ap.parse_args()
    tris = []
    for item in args.files:
        item, _, tint = item.partition("#")
        path, _, off = item.partition("@")
        offset = tuple(float(v) for v in off.split(",")) if off else (0.0, 0.0, 0.0)
        rgb = tuple(int(tint[i:i + 2], 16) / 255.0 for i in (0, 2, 4)) if tint else (1.0, 1.0, 1.0)
        tris += read_triangles(path, offset, rgb)
    w, h = (int(v) for v in args.size.split("x"))
    write_png(args.out, render(tris, tuple(args.eye), tuple(args.at), w, h, args.fov))


if __name__ == "__main__":
    main()
