"""Pieces shared by the drift courses and the races: the ground, roads laid along a path, cones,
barriers, the player's cars, the bot's route and the level's common objects and HUD."""
import math

from kit import *  # noqa: F401,F403
import hud
from scenes import CARS, ad_service

ROAD_LANES = 2
ROAD_LANE_WIDTH = 5.0
ROAD_HALF = ROAD_LANES * ROAD_LANE_WIDTH / 2 + 0.6  # with the kerbs


def course_assets(s):
    s.material("Asphalt", "#3b3d42", texture="asphalt", gloss=0.15, scale=4)
    s.material("PadAsphalt", "#45474d", texture="asphalt", gloss=0.15, scale=8)
    s.material("Marking", "#f2f2f0", gloss=0.2)
    s.material("Kerb", "#a7a9ad", gloss=0.1)
    s.material("Grass", "#4f7d3a", texture="grass", gloss=0.05, scale=10)
    s.material("ConeOrange", "#f26b0f", gloss=0.5)
    s.material("ConeWhite", "#f4f4f0", gloss=0.5)
    s.material("Barrier", "#d8dbe0", texture="stripes", gloss=0.4, scale=1)
    s.material("BarrierRed", "#c0392b", gloss=0.4)
    s.material("Checker", "#f0f0f0", texture="checker", gloss=0.2, scale=2)
    s.material("Gantry", "#2d3440", gloss=0.5, metallic=0.5)
    s.material("BannerBlue", "#1f4fc0", emissive="#0c1e48", gloss=0.3)
    s.material("BuildingA", "#c7b8a1", texture="windows", gloss=0.2)
    s.material("BuildingB", "#8fa3b8", texture="windows", gloss=0.3)
    s.material("Roof", "#4a4d52", gloss=0.1)
    s.mesh("ConeBase", "box", size=[0.5, 0.05, 0.5])
    s.mesh("ConeLow", "cylinder", radius=0.2, height=0.25, segments=12)
    s.mesh("ConeMid", "cylinder", radius=0.14, height=0.22, segments=12)
    s.mesh("ConeTop", "cylinder", radius=0.07, height=0.2, segments=12)
    s.mesh("Tower", "building", size=[16, 30, 14])
    s.mesh("Block", "building", size=[22, 14, 18])
    s.clip("SkidClip", "skid")


def ground(s, size=700):
    """Grass to the horizon and one flat ground body under everything."""
    s.mesh("GroundPlane", "plane", size=[size, 1, size])
    return obj("Ground", children=[
        obj("Grass", pos=[0, -0.03, 0], comps=[renderer("GroundPlane", material="Grass", static=True,
                                                        shadows=False)]),
        obj("Body", pos=[0, -0.5, 0], comps=[comp("BoxCollider", size=[size, 1, size])]),
    ])


def paved_area(s, name, width, length, pos):
    mesh = s.mesh("Pad_%dx%d" % (width, length), "plane", size=[width, 1, length])
    return obj(name, pos=[pos[0], -0.01, pos[1]],
               comps=[renderer(mesh, material="PadAsphalt", static=True, shadows=False)])


def heading(a, b):
    """Degrees about the vertical from +z toward +x, for travel from a to b (x, z pairs)."""
    return math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))


def offset_path(points, offset, closed):
    """The path moved `offset` metres to the right of its direction of travel (left if negative),
    mitring at the bends."""
    n = len(points)
    out = []
    for i, p in enumerate(points):
        dirs = []
        if closed or i > 0:
            a = points[i - 1]
            dirs.append((p[0] - a[0], p[1] - a[1]))
        if closed or i < n - 1:
            b = points[(i + 1) % n]
            dirs.append((b[0] - p[0], b[1] - p[1]))
        nx = nz = 0.0
        for dx, dz in dirs:
            length = math.hypot(dx, dz)
            nx += dz / length
            nz += -dx / length
        length = math.hypot(nx, nz)
        # Keep the lane width through the bend: the mitre is longer than the offset.
        cos_half = length / len(dirs)
        k = offset / max(cos_half, 0.5) / length
        out.append((round(p[0] + nx * k, 2), round(p[1] + nz * k, 2)))
    return out


def fillet(points, radius, step_degrees=30):
    """The open path with each bend rounded off by an arc of `radius` metres, as points."""
    out = [points[0]]
    for i in range(1, len(points) - 1):
        p, a, b = points[i], points[i - 1], points[i + 1]
        din = (p[0] - a[0], p[1] - a[1])
        dout = (b[0] - p[0], b[1] - p[1])
        lin, lout = math.hypot(*din), math.hypot(*dout)
        ux, uz = din[0] / lin, din[1] / lin
        vx, vz = dout[0] / lout, dout[1] / lout
        turn = math.acos(max(-1.0, min(1.0, ux * vx + uz * vz)))
        if turn < math.radians(3):
            out.append(p)
            continue
        t = min(radius * math.tan(turn / 2), lin / 2, lout / 2)
        r = t / math.tan(turn / 2)
        start = (p[0] - ux * t, p[1] - uz * t)
        side = 1 if ux * vz - uz * vx < 0 else -1  # +1: the bend turns right
        # The arc's centre lies `r` to the inside of the incoming direction.
        cx, cz = start[0] + side * uz * r, start[1] - side * ux * r
        n = max(2, int(math.ceil(math.degrees(turn) / step_degrees)))
        a0 = math.atan2(start[0] - cx, start[1] - cz)
        for k in range(n + 1):
            ang = a0 + side * turn * k / n
            out.append((round(cx + r * math.sin(ang), 2), round(cz + r * math.cos(ang), 2)))
    out.append(points[-1])
    return out


def walls(s, name, points, closed=False, gap=0.9):
    """Crash barriers along both edges of a road laid on `points`, continuous through the bends;
    an open road is closed off at both ends too."""
    kids = []
    for side, label_ in ((1, "Right"), (-1, "Left")):
        edge = offset_path(points, side * (ROAD_HALF + gap), closed)
        legs = list(zip(edge, edge[1:] + edge[:1] if closed else edge[1:]))
        for i, (a, b) in enumerate(legs):
            kids.append(barrier(s, "%s%d" % (label_, i + 1), a, b))
    if not closed:
        right = offset_path(points, ROAD_HALF + gap, False)
        left = offset_path(points, -(ROAD_HALF + gap), False)
        kids.append(barrier(s, "StartEnd", left[0], right[0]))
        kids.append(barrier(s, "FarEnd", left[-1], right[-1]))
    return obj(name, children=kids)


def road_path(s, name, points, closed=False):
    """Straight road pieces from point to point (x, z pairs) with a round pad at every bend."""
    kids = []
    legs = list(zip(points, points[1:] + points[:1] if closed else points[1:]))
    s.mesh("Bend", "cylinder", radius=ROAD_HALF + 0.4, height=0.02, segments=40)
    for i, (a, b) in enumerate(legs):
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        mesh = s.mesh("Road_%d" % round(length), "road", lanes=ROAD_LANES, laneWidth=ROAD_LANE_WIDTH,
                      length=round(length), sidewalk=0.6)
        kids.append(obj("Leg%d" % (i + 1), pos=[(a[0] + b[0]) / 2, 0, (a[1] + b[1]) / 2],
                        rot=[0, round(heading(a, b), 2), 0],
                        comps=[renderer(mesh, materials=["Asphalt", "Marking", "Kerb"], static=True,
                                        shadows=False)]))
    for i, p in enumerate(points):
        kids.append(obj("Bend%d" % (i + 1), pos=[p[0], -0.015, p[1]],
                        comps=[renderer("Bend", material="Asphalt", static=True, shadows=False)]))
    return obj(name, children=kids)


def cone(name, x, z):
    """A traffic cone light enough to be knocked over."""
    return obj(name, pos=[x, 0, z], comps=[
        comp("Rigidbody", mass=3),
        comp("BoxCollider", size=[0.45, 0.7, 0.45], center=[0, 0.35, 0]),
    ], children=[
        obj("Base", pos=[0, 0.025, 0], comps=[renderer("ConeBase", material="ConeOrange")]),
        obj("Low", pos=[0, 0.175, 0], comps=[renderer("ConeLow", material="ConeOrange")]),
        obj("Mid", pos=[0, 0.41, 0], comps=[renderer("ConeMid", material="ConeWhite")]),
        obj("Top", pos=[0, 0.62, 0], comps=[renderer("ConeTop", material="ConeOrange")]),
    ])


def cone_line(prefix, a, b, spacing=4.0):
    """Cones from a to b (x, z pairs), about `spacing` metres apart."""
    n = max(1, int(math.hypot(b[0] - a[0], b[1] - a[1]) // spacing))
    return [cone("%s%d" % (prefix, i + 1), round(a[0] + (b[0] - a[0]) * i / n, 2),
                 round(a[1] + (b[1] - a[1]) * i / n, 2)) for i in range(n + 1)]


def cone_ring(prefix, centre, radius, count):
    return [cone("%s%d" % (prefix, i + 1), round(centre[0] + radius * math.sin(2 * math.pi * i / count), 2),
                 round(centre[1] + radius * math.cos(2 * math.pi * i / count), 2)) for i in range(count)]


def barrier(s, name, a, b):
    """A striped crash barrier from a to b (x, z pairs) with a solid body."""
    length = math.hypot(b[0] - a[0], b[1] - a[1])
    mesh = s.mesh("Barrier_%d" % round(length), "box", size=[0.5, 0.9, round(length, 2)])
    return obj(name, pos=[(a[0] + b[0]) / 2, 0.45, (a[1] + b[1]) / 2], rot=[0, round(heading(a, b), 2), 0],
               comps=[renderer(mesh, material="Barrier", static=True),
                      comp("BoxCollider", size=[0.5, 0.9, round(length, 2)])])


def buildings(points):
    """A few buildings standing at these (x, z) places, for a skyline around the course."""
    kinds = [("Tower", "BuildingB"), ("Block", "BuildingA")]
    return obj("Buildings", children=[
        obj("Building%d" % (i + 1), pos=[x, 0, z], comps=[renderer(kinds[i % 2][0],
                                                                   materials=[kinds[i % 2][1], "Roof", "Trim"],
                                                                   static=True)])
        for i, (x, z) in enumerate(points)])


def line_across(s, name, at, yaw, width, material="Checker", depth=1.6):
    mesh = s.mesh("Line_%dx%s" % (round(width), str(depth).replace(".", "_")), "box",
                  size=[width, 0.02, depth])
    return obj(name, pos=[at[0], 0.012, at[1]], rot=[0, yaw, 0],
               comps=[renderer(mesh, material=material, shadows=False)])


def gantry(s, name, at, yaw, width, text_mat="BannerBlue"):
    """Two posts and a banner over the road."""
    s.mesh("GantryPost", "box", size=[0.4, 5.2, 0.4])
    mesh = s.mesh("Banner_%d" % round(width), "box", size=[width + 0.8, 1.2, 0.3])
    return obj(name, pos=[at[0], 0, at[1]], rot=[0, yaw, 0], children=[
        obj("PostL", pos=[-width / 2, 2.6, 0], comps=[renderer("GantryPost", material="Gantry")]),
        obj("PostR", pos=[width / 2, 2.6, 0], comps=[renderer("GantryPost", material="Gantry")]),
        obj("Banner", pos=[0, 5.0, 0], comps=[renderer(mesh, material=text_mat)]),
    ])


def route(points, speeds, reach=6, wait=0, last_reach=3, drift=()):
    """The bot's route: points (x, z) in order with a speed (km/h) toward each; the points whose
    index is in `drift` are driven into with a drift."""
    kids = []
    for i, ((x, z), v) in enumerate(zip(points, speeds)):
        settings = dict(speed=v, reach=last_reach if i == len(points) - 1 else reach)
        if i in drift:
            settings["drift"] = True
        if i == 0 and wait:
            settings["wait"] = wait
        kids.append(obj("P%02d" % (i + 1), pos=[x, 0, z], comps=[comp("RoutePoint", **settings)]))
    return obj("AutopilotRoute", children=kids)


def player_cars(at, yaw, collider_name=None):
    """The four cars of the game at one start place, facing `yaw`. With `collider_name` each car's
    body collider sits on a child object of that name (the opponent race's finish looks for a
    collider on an object named "Player")."""
    cars = []
    for i, (style, paint, rim, setup) in enumerate(CARS):
        name = "Car%d" % i
        car = drivable_car(name, "/" + name, style, paint, rim, [at[0], 0, at[1]], setup)
        car["rotation"] = [0, yaw, 0]
        if collider_name:
            box = next(c for c in car["components"] if c["type"] == "BoxCollider")
            car["components"].remove(box)
            car["children"].append(obj(collider_name, comps=[box]))
        cars.append(car)
    return cars


CAR_PATHS = ["/Car%d" % i for i in range(4)]


def level(s, level_comps=(), hud_boxes=(), panels=(), ad_breaks=True, distance=False):
    """The level manager with the clock, the camera, the lights and the in-car HUD; `hud_boxes`
    go on the screen beside the clock, `panels` above the driving controls."""
    s.add(ad_service())
    s.add(sun(direction=(-0.5, -1.0, 0.4)))
    s.add(sky(s, fog_start=120, fog_end=650))
    s.add(obj("Camera", pos=[0, 3, -6], comps=[comp("Camera", fov=62, far=900),
                                              comp("ChaseCamera", targets=CAR_PATHS)]))
    settings = hud.manager_settings(CAR_PATHS)
    settings["EnableAdBreaks"] = ad_breaks
    settings["RewardedAdButton"] = None
    settings["RewardedUsage"] = None
    top = [w for w in hud.top_bar() if distance or w["name"] != "DistanceBox"]
    if not distance:
        settings["distanceText"] = None
    s.add(obj("Level", comps=[comp("CityManager", **settings),
                              comp("PlayerTime", timerText="/Canvas/ClockBox/Clock")] + list(level_comps),
              children=hud.level_sounds()))
    s.add(canvas(top + list(hud_boxes) + [hud.driving_controls()] + list(panels) +
                 [hud.resume_panel(), hud.pause_panel(), hud.loading_panel(), hud.fade_overlay()]))


def info_box(name, caption, text, r, label_name="Value", size=62, colour="#ffffff", active=True,
             width=380):
    return panel(name, colour="#0b1220", alpha=0.6, blocks=False, active=active, r=r, children=[
        label("Caption", caption, rect((0.5, 0.24), size=(width - 20, 40)), size=28, colour="#ffb21e"),
        label(label_name, text, rect((0.5, 0.64), size=(width - 20, 80)), size=size, colour=colour),
    ])


def result_panel(name, title, colour, lines, active=False):
    """A result card over the level: a title, lines of (name, text, size, colour), and the way on:
    play again or back to the menu."""
    kids = [label("Title", title, rect((0.5, 0.14), size=(1000, 130)), size=110, colour=colour)]
    for i, (lname, text, size, lcolour) in enumerate(lines):
        kids.append(label(lname, text, rect((0.5, 0.34 + i * 0.14), size=(1000, 90)), size=size,
                          colour=lcolour))
    kids += [
        button("Restart", "PLAY AGAIN", rect((0.3, 0.84), size=(440, 120)),
               on_click=[hud.M + ".RestartScene"], colour="#d68910", size=46),
        button("Leave", "MAIN MENU", rect((0.7, 0.84), size=(440, 120)),
               on_click=[hud.M + ".Quit(1)"], colour="#1f7ae0", size=46),
    ]
    return panel(name, active=active, colour="#050a14", alpha=0.6, radius=0, children=[
        panel("Box", colour="#142036", alpha=0.97, r=rect((0.5, 0.5), size=(1160, 760)), border=colour,
              children=kids)])
