"""The races on roads closed to traffic: one against an opponent car, and three against the clock."""
import math

from kit import *  # noqa: F401,F403
import course
import hud

LANE_OFFSET = course.ROAD_LANE_WIDTH / 2

# The opponent race: a closed-off road with its bends, walled along both edges and at both ends,
# from the starting grid to the finish 20 m before the far end.
OPPONENT_ROAD = [(0, -20), (0, 60), (45, 105), (110, 105), (135, 65), (135, 0), (180, -35),
                 (240, -35)]
CLOSE_TIME = 3

# The timed races: road, time limit (s), reward (coins). RaceIndex is the position in this list.
TIMED = [
    ("Timed race 1", [(0, 0), (0, 150), (110, 150)], 35, 1000),
    ("Timed race 2", [(0, 0), (0, 90), (60, 125), (60, 215), (0, 250)], 42, 2000),
    ("Timed race 3", [(0, 0), (0, 80), (-55, 115), (-55, 190), (15, 230), (95, 195), (95, 115)], 55,
     3000),
]
BEND_RADIUS = 18
GRID_AHEAD = 12    # metres from the start wall to the grid
FINISH_BEFORE = 20  # metres from the finish line to the far wall
STOP_BEFORE = 6     # where the bot stops, before the far wall


class ClosedRoad:
    """A road closed to traffic: rounded bends, walls along both edges and across both ends."""

    def __init__(self, s, corners):
        self.path = course.fillet(corners, BEND_RADIUS)
        s.add(course.road_path(s, "Road", self.path))
        s.add(course.walls(s, "Walls", self.path))
        a, b = self.path[0], self.path[1]
        self.start_yaw = round(course.heading(a, b), 2)
        self.grid = self.along(a, b, GRID_AHEAD)
        c, d = self.path[-2], self.path[-1]
        self.end_yaw = round(course.heading(c, d), 2)
        self.finish = self.along(d, c, FINISH_BEFORE)
        self.stop = self.along(d, c, STOP_BEFORE)

    @staticmethod
    def along(a, b, metres):
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        return (round(a[0] + (b[0] - a[0]) * metres / length, 2),
                round(a[1] + (b[1] - a[1]) * metres / length, 2))

    def lane(self, at, yaw, offset):
        """`at` moved `offset` metres to the right of heading `yaw`."""
        y = math.radians(yaw)
        return (round(at[0] + math.cos(y) * offset, 2), round(at[1] - math.sin(y) * offset, 2))

    def lane_route(self, offset):
        """Points along the lane `offset` metres right of the centre, from the first bend to the
        stopping place."""
        pts = course.offset_path(self.path, offset, closed=False)[1:-1]
        return pts + [self.lane(self.stop, self.end_yaw, offset)]

    def finish_line(self, s):
        width = 2 * course.ROAD_HALF
        s.add(course.line_across(s, "FinishLine", self.finish, self.end_yaw, width))
        s.add(course.gantry(s, "FinishGantry", self.finish, self.end_yaw, width + 2))
        s.add(course.gantry(s, "StartGantry", self.along(self.path[0], self.path[1], GRID_AHEAD + 5),
                            self.start_yaw, width + 2, text_mat="BarrierRed"))

    def finish_trigger(self, script):
        return obj("Finish", pos=[self.finish[0], 0, self.finish[1]], rot=[0, self.end_yaw, 0], comps=[
            comp("BoxCollider", isTrigger=True, size=[2 * course.ROAD_HALF + 2, 3, 2], center=[0, 1.5, 0]),
            script])


def result_box(name, title, colour, timer_name, extra=(), active=False):
    lines = [(timer_name, "Time: 00:00", 64, "#ffffff")] if timer_name else []
    return course.result_panel(name, title, colour, lines + list(extra), active=active)


# The opponent race --------------------------------------------------------------------------

def build_opponent():
    s = Scene("Opponent race")
    standard_assets(s)
    course.course_assets(s)
    s.add(course.ground(s))
    road = ClosedRoad(s, OPPONENT_ROAD)
    road.finish_line(s)
    s.add(course.buildings([(-45, 20), (-40, 110), (70, 50), (100, 160), (200, 40), (190, -90),
                            (40, -70), (280, 10)]))

    rival_points = road.lane_route(LANE_OFFSET)
    bot_points = road.lane_route(-LANE_OFFSET)
    s.add(obj("OpponentRoute", children=[obj("W%02d" % (i + 1), pos=[x, 0, z])
                                         for i, (x, z) in enumerate(rival_points)]))
    speeds = [85] * (len(bot_points) - 1) + [30]
    s.add(course.route(bot_points, speeds, reach=7, wait=CLOSE_TIME))

    s.add(road.finish_trigger(comp(
        "RaceManager", RaceWin="/Canvas/RaceWin", RaceLost="/Canvas/RaceLost",
        RaceWINtimer="/Canvas/RaceWin/Box/Time", RaceLOSEtimer="/Canvas/RaceLost/Box/Time",
        FinishObj="/Finish", CloseTime=CLOSE_TIME, ControlPanel="/Canvas/Controls/StartCover",
        CountDown="/Canvas/StartCountdown/Number", CountDownOBJ="/Canvas/StartCountdown",
        NormalTimer="/Canvas/ClockBox", AIcar="/Opponent")))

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
    controls["children"] += keep_clear_of_notch([panel("StartCover", colour="#050a14", alpha=0.35, radius=0, children=[
        label("Wait", "WAIT FOR GO!", rect((0.5, 1), pos=(0, -200), size=(900, 80), pivot=(0.5, 1)), size=52,
              colour="#ffb21e")])])

    for car in course.player_cars(road.lane(road.grid, road.start_yaw, -LANE_OFFSET), road.start_yaw,
                                  collider_name="Player"):
        s.add(car)
    rival_at = road.lane(road.grid, road.start_yaw, LANE_OFFSET)
    rival = drivable_car("Opponent", "/Opponent", "sports", "PaintBlue", "RimBlack",
                         [rival_at[0], 0, rival_at[1]],
                         dict(mass=1300, maxSpeed=200,
                              torqueCurve=[[800, 160], [2000, 200], [3500, 220], [5000, 215], [6500, 190]]),
                         extra_comps=[comp("OpponentDriver",
                                           waypoints=["/OpponentRoute/W%02d" % (i + 1)
                                                      for i in range(len(rival_points))],
                                           closedLoop=False, allowToDrive=False, targetSpeed=58,
                                           cornerSpeed=32, reachRadius=8)],
                         tag="AI")
    rival["rotation"] = [0, road.start_yaw, 0]
    s.add(rival)
    return s


# The timed races ----------------------------------------------------------------------------

def build_timed(n):
    title, path, limit, reward = TIMED[n]
    s = Scene(title)
    standard_assets(s)
    course.course_assets(s)
    s.add(course.ground(s))
    road = ClosedRoad(s, path)
    road.finish_line(s)
    xs = [p[0] for p in path]
    zs = [p[1] for p in path]
    s.add(course.buildings([(min(xs) - 45, min(zs) + 30), (max(xs) + 45, min(zs) + 60),
                            (min(xs) - 40, max(zs) - 20), (max(xs) + 40, max(zs) + 10),
                            ((min(xs) + max(xs)) / 2, max(zs) + 50)]))
    # The bot keeps to the right-hand lane and stops before the far wall, past the finish.
    bot_points = road.lane_route(LANE_OFFSET)
    s.add(course.route(bot_points, [70] * (len(bot_points) - 1) + [30], reach=8))
    s.add(road.finish_trigger(comp(
        "RaceControl", RaceIndex=n, RaceFinishTimer=limit, timerText="/Canvas/TimeLeft/Value",
        RaceWonPanel="/Canvas/RaceWon", RaceLostPanel="/Canvas/RaceLost", RaceWinPoints=reward,
        CurrentPoints="/Canvas/Wallet/Value")))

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
    for car in course.player_cars(road.lane(road.grid, road.start_yaw, LANE_OFFSET), road.start_yaw):
        s.add(car)
    return s
