#!/usr/bin/env python3
"""Builds a city scene (resources/scenes/<scene>.json) from a compact description.

The city is a square grid of straight roads. Road nodes run along every road; the perimeter
nodes form one loop in driving order, which the traffic drives. Collectables sit on the roads
between the crossings, their numbers taken from the city's configuration asset, so the flags of
a player's profile always have an object each. Objects of each kind are written in one fixed
order, and the game hands out ids in the order a scene creates its objects: regenerating a city
from the same description and configuration gives every collectable the same id again.

Each career track of the city (resources/configs/tracks) gets its route of checkpoints along the
roads, and the free-ride loops theirs. The race templates every city shares (the checkpoint gate,
the track interface and the driving interface with its waypoint marker) are written beside the
scenes.

Usage: citygen.py DESCRIPTION.json... [--resources DIR] [--out FILE] [--check]
"""

import glob

import argparse
import hashlib
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(HERE, "..", "meshgen"))

import city_meshes  # noqa: E402  the city's ground, roads and buildings, from this same city
import meshgen  # noqa: E402  the car shapes, for where the pursuers' wheels stand

ROAD_LAYER_MASK = 1 << 9  # the layer of the road-node template's trigger

# What a building keeps clear of, in metres from its walls: the strip of a road either side of its
# centre line (the carriageway, the pavement where pedestrians stand and where a speed camera's
# pursuer waits), and around a road node (where a reset puts the car), a pick-up, a route's gate
# (16 m wide) and a prop.
ROAD_CLEARANCE = 12.0
NODE_CLEARANCE = 4.0
PICKUP_CLEARANCE = 6.0
GATE_CLEARANCE = 10.0
PROP_CLEARANCE = 14.0

PURSUER_STYLE = 1  # the saloon, in the pursuers' own paint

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
    def __init__(self, desc, config, tracks=()):
        self.desc = desc
        self.config = config
        self.tracks = list(tracks)  # the career tracks that run in this city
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

    # --- the start ----------------------------------------------------------------------------

    def spawn(self):
        """The car's start: on the road from crossing `road[0]` towards its neighbour `road[1]`,
        `metres` along it, in the right-hand lane, facing along the road. (x, z, yaw)."""
        spawn = self.desc.get("spawn")
        if not spawn or "road" not in spawn:
            raise CityError("spawn: name the road to start on, {\"road\": [[ix, iz], [jx, jz]], \"metres\": m}")
        road = spawn["road"]
        if len(road) != 2 or any(len(c) != 2 or not all(0 <= int(v) < self.lines for v in c) for c in road):
            raise CityError(f"spawn: road {road} is not two crossings of the grid")
        (ax, az), (bx, bz) = road
        if abs(ax - bx) + abs(az - bz) != 1:
            raise CityError(f"spawn: [{ax}, {az}] to [{bx}, {bz}] is not one road piece between neighbouring crossings")
        metres = float(spawn.get("metres", 10))
        margin = city_meshes.CARRIAGEWAY + 3.0  # clear of the crossing at either end
        if not margin <= metres <= self.block - margin:
            raise CityError(f"spawn: {r(metres)} m is in a crossing; keep between {r(margin)} and {r(self.block - margin)}")
        dx, dz = bx - ax, bz - az
        lane = float(self.desc.get("laneOffset", 3))
        x = ax * self.block + dx * metres + dz * lane  # the right-hand side of the way it faces
        z = az * self.block + dz * metres - dx * lane
        return x, z, yaw_of(dx, dz)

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

    def road_slots(self):
        """Per road piece, its collectable places (x, z, dx, dz) in order along it."""
        offsets = self.slots()
        return [[(x + dx * t, z + dz * t, dx, dz) for t in offsets] for (x, z), (dx, dz) in self.segments()]

    def layout(self):
        pieces = self.road_slots()
        cams = int(self.config["camsCount"])
        if cams > len(pieces):
            raise CityError(f"{cams} cameras need as many road pieces; the grid has {len(pieces)}")
        cam_segments = sorted({i * len(pieces) // cams for i in range(cams)}) if cams else []
        cameras, free = [], []
        for i, places in enumerate(pieces):
            middle = len(places) // 2
            for j, p in enumerate(places):
                if i in cam_segments and j == middle:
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

    # --- routes ------------------------------------------------------------------------------

    def route_points(self, crossings, where, loop):
        """Points along the roads through the crossings [ix, iz] in turn, at most gateSpacing apart:
        (x, z, yaw), each facing the next; the last of a track faces along its last leg."""
        spacing = float(self.desc.get("gateSpacing", 60))
        if len(crossings) < 2:
            raise CityError(f"{where}: a route needs at least two crossings")
        for c in crossings:
            if len(c) != 2 or not all(0 <= int(v) < self.lines for v in c):
                raise CityError(f"{where}: crossing {c} is outside the grid")
        legs = list(zip(crossings, crossings[1:] + (crossings[:1] if loop else [])))
        pts = []
        for (ax, az), (bx, bz) in legs:
            if (ax != bx) == (az != bz):
                raise CityError(f"{where}: [{ax}, {az}] to [{bx}, {bz}] is not one straight road")
            x0, z0, x1, z1 = ax * self.block, az * self.block, bx * self.block, bz * self.block
            n = max(1, math.ceil(math.hypot(x1 - x0, z1 - z0) / spacing - 1e-9))
            pts += [(x0 + (x1 - x0) * i / n, z0 + (z1 - z0) * i / n) for i in range(n)]
        if not loop:
            last = crossings[-1]
            pts.append((last[0] * self.block, last[1] * self.block))
        out = []
        for i, (x, z) in enumerate(pts):
            if i + 1 < len(pts) or loop:
                nx, nz = pts[(i + 1) % len(pts)]
                yaw = yaw_of(nx - x, nz - z)
            else:
                px, pz = pts[i - 1]
                yaw = yaw_of(x - px, z - pz)
            out.append((x, z, yaw))
        return out

    def route(self, name, crossings, track_id=None):
        where = name if track_id is None else f"tracks[{track_id}]"
        points = self.route_points(crossings, where, loop=track_id is None)
        mode = {"type": "CheckPointsMode", "CheckPointTemplate": "Checkpoint", "IsTrack": track_id is not None}
        if track_id is not None:
            mode["TrackId"] = track_id
        return {
            "name": name,
            "active": False,  # the track run controller switches on the routes it runs
            "components": [{"type": "CheckPointsContainer"}, mode],
            "children": [{"name": f"P{i:02d}", "position": vec(x, 0, z), "rotation": vec(0, yaw, 0)}
                         for i, (x, z, yaw) in enumerate(points)],
        }

    def missions(self):
        routes = []
        described = {int(k): v for k, v in self.desc.get("tracks", {}).items()}
        for track in self.tracks:
            if track["id"] not in described:
                raise CityError(f"track {track['id']} ({track['TrackName']}) runs in this city but has no route")
        for track_id in sorted(described):
            if track_id not in {t["id"] for t in self.tracks}:
                raise CityError(f"tracks[{track_id}]: no career track of this city has that id")
            routes.append(self.route(f"Track_{track_id:02d}", described[track_id], track_id))
        for i, loop in enumerate(self.desc.get("freeRide", [])):
            routes.append(self.route(f"Loop_{i}", loop))
        # A race has no pick-ups or speed cameras: they would credit the profile's current city,
        # which a career track does not change, and a camera's pursuer would chase the racer.
        return {"name": "Missions",
                "components": [{"type": "MissionController", "DestroyObjectsIfTrack": ["Collectables"]}],
                "children": routes}

    def interstitial(self):
        return {
            "name": "GameInterstitial",
            "components": [{"type": "GameInterstitial", "window": "GameInterstitial/Window",
                            "close": "GameInterstitial/Window/Close", "timerText": "GameInterstitial/Window/Timer"}],
            # The warning comes over everything else; its countdown format is its timer's text.
            "children": [node("Window", components=[{"type": "Canvas", "sortingOrder": 10}], children=[
                node("Panel", (960, 560), (520, 320), [{"type": "Image", "sprite": "panel_background"}]),
                node("Icon", (960, 600), (120, 120), [{"type": "Image", "sprite": "icon_ad"}]),
                text("Timer", (960, 470), (200, 80), 48, text="{0}"),
                node("Close", (1180, 680), (80, 80), [{"type": "Image", "sprite": "button_close"}, {"type": "Button"}])])],
        }

    # --- scene objects ------------------------------------------------------------------------

    def main_camera(self, start, extra=()):
        """The player's camera: it follows the car, with the scene's bloom; it starts behind the car."""
        x, z, yaw = start
        back = math.radians(yaw)
        return {
            "name": "Main Camera",
            "tag": "MainCamera",
            "position": vec(x - 6 * math.sin(back), 2.5, z - 6 * math.cos(back)),
            "rotation": vec(0, yaw, 0),
            "components": [
                {"type": "Camera", "fieldOfView": 60, "farClipPlane": 1500},
                {"type": "ChaseCamera", "distance": 6, "height": 2.5, "lookAtHeight": 1, "followSharpness": 8},
                {"type": "Bloom"},
                {"type": "BlurSettingsLoader"},
                *extra,
            ],
        }

    @staticmethod
    def traffic_spawner(traffic):
        return {
            "type": "TrafficSpawner",
            "carTemplates": traffic["templates"],
            "pedestrianTemplates": traffic.get("pedestrianTemplates", ["pedestrian"]),
            "carCount": int(traffic["cars"]),
            "pedestrianCount": int(traffic.get("pedestrians", 0)),
            "roadRoot": "Roads/Loop",
        }

    @staticmethod
    def interface():
        """The driving interface, the touch controls and the map's player marker."""
        return [
            {
                "name": "Interface",
                "components": [
                    {"type": "Spawner", "VehicleCanvas": "VehicleCanvas", "GameUI": "GameUI", "TrackUI": "TrackUI"}
                ],
            },
            {"name": "MobileControlsSpawner", "components": [{"type": "MobileControlsSpawner", "controlsTemplate": "MobileControls"}]},
            {"name": "PlayerMarker", "components": [{"type": "Follower", "offset": [0, 60, 0]}]},
        ]

    def online_objects(self):
        """The city of online rooms: no collectables, the cars come through the network, and one
        bonus money moves between the bonus points."""
        desc = self.desc
        online = desc["online"]
        start = self.spawn()
        points = int(online.get("bonusPoints", 6))
        free = [p for places in self.road_slots() for p in places]
        if points > len(free):
            raise CityError(f"{points} bonus points need as many places on the roads; the grid has {len(free)}")
        chosen = [free[(i * len(free)) // points + len(free) // (2 * points)] for i in range(points)] if points else []
        traffic = desc.get("traffic")
        objects = [
            self.main_camera(start),
            {"name": "SpawnPoint", "position": vec(start[0], 0, start[1]), "rotation": vec(0, start[2], 0)},
            {"name": "OnlineCarSpawner", "components": [
                {"type": "OnlineCarSpawner", "reconnectIfFails": True, "spawnPoint": "SpawnPoint"}]},
            {"name": "BonusManager", "components": [
                {"type": "MultiplayerBonusManager", "pointsContainer": "BonusPoints",
                 "objToDestroy": ["OfflineOnly"] if traffic else [], "bonusMoneyPath": "Online/BonusMoney"}]},
            {"name": "BonusPoints", "components": [
                {"type": "CheckPointsContainer", "checkpoints": [f"BonusPoints/Point_{i:02d}" for i in range(len(chosen))]}],
             "children": [
                {"name": f"Point_{i:02d}", "position": vec(x, 0, z)} for i, (x, z, _dx, _dz) in enumerate(chosen)]},
            *self.interface(),
            self.roads(),
        ]
        if traffic:
            # Traffic is local to each device: in a room the players would each see other cars.
            objects.append({"name": "OfflineOnly", "components": [self.traffic_spawner(traffic)]})
        objects.append(self.props())
        objects.append(self.buildings())
        objects.append(self.ground())
        return objects

    def scene(self):
        objects = self.online_objects() if "online" in self.desc else self.city_objects()
        scene = {"objects": objects + [city_sounds()]}
        self.check_buildings(scene)
        self.check_spawn(scene)
        return scene

    def check_spawn(self, scene):
        """A car that started on a pick-up would take it before the player has done anything."""
        x, z, _ = self.spawn()
        objects = {o["name"]: o for o in scene["objects"]}
        groups = objects.get("Collectables", {}).get("children", []) + [objects.get("BonusPoints", {})]
        for group in groups:
            for o in group.get("children", []):
                p = o["position"]
                if math.hypot(p[0] - x, p[2] - z) < PICKUP_CLEARANCE + 2:
                    raise CityError(f"spawn: the car would start on {o['name']} at ({p[0]}, {p[2]})")

    def city_objects(self):
        desc = self.desc
        cameras, pickups = self.layout()
        start = self.spawn()
        return [
            self.main_camera(start, [self.traffic_spawner(desc["traffic"])]),
            {
                "name": "CarSpawner",
                "position": vec(start[0], 0, start[1]),
                "rotation": vec(0, start[2], 0),
                "components": [{"type": "CarSpawner"}],
            },
            *self.interface(),
            # Before the collectables: a race switches them off before they set up.
            self.missions(),
            self.roads(),
            self.collectables(cameras, pickups),
            self.props(),
            self.interstitial(),
            self.buildings(),
            self.ground(),
        ]

    def mesh_name(self, part):
        return f"meshes/{self.desc['scene']}_{part}"

    def ground(self):
        return {"name": "Ground", "components": look(self.mesh_name("ground"), "materials/city")}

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
        return {"name": "Roads", "components": look(self.mesh_name("roads"), "materials/city"),
                "children": [{"name": "Loop", "children": loop_nodes}, {"name": "Streets", "children": streets}]}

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
                    {"type": "SpeedCam", "speed": speeds[i % len(speeds)], "anim": path, "flash": path + "/Model/Flash",
                     "lamp": path + "/Model/Lamp"},
                ],
                "children": [
                    # On the pavement to the right, looking back down the road; the flash lights
                    # for a moment at every pass it catches, the lamp turns green once it is open.
                    {"name": "Model", "position": [6.5, 0, 0],
                     "components": look("meshes/speed_camera", "materials/speed_camera"), "children": [
                        {"name": "Lamp", "components": look("meshes/speed_camera_lamp", "materials/speed_camera_lamp")},
                        {"name": "Flash", "components": look("meshes/speed_camera_flash", "materials/speed_camera") + [
                            {"type": "Animator", "clips": [{"trigger": "flash", "length": 0.35}], "hiddenWhenIdle": True}]}]},
                    {
                        "name": "Pursuer",
                        "position": [10, 0, -6],
                        "components": [
                            {"type": "Rigidbody", "mass": 1400},
                            {"type": "BoxCollider", "center": [0, 0.75, 0], "size": [1.9, 1.5, 4.6]},
                            {"type": "VehicleCar", "maxSpeed": 140, "maxEngineTorque": 500, "brakeTorque": 5000},
                            {"type": "VehicleAiDriver", "waypoints": waypoints, "cruiseSpeed": 70, "loop": True},
                        ],
                        "children": car_look(PURSUER_STYLE, "materials/pursuer_paint") + [
                            {"name": "Lights", "position": vec(0, meshgen.car_shape(PURSUER_STYLE).y_roof, 0),
                             "components": look("meshes/pursuer_lights", "materials/car_trim")}],
                    },
                ],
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

    # --- buildings ----------------------------------------------------------------------------

    def keep_outs(self):
        """Rectangles (x0, z0, x1, z1) inside the blocks that no building may touch: the props and
        the platform's path."""
        out = []
        for i, p in enumerate(self.desc.get("props", [])):
            x, z = self.block_centre(*p["block"])
            c = PROP_CLEARANCE
            out.append((f"props[{i}]", (x - c, z - c, x + c, z + c)))
        platform = self.desc.get("platform")
        if platform:
            x, z = self.block_centre(*platform["block"])
            half = self.block / 2 - 15 + 4  # its travel and half its deck
            out.append(("platform", (x - half - 4, z - PROP_CLEARANCE, x + half + 4, z + PROP_CLEARANCE)))
        return out

    def building_lots(self):
        """Per block, the footprints (x0, z0, x1, z1) and heights of its buildings, in block order:
        lots x lots plots behind the setback, split by alleys, each with a building that fills most
        of it, cut back where it would touch a prop."""
        plan = self.desc.get("buildings")
        if not plan:
            return []
        setback = float(plan.get("setback", 18))
        lots = int(plan.get("lots", 2))
        alley = float(plan.get("alley", 10))
        min_side = float(plan.get("minSide", 12))
        low, high = (float(v) for v in plan.get("height", [10, 40]))
        if setback < ROAD_CLEARANCE:
            raise CityError(f"buildings: a setback of {r(setback)} m leaves less than {r(ROAD_CLEARANCE)} m beside the roads")
        zone = self.block - 2 * setback
        side = (zone - (lots - 1) * alley) / lots if lots >= 1 else 0
        if lots < 1 or side < min_side or low <= 0 or high < low:
            raise CityError("buildings: no room for a lot; check setback, lots, alley, minSide and height")
        keep_outs = [r for _, r in self.keep_outs()]
        out = []
        for bz in range(self.lines - 1):
            for bx in range(self.lines - 1):
                x0, z0 = bx * self.block + setback, bz * self.block + setback
                for j in range(lots):
                    for i in range(lots):
                        # The same description always gives the same city: the variety comes
                        # from a hash of where the lot is, never from a clock or a random seed.
                        u = [b / 255.0 for b in hashlib.sha256(f"{self.desc['scene']}/{bx}/{bz}/{i}/{j}".encode()).digest()]
                        lx, lz = x0 + i * (side + alley), z0 + j * (side + alley)
                        w, d = side * (0.7 + 0.3 * u[0]), side * (0.7 + 0.3 * u[1])
                        fx, fz = lx + (side - w) * u[2], lz + (side - d) * u[3]
                        rect = (fx, fz, fx + w, fz + d)
                        for k in keep_outs:
                            rect = cut_away(rect, k, min_side)
                            if rect is None:
                                break
                        if rect is not None:
                            # Walls on half metres, inwards, so the scene's numbers are exact.
                            x0_, z0_, x1_, z1_ = rect
                            rect = (math.ceil(x0_ * 2) / 2, math.ceil(z0_ * 2) / 2,
                                    math.floor(x1_ * 2) / 2, math.floor(z1_ * 2) / 2)
                            out.append((rect, round(low + (high - low) * u[4])))
        return out

    def buildings(self):
        # Static solids: no body, so nothing moves them and the physics only checks them when they
        # are moved.
        out = []
        for i, ((x0, z0, x1, z1), h) in enumerate(self.building_lots()):
            out.append({"name": f"Building_{i:03d}", "position": vec((x0 + x1) / 2, 0, (z0 + z1) / 2),
                        "components": [{"type": "BoxCollider", "center": vec(0, h / 2, 0), "size": vec(x1 - x0, h, z1 - z0)}]})
        b = {"name": "Buildings", "children": out}
        if out:
            b["components"] = look(self.mesh_name("buildings"), "materials/city")
        return b

    def check_buildings(self, scene):
        """Every building stands clear of what must stay drivable and reachable; the generator
        refuses a description that would put one on a road, a pick-up, a camera's approach, a
        gate, a road node or a prop."""
        def rects(group, clearance):
            for o in group.get("children", []):
                if "position" in o:
                    p = o["position"]
                    yield o["name"], (p[0] - clearance, p[2] - clearance, p[0] + clearance, p[2] + clearance)
                yield from rects(o, clearance)

        objects = {o["name"]: o for o in scene["objects"]}
        reach = -self.block  # past the edge of the city as far as a camera's run-up goes
        clear = []
        for k in range(self.lines):
            c = k * self.block
            clear.append((f"the road at x = {r(c)}", (c - ROAD_CLEARANCE, reach, c + ROAD_CLEARANCE, self.size - reach)))
            clear.append((f"the road at z = {r(c)}", (reach, c - ROAD_CLEARANCE, self.size - reach, c + ROAD_CLEARANCE)))
        clear += list(rects(objects["Roads"], NODE_CLEARANCE))
        # Pick-ups and the online bonus money's points.
        for group in objects.get("Collectables", {}).get("children", []) + [objects.get("BonusPoints", {})]:
            clear += list(rects(group, PICKUP_CLEARANCE))
        for route in objects.get("Missions", {}).get("children", []):
            clear += [(f"{route['name']}/{n}", rect) for n, rect in rects(route, GATE_CLEARANCE)]
        clear += self.keep_outs()
        for b in objects["Buildings"]["children"]:
            p, size = b["position"], b["components"][0]["size"]
            box = (p[0] - size[0] / 2, p[2] - size[2] / 2, p[0] + size[0] / 2, p[2] + size[2] / 2)
            for what, rect in clear:
                if overlaps(box, rect):
                    raise CityError(f"{b['name']} at ({p[0]}, {p[2]}) stands on {what}")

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
            prop = lambda mesh: look("meshes/" + mesh, "materials/props")
            if kind == "windmill":
                out.append({"name": name, "position": vec(x, 0, z), "components": prop("windmill_tower"), "children": [
                    {"name": "Blades", "position": [0, 12, 0],
                     "components": prop("windmill_blades") + [{"type": "RotateGameObj", "m_EulerAngleVelocity": [0, 0, 60]}]}]})
            elif kind == "sign":
                out.append({"name": name, "position": vec(x, 4, z),
                            "components": prop("sign_board") + [{"type": "MovePosition", "PosDelta": [0, 1.5, 0], "Duration": 2}]})
            elif kind == "barrier":
                out.append({"name": name, "position": vec(x, 1, z), "components": prop("barrier_arm") + [
                    {"type": "Rigidbody"},
                    {"type": "BoxCollider", "size": [8, 0.4, 0.4]},
                    {"type": "TweenRotation", "StartRotation": [0, 0, 0], "FinishRotation": [0, 0, 80], "Duration": 1.5}]})
                # The post it turns on stays put: an object of its own.
                out.append({"name": name + "_Stand", "position": vec(x, 0, z), "components": prop("barrier_stand")})
            elif kind == "lift":
                out.append({"name": name, "position": vec(x, 0, z), "components": prop("lift_platform") + [
                    {"type": "TweenPosition", "StartPosition": vec(x, 0, z), "FinishPosition": vec(x, 6, z),
                     "Duration": 4, "DelayAtFinishPosition": 2}]})
            elif kind == "spinner":
                out.append({"name": name, "position": vec(x, 1, z), "components": prop("spinner_arm") + [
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
            out.append({"name": "Platform", "position": a, "components": look("meshes/raft_platform", "materials/props") + [
                {"type": "BoxCollider", "isTrigger": True, "size": [8, 1, 8]},
                {"type": "Rigidbody"},
                {"type": "MoveRigidbody", "StartPosition": a, "FinishPosition": b,
                 "Duration": float(platform.get("duration", 12)), "DelayAtFinishPosition": 3},
                {"type": "TriggerParent"}]})
        return {"name": "Props", "children": out}


def city_sounds():
    """What a drive sounds like: the player's engine, the pick-ups and the race, each played
    through the game's sound effects (made in the menu, kept for the run), so the sound setting
    and the pause reach them."""
    clip = lambda name: "Sounds/" + name
    return {
        "name": "Sounds",
        "components": [
            {"type": "AudioSource", "clip": clip("engine_loop"), "loop": True, "playOnAwake": False, "volume": 0.3},
            {"type": "EngineSound", "source": "Sounds"},
            {"type": "PickupSounds", "map": clip("pickup_map"), "car": clip("pickup_car"),
             "money": clip("pickup_money"), "bonus": clip("bonus_money"), "flash": clip("camera_flash")},
            {"type": "RaceSounds", "gate": clip("gate"), "tick": clip("countdown_tick"), "finish": clip("finish"),
             "failure": clip("failure")},
        ],
    }


def look(mesh, material=None):
    """What draws a mesh: the named mesh, and its renderer with the material that tints it."""
    renderer = {"type": "MeshRenderer"}
    if material:
        renderer["material"] = material
    return [{"type": "MeshFilter", "mesh": mesh}, renderer]


def car_look(style, paint):
    """A car's body in its paint, its glass and trim, and four wheels that turn with its speed and
    steer with its steering: the children of a car object."""
    shape = meshgen.car_shape(style)
    wheel_mesh, radius = meshgen.WHEELS[shape.style.large_wheels]
    wheels = []
    for name, (x, y, z) in zip(("FrontLeft", "FrontRight", "RearLeft", "RearRight"), shape.wheel_positions()):
        w = {"name": name, "position": vec(x, y, z)}
        if x < 0:
            w["rotation"] = [0, 180, 0]  # the rim faces out
        w["components"] = look("meshes/" + wheel_mesh, "materials/car_wheel") + [
            {"type": "WheelVisual", "radius": radius, "steers": z > 0}]
        wheels.append(w)
    return [
        {"name": "Body", "components": look(f"meshes/car_body_{style}", paint)},
        {"name": "Windows", "components": look(f"meshes/car_glass_{style}", "materials/car_glass")},
        {"name": "Trim", "components": look(f"meshes/car_trim_{style}", "materials/car_trim")},
        {"name": "Wheels", "children": wheels},
    ]


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def cut_away(rect, keep_out, min_side):
    """The largest part of rect on one side of keep_out, or None when no part is min_side deep."""
    if not overlaps(rect, keep_out):
        return rect
    x0, z0, x1, z1 = rect
    k0, l0, k1, l1 = keep_out
    sides = [(x0, z0, min(x1, k0), z1), (max(x0, k1), z0, x1, z1), (x0, z0, x1, min(z1, l0)), (x0, max(z0, l1), x1, z1)]
    sides = [s for s in sides if s[2] - s[0] >= min_side and s[3] - s[1] >= min_side]
    if not sides:
        return None
    return max(sides, key=lambda s: ((s[2] - s[0]) * (s[3] - s[1]), -sides.index(s)))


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


# --- the race templates every city shares ----------------------------------------------------
#
# Laid out on the 1920 x 1080 screen: a position is the centre of its rectangle, in pixels from
# the bottom-left corner. A label without a rectangle of its own fills its button's.


def node(name, position=None, size=None, components=(), children=(), active=True):
    o = {"name": name}
    if not active:
        o["active"] = False
    if position is not None:
        o["position"] = [position[0], position[1], 0]
    comps = ([{"type": "RectTransform", "width": size[0], "height": size[1]}] if size else []) + list(components)
    if comps:
        o["components"] = comps
    if children:
        o["children"] = list(children)
    return o


# Corners of the screen a display item keeps to on any window shape (the reference screen's items
# are otherwise centred with it): a point of the screen, (0, 1) its top-left corner.
TOP_LEFT, TOP, TOP_RIGHT, BOTTOM_RIGHT = (0, 1), (0.5, 1), (1, 1), (1, 0)


def anchored(o, corner):
    """The node kept at its place relative to a corner of the screen instead of its centre."""
    x, y = o.pop("position")[:2]
    rt = o["components"][0]
    rt["anchorMin"] = rt["anchorMax"] = list(corner)
    rt["anchoredPosition"] = [r(x - corner[0] * 1920), r(y - corner[1] * 1080)]
    return o


def text(name, position, size, font, **fields):
    return node(name, position, size, [dict({"type": "Text", "fontSize": font}, **fields)])


def label(key, font=28):
    # Best fit, so a long translation shrinks to its button rather than running out of it.
    return {"name": "Label", "components": [{"type": "Text", "fontSize": font, "bestFit": True, "minSize": 14, "maxSize": font},
                                            {"type": "LocalizeText", "key": key}]}


# The driving display stands over the city: light text on a see-through dark plate reads on any street.
WHITE = [1, 1, 1, 1]


def plate(name, position, size):
    return node(name, position, size, [{"type": "Image", "color": [0, 0, 0, 0.6], "raycastTarget": False}])


def video_button(name, position, size, call, key):
    # The video symbol sits in the middle; what the video gives stands beside it.
    return node(name, position, size, [{"type": "Image", "sprite": "button_video"},
                                       {"type": "Button", "onClick": [{"target": "TrackUI", "call": "TrackUI." + call}]}],
                [node("Label", (size[0] * 0.31, 0), (size[0] * 0.36, size[1] * 0.7),
                      label(key, 36)["components"])])


def button(name, position, size, sprite, call=None, key=None):
    b = {"type": "Button"}
    if call:
        b["onClick"] = [{"target": "TrackUI", "call": "TrackUI." + call}]
    return node(name, position, size, [{"type": "Image", "sprite": sprite}, b], [label(key)] if key else [])


def panel(name, children, size=(900, 640)):
    return node(name, active=False, children=[node("Panel", (960, 540), size, [{"type": "Image", "sprite": "panel_background"}])] + children)


def checkpoint_template():
    # The gate stands 7 m above its point (the route puts it there); its trigger is a thin plane
    # reaching down to the road, so only a car that drives through it counts. Its mesh has posts
    # down to the road and a glowing banner: a route shows only its current gate, so the one that
    # glows is the one to drive through next. One object, no children: a route that gathered its
    # points again would take a gate's child for a point.
    return {"name": "Checkpoint", "components": [
        {"type": "BoxCollider", "isTrigger": True, "center": [0, -3, 0], "size": [16, 10, 0.5]},
        {"type": "CheckPointTrigger"}, *look("meshes/checkpoint_gate", "materials/checkpoint")]}


def track_ui_template():
    at = lambda path: "TrackUI/" + path
    ui = {
        "type": "TrackUI",
        "stats": at("Stats"), "cash": at("Stats/Cash"), "checkpoints": at("Stats/Checkpoints"), "timer": at("Stats/Timer"),
        "StartTrackPanel": at("StartTrackPanel"), "StartTrackName": at("StartTrackPanel/TrackName"),
        "StartRequiredTime": at("StartTrackPanel/RequiredTime"), "StartBestTime": at("StartTrackPanel/BestTime"),
        "StartReward": at("StartTrackPanel/Reward"),
        "FailTrackPopup": at("FailTrackPopup"), "fail_trackname_text": at("FailTrackPopup/TrackName"),
        "fail_required_text": at("FailTrackPopup/RequiredTime"), "fail_reward_text": at("FailTrackPopup/Reward"),
        "FinishTrackPopup": at("FinishTrackPopup"), "finish_trackname_text": at("FinishTrackPopup/TrackName"),
        "finish_reward_text": at("FinishTrackPopup/Reward"), "finish_rewardx2_text": at("FinishTrackPopup/RewardX2"),
        "NewRecord": at("FinishTrackPopup/NewRecord"), "finish_record_text": at("FinishTrackPopup/NewRecord/RecordText"),
        "NoRecord": at("FinishTrackPopup/NoRecord"), "finish_current_text": at("FinishTrackPopup/NoRecord/CurrentTime"),
        "finish_best_text": at("FinishTrackPopup/NoRecord/BestTime"),
        "DoubleRewardButton": at("FinishTrackPopup/DoubleRewardButton"),
        "AddTimePopup": at("AddTimePopup"), "AddTimeText": at("AddTimePopup/AddTimeText"),
        "pausePanel": at("PausePanel"), "exitIcons": at("PausePanel/ExitIcons"), "exitPanel": at("PausePanel/ExitPanel"),
        "exitButtons": [at("PausePanel/ExitPanel/ToMap"), at("PausePanel/ExitPanel/ToGarage"),
                        at("PausePanel/ExitPanel/ToCareer")],
        "windowTypes": [0, 1, 5],  # Map, Garage, Career
        "exitImage": at("PausePanel/ExitPanel/ExitImage"),
    }
    reward = lambda name, x, **f: text(name, (x, 460), (300, 70), 40, **f)
    destination = lambda name, x, sprite, key: node(
        name, (x, 560), (200, 200), [{"type": "Image", "sprite": sprite}, {"type": "Button"}],
        [node("Label", (0, -80), (220, 50), label(key)["components"])])
    # A passed gate flashes the counter and tints the screen for a moment; the clock's last
    # seconds tick in red.
    feedback = {"type": "RaceFeedback", "checkpoints": at("Stats/Checkpoints"), "timer": at("Stats/Timer"),
                "flash": at("GateFlash")}
    return {"name": "TrackUI", "components": [{"type": "Canvas", "sortingOrder": 5}, ui, feedback], "children": [
        node("GateFlash", components=[{"type": "Image", "color": [0.3, 1, 0.4, 0.22], "raycastTarget": False}]),
        node("Stats", active=False, children=[
            anchored(plate("CashPlate", (180, 1020), (340, 80)), TOP_LEFT),
            anchored(text("Cash", (180, 1020), (320, 70), 36, bestFit=True, minSize=18, maxSize=36, color=WHITE), TOP_LEFT),
            anchored(plate("RacePlate", (960, 955), (400, 210)), TOP),
            anchored(text("Checkpoints", (960, 1020), (300, 70), 40, color=WHITE), TOP),
            anchored(text("Timer", (960, 950), (360, 80), 48, color=WHITE), TOP),
            anchored(text("Split", (960, 885), (300, 60), 40, color=WHITE), TOP) | {"active": False},
            anchored(button("PauseButton", (1840, 1000), (120, 120), "button_pause", "Pause"), TOP_RIGHT)]),
        panel("StartTrackPanel", [
            text("TrackName", (960, 770), (800, 90), 48),
            text("RequiredTime", (960, 670), (800, 60), 32),
            text("BestTime", (960, 600), (800, 60), 32),
            node("RewardIcon", (860, 500), (60, 60), [{"type": "Image", "sprite": "icon_money"}]),
            text("Reward", (1010, 500), (240, 60), 36),
            button("Run", (960, 340), (360, 120), "button_green", "RunTrack", "Track_Start")]),
        panel("FailTrackPopup", [
            # What happened, first: the time ran out.
            node("Heading", (960, 800), (800, 90), [{"type": "Text", "fontSize": 52, "bestFit": True, "minSize": 24,
                                                     "maxSize": 52, "color": [0.70, 0.10, 0.10, 1]},
                                                    {"type": "LocalizeText", "key": "Track_TimeUp", "toUpper": True}]),
            text("TrackName", (960, 715), (800, 70), 40),
            text("RequiredTime", (960, 645), (800, 60), 32),
            node("RewardIcon", (860, 565), (60, 60), [{"type": "Image", "sprite": "icon_money"}]),
            text("Reward", (1010, 565), (240, 60), 36),
            button("Retry", (800, 340), (280, 110), "button_green", "Retry", "Track_Retry"),
            button("Menu", (1120, 340), (280, 110), "button_grey", "OnMenuClicked", "Track_Menu")]),
        panel("FinishTrackPopup", [
            text("TrackName", (960, 790), (800, 90), 48),
            node("NewRecord", active=False, children=[text("RecordText", (960, 690), (800, 70), 40)]),
            node("NoRecord", active=False, children=[
                text("CurrentTime", (960, 700), (800, 60), 32),
                text("BestTime", (960, 640), (800, 60), 32)]),
            node("RewardIcon", (860, 560), (60, 60), [{"type": "Image", "sprite": "icon_money"}]),
            text("Reward", (1010, 560), (240, 60), 40),
            text("RewardX2", (1010, 560), (240, 60), 40) | {"active": False},
            text("GhostDifference", (960, 507), (800, 40), 28) | {"active": False},
            video_button("DoubleRewardButton", (960, 430), (360, 110), "DoubleReward", "Track_DoubleReward_Button"),
            button("Menu", (660, 290), (260, 110), "button_grey", "OnMenuClicked", "Track_Menu"),
            button("Retry", (960, 290), (260, 110), "button_grey", "Retry", "Track_Retry"),
            button("Continue", (1260, 290), (260, 110), "button_green", "Continue", "Track_Continue")]),
        panel("AddTimePopup", [
            text("AddTimeText", (960, 640), (800, 160), 40),
            video_button("AddTime", (960, 400), (360, 120), "AddTimeButton", "Track_AddTime_Button")], size=(900, 500)),
        node("PausePanel", active=False, children=[
            node("Dim", components=[{"type": "Image", "color": [0, 0, 0, 0.6]}]),
            node("Title", (960, 940), (600, 100), [{"type": "Text", "fontSize": 56, "color": WHITE},
                                                   {"type": "LocalizeText", "key": "Pause", "toUpper": True}]),
            node("ExitIcons", active=False, children=[
                node("Icon", (960, 840), (80, 80), [{"type": "Image", "sprite": "icon_exit", "raycastTarget": False}])]),
            node("ExitPanel", children=[
                node("Panel", (960, 500), (1100, 680), [{"type": "Image", "sprite": "panel_background"}]),
                node("Question", (960, 780), (900, 80), [{"type": "Text", "fontSize": 40},
                                                         {"type": "LocalizeText", "key": "ExitQuestion"}]),
                destination("ToMap", 660, "nav_map", "Map"),
                destination("ToGarage", 960, "nav_garage", "Garage"),
                destination("ToCareer", 1260, "nav_career", "Career"),
                node("ExitImage", (960, 370), (120, 120), [{"type": "Image", "raycastTarget": False}]),
                button("Confirm", (800, 230), (280, 110), "button_green", "OnMenuClicked", "ExitYes"),
                button("Back", (1120, 230), (280, 110), "button_grey", "Back", "ExitNo")]),
            anchored(button("Resume", (1840, 1000), (120, 120), "button_play", "UnPause"), TOP_RIGHT)]),
        # The best run's ghost beside the race: its split under the timer, its difference on the finish panel.
        node("Ghost", components=[{"type": "GhostRace", "split": at("Stats/Split"),
                                   "finishDifference": at("FinishTrackPopup/GhostDifference")}]),
    ]}


# A banner over the city stands on its own plate, shown and hidden with it.
BANNER_PLATE = {"type": "Image", "color": [0, 0, 0, 0.6], "raycastTarget": False}


def banner_animator(seconds):
    return {"type": "Animator", "clips": [{"trigger": "play", "length": seconds}], "hiddenWhenIdle": True}


def vehicle_canvas_template():
    v = lambda path: "VehicleCanvas/" + path
    return {"name": "VehicleCanvas", "components": [{"type": "Canvas"}], "children": [
        # Above the pedals: the player's speed in their language's unit, on a plate (the city shows
        # through behind it).
        anchored(plate("SpeedPlate", (1630, 340), (340, 90)), BOTTOM_RIGHT),
        anchored(node("Speed", (1630, 340), (320, 80), [{"type": "Text", "fontSize": 44, "color": WHITE},
                                                        {"type": "Speedometer"}]), BOTTOM_RIGHT),
        # Shown, with its caption and the caption's plate, only while the car needs it.
        anchored(node("ResetButton", (1840, 820), (120, 120), [
            {"type": "Image", "sprite": "button_reset"}, {"type": "Button"},
            {"type": "ResetCar", "layerMask": ROAD_LAYER_MASK, "image": v("ResetButton"), "label": v("ResetButton/Label")}],
            [node("Label", (0, -86), (200, 48), [{"type": "Image", "color": [0, 0, 0, 0.6], "raycastTarget": False},
                                                 {"type": "Text", "fontSize": 32, "color": WHITE, "raycastTarget": False},
                                                 {"type": "LocalizeText", "key": "ResetCar"}])]), TOP_RIGHT),
        node("Notification", components=[{
            "type": "NotificationCams", "icon": v("Notification/Success/Icon"),
            "camSprite": "icon_cam", "carSprite": "icon_car", "mapSprite": "icon_map", "moneySprite": "icon_money",
            "successText": v("Notification/Success"), "successAnimator": v("Notification/Success"),
            "failText": v("Notification/Fail"), "failAnimator": v("Notification/Fail")}], children=[
            # Each banner pops up for its clip's length and goes again.
            node("Success", (960, 860), (800, 90), [BANNER_PLATE, {"type": "Text", "fontSize": 36, "color": WHITE},
                                                     banner_animator(2.0)],
                 [node("Icon", (-440, 0), (70, 70), [{"type": "Image"}])]),
            node("Fail", (960, 740), (900, 120), [
                BANNER_PLATE,
                {"type": "Text", "fontSize": 28, "bestFit": True, "minSize": 14, "maxSize": 28, "color": WHITE},
                banner_animator(2.5)])]),
        # The marker of the current goal; the widget places its icon every frame, over the gate (its
        # trigger reaches 9 m above the point), below the race's counters at the top (their plate
        # reaches 230 reference pixels down) and, for a goal behind, above the pedals and the speedometer
        # (300 up). Not tappable.
        node("Waypoint", components=[{"type": "WaypointWidget", "icon": v("Waypoint/Icon"),
                                      "metersLabel": v("Waypoint/Icon/Meters"), "heightAbove": 10,
                                      "topMargin": 230, "bottomMargin": 300}], children=[
            node("Icon", (960, 540), (64, 64), [{"type": "Image", "sprite": "icon_waypoint", "raycastTarget": False}], [
                node("Meters", (0, -50), (160, 40), [{"type": "Image", "color": [0, 0, 0, 0.6], "raycastTarget": False},
                                                     {"type": "Text", "fontSize": 24, "color": WHITE, "raycastTarget": False}])])]),
    ]}


def race_templates():
    return {"Checkpoint": checkpoint_template(), "TrackUI": track_ui_template(), "VehicleCanvas": vehicle_canvas_template()}


def dump_template(template):
    """A template as a person would lay it out: a component per line, a long one a field per line."""
    def one(v):
        return json.dumps(v, ensure_ascii=False, separators=(", ", ": "))

    def component(c, pad):
        line = one(c)
        if len(pad) + len(line) <= 120:
            return pad + line
        fields = [f'{pad}  {one(k)}: {one(v)}' for k, v in c.items()]
        return pad + "{\n" + ",\n".join(fields) + "\n" + pad + "}"

    def obj(o, pad):
        head = {k: v for k, v in o.items() if k not in ("components", "children")}
        parts = [one(head)[1:-1]]
        if o.get("components"):
            comps = [component(c, pad + "  ") for c in o["components"]]
            simple = "[" + ", ".join(one(c) for c in o["components"]) + "]"
            if len(pad) + len(parts[0]) + len(simple) <= 100:
                parts.append('"components": ' + simple)
            else:
                parts.append('"components": [\n' + ",\n".join(comps) + "\n" + pad + "]")
        if o.get("children"):
            kids = ",\n".join(obj(c, pad + "  ") for c in o["children"])
            parts.append('"children": [\n' + kids + "\n" + pad + "]")
        return pad + "{" + ", ".join(parts) + "}"

    return obj(template, "") + "\n"


def build(desc_path, resources):
    with open(desc_path, encoding="utf-8") as f:
        desc = json.load(f)
    if "online" in desc:
        # Online rooms keep no collectables, so the city needs no configuration of its own.
        city = City(desc, {})
        return desc["scene"], dump(city.scene()), city_meshes.city_files(city, desc["scene"])
    config_path = os.path.join(resources, "configs", "cities", f"city_{int(desc['cityId'])}.json")
    with open(config_path, encoding="utf-8") as f:
        config = json.load(f)
    if config.get("sceneName") != desc["scene"]:
        raise CityError(f"{config_path} names the scene '{config.get('sceneName')}', the description '{desc['scene']}'")
    tracks = []
    for path in sorted(glob.glob(os.path.join(resources, "configs", "tracks", "*.json"))):
        with open(path, encoding="utf-8") as f:
            track = json.load(f)
        if int(track.get("CityID", -1)) == int(desc["cityId"]):
            tracks.append(track)
    city = City(desc, config, tracks)
    return desc["scene"], dump(city.scene()), city_meshes.city_files(city, desc["scene"])


def main(argv):
    ap = argparse.ArgumentParser(description="Generate city scenes and the race templates from compact descriptions.")
    ap.add_argument("description", nargs="+", help="city description(s), e.g. tools/citygen/city_0.json")
    ap.add_argument("--resources", default=os.path.join(REPO, "resources"), help="the built-in resources folder")
    ap.add_argument("--out", help="output file (one description only; default resources/scenes/<scene>.json); "
                                  "the templates are then left alone")
    ap.add_argument("--check", action="store_true", help="write nothing; fail when a committed file is stale")
    args = ap.parse_args(argv)
    if args.out and len(args.description) != 1:
        ap.error("--out takes one description")
    outputs = []
    for path in args.description:
        try:
            scene, text, meshes = build(path, args.resources)
        except (CityError, KeyError, ValueError, OSError) as e:
            print(f"citygen: {path}: {e}", file=sys.stderr)
            return 2
        outputs.append((args.out or os.path.join(args.resources, "scenes", scene + ".json"), text, path))
        if not args.out:
            # The city's meshes go with its scene: the same footprints, the same description.
            for name, mesh_text in meshes.items():
                outputs.append((os.path.join(args.resources, name + ".gltf"), mesh_text, path))
    if not args.out:
        for name, template in race_templates().items():
            outputs.append((os.path.join(args.resources, "templates", name + ".json"), dump_template(template),
                            "the race templates"))
    stale = 0
    for out, text, source in outputs:
        if not meshgen.write_or_check(out, text, args.check):
            print(f"citygen: {out} is not what {source} generates", file=sys.stderr)
            stale += 1
        elif not args.check:
            print(f"citygen: wrote {out}")
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
