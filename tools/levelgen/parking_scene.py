"""The parking levels: a walled car park, one marked bay to drive into, and on the harder levels
narrower bays, parked cars beside it and barriers on the way.

Each level is a table entry below. Bays are given by their centre on the ground and their heading
(the way a car parked in them faces, in degrees: 0 along +z, 90 along +x). The spot's trigger
volume fills the back of the target bay, so a car counts as parked once it is well inside; nothing
else in the scene stands in that volume at the start (parked cars and barriers have no bodies and
sit in other bays), because anything that enters the volume wins.
"""
import math

from kit import *  # noqa: F401,F403
import hud
from scenes import CARS, PARKING, MENU, ad_service

BAY_LENGTH = 5.6
LINE = 0.14  # width of a painted line
SPOT_DEPTH = 1.6  # depth of the trigger volume at the back of the bay
ROUTE_SPEED = 18  # km/h the autopilot drives a car park at
ROUTE_REACH = 2.0  # metres at which it counts a point of its route as reached


def rotate(x, z, heading):
    """(x, z) in a bay's own frame (z along the bay) turned by `heading` into the world."""
    a = math.radians(heading)
    return (x * math.cos(a) + z * math.sin(a), -x * math.sin(a) + z * math.cos(a))


def at(centre, heading, x, z):
    dx, dz = rotate(x, z, heading)
    return [round(centre[0] + dx, 3), 0, round(centre[1] + dz, 3)]


def arc(start, heading, radius, turn, steps):
    """Waypoints along a circular arc that starts at `start` heading `heading` and turns by `turn`
    degrees (positive toward +x from +z) with this radius; the start itself is not included."""
    pts = []
    sign = 1 if turn > 0 else -1
    h0 = math.radians(heading)
    # The centre lies to the side the car turns to.
    cx = start[0] + sign * radius * math.cos(h0)
    cz = start[1] - sign * radius * math.sin(h0)
    for i in range(1, steps + 1):
        h = h0 + math.radians(turn) * i / steps
        pts.append((cx - sign * radius * math.cos(h), cz + sign * radius * math.sin(h)))
    return pts


# The levels, easiest first. Each entry:
#   rows: bay rows as (first bay centre (x, z), heading, bay width, number of bays, step direction)
#         where the step direction is the heading of the row's line of bays (90: the next bay is
#         one width further along +x)
#   target: (row, bay) of the marked bay
#   parked: (row, bay, style, paint) of the cars standing in other bays
#   obstacles: (kind, centre (x, z), yaw) with kind "barrier", "bollards" or "pillar"
#   route: the autopilot's waypoints from the start (0, 0) to the back of the marked bay
LEVELS = [
    dict(title="EASY START", hint="Drive into the green bay ahead",
         rows=[((-7.2, 26), 0, 3.6, 5, 90)], target=(0, 2), parked=[], obstacles=[],
         route=[(0, 6), (0, 16), (0, 24), (0, 27.8)]),
    dict(title="BETWEEN TWO CARS", hint="Squeeze in between the parked cars",
         rows=[((-6.4, 28), 0, 3.2, 5, 90)], target=(0, 3),
         parked=[(0, 0, "suv", "PaintBlack"), (0, 2, "sedan", "PaintWhite"),
                 (0, 4, "hatchback", "PaintBlue")],
         obstacles=[],
         route=[(0, 5), (1.2, 11), (3.2, 18), (3.2, 24), (3.2, 29.8)]),
    dict(title="AROUND THE BARRIER", hint="A barrier blocks the way: go round it",
         rows=[((-9.0, 30), 0, 3.0, 6, 90)], target=(0, 1),
         parked=[(0, 0, "pickup", "PaintWhite"), (0, 2, "sports", "PaintYellow"),
                 (0, 4, "sedan", "PaintGreen"), (0, 5, "suv", "PaintRed")],
         obstacles=[("barrier", (-0.5, 13), 0), ("barrier", (3.5, 13), 0), ("bollards", (-1.5, 21), 0)],
         route=[(0, 4), (-3.0, 8), (-6.0, 12), (-6.0, 20), (-6.0, 26), (-6.0, 31.8)]),
    dict(title="TURN INTO THE ROW", hint="Turn right into the bay between the cars",
         rows=[((9.0, 17.3), 90, 2.9, 6, 0), ((-9.5, 17.3), -90, 2.9, 6, 0)], target=(0, 3),
         parked=[(0, 0, "sedan", "PaintBlue"), (0, 2, "suv", "PaintWhite"),
                 (0, 4, "hatchback", "PaintRed"), (0, 5, "pickup", "PaintBlack"),
                 (1, 1, "sports", "PaintOrange"), (1, 3, "sedan", "PaintWhite"),
                 (1, 4, "suv", "PaintGreen")],
         obstacles=[("pillar", (-5.2, 12), 0), ("pillar", (-5.2, 30), 0)],
         route=[(-2.0, 4), (-2.0, 12)] + arc((-2.0, 18.0), 0, 8.0, 90, 6) + [(10.8, 26.0)]),
    dict(title="TIGHT CORNER", hint="Thread between the bollards, then turn left into the narrow bay",
         rows=[((-9.2, 20.6), -90, 2.6, 7, 0), ((9.2, 20.6), 90, 2.6, 7, 0)], target=(0, 4),
         parked=[(0, 0, "suv", "PaintBlack"), (0, 1, "sedan", "PaintWhite"),
                 (0, 3, "sports", "PaintRed"), (0, 5, "pickup", "PaintWhite"),
                 (0, 6, "hatchback", "PaintYellow"),
                 (1, 0, "sedan", "PaintGreen"), (1, 2, "suv", "PaintBlue"),
                 (1, 3, "hatchback", "PaintWhite"), (1, 5, "sports", "PaintPurple")],
         obstacles=[("bollards", (-3.0, 7), 90), ("bollards", (3.0, 15), 90), ("pillar", (4.6, 38), 0)],
         route=[(0, 4), (0, 12), (0, 18)] + arc((0, 23.4), 0, 7.6, -90, 6) + [(-11.0, 31.0)]),
]


def scenery_assets(s):
    s.material("Asphalt", "#3a3c41", texture="asphalt", gloss=0.15, scale=6)
    s.material("Line", "#f2f2ee", gloss=0.2)
    s.material("BayMark", "#1fbf5a", emissive="#0c5a26", gloss=0.2)
    s.material("Concrete", "#9c9a94", texture="concrete", gloss=0.1, scale=2)
    s.material("Barrier", "#e8492b", texture="stripes", gloss=0.3, scale=1)
    s.material("Bollard", "#f2b705", emissive="#3a2a00", gloss=0.4)
    s.material("Pillar", "#c8c4bb", texture="concrete", gloss=0.1)
    s.material("Grass", "#4f7d3a", texture="grass", gloss=0.05, scale=6)
    s.material("BuildingA", "#c7b8a1", texture="windows", gloss=0.2)
    s.material("BuildingB", "#8fa3b8", texture="windows", gloss=0.3)
    s.material("Roof", "#4a4d52", gloss=0.1)
    s.material("Pole", "#50545b", gloss=0.5, metallic=0.5)
    s.material("Lamp", "#fff6c8", emissive="#fff1a8", gloss=0.0)
    s.mesh("LotGround", "plane", size=[96, 1, 96])
    s.mesh("GrassGround", "plane", size=[400, 1, 400])
    s.mesh("LineSide", "box", size=[LINE, 0.02, BAY_LENGTH])
    s.mesh("Wall", "box", size=[96, 1.0, 0.5])
    s.mesh("WallSide", "box", size=[0.5, 1.0, 96])
    s.mesh("BarrierMesh", "box", size=[3.6, 1.0, 0.5])
    s.mesh("BollardMesh", "cylinder", radius=0.14, height=0.9, segments=16)
    s.mesh("PillarMesh", "box", size=[0.8, 4.0, 0.8])
    s.mesh("PoleMesh", "cylinder", radius=0.09, height=6, segments=10)
    s.mesh("LampMesh", "box", size=[0.8, 0.2, 0.4])
    s.mesh("Tower", "building", size=[18, 30, 14])
    s.mesh("Block", "building", size=[24, 14, 16])


def bay_centre(row, i):
    (x0, z0), heading, width, count, step = row
    dx, dz = math.sin(math.radians(step)) * width * i, math.cos(math.radians(step)) * width * i
    return (round(x0 + dx, 3), round(z0 + dz, 3))


def row_lines(name, row):
    """The painted lines of a row of bays: a separator at each side of each bay and the back line
    of the row, as one object per line so that the layout reads in the scene tree."""
    (x0, z0), heading, width, count, step = row
    kids = []
    for i in range(count + 1):
        # Separators lie half a bay width either side of each centre.
        c = bay_centre(row, i - 0.5)
        kids.append(obj("Line%d" % i, pos=[c[0], 0.011, c[1]], rot=[0, heading, 0],
                        comps=[renderer("LineSide", material="Line", static=True, shadows=False)]))
    # The back line closes the row at the far end of the bays.
    first = bay_centre(row, -0.5)
    last = bay_centre(row, count - 0.5)
    mid = ((first[0] + last[0]) / 2, (first[1] + last[1]) / 2)
    back = at(mid, heading, 0, BAY_LENGTH / 2)
    length = width * count + LINE
    kids.append(obj("Back", pos=[back[0], 0.011, back[2]], rot=[0, step, 0],
                    comps=[renderer("LineSide", material="Line", static=True, shadows=False)],
                    scale=[1, 1, round(length / BAY_LENGTH, 4)]))
    return obj(name, children=kids)


def parked_car(name, centre, heading, style, paint):
    """A car left in a bay: its body and wheels, and a solid box with no body, so that it stops the
    player's car and never moves into another bay."""
    length, width = CAR_DIMS[style][0], CAR_DIMS[style][1]
    return obj(name, pos=[centre[0], 0, centre[1]], rot=[0, heading, 0], comps=[
        comp("BoxCollider", size=[round(width, 3), 1.4, round(length, 3)], center=[0, 0.75, 0]),
    ], children=car_model(style, paint, "RimSilver", painted=False, parked=True))


def obstacle(kind, centre, yaw, n):
    if kind == "barrier":
        return obj("Barrier%d" % n, pos=[centre[0], 0.5, centre[1]], rot=[0, yaw, 0], comps=[
            renderer("BarrierMesh", material="Barrier"),
            comp("BoxCollider", size=[3.6, 1.0, 0.5])])
    if kind == "pillar":
        return obj("Pillar%d" % n, pos=[centre[0], 2.0, centre[1]], comps=[
            renderer("PillarMesh", material="Pillar"),
            comp("BoxCollider", size=[0.8, 4.0, 0.8])])
    # A line of five bollards across `yaw`, 0.9 m apart.
    bollards = []
    for k in range(5):
        x, z = rotate((k - 2) * 0.9, 0, yaw)
        bollards.append(obj("Bollard%d" % k, pos=[round(x, 3), 0, round(z, 3)], comps=[
            renderer("BollardMesh", material="Bollard"),
            comp("CapsuleCollider", radius=0.14, height=0.9, center=[0, 0.45, 0])]))
    return obj("Bollards%d" % n, pos=[centre[0], 0, centre[1]], children=bollards)


def lot(s):
    kids = [
        obj("Grass", pos=[0, -0.02, 30], comps=[renderer("GrassGround", material="Grass", static=True,
                                                          shadows=False)]),
        obj("Ground", pos=[0, 0, 30], comps=[
            renderer("LotGround", material="Asphalt", static=True, shadows=False),
            comp("BoxCollider", size=[110, 1, 110], center=[0, -0.5, 0])]),
    ]
    for name, pos, mesh in (("WallNorth", [0, 0.5, 78], "Wall"), ("WallSouth", [0, 0.5, -18], "Wall"),
                            ("WallEast", [48, 0.5, 30], "WallSide"),
                            ("WallWest", [-48, 0.5, 30], "WallSide")):
        size = [96, 1.0, 0.5] if mesh == "Wall" else [0.5, 1.0, 96]
        kids.append(obj(name, pos=pos, comps=[renderer(mesh, material="Concrete", static=True),
                                              comp("BoxCollider", size=size)]))
    for i, (x, z) in enumerate(((-20, -6), (20, -6), (-20, 40), (20, 40), (0, 66))):
        kids.append(obj("Lamp%d" % i, pos=[x, 0, z], children=[
            obj("Pole", comps=[renderer("PoleMesh", material="Pole")]),
            obj("Head", pos=[0, 6, 0], comps=[renderer("LampMesh", material="Lamp", shadows=False)]),
        ]))
    for i, (x, z, mesh, mat) in enumerate(((-70, 20, "Tower", "BuildingB"), (70, 0, "Block", "BuildingA"),
                                           (66, 50, "Tower", "BuildingA"), (-62, 70, "Block", "BuildingB"),
                                           (0, 110, "Tower", "BuildingB"))):
        kids.append(obj("Building%d" % i, pos=[x, 0, z],
                        comps=[renderer(mesh, materials=[mat, "Roof", "Trim"])]))
    return obj("Lot", children=kids)


def spot(level, number):
    """The marked bay: a green mark with a floating P, and the trigger volume with ParkComplete at
    the back of the bay."""
    row = level["rows"][level["target"][0]]
    heading, width = row[1], row[2]
    centre = bay_centre(row, level["target"][1])
    trigger_z = BAY_LENGTH / 2 - SPOT_DEPTH / 2 - 0.15
    return obj("ParkingSpot", pos=[centre[0], 0, centre[1]], rot=[0, heading, 0], children=[
        obj("Mark", pos=[0, 0.012, 0], scale=[round((width - 2 * LINE) / LINE, 3), 1, 1],
            comps=[renderer("LineSide", material="BayMark", static=True, shadows=False)]),
        obj("Sign", pos=[0, 0, 0], comps=[comp("Text3D", text="P", colour=hexcol("#2ecc71"), height=1.6,
                                                offset=[0, 2.6, 0], maxDistance=200)]),
        obj("Volume", pos=[0, 0, round(trigger_z, 3)], comps=[
            comp("BoxCollider", isTrigger=True, size=[round(width - 0.5, 3), 2.0, SPOT_DEPTH],
                 center=[0, 1.0, 0]),
            comp("ParkComplete", ParkWinPanel="/Canvas/WinPanel")]),
    ])


def win_panel(number):
    last = number == len(LEVELS)
    box = [
        label("Title", "PARKED!", rect((0.5, 0.14), size=(900, 130)), size=110, colour="#2ecc71"),
        label("Level", ("ALL PARKING LEVELS DONE" if last else "LEVEL %d COMPLETE" % number),
              rect((0.5, 0.3), size=(1000, 70)), size=48),
        label("Hint", ("You are a parking master." if last else
                       "Level %d is open in the parking list." % (number + 1)),
              rect((0.5, 0.41), size=(1000, 60)), size=34, bold=False, colour="#d6e4ff"),
    ]
    # The way on: the next level, or after the last one the menu (and the first level again).
    if last:
        box.append(button("Next", "MAIN MENU", rect((0.5, 0.6), size=(640, 130)),
                          on_click=[hud.M + ".Quit(%d)" % MENU], colour="#1f9d4c", size=56))
    else:
        box.append(button("Next", "NEXT LEVEL", rect((0.5, 0.6), size=(640, 130)),
                          on_click=[hud.M + ".Quit(%d)" % PARKING[number]], colour="#1f9d4c",
                          size=56))
    box += [
        button("Restart", "PLAY AGAIN", rect((0.3, 0.85), size=(440, 110)),
               on_click=[hud.M + ".RestartScene"], colour="#d68910", size=44),
        button("Leave", "LEVEL 1" if last else "MAIN MENU", rect((0.7, 0.85), size=(440, 110)),
               on_click=[hud.M + ".Quit(%d)" % (PARKING[0] if last else MENU)],
               colour="#2471a3" if last else "#c0392b", size=44),
    ]
    return panel("WinPanel", active=False, colour="#050a14", alpha=0.6, radius=0, children=[
        panel("Box", colour="#142036", alpha=0.97, r=rect((0.5, 0.5), size=(1160, 780)),
              border="#2ecc71", children=box)])


def level_caption(level, number):
    # Between the steering buttons and the brake, mirrored or not: the longest hint is shrunk to
    # the box rather than the box widened under a control.
    return panel("Caption", colour="#0b1220", alpha=0.7, blocks=False,
                 r=rect((0.5, 1), pos=(0, -190), size=(840, 130), pivot=(0.5, 1)), children=[
                     label("Title", "PARKING %d  -  %s" % (number, level["title"]),
                           rect((0.5, 0.3), size=(820, 60)), size=44, colour="#ffb21e", fit=True),
                     label("Hint", level["hint"], rect((0.5, 0.72), size=(820, 50)), size=32,
                           bold=False, fit=True),
                 ])


def build(number):
    """Parking level `number` (1 to 5), at scene index PARKING[number - 1]."""
    level = LEVELS[number - 1]
    s = Scene("Parking %d" % number)
    standard_assets(s)
    scenery_assets(s)
    s.add(ad_service())
    s.add(sun(direction=(-0.5, -1.0, 0.3)))
    s.add(sky(s, fog_start=80, fog_end=400))
    cars = ["/Car%d" % i for i in range(4)]
    s.add(obj("Camera", pos=[0, 5, -8], comps=[
        comp("Camera", fov=60, far=700),
        comp("ChaseCamera", targets=cars, distance=8.5, height=4.2, lookAhead=3, lookHeight=0.6)]))

    settings = hud.manager_settings(cars)
    # No crash in a car park: the continue button and its usage line belong to the highways.
    del settings["RewardedAdButton"], settings["RewardedUsage"]
    s.add(obj("Level", comps=[comp("CityManager", **settings),
                              comp("PlayerTime", timerText="/Canvas/ClockBox/Clock"),
                              comp("ObjectCloseTimer", CloseTime=6, Panel="/Canvas/Caption",
                                   CloseTheObject=True)],
              children=hud.level_sounds()[:1]))

    s.add(lot(s))
    for r, row in enumerate(level["rows"]):
        s.add(row_lines("Row%d" % r, row))
    for n, (r, i, style, paint) in enumerate(level["parked"]):
        assert (r, i) != tuple(level["target"]), "a parked car in the marked bay"
        row = level["rows"][r]
        s.add(parked_car("ParkedCar%d" % n, bay_centre(row, i), row[1], style, paint))
    for n, (kind, centre, yaw) in enumerate(level["obstacles"]):
        s.add(obstacle(kind, centre, yaw, n))
    s.add(spot(level, number))

    # The autopilot's way in: unhurried on the straights, slower on the turns, and to a stop on
    # the last point, which lies in the spot's volume.
    points = level["route"]
    s.add(obj("AutopilotRoute", children=[
        obj("Waypoint%d" % k, pos=[round(x, 3), 0, round(z, 3)], comps=[comp(
            "RoutePoint", speed=ROUTE_SPEED if k + 1 < len(points) else ROUTE_SPEED / 2,
            reach=ROUTE_REACH if k + 1 < len(points) else 1.0)])
        for k, (x, z) in enumerate(points)]))

    s.add(canvas(hud.top_bar() + [level_caption(level, number), hud.driving_controls(),
                                  hud.resume_panel(), hud.pause_panel(), win_panel(number),
                                  hud.loading_panel(), hud.fade_overlay()]))
    for i, (style, paint, rim, setup) in enumerate(CARS):
        name = "Car%d" % i
        s.add(drivable_car(name, "/" + name, style, paint, rim, [0, 0, 0], setup))
    return s
