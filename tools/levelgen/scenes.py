"""The scenes of the build, one function each (see build.py)."""
from kit import *  # noqa: F401,F403

# Scene indices of the build, as the buttons load them. Level progress ("RaceComplete") is stored
# as a scene index, so the races and the parking levels keep their order here.
STARTUP, MENU, HIGHWAY_PLATES, HIGHWAY_POOLED = 0, 1, 2, 3
CITY = 4
DRIFT_POINTS, DRIFT_COINS = 5, 6
RACE_OPPONENT = 7
RACE_TIMED = (8, 9, 10)       # RaceIndex 0, 1, 2
PARKING = (11, 12, 13, 14, 15)

# The four cars of the game, in car-index order: style, paint, rim, engine setup.
def torque(*newton_metres):
    """A torque curve at 800, 2000, 3500, 5000 and 6500 rpm."""
    return [[rpm, nm] for rpm, nm in zip((800, 2000, 3500, 5000, 6500), newton_metres)]


CARS = [
    ("hatchback", "PaintRed", "RimSilver",
     dict(mass=1150, maxSpeed=175, torqueCurve=torque(115, 140, 158, 152, 126))),
    ("sedan", "PaintBlue", "RimSilver",
     dict(mass=1400, maxSpeed=200, torqueCurve=torque(170, 215, 240, 232, 196))),
    ("sports", "PaintYellow", "RimBlack",
     dict(mass=1300, maxSpeed=250, torqueCurve=torque(230, 300, 350, 360, 320))),
    ("suv", "PaintBlack", "RimSilver",
     dict(mass=1950, maxSpeed=195, torqueCurve=torque(300, 380, 400, 370, 300))),
]
CAR_NAMES = ["CITY HATCH", "CRUISER", "VIPER GT", "RANGER 4X4"]
PRICES = [0, 15000, 30000, 60000]


def ad_service():
    return obj("AdService", comps=[comp("AdService")])


def startup():
    s = Scene("Startup")
    standard_assets(s)
    s.material("Stage", "#2a2f3a", gloss=0.6)
    s.mesh("StageDisc", "cylinder", radius=4.2, height=0.2, segments=48)
    s.add(ad_service())
    s.add(obj("Camera", pos=[0, 1.7, -6.5], rot=[8, 0, 0], comps=[comp("Camera", fov=45)]))
    s.add(sun(direction=(-0.6, -0.9, 0.7), intensity=1.7, ambient=0.7))
    s.add(sky(s, fog_start=30, fog_end=120, top="#1a2d52", horizon="#4d6796", ground="#262c38"))
    s.add(obj("Stage", pos=[0, -0.1, 0], comps=[renderer("StageDisc", material="Stage")]))
    s.add(obj("Showcar", pos=[0, 0, 0], rot=[0, 150, 0], comps=[comp("RotateMISC", X=0, Y=14, Z=0)],
              children=car_model("sports", "PaintRed", "RimBlack", painted=False)))

    def screen(name, caption, filled, alpha, active=True):
        segments = []
        for i in range(5):
            segments.append(image("Segment%d" % (i + 1), "#ffb21e",
                                  rect((0, 0.5), pos=(14 + i * 176, 0), size=(164, 30), pivot=(0, 0.5)),
                                  radius=10, active=filled))
        return panel(name, colour="#050a14", alpha=alpha, blocks=False, radius=0, active=active, children=[
            label("Title", "CITYDRIVE", rect((0.5, 0.16), size=(1400, 170)), size=150, colour="#ffffff"),
            label("Subtitle", "CITY  -  DRIFT  -  HIGHWAY", rect((0.5, 0.27), size=(1200, 60)), size=44,
                  colour="#ffb21e"),
            label("Loading", caption, rect((0.5, 0.83), size=(600, 60)), size=40),
            obj("LoadingBar", comps=[rect((0.5, 0.9), size=(908, 50)),
                                     comp("Image", colour=hexcol("#000000", 0.55), shape="rounded",
                                          cornerRadius=14, borderColour=hexcol("#ffffff", 0.5),
                                          borderWidth=3)],
                children=segments),
        ])

    loading = screen("LoadingPanel", "LOADING", False, 0.2)
    # What stays up from the loading panel's end until the menu or the retry panel: the check takes
    # a second, and a bare scene for that long reads as a hang.
    connecting = screen("ConnectingPanel", "Connecting...", True, 0.2, active=False)
    retry = panel("RetryPanel", active=False, colour="#060b16", alpha=0.8, radius=0, children=[
        panel("Box", colour="#142036", alpha=0.97, r=rect((0.5, 0.5), size=(1100, 560)),
              border="#ffb21e", children=[
                  label("Message", "NO INTERNET CONNECTION", rect((0.5, 0.2), size=(1000, 90)),
                        size=62, colour="#ffb21e"),
                  label("Hint", "Connect to the internet, then open Citydrive again.",
                        rect((0.5, 0.45), size=(1000, 70)), size=38, bold=False),
                  button("RetryButton", "RETRY", rect((0.5, 0.76), size=(420, 120)),
                         on_click=["/Startup:internetCheck.RetryConnection"], colour="#e8492b",
                         size=52),
              ]),
    ])
    s.add(canvas([loading, connecting, retry]))
    s.add(obj("Startup", comps=[comp(
        "internetCheck", CloseTime=5, Panel="/Canvas/LoadingPanel", CloseTheObject=True,
        ChangeToScene=True, useLoadingBar=True,
        LoadingBar=["/Canvas/LoadingPanel/LoadingBar/Segment%d" % (i + 1) for i in range(5)],
        RetryConnect="/Canvas/RetryPanel", ConnectingPanel="/Canvas/ConnectingPanel")]))
    return s


def menu():
    import menu_scene
    return menu_scene.build()


def highway_plates():
    import highway_scene
    return highway_scene.build_plates()


def highway_pooled():
    import highway_scene
    return highway_scene.build_pooled()


def drift_points():
    import drift_scenes
    return drift_scenes.build_points()


def drift_coins():
    import drift_scenes
    return drift_scenes.build_coins()


def race_opponent():
    import race_scenes
    return race_scenes.build_opponent()


def race_timed(n):
    import race_scenes
    return race_scenes.build_timed(n)


def parking(number):
    import parking_scene
    return parking_scene.build(number)


def city():
    import city_scene
    return city_scene.build()
