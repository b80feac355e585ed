"""The two drift courses: a wide paved square with cone islands and bends, one scoring drift
points (DriftControl), one paying drifts out as coins (DriftPointScriptNormal)."""
import math

from kit import *  # noqa: F401,F403
import course

PAD = (170, 200)
PAD_CENTRE = (0, 65)
ISLANDS = [(0, 15), (0, 115)]  # the two bends the course loops round
LOOP_RADIUS = 19


def loop_points():
    """One lap round both islands, anticlockwise seen from above, as (x, z) points."""
    pts = []
    for centre, start, end in ((ISLANDS[1], 180, 0), (ISLANDS[0], 0, -180)):
        for k in range(5):
            a = math.radians(start + (end - start) * k / 4)
            pts.append((round(centre[0] - LOOP_RADIUS * math.cos(a), 1),
                        round(centre[1] + LOOP_RADIUS * math.sin(a), 1)))
    return pts


def course_objects(s):
    objs = [course.ground(s), course.paved_area(s, "Pad", PAD[0], PAD[1], PAD_CENTRE)]
    cones = []
    for n, c in enumerate(ISLANDS):
        cones += course.cone_ring("Island%dCone" % (n + 1), c, 6, 12)
    # Gates on the straights and the pad's edge, marked out in cones.
    cones += course.cone_line("LeftGateCone", (-LOOP_RADIUS - 7, 50), (-LOOP_RADIUS - 7, 80), 5)
    cones += course.cone_line("RightGateCone", (LOOP_RADIUS + 7, 50), (LOOP_RADIUS + 7, 80), 5)
    cones += course.cone_line("MidCone", (-5, 65), (5, 65), 5)
    objs.append(obj("Cones", children=cones))
    half_w, half_l = PAD[0] / 2, PAD[1] / 2
    cx, cz = PAD_CENTRE
    corners = [(cx - half_w, cz - half_l), (cx + half_w, cz - half_l), (cx + half_w, cz + half_l),
               (cx - half_w, cz + half_l)]
    objs.append(obj("Barriers", children=[
        course.barrier(s, "Barrier%d" % (i + 1), a, b)
        for i, (a, b) in enumerate(zip(corners, corners[1:] + corners[:1]))]))
    objs.append(course.buildings([(-130, 40), (-120, 120), (125, 20), (130, 110), (20, 170), (-60, -80),
                                  (70, -75)]))
    return objs


def drift_route():
    lap = loop_points()  # up the right, round the far island, down the left, round the near one
    pts = [(12, -10), (19, 20)] + lap + lap + [(13.4, 1.6), (19, 15), (19, 30)]
    speeds = [45, 70] + [75] * (2 * len(lap)) + [50, 40, 20]
    bends = [i for i, p in enumerate(pts) if i >= 2 and abs(p[0]) < 18]
    return course.route(pts, speeds, reach=7, drift=bends)


def drift_hud(total_caption):
    return [
        course.info_box("TotalBox", total_caption, "0", rect((0, 0), pos=(30, 30), size=(380, 150)),
                        label_name="Total"),
        label("Score", "x0", rect((0.5, 0), pos=(0, 200), size=(600, 100), pivot=(0.5, 0)), size=84,
              colour="#ffb21e"),
        label("DriftText", "DRIFT!", rect((0.5, 0), pos=(0, 300), size=(600, 90), pivot=(0.5, 0)),
              size=70, colour="#2ecc71", active=False),
    ]


def build_points():
    s = Scene("Drift points")
    standard_assets(s)
    course.course_assets(s)
    for o in course_objects(s):
        s.add(o)
    s.add(drift_route())
    speed_box = panel("SpeedBox", colour="#0b1220", alpha=0.6, blocks=False, active=False,
                      r=rect((1, 0), pos=(-30, 190), size=(330, 170)), children=[
                          label("Caption", "SPEED", rect((0.5, 0.18), size=(300, 40)), size=28,
                                colour="#ffb21e"),
                          label("Now", "0 KM/H", rect((0.5, 0.5), size=(300, 70)), size=54),
                          label("Best", "0 KM/H", rect((0.5, 0.82), size=(300, 40)), size=30,
                                colour="#d6e4ff"),
                      ])
    drift = comp("DriftControl", DriftPoints="/Canvas/Score", DriftText="/Canvas/DriftText",
                 TotalPointsText="/Canvas/TotalBox/Total", DriftPointSound="/Level/DriftSound",
                 SpeedTrigger="/Canvas/SpeedBox", SpeedDisplay="/Canvas/SpeedBox/Now",
                 HighestSpeedText="/Canvas/SpeedBox/Best", SpeedTrackerOn=50)
    course.level(s, level_comps=[drift], hud_boxes=drift_hud("DRIFT POINTS") + [speed_box])
    add_drift_sound(s)
    for car in course.player_cars((0, -30), 0):
        s.add(car)
    return s


def build_coins():
    s = Scene("Drift coins")
    standard_assets(s)
    course.course_assets(s)
    for o in course_objects(s):
        s.add(o)
    s.add(drift_route())
    drift = comp("DriftPointScriptNormal", Use3DText=False, DriftPoints="/Canvas/Score",
                 DriftScoreMultiplier=2, DriftText="/Canvas/DriftText",
                 TotalPointsText="/Canvas/TotalBox/Total", DriftPointSound="/Level/DriftSound")
    course.level(s, level_comps=[drift], hud_boxes=drift_hud("COINS") + [
        label("Hint", "DRIFTS OVER 10 PAY COINS", rect((0, 0), pos=(40, 190), size=(520, 44)),
              size=26, colour="#d6e4ff", align="left")])
    add_drift_sound(s)
    for car in course.player_cars((0, -30), 0):
        s.add(car)
    return s


def add_drift_sound(s):
    level = next(o for o in s.objects if o["name"] == "Level")
    level["children"].append(obj("DriftSound", active=False, comps=[
        comp("AudioSource", clip="SkidClip", loop=True, volume=0.7, playOnActivate=True)]))
