"""The main menu: the showroom with its turntable, the wallet, paint, settings and the levels."""
from kit import *  # noqa: F401,F403
import hud
from scenes import CARS, CAR_NAMES, PRICES, HIGHWAY_PLATES, HIGHWAY_POOLED, ad_service

MM = "/Menu:MenuManager"
ON = ":GameObject.SetActive(true)"
OFF = ":GameObject.SetActive(false)"


def car_group(i):
    """The button group of car i, shown while that car is on display."""
    style, paint, rim, setup = CARS[i]
    kids = [
        label("Name", CAR_NAMES[i], rect((0.5, 1), pos=(0, -330), size=(900, 90), pivot=(0.5, 1)),
              size=72),
        label("Specs", "TOP SPEED %d KM/H   -   %d KG" % (setup["maxSpeed"], setup["mass"]),
              rect((0.5, 1), pos=(0, -270), size=(900, 50), pivot=(0.5, 1)), size=32,
              colour="#ffb21e", bold=False),
        button("Play", "DRIVE", rect((0.5, 1), pos=(0, -60), size=(460, 150), pivot=(0.5, 1)),
               on_click=["/Canvas/CarSelect/Levels" + ON], colour="#1f9d4c", size=64),
    ]
    if i > 0:
        kids.append(panel("Lock", colour="#0b1220", alpha=1.0, radius=30,
                          r=rect((0.5, 1), pos=(0, -40), size=(760, 190), pivot=(0.5, 1)),
                          border="#ffb21e", children=[
                              label("Locked", "LOCKED", rect((0.22, 0.3), size=(300, 60)), size=40,
                                    colour="#ffb21e"),
                              label("Price", "$%s" % "{:,}".format(PRICES[i]),
                                    rect((0.22, 0.7), size=(300, 70)), size=52),
                              button("Buy", "BUY", rect((0.72, 0.5), size=(340, 130)),
                                     on_click=["/Menu:LockedCars.BuyThisCar(%d)" % i],
                                     colour="#e8a317", size=60),
                          ]))
    return obj("Car%dButtons" % i, comps=[stretch()], children=kids, active=(i == 0))


def swatch_row(prefix, paints, op, y, first_index=1):
    kids = []
    for n, (name, colour) in enumerate(paints):
        kids.append(button("%s%d" % (prefix, n + 1), "", rect((0, 0), pos=(24 + (n % 4) * 92, y + (n // 4) * 92),
                                                           size=(76, 76)),
                           on_click=[op % (n + first_index)], colour=colour, shape="circle"))
    return kids


def menu():
    s = Scene("Main menu")
    standard_assets(s)
    s.material("Floor", "#1b1f27", gloss=0.7)
    s.material("Disc", "#3a404d", gloss=0.8, metallic=0.5)
    s.material("Wall", "#252a35", texture="stripes", gloss=0.1, scale=3)
    s.mesh("FloorPlane", "plane", size=[80, 1, 80])
    s.mesh("TurntableDisc", "cylinder", radius=3.8, height=0.16, segments=64)
    s.mesh("BackWall", "box", size=[60, 14, 1])
    s.clip("BoughtClip", "coin")

    s.add(ad_service())
    s.add(obj("Camera", pos=[0, 2.1, 8.2], rot=[11, 180, 0], comps=[comp("Camera", fov=42)]))
    s.add(sun(direction=(-0.35, -1.0, -0.55), intensity=1.2, ambient=0.5))
    s.add(sky(s, fog_start=25, fog_end=90, top="#0d1526", horizon="#2b3a57", ground="#161a22"))
    cars = []
    for i, (style, paint, rim, _) in enumerate(CARS):
        cars.append(obj("Car%d" % i, active=(i == 0), children=car_model(style, paint, rim)))
    s.add(obj("Showroom", children=[
        obj("Floor", comps=[renderer("FloorPlane", material="Floor", static=True)]),
        obj("Wall", pos=[0, 7, -14], comps=[renderer("BackWall", material="Wall", static=True)]),
        obj("Turntable", comps=[comp("RotateMISC", X=0, Y=16, Z=0)], children=[
            obj("Disc", pos=[0, 0.0, 0], comps=[renderer("TurntableDisc", material="Disc")]),
        ] + [dict(c, position=[0, 0.16, 0]) for c in cars]),
    ]))

    top = [
        panel("Wallet", colour="#0b1220", alpha=0.75, blocks=False,
              r=rect((1, 0), pos=(-30, 30), size=(430, 110)), children=[
                  image("Coin", "#f2b705", rect((0, 0.5), pos=(20, 0), size=(70, 70), pivot=(0, 0.5)),
                        shape="circle"),
                  label("Coins", "$0", rect((1, 0.5), pos=(-24, 0), size=(320, 80), pivot=(1, 0.5)),
                        size=54, align="right"),
              ]),
        panel("Drift", colour="#0b1220", alpha=0.75, blocks=False,
              r=rect((0, 0), pos=(30, 30), size=(430, 110)), children=[
                  label("Caption", "DRIFT POINTS", rect((0, 0.5), pos=(24, 0), size=(240, 60), pivot=(0, 0.5)),
                        size=30, colour="#ffb21e", align="left"),
                  label("Points", "0", rect((1, 0.5), pos=(-24, 0), size=(170, 80), pivot=(1, 0.5)),
                        size=54, align="right"),
              ]),
        button("StatsButton", "STATS", rect((1, 0), pos=(-480, 40), size=(210, 90)),
               on_click=["/Canvas/Stats" + ON], colour="#2471a3", size=38),
        button("SettingsButton", "SETTINGS", rect((1, 0), pos=(-710, 40), size=(250, 90)),
               on_click=["/Canvas/Settings" + ON], colour="#5d6d7e", size=38),
        button("Back", "<", rect((0, 0.5), pos=(470, 0), size=(150, 150)),
               on_click=[MM + ".BackCar"], colour="#27344d", size=90, shape="circle"),
        button("Next", ">", rect((1, 0.5), pos=(-470, 0), size=(150, 150)),
               on_click=[MM + ".NextCar"], colour="#27344d", size=90, shape="circle"),
    ]
    paint = panel("Paint", colour="#0b1220", alpha=0.7, blocks=False,
                  r=rect((0, 0.5), pos=(30, 50), size=(400, 580)), children=[
                      label("BodyCaption", "BODY PAINT", rect((0.5, 0), pos=(0, 14), size=(380, 50),
                                                              pivot=(0.5, 0)), size=32, colour="#ffb21e"),
                  ] + swatch_row("Body", BODY_PAINTS, MM + ".ColorSelect(%d)", 74, first_index=1) + [
                      button("Stock", "STOCK", rect((0.5, 0), pos=(0, 282), size=(200, 44), pivot=(0.5, 0.5)),
                             on_click=[MM + ".ColorSelect(0)"], colour="#27344d", size=26),
                      label("WheelCaption", "WHEELS", rect((0.5, 0), pos=(0, 316), size=(380, 50),
                                                          pivot=(0.5, 0)), size=32, colour="#ffb21e"),
                  ] + swatch_row("Wheel", WHEEL_PAINTS, "/Menu:WheelColor.c%d", 374))
    races = panel("Races", colour="#0b1220", alpha=0.7, blocks=False,
                  r=rect((1, 0.5), pos=(-30, 40), size=(300, 520)), children=[
                      label("Caption", "RACES", rect((0.5, 0), pos=(0, 14), size=(280, 50), pivot=(0.5, 0)),
                            size=32, colour="#ffb21e"),
                  ] + [
                      panel("Race%d" % (n + 1), colour="#1c2a44", alpha=0.95, blocks=False, radius=20,
                            r=rect((0.5, 0), pos=(0, 80 + n * 140), size=(260, 120), pivot=(0.5, 0)),
                            children=[
                                # The lock dims the name above its own word, not over it: two
                                # words on one spot read as neither.
                                label("Name", "RACE %d" % (n + 1), rect((0.5, 0.32), size=(240, 50)), size=36),
                                panel("Lock", colour="#000000", alpha=0.7, blocks=False, radius=20,
                                      children=[label("Text", "LOCKED", rect((0.5, 0.72), size=(240, 44)),
                                                      size=34, colour="#ffb21e")]),
                            ]) for n in range(3)])
    levels = panel("Levels", active=False, colour="#050a14", alpha=0.8, radius=0, children=[
        panel("Box", colour="#142036", alpha=0.97, r=rect((0.5, 0.5), size=(1100, 720)),
              border="#ffb21e", children=[
                  label("Title", "CHOOSE A LEVEL", rect((0.5, 0.1), size=(1000, 100)), size=70,
                        colour="#ffb21e"),
                  button("Highway", "HIGHWAY RUN", rect((0.5, 0.32), size=(760, 130)),
                         on_click=[MM + ".SceneNumber(%d)" % HIGHWAY_PLATES], colour="#1f7ae0", size=54),
                  label("HighwayHint", "Weave through traffic; pick your driving style",
                        rect((0.5, 0.43), size=(900, 50)), size=30, bold=False),
                  button("Endless", "ENDLESS HIGHWAY", rect((0.5, 0.6), size=(760, 130)),
                         on_click=[MM + ".SelectSceneToLoad(%d)" % HIGHWAY_POOLED], colour="#8e44ad", size=54),
                  label("EndlessHint", "Two-way traffic; the car drives off on its own",
                        rect((0.5, 0.71), size=(900, 50)), size=30, bold=False),
                  button("Close", "CLOSE", rect((0.5, 0.88), size=(360, 100)),
                         on_click=["/Canvas/CarSelect/Levels" + OFF], colour="#5d6d7e", size=42),
              ]),
    ])
    drive_mode = panel("DriveMode", active=False, colour="#050a14", alpha=0.85, radius=0, children=[
        panel("Box", colour="#142036", alpha=0.97, r=rect((0.5, 0.5), size=(1100, 760)),
              border="#ffb21e", children=[
                  label("Title", "DRIVING STYLE", rect((0.5, 0.1), size=(1000, 100)), size=70,
                        colour="#ffb21e"),
                  button("Normal", "NORMAL", rect((0.5, 0.28), size=(640, 115)),
                         on_click=[MM + ".DriveModeWithSceneLoad(0)"], colour="#1f9d4c", size=50),
                  button("Sport", "SPORT", rect((0.5, 0.45), size=(640, 115)),
                         on_click=[MM + ".DriveModeWithSceneLoad(1)"], colour="#d68910", size=50),
                  button("DriftStyle", "DRIFT", rect((0.5, 0.62), size=(640, 115)),
                         on_click=[MM + ".DriveModeWithSceneLoad(2)"], colour="#c0392b", size=50),
                  button("AsBefore", "KEEP MY STYLE", rect((0.5, 0.8), size=(640, 100)),
                         on_click=[MM + ".LoadSceneAfterOptionsSelect"], colour="#2471a3", size=40),
              ]),
    ])
    car_select = obj("CarSelect", active=False, comps=[stretch()],
                     children=top + [paint, races] + [car_group(i) for i in range(4)] + [levels])
    start = panel("StartScreen", colour="#050a14", alpha=0.55, radius=0, children=[
        label("Title", "CITYDRIVE", rect((0.5, 0.2), size=(1400, 180)), size=160),
        label("Subtitle", "THE SHOWROOM IS OPEN", rect((0.5, 0.32), size=(1200, 70)), size=46,
              colour="#ffb21e"),
        button("Play", "TAP TO PLAY", rect((0.5, 0.82), size=(640, 150)),
               on_click=["/Canvas/StartScreen" + OFF, "/Canvas/CarSelect" + ON], colour="#e8492b",
               size=64),
    ])
    settings = panel("Settings", active=False, colour="#050a14", alpha=0.85, radius=0, children=[
        panel("Box", colour="#142036", alpha=0.97, r=rect((0.5, 0.5), size=(1300, 860)),
              border="#ffb21e", children=[
                  label("Title", "SETTINGS", rect((0.5, 0.08), size=(1000, 100)), size=70, colour="#ffb21e"),
                  label("ControlsCaption", "CONTROLS", rect((0.2, 0.24), size=(400, 60)), size=38),
                  button("Buttons", "BUTTONS", rect((0.5, 0.24), size=(320, 100)),
                         on_click=[MM + ".ControlSelect(0)"], colour="#1f7ae0", size=38),
                  button("Wheel", "WHEEL", rect((0.78, 0.24), size=(320, 100)),
                         on_click=[MM + ".ControlSelect(1)"], colour="#1f7ae0", size=38),
                  label("GraphicsCaption", "SHADOWS", rect((0.2, 0.40), size=(400, 60)), size=38),
                  button("High", "SOFT", rect((0.5, 0.40), size=(320, 100)),
                         on_click=[MM + ".GraphicsSet(0)"], colour="#1f9d4c", size=38),
                  button("Low", "NONE", rect((0.78, 0.40), size=(320, 100)),
                         on_click=[MM + ".GraphicsSet(1)"], colour="#1f9d4c", size=38),
                  label("StyleCaption", "DRIVING", rect((0.2, 0.56), size=(400, 60)), size=38),
                  button("Normal", "NORMAL", rect((0.42, 0.56), size=(230, 100)),
                         on_click=[MM + ".DriveStyleSelect(0)"], colour="#d68910", size=34),
                  button("Sport", "SPORT", rect((0.62, 0.56), size=(230, 100)),
                         on_click=[MM + ".DriveStyleSelect(1)"], colour="#d68910", size=34),
                  button("DriftStyle", "DRIFT", rect((0.82, 0.56), size=(230, 100)),
                         on_click=[MM + ".DriveStyleSelect(2)"], colour="#d68910", size=34),
                  button("Website", "OUR WEBSITE", rect((0.3, 0.75), size=(440, 100)),
                         on_click=[MM + ".OpenURL(https://citydrive.example.org)"], colour="#5d6d7e", size=36),
                  button("Exit", "EXIT GAME", rect((0.7, 0.75), size=(440, 100)),
                         on_click=[MM + ".ExitFromGame"], colour="#c0392b", size=36),
                  button("Close", "CLOSE", rect((0.5, 0.9), size=(360, 90)),
                         on_click=["/Canvas/Settings" + OFF], colour="#27344d", size=38),
              ]),
    ])
    stats = panel("Stats", active=False, colour="#050a14", alpha=0.85, radius=0,
                  children=[panel("Box", colour="#142036", alpha=0.97, r=rect((0.5, 0.5), size=(1000, 700)),
                                  border="#ffb21e", children=[
                                      label("Title", "STATISTICS", rect((0.5, 0.1), size=(900, 100)), size=70,
                                            colour="#ffb21e"),
                                      label("HighestCaption", "LONGEST RUN", rect((0.3, 0.3), size=(500, 60)), size=36),
                                      label("HighestDistance", "0 M", rect((0.75, 0.3), size=(400, 70)), size=52),
                                      label("TotalCaption", "TOTAL DISTANCE", rect((0.3, 0.47), size=(500, 60)), size=36),
                                      label("TotalDistance", "0 M", rect((0.75, 0.47), size=(400, 70)), size=52),
                                      label("SpeedCaption", "TOP SPEED", rect((0.3, 0.64), size=(500, 60)), size=36),
                                      label("HighestSpeed", "0 KM/H", rect((0.75, 0.64), size=(400, 70)), size=52),
                                      button("Close", "CLOSE", rect((0.5, 0.86), size=(360, 100)),
                                             on_click=["/Canvas/Stats" + OFF], colour="#27344d", size=40),
                                  ])])
    stats["components"].append(comp("MenuStats", HighestDistanceText="/Canvas/Stats/Box/HighestDistance",
                                    TotalDistanceText="/Canvas/Stats/Box/TotalDistance",
                                    HighestSpeedText="/Canvas/Stats/Box/HighestSpeed"))
    s.add(canvas([start, car_select, drive_mode, settings, stats, hud.loading_panel(), hud.fade_overlay()]))

    s.add(obj("Menu", comps=[
        comp("MenuManager", Cars=["/Showroom/Turntable/Car%d" % i for i in range(4)],
             CarBTN=["/Canvas/CarSelect/Car%dButtons" % i for i in range(4)],
             LoadingPanel="/Canvas/LoadingPanel", TotalPointsText="/Canvas/CarSelect/Drift/Points",
             LightNshadows="/Sun", DriveMode="/Canvas/DriveMode",
             StartLoadingScreenOFF="/Canvas/StartScreen", CarSelectScreen=["/Canvas/CarSelect"],
             HaveBackgroundFade=True, BackgroundFadeObj="/Canvas/Fade", BackgroundFade="/Canvas/Fade",
             FadeTimer=0.02),
        comp("LockedCars", TotalPointsText="/Canvas/CarSelect/Wallet/Coins",
             CarLockedBTN=[None] + ["/Canvas/CarSelect/Car%dButtons/Lock" % i for i in range(1, 4)],
             CarUnlockedOrNot=[0, 0, 0, 0], CarBoughtAudio="/Menu/Bought",
             NotEnoughMoneyAudio="/Menu/Refused", RaceCompletedOrNot=[0, 0, 0],
             RaceLockedObj=["/Canvas/CarSelect/Races/Race%d/Lock" % (n + 1) for n in range(3)],
             Price=PRICES),
        comp("BodyColor", EndValue=8),
        comp("WheelColor", EndValue=5),
    ], children=[sound("Bought", "BoughtClip"), sound("Refused", "RefuseClip")]))
    return s


build = menu
