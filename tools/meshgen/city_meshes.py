"""The unmoving geometry of a city, as three large meshes: the ground, the roads (carriageways,
lane marks, crossings and pavements) and the buildings. The city generator calls it with its own
city, so the meshes and the scene come from one description: a building is drawn on exactly the
footprint and height its collider has.

Road cross-section, from a road's centre line: the carriageway to 5 m (the traffic's lane at 3 m),
a kerb, then the pavement to 8 m (where the pedestrians stand, 7 m out).
"""

import hashlib

from gltf import Material, Mesh, gltf_text

CARRIAGEWAY = 5.0  # m from the centre line
PAVEMENT = 8.0
KERB = 0.3
MARGIN = 300.0  # ground beyond the city's edge roads, as far as the camera sees
FLOOR = 4.0  # storey height of the window bands

GRASS = Material("grass", (0.36, 0.55, 0.27), roughness=0.95)
LOT = Material("lot", (0.62, 0.6, 0.55), roughness=0.9)
ASPHALT = Material("asphalt", (0.2, 0.2, 0.22), roughness=0.9)
MARK = Material("lane_mark", (0.92, 0.92, 0.88), roughness=0.7)
PAVING = Material("pavement", (0.66, 0.65, 0.62), roughness=0.85)
KERB_STONE = Material("kerb", (0.8, 0.8, 0.78), roughness=0.8)
WINDOW = Material("window", (0.2, 0.3, 0.42), metallic=0.3, roughness=0.15)
ROOF = Material("roof", (0.3, 0.3, 0.32), roughness=0.9)
FACADES = [Material(f"facade_{i}", c) for i, c in enumerate([
    (0.82, 0.76, 0.64), (0.7, 0.42, 0.32), (0.78, 0.78, 0.76), (0.55, 0.6, 0.66), (0.86, 0.82, 0.7),
    (0.6, 0.52, 0.44)])]

# Heights just over the ground, so the layers never fight for the same pixels.
Y_LOT, Y_ROAD, Y_PAVEMENT, Y_MARK = 0.01, 0.02, 0.03, 0.035


def flat_rect(mesh, material, x0, z0, x1, z1, y):
    """A rectangle on the ground at height y, facing up."""
    if x1 - x0 > 1e-6 and z1 - z0 > 1e-6:
        mesh.polygon(material, [(x0, y, z0), (x0, y, z1), (x1, y, z1), (x1, y, z0)])


def ground(city, name):
    m = Mesh(name)
    s = city.size
    flat_rect(m, GRASS, -MARGIN, -MARGIN, s + MARGIN, s + MARGIN, 0.0)
    b = city.block
    for bz in range(city.lines - 1):
        for bx in range(city.lines - 1):
            flat_rect(m, LOT, bx * b + PAVEMENT, bz * b + PAVEMENT, (bx + 1) * b - PAVEMENT, (bz + 1) * b - PAVEMENT,
                      Y_LOT)
    return m


def roads(city, name):
    m = Mesh(name)
    b, n, s = city.block, city.lines, city.size
    w = CARRIAGEWAY
    lines = [k * b for k in range(n)]
    # The crossings, then the carriageway between them along each road.
    for cx in lines:
        for cz in lines:
            flat_rect(m, ASPHALT, cx - w, cz - w, cx + w, cz + w, Y_ROAD)
    for c in lines:
        for a in lines[:-1]:
            flat_rect(m, ASPHALT, c - w, a + w, c + w, a + b - w, Y_ROAD)  # north-south at x = c
            flat_rect(m, ASPHALT, a + w, c - w, a + b - w, c + w, Y_ROAD)  # east-west at z = c
            road_marks(m, c, a + w, a + b - w, along_z=True)
            road_marks(m, c, a + w, a + b - w, along_z=False)
    # The pavement round every block, its kerb on the road's side; and round the city's outside.
    for bz in range(n - 1):
        for bx in range(n - 1):
            ring(m, bx * b + w, bz * b + w, (bx + 1) * b - w, (bz + 1) * b - w, PAVEMENT - w)
    outer(m, -PAVEMENT, -PAVEMENT, s + PAVEMENT, s + PAVEMENT, PAVEMENT - w)
    return m


def road_marks(m, c, t0, t1, along_z):
    """A road piece's marks between its crossings (t0 .. t1 along it): the dashed centre line, the
    edge lines and a zebra crossing at each end."""
    def rect(a0, a1, t_a, t_b, y=Y_MARK):
        # a: across the road (offset from its centre line), t: along it.
        if along_z:
            flat_rect(m, MARK, c + a0, t_a, c + a1, t_b, y)
        else:
            flat_rect(m, MARK, t_a, c + a0, t_b, c + a1, y)

    zebra = 3.0
    start, end = t0 + 1.0 + zebra + 2.0, t1 - 1.0 - zebra - 2.0
    t = start
    while t + 3.0 <= end:
        rect(-0.08, 0.08, t, t + 3.0)
        t += 6.0
    for edge in (-CARRIAGEWAY + 0.35, CARRIAGEWAY - 0.5):
        rect(edge, edge + 0.15, t0 + 1.0 + zebra + 1.0, t1 - 1.0 - zebra - 1.0)
    for z0 in (t0 + 1.0, t1 - 1.0 - zebra):
        a = -CARRIAGEWAY + 0.5
        while a + 0.5 <= CARRIAGEWAY - 0.5 + 1e-6:
            rect(a, a + 0.5, z0, z0 + zebra)
            a += 1.0


def ring(m, x0, z0, x1, z1, width):
    """A pavement just inside a rectangle, `width` wide, with the kerb along its outer edge."""
    k = KERB
    for mat, a, b in ((KERB_STONE, 0.0, k), (PAVING, k, width)):
        flat_rect(m, mat, x0 + a, z0 + a, x1 - a, z0 + b, Y_PAVEMENT)  # south side
        flat_rect(m, mat, x0 + a, z1 - b, x1 - a, z1 - a, Y_PAVEMENT)  # north side
        flat_rect(m, mat, x0 + a, z0 + b, x0 + b, z1 - b, Y_PAVEMENT)  # west side
        flat_rect(m, mat, x1 - b, z0 + b, x1 - a, z1 - b, Y_PAVEMENT)  # east side


def outer(m, x0, z0, x1, z1, width):
    """The pavement round the outside of the edge roads, its kerb on the inner edge."""
    k = KERB
    for mat, a, b in ((PAVING, 0.0, width - k), (KERB_STONE, width - k, width)):
        flat_rect(m, mat, x0 + a, z0 + a, x1 - a, z0 + b, Y_PAVEMENT)
        flat_rect(m, mat, x0 + a, z1 - b, x1 - a, z1 - a, Y_PAVEMENT)
        flat_rect(m, mat, x0 + a, z0 + b, x0 + b, z1 - b, Y_PAVEMENT)
        flat_rect(m, mat, x1 - b, z0 + b, x1 - a, z1 - b, Y_PAVEMENT)


def bands(height):
    """The heights (bottom, top) of a building's window bands: a tall shop window on the ground
    floor, then one band a storey, none in the last 1.5 m under the roof."""
    out = [(1.0, 3.0)] if height >= 5 else []
    y = FLOOR
    while y + 2.4 <= height - 1.5:
        out.append((y + 0.9, y + 2.4))
        y += FLOOR
    return out


def building(m, rect, height):
    """Walls on exactly the footprint, from the ground to the height, in strips of wall and window;
    a flat roof behind a parapet, all within the same box as the collider."""
    x0, z0, x1, z1 = rect
    facade = FACADES[hashlib.sha256(f"{x0}/{z0}/{x1}/{z1}".encode()).digest()[0] % len(FACADES)]
    # Each wall as (start, end) corners seen from outside, left to right.
    walls = [((x0, z0), (x1, z0)), ((x1, z0), (x1, z1)), ((x1, z1), (x0, z1)), ((x0, z1), (x0, z0))]
    cuts = [0.0]
    for lo, hi in bands(height):
        cuts += [lo, hi]
    cuts.append(float(height))
    for (ax, az), (bx, bz) in walls:
        # Walls face out: counter-clockwise seen from outside means (b, a) along the bottom, going up.
        for i in range(len(cuts) - 1):
            y0, y1 = cuts[i], cuts[i + 1]
            mat = WINDOW if i % 2 == 1 else facade
            m.polygon(mat, [(bx, y0, bz), (ax, y0, az), (ax, y1, az), (bx, y1, bz)])
    parapet, drop = 0.5, 0.8
    roof_y = height - drop
    # The parapet's top, a ring round the roof.
    m.polygon(facade, [(x0, height, z0), (x0, height, z1), (x0 + parapet, height, z1 - parapet),
                       (x0 + parapet, height, z0 + parapet)])
    m.polygon(facade, [(x0, height, z1), (x1, height, z1), (x1 - parapet, height, z1 - parapet),
                       (x0 + parapet, height, z1 - parapet)])
    m.polygon(facade, [(x1, height, z1), (x1, height, z0), (x1 - parapet, height, z0 + parapet),
                       (x1 - parapet, height, z1 - parapet)])
    m.polygon(facade, [(x1, height, z0), (x0, height, z0), (x0 + parapet, height, z0 + parapet),
                       (x1 - parapet, height, z0 + parapet)])
    # Its inner faces, down to the roof.
    ix0, iz0, ix1, iz1 = x0 + parapet, z0 + parapet, x1 - parapet, z1 - parapet
    inner = [((ix0, iz0), (ix1, iz0)), ((ix1, iz0), (ix1, iz1)), ((ix1, iz1), (ix0, iz1)), ((ix0, iz1), (ix0, iz0))]
    for (ax, az), (bx, bz) in inner:
        m.polygon(facade, [(ax, roof_y, az), (bx, roof_y, bz), (bx, height, bz), (ax, height, az)])
    flat_rect(m, ROOF, ix0, iz0, ix1, iz1, roof_y)
    # A plant room on the taller roofs, below the parapet's top.
    if height >= 25 and ix1 - ix0 > 8 and iz1 - iz0 > 8:
        cx, cz = (ix0 + ix1) / 2, (iz0 + iz1) / 2
        m.box(ROOF, (cx - 2.5, roof_y, cz - 2.0), (cx + 2.5, height - 0.1, cz + 2.0), skip=("bottom",))


def buildings(city, name):
    m = Mesh(name)
    for rect, height in city.building_lots():
        building(m, rect, height)
    return m


def city_files(city, scene):
    """The city's meshes as glTF texts, by resource name ("meshes/City_0_roads": text)."""
    out = {}
    for part, make in (("ground", ground), ("roads", roads), ("buildings", buildings)):
        name = f"{scene}_{part}"
        mesh = make(city, name)
        if mesh.triangle_count():
            out["meshes/" + name] = gltf_text([mesh])
    return out
