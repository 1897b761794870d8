#!/usr/bin/env python3
"""Builds a city scene (resources/scenes/<scene>.json) from a compact description.

The city is a square grid of straight roads. Road nodes run along every road; the perimeter
nodes form one loop in driving order, which the traffic drives. Collectables sit on the roads
between the crossings, their numbers taken from the city's configuration asset, so the flags of
a player's profile always have an object each. Objects of each kind are written in one fixed
order, and the game hands out ids in the order a scene creates its objects: regenerating a city
from the same description and configuration gives every collectable the same id again.

Usage: citygen.py DESCRIPTION.json [--resources DIR] [--out FILE] [--check]
"""

import argparse
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))

ROAD_LAYER_MASK = 1 << 9  # the layer of the road-node template's trigger

KINDS = [  # (configuration count, scene group, object prefix, template)
    ("mapCollectables", "MapFragments", "Map", "MapFragment"),
    ("carCollectables", "Containers", "Parts", "CarContainer"),
    ("moneyCollectables", "Money", "Money", "MoneyPickup"),
]


class CityError(Exception):
    pass


def r(v):
    """Numbers as the scene files write them: integers where they are whole, else 3 decimals."""
    v = round(float(v), 3)
    return int(v) if v == int(v) else v


def vec(*values):
    return [r(v) for v in values]


def yaw_of(dx, dz):
    return r(math.degrees(math.atan2(dx, dz)) % 360.0)


class City:
    def __init__(self, desc, config):
        self.desc = desc
        self.config = config
        grid = desc["grid"]
        self.lines = int(grid["lines"])
        self.block = float(grid["block"])
        if self.lines < 2 or self.block <= 0:
            raise CityError("grid: at least 2 lines and a positive block length")
        self.size = self.block * (self.lines - 1)
        self.node_spacing = float(desc.get("nodeSpacing", 30))
        self.slot_spacing = float(desc.get("slotSpacing", 20))

    # --- roads ------------------------------------------------------------------------------

    def perimeter(self):
        """Points of the outer loop, clockwise seen from above, starting at the origin."""
        s, step = self.size, self.node_spacing
        n = max(1, int(round(s / step)))
        pts = []
        for i in range(n):
            pts.append((0.0, s * i / n))  # up the west side
        for i in range(n):
            pts.append((s * i / n, s))  # east along the north side
        for i in range(n):
            pts.append((s, s - s * i / n))  # down the east side
        for i in range(n):
            pts.append((s - s * i / n, 0.0))  # west along the south side
        return pts

    def inner_nodes(self):
        """Nodes of the inner roads, road by road: (x, z, yaw)."""
        s = self.size
        n = max(1, int(round(s / self.node_spacing)))
        out = []
        for k in range(1, self.lines - 1):
            c = k * self.block
            for i in range(1, n):  # north-south road at x = c
                out.append((c, s * i / n, 0.0))
            for i in range(1, n):  # east-west road at z = c
                z = c
                x = s * i / n
                if any(abs(x - j * self.block) < 1e-6 for j in range(1, self.lines - 1)):
                    continue  # a crossing already has its node from the other road
                out.append((x, z, 90.0))
        return out

    def segments(self):
        """Road pieces between neighbouring crossings: (start, direction), in a fixed order."""
        out = []
        for k in range(self.lines):
            c = k * self.block
            for j in range(self.lines - 1):
                a = j * self.block
                out.append(((c, a), (0.0, 1.0)))  # north-south road at x = c
                out.append(((a, c), (1.0, 0.0)))  # east-west road at z = c
        return out

    # --- placement ----------------------------------------------------------------------------

    def slots(self):
        """Per segment, the points where a collectable can stand (clear of the crossings)."""
        per = []
        t = self.slot_spacing
        while t < self.block - self.slot_spacing / 2:
            per.append(t)
            t += self.slot_spacing
        if not per:
            raise CityError("slotSpacing leaves no room between the crossings")
        return per

    def layout(self):
        segs = self.segments()
        offsets = self.slots()
        cams = int(self.config["camsCount"])
        if cams > len(segs):
            raise CityError(f"{cams} cameras need as many road pieces; the grid has {len(segs)}")
        cam_segments = sorted({i * len(segs) // cams for i in range(cams)}) if cams else []
        middle = offsets[len(offsets) // 2]
        cameras, free = [], []
        for i, ((x, z), (dx, dz)) in enumerate(segs):
            for t in offsets:
                p = (x + dx * t, z + dz * t, dx, dz)
                if i in cam_segments and t == middle:
                    cameras.append(p)
                else:
                    free.append(p)
        counts = [int(self.config[k[0]]) for k in KINDS]
        total = sum(counts)
        if total > len(free):
            raise CityError(f"{total} pick-ups need as many places on the roads; the grid has {len(free)}")
        # Spread the kinds evenly over the places: each place goes to the kind furthest behind
        # its share, so every part of the city holds some of each.
        chosen = [free[i * len(free) // total] for i in range(total)] if total else []
        assigned = [[] for _ in KINDS]
        for i, p in enumerate(chosen):
            behind = [(counts[k] * (i + 1) / total - len(assigned[k]), -k) for k in range(len(KINDS))]
            k = -max(behind)[1]
            assigned[k].append(p)
        return cameras, assigned

    # --- scene objects ------------------------------------------------------------------------

    def scene(self):
        desc = self.desc
        cameras, pickups = self.layout()
        spawn = desc.get("spawn", {})
        at = spawn.get("position", [0, 0, -10])
        objects = [
            {
                "name": "Main Camera",
                "tag": "MainCamera",
                "position": vec(at[0], at[1] + 2.5, at[2] - 6),
                "components": [
                    {"type": "Camera", "fieldOfView": 60, "farClipPlane": 1500},
                    {"type": "ChaseCamera", "distance": 6, "height": 2.5, "lookAtHeight": 1, "followSharpness": 8},
                    {"type": "Bloom"},
                    {"type": "BlurSettingsLoader"},
                    {
                        "type": "TrafficSpawner",
                        "carTemplates": desc["traffic"]["templates"],
                        "pedestrianTemplates": desc["traffic"].get("pedestrianTemplates", ["pedestrian"]),
                        "carCount": int(desc["traffic"]["cars"]),
                        "pedestrianCount": int(desc["traffic"].get("pedestrians", 0)),
                        "roadRoot": "Roads/Loop",
                    },
                ],
            },
            {
                "name": "CarSpawner",
                "position": vec(*at),
                "rotation": vec(0, spawn.get("heading", 0), 0),
                "components": [{"type": "CarSpawner"}],
            },
            {
                "name": "Interface",
                "components": [
                    {"type": "Spawner", "VehicleCanvas": "VehicleCanvas", "GameUI": "GameUI", "TrackUI": "TrackUI"}
                ],
            },
            {"name": "MobileControlsSpawner", "components": [{"type": "MobileControlsSpawner", "controlsTemplate": "MobileControls"}]},
            {"name": "PlayerMarker", "components": [{"type": "Follower", "offset": [0, 60, 0]}]},
            self.roads(),
            self.collectables(cameras, pickups),
            self.props(),
        ]
        return {"objects": objects}

    def roads(self):
        # The loop's nodes keep to the right-hand lane, so traffic passes a car on the crown.
        loop = self.perimeter()
        lane = float(self.desc.get("laneOffset", 3))
        loop_nodes = []
        for i, (x, z) in enumerate(loop):
            nx, nz = loop[(i + 1) % len(loop)]
            px, pz = loop[i - 1]
            # Along the road, or at a corner halfway between the two legs.
            dx, dz = nx - px, nz - pz
            length = math.hypot(dx, dz)
            rx, rz = dz / length, -dx / length
            heading = yaw_of(nx - x, nz - z)
            loop_nodes.append(
                {"name": f"Node_{i:03d}", "template": "road_node", "position": vec(x + rx * lane, 0, z + rz * lane),
                 "rotation": vec(0, heading, 0)})
        streets = [
            {"name": f"Node_{i:03d}", "template": "road_node", "position": vec(x, 0, z), "rotation": vec(0, yaw, 0)}
            for i, (x, z, yaw) in enumerate(self.inner_nodes())
        ]
        return {"name": "Roads", "children": [{"name": "Loop", "children": loop_nodes},
                                               {"name": "Streets", "children": streets}]}

    def collectables(self, cameras, pickups):
        groups = []
        for (count_key, group, prefix, template), places in zip(KINDS, pickups):
            width = max(2, len(str(len(places) - 1)))
            groups.append({"name": group, "children": [
                {"name": f"{prefix}_{i:0{width}d}", "template": template, "position": vec(x, 0, z),
                 "rotation": vec(0, yaw_of(dx, dz), 0)}
                for i, (x, z, dx, dz) in enumerate(places)]})
        speeds = self.desc["cameraSpeeds"]
        cams = []
        for i, (x, z, dx, dz) in enumerate(cameras):
            name = f"SpeedCam_{i:02d}"
            path = f"Collectables/SpeedCams/{name}"
            # The pursuer waits beside the road and, once released, keeps circling the block on
            # its side of the road (the other side at the edge of the city).
            waypoints = [self.nearest_node_path(px, pz) for px, pz in self.block_loop(x, z, dx, dz)]
            cams.append({
                "name": name,
                "position": vec(x, 0, z),
                "rotation": vec(0, yaw_of(dx, dz), 0),
                "components": [
                    {"type": "BoxCollider", "isTrigger": True, "center": [0, 2, 0], "size": [14, 4, 2]},
                    {"type": "Animator"},
                    {"type": "SpeedCam", "speed": speeds[i % len(speeds)], "anim": path},
                ],
                "children": [{
                    "name": "Pursuer",
                    "position": [10, 0, -6],
                    "components": [
                        {"type": "Rigidbody", "mass": 1400},
                        {"type": "BoxCollider", "center": [0, 0.75, 0], "size": [1.9, 1.5, 4.6]},
                        {"type": "VehicleCar", "maxSpeed": 140, "maxEngineTorque": 500, "brakeTorque": 5000},
                        {"type": "VehicleAiDriver", "waypoints": waypoints, "cruiseSpeed": 70, "loop": True},
                    ],
                }],
            })
        groups.append({"name": "SpeedCams", "children": cams})
        return {"name": "Collectables", "children": groups}

    def block_loop(self, x, z, dx, dz):
        """The corners of a block beside the road piece through (x, z), in driving order."""
        half = self.block / 2
        start = (x - dx * half, z - dz * half)
        end = (x + dx * half, z + dz * half)
        rx, rz = dz, -dx  # the road's right
        inside = lambda p: -1e-6 <= p[0] <= self.size + 1e-6 and -1e-6 <= p[1] <= self.size + 1e-6
        side = self.block
        if not inside((end[0] + rx * side, end[1] + rz * side)):
            side = -side
        return [end, (end[0] + rx * side, end[1] + rz * side), (start[0] + rx * side, start[1] + rz * side), start]

    def nearest_node_path(self, x, z):
        best = None
        for i, (px, pz) in enumerate(self.perimeter()):
            d = (px - x) ** 2 + (pz - z) ** 2
            if best is None or d < best[0]:
                best = (d, f"Roads/Loop/Node_{i:03d}")
        for i, (px, pz, _) in enumerate(self.inner_nodes()):
            d = (px - x) ** 2 + (pz - z) ** 2
            if d < best[0]:
                best = (d, f"Roads/Streets/Node_{i:03d}")
        return best[1]

    def block_centre(self, bx, bz):
        if not (0 <= bx < self.lines - 1 and 0 <= bz < self.lines - 1):
            raise CityError(f"block ({bx}, {bz}) is outside the grid")
        return ((bx + 0.5) * self.block, (bz + 0.5) * self.block)

    def props(self):
        out = []
        for i, p in enumerate(self.desc.get("props", [])):
            x, z = self.block_centre(*p["block"])
            kind = p["kind"]
            name = f"{kind.capitalize()}_{i:02d}"
            if kind == "windmill":
                out.append({"name": name, "position": vec(x, 0, z), "children": [
                    {"name": "Blades", "position": [0, 12, 0],
                     "components": [{"type": "RotateGameObj", "m_EulerAngleVelocity": [0, 0, 60]}]}]})
            elif kind == "sign":
                out.append({"name": name, "position": vec(x, 4, z),
                            "components": [{"type": "MovePosition", "PosDelta": [0, 1.5, 0], "Duration": 2}]})
            elif kind == "barrier":
                out.append({"name": name, "position": vec(x, 1, z), "components": [
                    {"type": "Rigidbody"},
                    {"type": "BoxCollider", "size": [8, 0.4, 0.4]},
                    {"type": "TweenRotation", "StartRotation": [0, 0, 0], "FinishRotation": [0, 0, 80], "Duration": 1.5}]})
            elif kind == "lift":
                out.append({"name": name, "position": vec(x, 0, z), "components": [
                    {"type": "TweenPosition", "StartPosition": vec(x, 0, z), "FinishPosition": vec(x, 6, z),
                     "Duration": 4, "DelayAtFinishPosition": 2}]})
            elif kind == "spinner":
                out.append({"name": name, "position": vec(x, 1, z), "components": [
                    {"type": "Rigidbody"},
                    {"type": "BoxCollider", "size": [6, 0.5, 0.5]},
                    {"type": "RotateRigidbody", "m_EulerAngleVelocity": [0, 90, 0]}]})
            else:
                raise CityError(f"props[{i}]: unknown kind '{kind}'")
        platform = self.desc.get("platform")
        if platform:
            # A raft sliding across its block: whatever drives onto it rides along.
            x, z = self.block_centre(*platform["block"])
            half = self.block / 2 - 15
            a, b = vec(x - half, 0.5, z), vec(x + half, 0.5, z)
            out.append({"name": "Platform", "position": a, "components": [
                {"type": "BoxCollider", "isTrigger": True, "size": [8, 1, 8]},
                {"type": "Rigidbody"},
                {"type": "MoveRigidbody", "StartPosition": a, "FinishPosition": b,
                 "Duration": float(platform.get("duration", 12)), "DelayAtFinishPosition": 3},
                {"type": "TriggerParent"}]})
        return {"name": "Props", "children": out}


def dump(scene):
    """One object per line: readable diffs, small files."""
    lines = ['{', '  "objects": [']
    objs = scene["objects"]
    for i, o in enumerate(objs):
        tail = "," if i + 1 < len(objs) else ""
        lines.append("    " + dump_object(o, 4) + tail)
    lines += ["  ]", "}"]
    return "\n".join(lines) + "\n"


def dump_object(o, indent):
    children = o.get("children")
    head = {k: v for k, v in o.items() if k != "children"}
    text = json.dumps(head, ensure_ascii=False, separators=(", ", ": "))
    if not children:
        return text
    pad = " " * (indent + 2)
    inner = (",\n").join(pad + dump_object(c, indent + 2) for c in children)
    return text[:-1] + ', "children": [\n' + inner + "\n" + " " * indent + "]}"


def build(desc_path, resources):
    with open(desc_path, encoding="utf-8") as f:
        desc = json.load(f)
    config_path = os.path.join(resources, "configs", "cities", f"city_{int(desc['cityId'])}.json")
    with open(config_path, encoding="utf-8") as f:
        config = json.load(f)
    if config.get("sceneName") != desc["scene"]:
        raise CityError(f"{config_path} names the scene '{config.get('sceneName')}', the description '{desc['scene']}'")
    return desc["scene"], dump(City(desc, config).scene())


def main(argv):
    ap = argparse.ArgumentParser(description="Generate a city scene from its compact description.")
    ap.add_argument("description", nargs="+", help="city description(s), e.g. tools/citygen/city_0.json")
    ap.add_argument("--resources", default=os.path.join(REPO, "resources"), help="the built-in resources folder")
    ap.add_argument("--out", help="output file (one description only; default resources/scenes/<scene>.json)")
    ap.add_argument("--check", action="store_true", help="write nothing; fail when a committed scene is stale")
    args = ap.parse_args(argv)
    if args.out and len(args.description) != 1:
        ap.error("--out takes one description")
    stale = 0
    for path in args.description:
        try:
            scene, text = build(path, args.resources)
        except (CityError, KeyError, ValueError, OSError) as e:
            print(f"citygen: {path}: {e}", file=sys.stderr)
            return 2
        out = args.out or os.path.join(args.resources, "scenes", scene + ".json")
        if args.check:
            try:
                with open(out, encoding="utf-8") as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                print(f"citygen: {out} is not what {path} generates", file=sys.stderr)
                stale += 1
            continue
        tmp = out + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(tmp, out)
        print(f"citygen: wrote {out}")
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
