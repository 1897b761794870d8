"""A small builder of low-poly meshes and a writer of glTF 2.0 files (JSON, buffers embedded).

Coordinates are the game's: metres, +Y up, an object's front towards +Z and its right towards +X;
the files carry them as they are. Faces are flat shaded (each face its own vertices and normal) and
wound counter-clockwise seen from outside by the right-hand rule, so the cross product of a
triangle's edges points along its NORMAL. Colours are materials (baseColorFactor, emissiveFactor),
one primitive per material, so a mesh costs as many draws as it has materials.

Python 3 standard library only. The output is the same bytes on every run: no clock, no random
numbers, floats packed as float32 and the JSON written with a fixed key order.
"""

import base64
import json
import math
import struct

FLOAT, UNSIGNED_SHORT, UNSIGNED_INT = 5126, 5123, 5125
ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER = 34962, 34963
GENERATOR = "citydrive meshgen"


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def normalized(v):
    n = math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])
    return (v[0] / n, v[1] / n, v[2] / n) if n > 1e-12 else (0.0, 1.0, 0.0)


class Material:
    def __init__(self, name, color, emissive=None, metallic=0.0, roughness=0.8):
        self.name = name
        self.color = tuple(float(c) for c in (list(color) + [1.0])[:4])
        self.emissive = tuple(float(c) for c in emissive) if emissive else None
        self.metallic = float(metallic)
        self.roughness = float(roughness)

    def to_json(self):
        m = {"name": self.name, "pbrMetallicRoughness": {
            "baseColorFactor": [round(c, 4) for c in self.color],
            "metallicFactor": round(self.metallic, 4), "roughnessFactor": round(self.roughness, 4)}}
        if self.emissive:
            m["emissiveFactor"] = [round(c, 4) for c in self.emissive]
        return m


class Part:
    """The triangles of one material."""

    def __init__(self, material):
        self.material = material
        self.positions = []
        self.normals = []
        self.indices = []


class Mesh:
    """Triangles grouped by material. Shapes are added through a placement: a translation and a
    turn about the vertical (degrees, +Z turning towards +X), set with `at`."""

    def __init__(self, name):
        self.name = name
        self.parts = {}  # material name -> Part, in the order of first use
        self._offset = (0.0, 0.0, 0.0)
        self._yaw = 0.0

    # --- placement ----------------------------------------------------------------------------

    def at(self, offset=(0.0, 0.0, 0.0), yaw=0.0):
        """Places what is added next: turned by yaw degrees about the vertical, then moved by offset."""
        self._offset = tuple(float(v) for v in offset)
        self._yaw = math.radians(yaw)
        return self

    def _place(self, p):
        c, s = math.cos(self._yaw), math.sin(self._yaw)
        x, y, z = p
        return (x * c + z * s + self._offset[0], y + self._offset[1], -x * s + z * c + self._offset[2])

    def _turn(self, n):
        c, s = math.cos(self._yaw), math.sin(self._yaw)
        return (n[0] * c + n[2] * s, n[1], -n[0] * s + n[2] * c)

    # --- faces --------------------------------------------------------------------------------

    def polygon(self, material, points):
        """A flat convex polygon, its corners counter-clockwise seen from the side it faces."""
        pts = [self._place(p) for p in points]
        if len(pts) < 3:
            return
        # Newell's normal: robust for any planar polygon, and a fair average for a slightly bent one.
        nx = ny = nz = 0.0
        for i, a in enumerate(pts):
            b = pts[(i + 1) % len(pts)]
            nx += (a[1] - b[1]) * (a[2] + b[2])
            ny += (a[2] - b[2]) * (a[0] + b[0])
            nz += (a[0] - b[0]) * (a[1] + b[1])
        if nx * nx + ny * ny + nz * nz < 1e-14:
            return  # no area: nothing to draw
        normal = normalized((nx, ny, nz))
        part = self._part(material)
        base = len(part.positions)
        part.positions += pts
        part.normals += [normal] * len(pts)
        for i in range(1, len(pts) - 1):
            part.indices += [base, base + i, base + i + 1]

    def quad(self, material, a, b, c, d):
        self.polygon(material, [a, b, c, d])

    def _part(self, material):
        if material.name not in self.parts:
            self.parts[material.name] = Part(material)
        part = self.parts[material.name]
        if part.material is not material and part.material.to_json() != material.to_json():
            raise ValueError(f"{self.name}: two materials named {material.name}")
        return part

    # --- solids -------------------------------------------------------------------------------

    def box(self, material, lo, hi, skip=()):
        """An axis-aligned box (in the placement's frame) from corner lo to corner hi; `skip` leaves
        out faces by name: "bottom", "top", "left" (-x), "right" (+x), "back" (-z), "front" (+z)."""
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        faces = {
            "bottom": [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)],
            "top": [(x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0)],
            "left": [(x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)],
            "right": [(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)],
            "back": [(x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (x1, y0, z0)],
            "front": [(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)],
        }
        for name, pts in faces.items():
            if name not in skip:
                self.polygon(material, pts)

    def cylinder(self, material, centre, axis, radius, length, segments=12, caps=True, radius_end=None):
        """A prism of `segments` sides round an axis ("x", "y" or "z") through centre, `length`
        long; with radius_end a frustum whose far end (the + side) has that radius."""
        r1 = radius if radius_end is None else radius_end
        ring0, ring1 = [], []
        for i in range(segments):
            a = 2 * math.pi * (i + 0.5) / segments
            u, v = math.cos(a), math.sin(a)
            ring0.append(self._axis_point(centre, axis, -length / 2, u * radius, v * radius))
            ring1.append(self._axis_point(centre, axis, length / 2, u * r1, v * r1))
        for i in range(segments):
            j = (i + 1) % segments
            self.polygon(material, [ring0[i], ring0[j], ring1[j], ring1[i]])
        if caps:
            self.polygon(material, ring1)
            self.polygon(material, list(reversed(ring0)))

    @staticmethod
    def _axis_point(centre, axis, t, u, v):
        # (u, v, t) is a right-handed frame for each axis, so the side faces come out facing out.
        cx, cy, cz = centre
        if axis == "x":
            return (cx + t, cy + u, cz + v)
        if axis == "y":
            return (cx + v, cy + t, cz + u)
        return (cx + u, cy + v, cz + t)

    def extrusion(self, material, profile, x0, x1, inset_top=0.0, top_from=None, sides=True):
        """A side profile [(z, y), ...] (counter-clockwise drawn with z to the right and y up, as
        the object is seen from its left) extruded from x0 to x1;
        with inset_top the sides lean in by that much at the profile's top (from height top_from up,
        linearly), as a car's glasshouse narrows to its roof."""
        ys = [y for _, y in profile]
        lo, hi = min(ys), max(ys)
        start = lo if top_from is None else top_from

        def lean(y):
            if hi <= start or y <= start:
                return 0.0
            return inset_top * (y - start) / (hi - start)

        right = [(x1 - lean(y), y, z) for z, y in profile]
        left = [(x0 + lean(y), y, z) for z, y in profile]
        if sides:
            self.polygon(material, left)
            self.polygon(material, list(reversed(right)))
        n = len(profile)
        for i in range(n):
            j = (i + 1) % n
            self.polygon(material, [right[i], right[j], left[j], left[i]])

    # --- output -------------------------------------------------------------------------------

    def triangle_count(self):
        return sum(len(p.indices) // 3 for p in self.parts.values())


def gltf_text(meshes):
    """A glTF 2.0 document: one node and one mesh per entry of `meshes` (a list of Mesh), the
    node named after its mesh, every buffer in one base64 data URI."""
    blob = bytearray()
    views, accessors, materials, mesh_docs, nodes = [], [], [], [], []
    material_index = {}

    def view(data, target):
        while len(blob) % 4:
            blob.append(0)
        views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data), "target": target})
        blob.extend(data)
        return len(views) - 1

    def accessor(view_index, component, count, kind, lo=None, hi=None):
        a = {"bufferView": view_index, "componentType": component, "count": count, "type": kind}
        if lo is not None:
            a["min"], a["max"] = lo, hi
        accessors.append(a)
        return len(accessors) - 1

    for mesh in meshes:
        primitives = []
        for part in mesh.parts.values():
            if not part.indices:
                continue
            mat = part.material
            key = json.dumps(mat.to_json(), sort_keys=True)
            if key not in material_index:
                material_index[key] = len(materials)
                materials.append(mat.to_json())
            # The bounds are those of the float32 values the file holds, as the format asks.
            pos = [struct.unpack("<3f", struct.pack("<3f", *p)) for p in part.positions]
            lo = [min(p[i] for p in pos) for i in range(3)]
            hi = [max(p[i] for p in pos) for i in range(3)]
            p_acc = accessor(view(b"".join(struct.pack("<3f", *p) for p in pos), ARRAY_BUFFER), FLOAT,
                             len(pos), "VEC3", lo, hi)
            n_acc = accessor(view(b"".join(struct.pack("<3f", *n) for n in part.normals), ARRAY_BUFFER), FLOAT,
                             len(part.normals), "VEC3")
            wide = len(pos) > 65535
            fmt = "<%d%s" % (len(part.indices), "I" if wide else "H")
            i_acc = accessor(view(struct.pack(fmt, *part.indices), ELEMENT_ARRAY_BUFFER),
                             UNSIGNED_INT if wide else UNSIGNED_SHORT, len(part.indices), "SCALAR")
            primitives.append({"attributes": {"POSITION": p_acc, "NORMAL": n_acc}, "indices": i_acc,
                               "material": material_index[key], "mode": 4})
        if not primitives:
            raise ValueError(f"mesh {mesh.name} has no triangles")
        mesh_docs.append({"name": mesh.name, "primitives": primitives})
        nodes.append({"name": mesh.name, "mesh": len(mesh_docs) - 1})
    doc = {
        "asset": {"version": "2.0", "generator": GENERATOR,
                  "copyright": "CC0 1.0: made by the game's own generator, see LICENSE.md"},
        "scene": 0,
        "scenes": [{"nodes": list(range(len(nodes)))}],
        "nodes": nodes,
        "meshes": mesh_docs,
        "materials": materials,
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [{"byteLength": len(blob),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(bytes(blob)).decode("ascii")}],
    }
    return json.dumps(doc, separators=(",", ":")) + "\n"
