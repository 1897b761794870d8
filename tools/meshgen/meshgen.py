#!/usr/bin/env python3
"""Writes the game's low-poly meshes (resources/meshes/*.gltf, glTF 2.0) from code.

The cars, their wheels, the traffic, the pedestrians, the pick-ups, the speed camera, the
checkpoint gate, the moving props and the garage. The cities' ground, roads and buildings are not
here: the city generator (tools/citygen) writes them with its scenes, from the same footprints as
the colliders, through this folder's city_meshes module.

Usage: meshgen.py [--out DIR] [--check]
"""

import argparse
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)

from gltf import Material, Mesh, gltf_text  # noqa: E402

# --- materials ---------------------------------------------------------------------------------
# Paint and glass are white: the scene object's material gives them their colour (the car's paint,
# the tinted glass, the ghost's translucency). Everything else carries its own colour.

PAINT = Material("paint", (1, 1, 1), roughness=0.4)
GLASS = Material("glass", (1, 1, 1), roughness=0.1)
INTERIOR = Material("interior", (0.06, 0.06, 0.07))
TRIM = Material("trim", (0.12, 0.12, 0.13))
CHROME = Material("chrome", (0.75, 0.76, 0.78), metallic=0.8, roughness=0.3)
PLATE = Material("plate", (0.92, 0.92, 0.86))
HEADLIGHT = Material("headlight", (1.0, 0.97, 0.85), emissive=(0.9, 0.85, 0.6))
TAILLIGHT = Material("taillight", (0.8, 0.05, 0.05), emissive=(0.6, 0.02, 0.02))
TYRE = Material("tyre", (0.07, 0.07, 0.08), roughness=0.9)
RIM = Material("rim", (0.7, 0.72, 0.75), metallic=0.7, roughness=0.35)


def hex_color(rgb):
    return tuple(c / 255.0 for c in rgb)


# --- cars --------------------------------------------------------------------------------------

class Style:
    """A body style as fractions of the car's box: along its length from the tail (0) to the nose
    (1), heights from the ground (0) to the top (1). The same eight as the garage's thumbnails."""

    def __init__(self, name, belt, cabin_rear, roof_rear, roof_front, cabin_front, roof, pillar,
                 sill=0.12, large_wheels=False, rack=False, bed=False):
        self.name = name
        self.belt, self.roof, self.sill = belt, roof, sill
        self.cabin_rear, self.roof_rear, self.roof_front, self.cabin_front = cabin_rear, roof_rear, roof_front, cabin_front
        self.pillar, self.large_wheels, self.rack, self.bed = pillar, large_wheels, rack, bed


STYLES = [
    Style("hatchback", 0.50, 0.04, 0.10, 0.55, 0.72, 0.95, True),
    Style("saloon", 0.48, 0.16, 0.28, 0.58, 0.74, 0.90, True),
    Style("coupe", 0.44, 0.22, 0.36, 0.56, 0.76, 0.76, False),
    Style("off-roader", 0.64, 0.03, 0.04, 0.64, 0.72, 1.00, True, sill=0.26, large_wheels=True),
    Style("estate", 0.50, 0.02, 0.02, 0.62, 0.76, 0.84, True, rack=True),
    Style("pick-up", 0.52, 0.40, 0.44, 0.62, 0.74, 0.96, False, bed=True),
    Style("van", 0.55, 0.02, 0.03, 0.80, 0.92, 1.00, True),
    Style("roadster", 0.40, 0.38, 0.48, 0.56, 0.66, 0.66, False),
]

CAR_BOX = (1.8, 1.4, 4.2)  # width, height, length: the cars' collider
VAN_BOX = (2.0, 2.2, 5.2)  # the traffic van's
WHEEL_WIDTH = 0.24
WHEELS = {False: ("car_wheel", 0.34), True: ("car_wheel_large", 0.40)}  # mesh and radius, by large_wheels


class CarShape:
    """The numbers of one car in metres, from its style and box."""

    def __init__(self, style, box, wheel_base, wheel_radius, sill=None):
        self.style = style
        self.width, self.height, self.length = box
        self.hw = self.width / 2 - 0.04  # the body's half width: the wheels stand out a little
        self.wheel_radius = wheel_radius
        self.wheel_base = wheel_base
        self.wheel_track = self.width / 2 - WHEEL_WIDTH / 2 - 0.02  # the wheels' centres off the middle
        L, H = self.length, self.height
        z = lambda f: -L / 2 + f * L
        self.z_rear, self.z_front = -L / 2, L / 2
        self.y_sill = style.sill * H if sill is None else sill
        self.y_belt, self.y_roof = style.belt * H, style.roof * H
        self.cabin = [(z(style.cabin_rear), self.y_belt), (z(style.cabin_front), self.y_belt),
                      (z(style.roof_front), self.y_roof), (z(style.roof_rear), self.y_roof)]
        self.lean = min(0.2, self.hw * 0.2)  # how much the glasshouse narrows to the roof
        self.y_nose = self.y_sill + (self.y_belt - self.y_sill) * 0.55

    def lower_profile(self):
        """The lower body seen from the left, nose to the right, counter-clockwise."""
        zr, zf, ys, yb, yn = self.z_rear, self.z_front, self.y_sill, self.y_belt, self.y_nose
        return [(zr + 0.05, ys), (zf - 0.05, ys), (zf, ys + 0.08), (zf, yn), (zf - 0.35, yb),
                (zr + 0.1, yb), (zr, yb - 0.08), (zr, ys + 0.08)]

    def cabin_x(self, y):
        """The half width of the glasshouse's side at height y."""
        t = (y - self.y_belt) / max(1e-6, self.y_roof - self.y_belt)
        return self.hw - 0.05 - self.lean * t

    def wheel_positions(self):
        """Front left, front right, rear left, rear right: (x, y, z) of each wheel's centre."""
        x, y, z = self.wheel_track, self.wheel_radius, self.wheel_base / 2
        return [(-x, y, z), (x, y, z), (-x, y, -z), (x, y, -z)]


def lerp(a, b, t):
    return a + (b - a) * t


def cabin_edge_z(cabin, y, front):
    """Where the glasshouse's front (or rear) edge is at height y."""
    (zr0, y0), (zf0, _), (zf1, y1), (zr1, _) = cabin
    t = (y - y0) / max(1e-6, y1 - y0)
    return lerp(zf0, zf1, t) if front else lerp(zr0, zr1, t)


def car_body(shape, name):
    m = Mesh(name)
    m.extrusion(PAINT, shape.lower_profile(), -shape.hw, shape.hw)
    m.extrusion(PAINT, shape.cabin, -(shape.hw - 0.05), shape.hw - 0.05, inset_top=shape.lean, top_from=shape.y_belt)
    if shape.style.bed:
        # The load bed's sides and tailgate behind the cab.
        zb, zt = shape.z_rear + 0.05, shape.cabin[0][0] - 0.02
        yb, yt = shape.y_belt, shape.y_belt + 0.22
        for x0, x1 in ((-shape.hw, -shape.hw + 0.08), (shape.hw - 0.08, shape.hw)):
            m.box(PAINT, (x0, yb, zb), (x1, yt, zt), skip=("bottom",))
        m.box(PAINT, (-shape.hw + 0.08, yb, zb), (shape.hw - 0.08, yt, zb + 0.08), skip=("bottom",))
    return m


def window_panes(shape, lift):
    """The windows as polygons on the glasshouse's faces, `lift` metres off them, each wound to
    face out: the windscreen and rear screen, and the side windows split by a pillar where the
    style has one."""
    panes = []
    c = shape.cabin
    yb, yt = shape.y_belt + 0.06, shape.y_roof - 0.05
    for front in (True, False):
        z_lo, z_hi = cabin_edge_z(c, yb, front), cabin_edge_z(c, yt, front)
        x_lo, x_hi = shape.cabin_x(yb) - 0.08, shape.cabin_x(yt) - 0.08
        # The face's outward normal in the (z, y) plane.
        dz, dy = z_hi - z_lo, yt - yb
        n = math.hypot(dz, dy)
        nz, ny = (dy / n, -dz / n) if front else (-dy / n, dz / n)
        pts = [(-x_lo, yb, z_lo), (x_lo, yb, z_lo), (x_hi, yt, z_hi), (-x_hi, yt, z_hi)]
        pts = [(x, y + ny * lift, z + nz * lift) for x, y, z in pts]
        panes.append(pts if front else list(reversed(pts)))
    ys = [yb, yt]
    zr = [cabin_edge_z(c, y, False) + 0.08 for y in ys]
    zf = [cabin_edge_z(c, y, True) - 0.08 for y in ys]
    pieces = [(zr, zf)]
    if shape.style.pillar:
        mid = (zr[1] + zf[1]) / 2
        pieces = [(zr, [mid - 0.05, mid - 0.05]), ([mid + 0.05, mid + 0.05], zf)]
    for side in (-1, 1):
        for (r0, r1), (f0, f1) in pieces:
            if f0 - r0 < 0.1 or f1 - r1 < 0.05:
                continue
            pts = [(r0, yb), (f0, yb), (f1, yt), (r1, yt)]  # counter-clockwise seen from the left
            pts3 = [(side * (shape.cabin_x(y) + lift), y, z) for z, y in pts]
            panes.append(pts3 if side < 0 else list(reversed(pts3)))
    return panes


def car_glass(shape, name):
    """The windows, lifted a little off the glasshouse; white, tinted by the scene's glass."""
    m = Mesh(name)
    for pane in window_panes(shape, 0.012):
        m.polygon(GLASS, pane)
    return m


def car_trim(shape, name):
    """Bumpers, lights, grille, plates, mirrors and the dark inside behind the glass."""
    m = Mesh(name)
    hw, zr, zf, ys, yn = shape.hw, shape.z_rear, shape.z_front, shape.y_sill, shape.y_nose
    c = shape.cabin
    # The dark inside seen through the tinted glass: a backing under every window, between the
    # paint and the glass.
    for pane in window_panes(shape, 0.006):
        m.polygon(INTERIOR, pane)
    # Bumpers.
    m.box(TRIM, (-hw - 0.02, ys, zf - 0.12), (hw + 0.02, ys + 0.2, zf + 0.05))
    m.box(TRIM, (-hw - 0.02, ys, zr - 0.05), (hw + 0.02, ys + 0.2, zr + 0.12))
    # Lights, on the nose and the tail.
    ly0, ly1 = yn - 0.15, yn - 0.03
    for side in (-1, 1):
        x0, x1 = sorted((side * (hw - 0.08), side * (hw - 0.38)))
        m.box(HEADLIGHT, (x0, ly0, zf - 0.02), (x1, ly1, zf + 0.02), skip=("back",))
        m.box(TAILLIGHT, (x0, ly0, zr - 0.02), (x1, ly1, zr + 0.02), skip=("front",))
        # A mirror on each door, at the front of the glasshouse.
        zm = c[1][0] - 0.1
        mx0, mx1 = sorted((side * (hw - 0.02), side * (hw + 0.12)))
        m.box(TRIM, (mx0, shape.y_belt, zm - 0.12), (mx1, shape.y_belt + 0.12, zm))
    m.box(TRIM, (-(hw - 0.42), ly0 - 0.02, zf - 0.02), (hw - 0.42, ly1, zf + 0.015), skip=("back",))  # grille
    m.box(PLATE, (-0.26, ys + 0.04, zf + 0.05), (0.26, ys + 0.16, zf + 0.07), skip=("back",))
    m.box(PLATE, (-0.26, ys + 0.24, zr - 0.03), (0.26, ys + 0.36, zr - 0.01), skip=("front",))
    if shape.style.rack:
        for x in (-shape.cabin_x(shape.y_roof) + 0.12, shape.cabin_x(shape.y_roof) - 0.16):
            m.box(TRIM, (x, shape.y_roof, c[3][0] + 0.1), (x + 0.04, shape.y_roof + 0.06, c[2][0] - 0.1))
    return m


def wheel(name, radius, width=WHEEL_WIDTH):
    """A wheel round its axle (x), the rim's face on the +x side: the left wheels stand turned
    half round, so every rim faces out."""
    m = Mesh(name)
    m.cylinder(TYRE, (0, 0, 0), "x", radius, width, segments=14)
    m.cylinder(RIM, (width / 2 + 0.005, 0, 0), "x", radius * 0.62, 0.012, segments=10)
    m.cylinder(TRIM, (width / 2 + 0.015, 0, 0), "x", radius * 0.18, 0.014, segments=6)
    # Spokes, so the turning shows.
    for k in range(5):
        a = 2 * math.pi * k / 5
        m.at((width / 2 + 0.012, 0, 0))
        cy, cz = math.cos(a) * radius * 0.36, math.sin(a) * radius * 0.36
        m.cylinder(TRIM, (0, cy, cz), "x", radius * 0.07, 0.01, segments=5)
        m.at()
    return m


def pursuer_lights():
    m = Mesh("pursuer_lights")
    blue = Material("beacon_blue", (0.2, 0.4, 1.0), emissive=(0.1, 0.3, 1.0))
    red = Material("beacon_red", (1.0, 0.15, 0.1), emissive=(1.0, 0.1, 0.05))
    m.box(TRIM, (-0.5, 0, -0.12), (0.5, 0.06, 0.12))
    m.box(blue, (-0.48, 0.06, -0.1), (-0.04, 0.16, 0.1))
    m.box(red, (0.04, 0.06, -0.1), (0.48, 0.16, 0.1))
    return m


# --- people ------------------------------------------------------------------------------------

def pedestrian():
    m = Mesh("pedestrian")
    skin = Material("skin", hex_color((224, 172, 130)))
    shirt = Material("shirt", hex_color((40, 110, 170)))
    trousers = Material("trousers", hex_color((45, 45, 60)))
    hair = Material("hair", hex_color((60, 40, 25)))
    shoes = Material("shoes", (0.1, 0.1, 0.1))
    for x in (-0.11, 0.11):
        m.box(shoes, (x - 0.07, 0, -0.08), (x + 0.07, 0.08, 0.14))
        m.box(trousers, (x - 0.075, 0.08, -0.07), (x + 0.075, 0.92, 0.07))
    m.box(shirt, (-0.21, 0.9, -0.11), (0.21, 1.45, 0.11))
    for x in (-0.28, 0.28):
        m.box(shirt, (x - 0.06, 1.1, -0.06), (x + 0.06, 1.44, 0.06))
        m.box(skin, (x - 0.05, 0.86, -0.05), (x + 0.05, 1.1, 0.05))
    m.box(skin, (-0.05, 1.45, -0.05), (0.05, 1.52, 0.05))
    m.box(skin, (-0.1, 1.52, -0.1), (0.1, 1.76, 0.11))
    m.box(hair, (-0.11, 1.7, -0.12), (0.11, 1.8, 0.09))
    return m


# --- pick-ups ----------------------------------------------------------------------------------
# Each stands round its own origin, where the template's spinning "Model" holds it, 1.5 m up.

def map_fragment():
    """A folded map: three panels in a zigzag, land and water with a red route across."""
    m = Mesh("pickup_map_fragment")
    paper = Material("map_paper", hex_color((236, 226, 196)))
    land = Material("map_land", hex_color((120, 180, 90)))
    water = Material("map_water", hex_color((70, 140, 210)))
    route = Material("map_route", (0.9, 0.1, 0.1), emissive=(0.5, 0.05, 0.05))
    w, h, t = 0.55, 1.3, 0.04
    for i, (colour, yaw) in enumerate(((land, 20), (water, -20), (land, 20))):
        x = (i - 1) * w * 0.95
        m.at((x, 0, 0), yaw)
        m.box(paper, (-w / 2, -h / 2, -t), (w / 2, h / 2, t))
        m.box(colour, (-w / 2 + 0.05, -h / 2 + 0.05, t), (w / 2 - 0.05, h / 2 - 0.05, t + 0.01), skip=("back",))
        m.box(colour, (-w / 2 + 0.05, -h / 2 + 0.05, -t - 0.01), (w / 2 - 0.05, h / 2 - 0.05, -t), skip=("front",))
        m.box(route, (-w / 2 + 0.05, -0.05 + 0.12 * (i - 1), t + 0.01), (w / 2 - 0.05, 0.05 + 0.12 * (i - 1), t + 0.02),
              skip=("back",))
    m.at()
    return m


def gear(m, material, centre_z, radius, teeth, thickness, face):
    """A flat gear on a face (+z or -z), teeth as small boxes round a disc."""
    m.cylinder(material, (0, 0, centre_z), "z", radius, thickness, segments=teeth * 2)
    for k in range(teeth):
        a = 360.0 * k / teeth
        m.at((0, 0, 0), 0)
        rad = math.radians(a)
        cx, cy = math.cos(rad) * radius, math.sin(rad) * radius
        s = radius * 0.22
        # A tooth: a small square turned to the gear's radius.
        ux, uy = math.cos(rad), math.sin(rad)
        vx, vy = -uy, ux
        z0, z1 = centre_z - thickness / 2, centre_z + thickness / 2
        corners = [(cx - vx * s, cy - vy * s), (cx + ux * s * 1.6 - vx * s, cy + uy * s * 1.6 - vy * s),
                   (cx + ux * s * 1.6 + vx * s, cy + uy * s * 1.6 + vy * s), (cx + vx * s, cy + vy * s)]
        m.polygon(material, [(x, y, z1) for x, y in corners])
        m.polygon(material, [(x, y, z0) for x, y in reversed(corners)])
        for i in range(4):
            (ax, ay), (bx, by) = corners[i], corners[(i + 1) % 4]
            m.polygon(material, [(ax, ay, z0), (bx, by, z0), (bx, by, z1), (ax, ay, z1)])
    m.cylinder(Material("gear_hub", (0.2, 0.2, 0.22)), (0, 0, centre_z + (thickness / 2 + 0.005) * face), "z",
               radius * 0.35, 0.012, segments=8)


def car_part_container():
    """A parts crate: an orange box with dark corner bands and a gear on each face."""
    m = Mesh("pickup_car_part")
    crate = Material("crate", hex_color((240, 140, 30)))
    band = Material("crate_band", (0.15, 0.15, 0.17))
    steel = Material("gear_steel", (0.8, 0.82, 0.85), metallic=0.8, roughness=0.3)
    s = 0.6
    m.box(crate, (-s, -s, -s), (s, s, s))
    for x in (-s - 0.02, s - 0.1):
        for z in (-s - 0.02, s - 0.1):
            m.box(band, (x, -s - 0.02, z), (x + 0.12, s + 0.02, z + 0.12))
    gear(m, steel, s + 0.02, 0.32, 8, 0.04, 1)
    gear(m, steel, -s - 0.02, 0.32, 8, 0.04, -1)
    return m


def money():
    """A gold coin on its edge with a raised rim and a bar across its face."""
    m = Mesh("pickup_money")
    gold = Material("gold", (1.0, 0.78, 0.2), emissive=(0.35, 0.25, 0.02), metallic=0.9, roughness=0.3)
    dark = Material("gold_dark", (0.75, 0.52, 0.08), metallic=0.9, roughness=0.4)
    m.cylinder(gold, (0, 0, 0), "z", 0.75, 0.16, segments=20)
    for face in (-1, 1):
        m.cylinder(dark, (0, 0, face * 0.085), "z", 0.55, 0.01, segments=20)
        m.box(gold, (-0.1, -0.38, face * 0.09 - 0.01), (0.1, 0.38, face * 0.09 + 0.02))
        m.box(gold, (-0.28, 0.1, face * 0.09 - 0.01), (0.28, 0.24, face * 0.09 + 0.02))
        m.box(gold, (-0.28, -0.24, face * 0.09 - 0.01), (0.28, -0.1, face * 0.09 + 0.02))
    return m


def bonus_money():
    """The online bonus: a large glowing green gem on a gold ring, seen from across the city."""
    m = Mesh("pickup_bonus_money")
    gem = Material("gem", (0.2, 1.0, 0.45), emissive=(0.1, 0.8, 0.3), roughness=0.2)
    gold = Material("gold", (1.0, 0.78, 0.2), emissive=(0.35, 0.25, 0.02), metallic=0.9, roughness=0.3)
    n, r, top, bottom, girdle = 8, 1.1, 1.0, -1.5, 0.25
    ring = [(math.cos(2 * math.pi * (k + 0.5) / n) * r, girdle, math.sin(2 * math.pi * (k + 0.5) / n) * r)
            for k in range(n)]
    crown = [(x * 0.55, top, z * 0.55) for x, _, z in ring]
    m.polygon(gem, crown[::-1])  # the table, facing up
    for k in range(n):
        j = (k + 1) % n
        m.polygon(gem, [ring[k], crown[k], crown[j], ring[j]])
        m.polygon(gem, [ring[j], (0, bottom, 0), ring[k]])
    m.cylinder(gold, (0, girdle - 0.05, 0), "y", r * 1.05, 0.1, segments=16)
    return m


# --- the speed camera, the gate, the props -----------------------------------------------------

YELLOW = Material("signal_yellow", hex_color((245, 200, 40)))
GREY = Material("steel_grey", (0.55, 0.57, 0.6), metallic=0.5, roughness=0.5)
DARK = Material("dark", (0.08, 0.08, 0.09))
WHITE = Material("white", (0.93, 0.93, 0.93))
RED = Material("signal_red", hex_color((210, 40, 35)))


def speed_camera():
    """A pole on the roadside with the camera box on top, looking back along the road (-z) at
    the traffic that comes; the lamp and the flash are meshes of their own (speed_camera_lamp,
    speed_camera_flash)."""
    m = Mesh("speed_camera")
    m.box(GREY, (-0.3, 0, -0.3), (0.3, 0.2, 0.3))
    m.cylinder(GREY, (0, 2.5, 0), "y", 0.1, 5.0, segments=8)
    m.box(YELLOW, (-0.35, 5.0, -0.45), (0.35, 5.7, 0.4))
    m.box(DARK, (-0.25, 5.1, -0.5), (0.25, 5.6, -0.45), skip=("front",))
    m.cylinder(DARK, (0.0, 5.35, -0.55), "z", 0.14, 0.12, segments=10)
    m.box(YELLOW, (-0.45, 5.7, -0.55), (0.45, 5.78, 0.45))  # the hood over the lens
    return m


def speed_camera_lamp():
    """The lamp on the camera's hood that shows whether it was passed: white, so the scene's
    material colours it (red while closed, green once open)."""
    m = Mesh("speed_camera_lamp")
    lamp = Material("lamp", (1.0, 1.0, 1.0), roughness=0.3)
    m.cylinder(lamp, (0, 5.9, 0.1), "y", 0.16, 0.24, segments=10)
    return m


def speed_camera_flash():
    """The flash lamp beside the lens, lit only while the camera's flash clip plays."""
    m = Mesh("speed_camera_flash")
    flash = Material("flash", (1.0, 1.0, 1.0), emissive=(4.0, 4.0, 3.6))
    m.box(flash, (-0.3, 5.45, -0.62), (0.3, 5.65, -0.5))
    return m


# The gate stands 7 m above its route point: its origin is there, the road 7 m below.
GATE_DROP = 7.0
GATE_HALF = 8.3  # its posts stand just outside the trigger's 16 m


def checkpoint_gate():
    """Posts down to the road, a beam, and the glowing banner between them: only the route's
    current gate exists, so the one that glows is always the one to drive through next."""
    m = Mesh("checkpoint_gate")
    for side in (-1, 1):
        x = side * GATE_HALF
        m.box(WHITE, (x - 0.35, -GATE_DROP, -0.35), (x + 0.35, -GATE_DROP + 0.3, 0.35))
        m.box(RED, (x - 0.2, -GATE_DROP + 0.3, -0.2), (x + 0.2, 1.8, 0.2))
        for k in range(4):
            y = -GATE_DROP + 1.2 + k * 2.0
            m.box(WHITE, (x - 0.22, y, -0.22), (x + 0.22, y + 0.8, 0.22))
    m.box(RED, (-GATE_HALF - 0.2, 1.8, -0.25), (GATE_HALF + 0.2, 2.2, 0.25))
    glow = Material("gate_glow", (1.0, 0.6, 0.1), emissive=(1.6, 0.8, 0.1))
    arrow = Material("gate_arrow", (1.0, 1.0, 1.0), emissive=(1.5, 1.5, 1.5))
    m.box(glow, (-GATE_HALF + 0.2, 0.2, -0.08), (GATE_HALF - 0.2, 1.8, 0.08))
    # Chevrons on both faces pointing down to the road: drive through here.
    for face in (-1, 1):
        z = face * 0.09
        for k in range(-3, 4):
            cx = k * 2.0
            for arm in ([(cx - 0.5, 1.55), (cx - 0.5, 1.25), (cx, 0.75), (cx, 1.05)],
                        [(cx, 1.05), (cx, 0.75), (cx + 0.5, 1.25), (cx + 0.5, 1.55)]):
                quad = [(x, y, z) for x, y in arm]  # counter-clockwise seen from +z
                m.polygon(arrow, quad if face > 0 else quad[::-1])
    return m


def windmill_tower():
    m = Mesh("windmill_tower")
    stone = Material("windmill_stone", hex_color((225, 220, 205)))
    roof = Material("windmill_roof", hex_color((150, 60, 40)))
    m.cylinder(stone, (0, 5.75, 0), "y", 2.4, 11.5, segments=8, radius_end=1.5)
    m.cylinder(roof, (0, 12.4, 0), "y", 1.7, 1.8, segments=8, radius_end=0.3)
    m.box(DARK, (-0.5, 0, -2.32), (0.5, 2.2, -2.2), skip=("front",))  # the door
    m.cylinder(GREY, (0, 12, -1.2), "z", 0.3, 1.4, segments=8)  # the axle to the blades
    return m


def windmill_blades():
    """Four sails round the hub, in the plane the Blades object turns in (about its z)."""
    m = Mesh("windmill_blades")
    wood = Material("windmill_wood", hex_color((120, 80, 50)))
    sail = Material("windmill_sail", hex_color((240, 235, 220)))
    m.cylinder(wood, (0, 0, -2.0), "z", 0.45, 0.5, segments=8)
    for k in range(4):
        a = math.pi / 2 * k + math.pi / 4
        ux, uy = math.cos(a), math.sin(a)
        vx, vy = -uy, ux

        def p(along, across, z):
            return (ux * along + vx * across, uy * along + vy * across, z)

        z0, z1 = -2.1, -1.95
        spar = [p(0.3, -0.12, 0), p(7.5, -0.12, 0), p(7.5, 0.12, 0), p(0.3, 0.12, 0)]
        m.polygon(wood, [(x, y, z0) for x, y, _ in spar][::-1])
        m.polygon(wood, [(x, y, z1) for x, y, _ in spar])
        frame = [p(1.5, 0.12, 0), p(7.3, 0.12, 0), p(7.3, 1.4, 0), p(1.5, 1.1, 0)]
        m.polygon(sail, [(x, y, -2.05) for x, y, _ in frame][::-1])
        m.polygon(sail, [(x, y, -2.04) for x, y, _ in frame])
    return m


def sign_board():
    """A billboard on two legs; it slides up and down, so the legs reach down past the ground."""
    m = Mesh("sign_board")
    board = Material("sign_face", hex_color((40, 120, 200)))
    stripe = Material("sign_stripe", (1.0, 0.85, 0.2), emissive=(0.3, 0.25, 0.05))
    for x in (-2.2, 2.2):
        m.box(GREY, (x - 0.12, -5.5, -0.12), (x + 0.12, -1.5, 0.12))
    m.box(WHITE, (-3.1, -1.6, -0.15), (3.1, 1.6, 0.15))
    for face in (-1, 1):
        z0, z1 = (0.15, 0.17) if face > 0 else (-0.17, -0.15)
        m.box(board, (-2.9, -1.4, z0), (2.9, 1.4, z1), skip=("back",) if face > 0 else ("front",))
        m.box(stripe, (-2.6, -0.2, z0 + face * 0.02), (2.6, 0.2, z1 + face * 0.02),
              skip=("back",) if face > 0 else ("front",))
    return m


def barrier_arm():
    """The barrier's arm, 8 m in red and white, turning about its middle."""
    m = Mesh("barrier_arm")
    for k in range(8):
        x0 = -4 + k
        m.box(RED if k % 2 else WHITE, (x0, -0.2, -0.2), (x0 + 1, 0.2, 0.2),
              skip=(() if k in (0, 7) else ("left", "right")))
    m.cylinder(DARK, (0, 0, 0), "z", 0.3, 0.5, segments=10)
    return m


def barrier_stand():
    """The post the barrier turns on (its own static object: the arm moves, the post does not)."""
    m = Mesh("barrier_stand")
    m.box(GREY, (-0.5, 0, -0.5), (0.5, 0.2, 0.5))
    m.box(YELLOW, (-0.2, 0.2, 0.25), (0.2, 1.0, 0.6))
    return m


def lift_platform():
    """A deck with its columns below: at the top of its travel the columns reach the ground."""
    m = Mesh("lift_platform")
    deck = Material("lift_deck", (0.35, 0.36, 0.38))
    m.box(deck, (-3, -0.3, -3), (3, 0, 3))
    for k in range(6):
        x0 = -3 + k
        m.box(YELLOW if k % 2 == 0 else DARK, (x0, 0, -3), (x0 + 1, 0.12, -2.85))
        m.box(YELLOW if k % 2 == 0 else DARK, (x0, 0, 2.85), (x0 + 1, 0.12, 3))
    for x in (-2.7, 2.7):
        for z in (-2.7, 2.7):
            m.box(GREY, (x - 0.2, -6.3, z - 0.2), (x + 0.2, -0.3, z + 0.2))
    return m


def spinner_arm():
    """The spinner's 6 m arm on its hub; the hub stands on the ground 1 m below the arm."""
    m = Mesh("spinner_arm")
    m.box(YELLOW, (-3, -0.25, -0.25), (3, 0.25, 0.25))
    for x in (-3.05, 2.85):
        m.box(DARK, (x, -0.27, -0.27), (x + 0.2, 0.27, 0.27))
    m.cylinder(GREY, (0, -0.4, 0), "y", 0.45, 1.2, segments=10)
    return m


def raft_platform():
    """The raft: a deck of planks a hand's width over the ground, rails on its sides."""
    m = Mesh("raft_platform")
    light = Material("raft_light", hex_color((176, 130, 80)))
    dark = Material("raft_dark", hex_color((140, 100, 60)))
    for k in range(8):
        x0 = -4 + k
        m.box(light if k % 2 else dark, (x0, -0.5, -4), (x0 + 1, -0.42, 4))
    for z in (-4.1, 3.9):
        m.box(dark, (-4, -0.42, z), (4, -0.3, z + 0.2))
    return m


# --- the garage --------------------------------------------------------------------------------

def garage_room():
    """The showroom round the car stand: floor with bays, walls, a ceiling with light panels. The
    menu camera looks in from the open side (-z)."""
    m = Mesh("garage_room")
    floor = Material("garage_floor", (0.32, 0.33, 0.36), roughness=0.3)
    line = Material("garage_line", (0.9, 0.75, 0.1))
    wall = Material("garage_wall", (0.55, 0.57, 0.62))
    panel = Material("garage_panel", (0.42, 0.44, 0.5))
    light = Material("garage_light", (1.0, 1.0, 0.95), emissive=(2.0, 2.0, 1.9))
    w, d, h = 7.0, 7.0, 5.0
    m.box(floor, (-w, -0.1, -d - 4), (w, 0, d), skip=("bottom",))
    for x in (-3.2, 3.2):
        m.box(line, (x - 0.06, 0, -3.5), (x + 0.06, 0.005, 4.5), skip=("bottom",))
    m.box(wall, (-w, 0, d), (w, h, d + 0.2))
    for x in (-w - 0.2, w):
        m.box(wall, (x, 0, -d - 4), (x + 0.2, h, d))
    m.box(wall, (-w, h, -d - 4), (w, h + 0.2, d))
    for k in range(5):
        x0 = -6 + k * 2.5
        m.box(panel, (x0, 0.5, d - 0.05), (x0 + 2.0, 3.5, d), skip=("front",))
    for z in (-4.0, 0.0, 4.0):
        m.box(light, (-2.5, h - 0.05, z - 0.4), (2.5, h, z + 0.4), skip=("top",))
    return m


def garage_stand():
    """The turntable the car stands on, flush with the floor."""
    m = Mesh("garage_stand")
    disc = Material("stand_disc", (0.6, 0.62, 0.66), metallic=0.6, roughness=0.3)
    ring = Material("stand_ring", (0.25, 0.6, 1.0), emissive=(0.2, 0.5, 1.0))
    m.cylinder(ring, (0, 0.004, 0), "y", 3.0, 0.008, segments=32)
    m.cylinder(disc, (0, 0.01, 0), "y", 2.85, 0.012, segments=32)
    return m


# --- the set -----------------------------------------------------------------------------------

def car_meshes(prefix, shape):
    return [car_body(shape, f"{prefix}body"), car_glass(shape, f"{prefix}glass"), car_trim(shape, f"{prefix}trim")]


def meshes():
    """Every mesh of the fixed set, by file name."""
    out = {}
    for i in range(len(STYLES)):
        for mesh in car_meshes("car_", car_shape(i)):
            mesh.name = f"{mesh.name}_{i}"
            out[mesh.name] = mesh
    for mesh in car_meshes("van_", van_shape()):
        out[mesh.name] = mesh
    for large, (name, radius) in WHEELS.items():
        out[name] = wheel(name, radius, width=0.28 if large else WHEEL_WIDTH)
    for make in (pursuer_lights, pedestrian, map_fragment, car_part_container, money, bonus_money, speed_camera,
                 speed_camera_lamp, speed_camera_flash, checkpoint_gate, windmill_tower, windmill_blades, sign_board,
                 barrier_arm, barrier_stand, lift_platform, spinner_arm, raft_platform, garage_room, garage_stand):
        mesh = make()
        out[mesh.name] = mesh
    return out


def car_shape(style_index):
    style = STYLES[style_index]
    return CarShape(style, CAR_BOX, 2.6, WHEELS[style.large_wheels][1])


def van_shape():
    return CarShape(STYLES[6], VAN_BOX, 3.2, WHEELS[True][1], sill=0.3)


def write_all(out_dir, check):
    stale = 0
    files = {name + ".gltf": gltf_text([mesh]) for name, mesh in meshes().items()}
    for name, text in sorted(files.items()):
        path = os.path.join(out_dir, name)
        if not write_or_check(path, text, check):
            print(f"meshgen: {path} is not what the generator makes", file=sys.stderr)
            stale += 1
    if not check:
        print(f"meshgen: wrote {len(files)} meshes to {out_dir}")
    return 1 if stale else 0



def write_or_check(path, text, check):
    """Writes a generated file in one step (a temporary file renamed over it), or with `check`
    only says whether the file on disk is already that text. False: it is not."""
    if check:
        try:
            with open(path, encoding="utf-8") as f:
                return f.read() == text
        except OSError:
            return False
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)
    return True


def main(argv):
    ap = argparse.ArgumentParser(description="Write the game's fixed set of glTF meshes.")
    ap.add_argument("--out", default=os.path.join(REPO, "resources", "meshes"), help="output folder")
    ap.add_argument("--check", action="store_true", help="write nothing; fail when a committed mesh is stale")
    args = ap.parse_args(argv)
    try:
        os.makedirs(args.out, exist_ok=True)
        return write_all(args.out, args.check)
    except (OSError, ValueError) as e:
        print(f"meshgen: {e}", file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
