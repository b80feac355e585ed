"""The races: one against an opponent car round a closed road, and three against the clock on
roads of their own."""
import math

from kit import *  # noqa: F401,F403
import course
import hud

LANE_OFFSET = course.ROAD_LANE_WIDTH / 2

# The opponent race's circuit, driven clockwise seen from above; the finish line lies across the
# first leg just behind the starting grid, so a race is one lap.
CIRCUIT = [(0, -10), (0, 50), (10, 72), (32, 82), (68, 82), (90, 72), (100, 50), (100, -10),
           (90, -32), (68, -42), (32, -42), (10, -32)]
FINISH_Z = -5
GRID_Z = 6
CLOSE_TIME = 3

# The timed races: route, time limit (s), reward (coins). RaceIndex is the position in this list.
TIMED = [
    ("Timed race 1", [(0, 0), (0, 150), (110, 150)], 35, 1000),
    ("Timed race 2", [(0, 0), (0, 90), (60, 125), (60, 215), (0, 250)], 42, 2000),
    ("Timed race 3", [(0, 0), (0, 80), (-55, 115), (-55, 190), (15, 230), (95, 195), (95, 115)], 55,
     3000),
]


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


def finish_parts(s, name, at, yaw, width):
    """The finish line on the road and its banner; the trigger goes on a separate object."""
    return [course.line_across(s, name + "Line", at, yaw, width),
            course.gantry(s, name + "Gantry", at, yaw, width + 2, text_mat="BannerBlue")]


def result_box(name, title, colour, timer_name, extra=(), active=False):
    lines = [(timer_name, "Time: 00:00", 64, "#ffffff")] if timer_name else []
    return course.result_panel(name, title, colour, lines + list(extra), active=active)


# The opponent race --------------------------------------------------------------------------

def build_opponent():
    s = Scene("Opponent race")
    standard_assets(s)
    course.course_assets(s)
    s.add(course.ground(s))
    s.add(course.road_path(s, "Circuit", CIRCUIT, closed=True))
    for o in finish_parts(s, "Finish", (0, FINISH_Z), 0, 2 * course.ROAD_HALF):
        s.add(o)
    s.add(course.line_across(s, "GridLine", (0, GRID_Z - 3), 0, 2 * course.ROAD_HALF, material="Marking",
                             depth=0.4))
    s.add(course.buildings([(-45, 20), (-40, 90), (50, 20), (150, 30), (145, -70), (40, 130), (-30, -70)]))

    inside = offset_path(CIRCUIT, LANE_OFFSET, closed=True)
    outside = offset_path(CIRCUIT, -LANE_OFFSET, closed=True)
    # Both go once round from the end of the first leg and on over the finish line.
    rival_points = inside[1:] + [inside[0], (LANE_OFFSET, FINISH_Z + 12)]
    bot_points = outside[1:] + [outside[0], (-LANE_OFFSET, FINISH_Z + 2), (-LANE_OFFSET, FINISH_Z + 14)]
    s.add(obj("OpponentRoute", children=[obj("W%02d" % (i + 1), pos=[x, 0, z])
                                         for i, (x, z) in enumerate(rival_points)]))
    speeds = [85] * len(bot_points)
    speeds[-2:] = [60, 30]
    s.add(course.route(bot_points, speeds, reach=7, wait=CLOSE_TIME))

    finish = obj("Finish", pos=[0, 0, FINISH_Z], comps=[
        comp("BoxCollider", isTrigger=True, size=[2 * course.ROAD_HALF + 6, 3, 2], center=[0, 1.5, 0]),
        comp("RaceManager", RaceWin="/Canvas/RaceWin", RaceLost="/Canvas/RaceLost",
             RaceWINtimer="/Canvas/RaceWin/Box/Time", RaceLOSEtimer="/Canvas/RaceLost/Box/Time",
             FinishObj="/Finish", CloseTime=CLOSE_TIME, ControlPanel="/Canvas/Controls/StartCover",
             CountDown="/Canvas/StartCountdown/Number", CountDownOBJ="/Canvas/StartCountdown",
             NormalTimer="/Canvas/ClockBox", AIcar="/Opponent"),
    ])
    s.add(finish)

    start_countdown = panel("StartCountdown", colour="#050a14", alpha=0.0, blocks=False, radius=0,
                            children=[
                                label("Caption", "BEAT THE BLUE CAR TO THE FINISH",
                                      rect((0.5, 0.3), size=(1400, 80)), size=54, colour="#ffb21e"),
                                label("Number", "1", rect((0.5, 0.47), size=(600, 260)), size=240),
                            ])
    course.level(s, ad_breaks=False, panels=[
        start_countdown,
        result_box("RaceWin", "YOU WON!", "#2ecc71", "Time",
                   [("Note", "LEVEL COMPLETE", 44, "#ffb21e")]),
        result_box("RaceLost", "YOU LOST", "#e8492b", "Time",
                   [("Note", "THE BLUE CAR GOT THERE FIRST", 40, "#d6e4ff")]),
    ])
    canvas_obj = s.objects[-1]
    clock = next(o for o in canvas_obj["children"] if o["name"] == "ClockBox")
    clock["active"] = False
    controls = next(o for o in canvas_obj["children"] if o["name"] == "Controls")
    controls["children"].append(panel("StartCover", colour="#050a14", alpha=0.35, radius=0, children=[
        label("Wait", "WAIT FOR GO!", rect((0.5, 1), pos=(0, -60), size=(900, 80), pivot=(0.5, 1)), size=52,
              colour="#ffb21e")]))

    for car in course.player_cars((-LANE_OFFSET, GRID_Z), 0, collider_name="Player"):
        s.add(car)
    rival = drivable_car("Opponent", "/Opponent", "sports", "PaintBlue", "RimBlack",
                         [LANE_OFFSET, 0, GRID_Z],
                         dict(mass=1300, maxSpeed=200,
                              torqueCurve=[[800, 160], [2000, 200], [3500, 220], [5000, 215], [6500, 190]]),
                         extra_comps=[comp("OpponentDriver",
                                           waypoints=["/OpponentRoute/W%02d" % (i + 1)
                                                      for i in range(len(rival_points))],
                                           closedLoop=False, allowToDrive=False, targetSpeed=58,
                                           cornerSpeed=32, reachRadius=8)],
                         tag="AI")
    s.add(rival)
    return s


# The timed races ----------------------------------------------------------------------------

def build_timed(n):
    title, path, limit, reward = TIMED[n]
    s = Scene(title)
    standard_assets(s)
    course.course_assets(s)
    s.add(course.ground(s))
    s.add(course.road_path(s, "Road", path))
    end, before = path[-1], path[-2]
    yaw = course.heading(before, end)
    length = math.hypot(end[0] - before[0], end[1] - before[1])
    ux, uz = (end[0] - before[0]) / length, (end[1] - before[1]) / length
    finish_at = (round(end[0] - ux * 15, 2), round(end[1] - uz * 15, 2))
    start_yaw = course.heading(path[0], path[1])
    for o in finish_parts(s, "Finish", finish_at, round(yaw, 2), 2 * course.ROAD_HALF):
        s.add(o)
    for o in [course.gantry(s, "StartGantry", (path[0][0], path[0][1] + 4), round(start_yaw, 2),
                            2 * course.ROAD_HALF + 2, text_mat="BarrierRed")]:
        s.add(o)
    xs = [p[0] for p in path]
    zs = [p[1] for p in path]
    s.add(course.buildings([(min(xs) - 45, min(zs) + 30), (max(xs) + 45, min(zs) + 60),
                            (min(xs) - 40, max(zs) - 20), (max(xs) + 40, max(zs) + 10),
                            ((min(xs) + max(xs)) / 2, max(zs) + 50)]))

    # The bot keeps to the right-hand lane and stops at the end of the road, past the finish.
    bot_points = offset_path(path, LANE_OFFSET, closed=False)[1:]
    speeds = [70] * (len(bot_points) - 1) + [30]
    s.add(course.route(bot_points, speeds, reach=8))

    s.add(obj("Finish", pos=[finish_at[0], 0, finish_at[1]], rot=[0, round(yaw, 2), 0], comps=[
        comp("BoxCollider", isTrigger=True, size=[2 * course.ROAD_HALF + 6, 3, 2], center=[0, 1.5, 0]),
        comp("RaceControl", RaceIndex=n, RaceFinishTimer=limit, timerText="/Canvas/TimeLeft/Value",
             RaceWonPanel="/Canvas/RaceWon", RaceLostPanel="/Canvas/RaceLost", RaceWinPoints=reward,
             CurrentPoints="/Canvas/Wallet/Value"),
    ]))

    money = "$" + "{:,}".format(reward)
    course.level(s, ad_breaks=False, hud_boxes=[
        course.info_box("TimeLeft", "TIME LEFT", "0:%02d" % limit if limit < 60 else "1:%02d" % (limit - 60),
                        rect((0, 0), pos=(30, 30), size=(380, 150)), colour="#ffb21e"),
        course.info_box("Wallet", "COINS", "0", rect((0, 0), pos=(30, 200), size=(380, 130)), size=48),
        label("Goal", "REACH THE FINISH FOR %s" % money, rect((0.5, 0), pos=(0, 200), size=(1100, 60),
                                                            pivot=(0.5, 0)), size=40, colour="#d6e4ff"),
    ], panels=[
        result_box("RaceWon", "RACE %d WON!" % (n + 1), "#2ecc71", None,
                   [("Reward", "+" + money, 80, "#ffb21e"),
                    ("Note", "RACE %d IS UNLOCKED IN THE SHOWROOM" % (n + 1), 38, "#d6e4ff")]),
        result_box("RaceLost", "TIME'S UP!", "#e8492b", None,
                   [("Note", "REACH THE FINISH WITHIN %d SECONDS" % limit, 42, "#d6e4ff")]),
    ])
    # Every route sets off along +z.
    for car in course.player_cars((path[0][0] + LANE_OFFSET, path[0][1] + 8), round(start_yaw, 2)):
        s.add(car)
    return s
