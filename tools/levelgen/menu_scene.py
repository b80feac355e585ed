"""The main menu: the showroom with its turntable, the wallet, paint, settings and the levels."""
import json

from kit import *  # noqa: F401,F403
import hud
import city_people
import city_scene
from scenes import (CARS, CAR_NAMES, PRICES, HIGHWAY_PLATES, HIGHWAY_POOLED, CITY, DRIFT_POINTS,
                    DRIFT_COINS, RACE_OPPONENT, RACE_TIMED, PARKING, ad_service)

MM = "/Menu:MenuManager"
ON = ":GameObject.SetActive(true)"
OFF = ":GameObject.SetActive(false)"


def car_group(i):
    """The button group of car i, shown while that car is on display."""
    style, paint, rim, setup = CARS[i]
    kids = [
        label("Name", CAR_NAMES[i], rect((0.5, 1), pos=(0, -330), size=(700, 90), pivot=(0.5, 1)),
              size=72, fit=True),
        label("Specs", "TOP SPEED %d KM/H   -   %d KG" % (setup["maxSpeed"], setup["mass"]),
              rect((0.5, 1), pos=(0, -270), size=(700, 50), pivot=(0.5, 1)), size=32,
              colour="#ffb21e", bold=False, fit=True),
        button("Play", "DRIVE", rect((0.5, 1), pos=(0, -60), size=(460, 170), pivot=(0.5, 1)),
               on_click=["/Canvas/CarSelect/Levels" + ON], colour="#1f9d4c", size=64),
    ]
    if i > 0:
        kids.append(panel("Lock", colour="#0b1220", alpha=1.0, radius=30,
                          r=rect((0.5, 1), pos=(0, -40), size=(760, 210), pivot=(0.5, 1)),
                          border="#ffb21e", children=[
                              label("Locked", "LOCKED", rect((0.22, 0.3), size=(300, 60)), size=40,
                                    colour="#ffb21e"),
                              label("Price", "$%s" % "{:,}".format(PRICES[i]),
                                    rect((0.22, 0.7), size=(300, 70)), size=52),
                              button("Buy", "BUY", rect((0.72, 0.5), size=(340, 170)),
                                     on_click=["/Menu:LockedCars.BuyThisCar(%d)" % i],
                                     colour="#e8a317", size=60),
                          ]))
    return obj("Car%dButtons" % i, comps=[stretch()], children=kids, active=(i == 0))


# Arrange controls ------------------------------------------------------------------------------

A = "/Canvas/Arrange"
EDITOR = A + "/Surface:LayoutEditor"
# The copies only show where a control goes: they do nothing and read no input.
PASSIVE = {"Joystick", "OnScreenJoystick", "PlayerShoot", "SteeringControlSwitch", "ControlLayout"}


def passive(o):
    """A copy of HUD object `o` that is drawn as in the level and does nothing when touched."""
    o = json.loads(json.dumps(o))
    o["components"] = [c for c in o.get("components", []) if c["type"] not in PASSIVE]
    for c in o["components"]:
        for k in ("onClick", "onPress", "onRelease", "hotkey"):
            c.pop(k, None)
        if c["type"] == "OnScreenAxisButton":
            c["axis"] = ""
    o["active"] = True
    o.pop("active")
    if o.get("children"):
        o["children"] = [passive(c) for c in o["children"]]
    return o


def ghost(o):
    """A passive copy of `o` at half its strength: shown, but not one of the controls."""
    o = passive(o)
    for c in o.get("components", []):
        for k in ("colour", "outlineColour"):
            if k in c:
                c[k] = c[k][:3] + [round(c[k][3] * 0.5, 3)]
    o["children"] = [ghost(c) for c in o.get("children", [])] or None
    if o["children"] is None:
        del o["children"]
    return o


def named(objects, name):
    return next(o for o in objects if o["name"] == name)


def editor_sets():
    """The three control sets as the levels build them, each a group with its ControlLayout."""
    drive = hud.driving_controls()["children"]
    pause = passive(named(hud.top_bar(), "PauseButton"))
    steer = passive(named(drive, "SteerButtons"))
    pedals = [passive(named(drive, n)) for n in ("Gas", "Brake", "Handbrake", "Horn")]
    buttons = hud.control_layout(root=A + "/DriveButtons", pause=A + "/DriveButtons/PauseButton",
                                 holds_throttle=False)
    buttons["controls"] = [c for c in buttons["controls"] if not c.endswith("/SteerWheel")]
    wheel = hud.control_layout(root=A + "/DriveWheel", pause=A + "/DriveWheel/PauseButton",
                               holds_throttle=False)
    wheel["controlSet"] = "DriveWheel"
    del wheel["wheelControlSet"]
    wheel["controls"] = [c for c in wheel["controls"] if "/SteerButtons/" not in c]
    foot_hud = city_scene.on_foot_hud()["children"]
    foot = [passive(named(foot_hud, n)) for n in city_scene.ON_FOOT_CONTROLS]
    foot.append(passive(city_people.reload_button("")))
    foot_layout = city_scene.on_foot_layout(root=A + "/OnFoot", pause=A + "/OnFoot/PauseButton")
    foot_layout["controls"].insert(-1, A + "/OnFoot/Reload")
    # What else the levels show there, for the player to arrange around (not arranged itself).
    top = hud.top_bar()
    drive_ghosts = [ghost(named(top, n)) for n in ("DistanceBox", "Speed")]
    foot_ghosts = [ghost(named(foot_hud, n)) for n in ("CoinBox", "Health", "Crosshair")]
    groups = [
        ("DriveButtons", drive_ghosts + [steer] + pedals, buttons),
        ("DriveWheel", drive_ghosts + [passive(named(drive, "SteerWheel"))] + pedals, wheel),
        ("OnFoot", foot_ghosts + foot, foot_layout),
    ]
    out = []
    for name, children, layout in groups:
        layout["appliesStored"] = False
        # The readouts go to the other side with a mirrored set here as in the levels.
        layout["mirrorWith"] = side_pieces(drive_ghosts if name != "OnFoot" else foot_ghosts,
                                           A + "/" + name)
        out.append(obj(name, comps=[stretch(), layout],
                       children=json.loads(json.dumps(children)) + [json.loads(json.dumps(pause))]))
    return out


# A little right of the middle: the top left holds the level's distance or coins, the right the
# pause and GET IN buttons, clear of the bar on a 16:9 screen with a notch of up to 130 pixels.
BAR_W, BAR_H = 1180, 402
BAR_SHIFT = 40


def arrange_editor():
    """"Arrange controls": the driving HUD (buttons or wheel) and the on-foot HUD over a dimmed
    street, a tab for each, and a bar to mirror, reset, size, fade and leave."""
    B = A + "/Bar/"
    sets = editor_sets()
    street = [
        image("Sky", "#2b3a57", rect((0, 0), (1, 0.45), pivot=(0.5, 0.5), size=(0, 0)), radius=0),
        image("Road", "#3b3f46", rect((0, 0.45), (1, 1), pivot=(0.5, 0.5), size=(0, 0)), radius=0),
    ] + [image("Dash%d" % k, "#e8e8e4", rect((k / 6.0 + 1 / 12.0, 0.72), size=(140, 16)), radius=4)
         for k in range(6)] + [
        image("Dim", "#050a14", stretch(), alpha=0.45, radius=0),
    ]
    # Two rows of finger-sized buttons (160 reference pixels, 9 mm on a phone) and a line for the
    # chosen control, at the top between the corners: the level's distance or coins stay in sight
    # at the top left, and the pause and GET IN buttons at the right stay clear of it.
    top = lambda x, y, w, h: rect((0, 0), pos=(x, y), size=(w, h), pivot=(0, 0))
    row1, row2, row3, gap = 12, 182, 348, 10
    tab_w, act_w = 176, 186
    tabs = [("TabButtons", "BUTTONS"), ("TabWheel", "WHEEL"), ("TabOnFoot", "ON FOOT")]
    pad = (BAR_W - 3 * tab_w - 3 * act_w - 5 * gap) // 2
    tab_x = [pad + k * (tab_w + gap) for k in range(3)]
    act_x = [pad + 3 * (tab_w + gap) + k * (act_w + gap) for k in range(3)]
    bar = panel("Bar", colour="#142036", alpha=0.94,
                r=rect((0.5, 0), pos=(BAR_SHIFT, 16), size=(BAR_W, BAR_H), pivot=(0.5, 0)),
                border="#ffb21e", children=[
                    button(n, t, top(x, row1, tab_w, 160), on_click=[EDITOR + ".ShowSet(%d)" % i],
                           colour="#1f7ae0", size=32, children=[chosen_ring(margin=6)])
                    for i, ((n, t), x) in enumerate(zip(tabs, tab_x))
                ] + [
                    button("Mirror", "MIRROR", top(act_x[0], row1, act_w, 160),
                           on_click=[EDITOR + ".Mirror"], colour="#5d6d7e", size=32),
                    button("Reset", "RESET", top(act_x[1], row1, act_w, 160),
                           on_click=[EDITOR + ".Reset"], colour="#c0392b", size=32),
                    button("Done", "DONE", top(act_x[2], row1, act_w, 160),
                           on_click=[EDITOR + ".Done", A + OFF, "/Canvas/Settings" + ON],
                           colour="#1f9d4c", size=36, hotkey="Pause"),
                    label("SizeCaption", "SIZE", top(pad, row2, 100, 160), size=28),
                    obj("SizeSlider", comps=[top(pad + 100, row2, 320, 160), comp("LayoutSlider")]),
                    label("OpacityCaption", "OPACITY", top(pad + 436, row2, 150, 160), size=28),
                    obj("OpacitySlider", comps=[top(pad + 586, row2, 320, 160),
                                                comp("LayoutSlider")]),
                    button("AutoGas", "AUTO GAS: OFF", top(pad + 922, row2, BAR_W - 2 * pad - 922, 160),
                           on_click=[EDITOR + ".ToggleAutoThrottle"], colour="#d68910", size=28),
                    label("Selected", "TOUCH A CONTROL", top(pad, row3, BAR_W - 2 * pad, 44), size=30,
                          colour="#ffb21e", fit=True),
                ])
    hint = label("Hint", "DRAG A CONTROL  -  A SECOND FINGER RESIZES IT",
                 rect((0.5, 0), pos=(BAR_SHIFT, 16 + BAR_H + 10), size=(BAR_W, 44), pivot=(0.5, 0)),
                 size=28, colour="#d6e4ff")
    surface = obj("Surface", comps=[stretch(), comp(
        "LayoutEditor", layouts=[A + "/" + g["name"] for g in sets],
        tabMarks=[B + n + "/Chosen" for n, _ in tabs], keepClear=[A + "/Bar"],
        secondFinger=A + "/Surface/SecondFinger", sizeSlider=B + "SizeSlider",
        opacitySlider=B + "OpacitySlider", selectedText=B + "Selected", mirrorButton=B + "Mirror",
        autoThrottleButton=B + "AutoGas")],
        children=[obj("SecondFinger", active=False, comps=[stretch(), comp("LayoutPinch")])])
    # The street's sky and road keep to the safe area like every part-screen rect; the ground under
    # them is road, so a notch or a gesture bar shows no showroom through.
    return obj("Arrange", active=False, comps=[stretch(), comp("Image", colour=hexcol("#3b3f46", 1.0),
                                                               shape="rect", blocksPointer=True)],
               children=street + [hint] + sets + [surface, bar])


def chosen_ring(shape="rounded", radius=33, margin=7):
    """The mark of the choice in force: a bright ring just outside its button (a ChoiceMarker
    switches it on)."""
    return obj("Chosen", active=False, comps=[
        stretch(-margin), comp("Image", colour=hexcol("#ffffff", 0.0), shape=shape,
                               cornerRadius=radius, borderColour=hexcol("#ffffff", 1.0),
                               borderWidth=5, blocksPointer=False)])


def choice_marker(name, choice, paths):
    """An object of its own carrying the ChoiceMarker for one row of choice buttons."""
    return obj(name, comps=[comp("ChoiceMarker", choice=choice,
                                 Marks=[p + "/Chosen" if p else None for p in paths])])


SWATCH, PITCH = 160, 172  # reference pixels: 9 mm and more on a phone
PAINT_TOP = 210           # under the top bar
PAINT_BOX_W = 20 + 3 * PITCH


def swatch_place(n, right):
    """The rect of swatch n in a grid of three columns, pinned to the left or the right edge."""
    col, row = n % 3, n // 3
    y = PAINT_TOP + 70 + row * PITCH
    if right:
        return rect((1, 0), pos=(-(30 + 20 + (2 - col) * PITCH), y), size=(SWATCH, SWATCH))
    return rect((0, 0), pos=(30 + 20 + col * PITCH, y), size=(SWATCH, SWATCH))


def swatch_row(prefix, paints, op, first_index=1, skip=0, right=False):
    kids = []
    for n, (name, colour) in enumerate(paints):
        kids.append(button("%s%d" % (prefix, n + 1), "", swatch_place(n + skip, right),
                           on_click=[op % (n + first_index)], colour=swatch_colour(colour),
                           shape="circle", children=[chosen_ring("circle", margin=6)]))
    return kids


def paint_box(name, caption, rows, right):
    """The plate behind a grid of swatches, with its caption."""
    h = 70 + rows * PITCH
    r = rect((1, 0), pos=(-30, PAINT_TOP), size=(PAINT_BOX_W, h)) if right else \
        rect((0, 0), pos=(30, PAINT_TOP), size=(PAINT_BOX_W, h))
    return panel(name, colour="#0b1220", alpha=0.7, blocks=False, r=r, children=[
        label("Caption", caption, rect((0.5, 0), pos=(0, 12), size=(PAINT_BOX_W - 20, 50),
                                       pivot=(0.5, 0)), size=32, colour="#ffb21e")])


# The level lists ---------------------------------------------------------------------------------
# The mode screen (Levels/Box) starts the one-level modes itself and opens a list for the others.
# Levels where the driving style matters (the city, drifts, races, the plate highway) ask for it
# on the driving-style panel first; the parking levels and the endless highway start directly.
LV = "/Canvas/CarSelect/Levels"
PARKING_NAMES = ["EASY START", "BETWEEN TWO CARS", "AROUND THE BARRIER", "TURN INTO THE ROW",
                 "TIGHT CORNER"]


def choose(scene):
    return MM + ".SceneNumber(%d)" % scene


def direct(scene):
    return MM + ".SelectSceneToLoad(%d)" % scene


def show(path):
    """Switches from the screen on show to `path` within the level lists."""
    return ["%s/%s" % (LV, n) + OFF for n in ("Box", "DriftList", "RaceList", "ParkingList")
            if n != path] + ["%s/%s" % (LV, path) + ON]


BOX_H = 1000  # the level lists' box: room for 160-pixel buttons on a 1080-pixel phone


def tile(name, text, hint, x, y, on_click, colour, w=400, h=170, size=50):
    return [button(name, text, rect((x, y), size=(w, h)), on_click=on_click, colour=colour, size=size),
            label(name + "Hint", hint, rect((x, round(y + (h / 2 + 30) / BOX_H, 4)), size=(w + 40, 44)),
                  size=27, bold=False,
                  colour="#d6e4ff")]


def list_box(name, title, kids):
    return panel(name, active=False, colour="#142036", alpha=0.97,
                 r=rect((0.5, 0.5), size=(1400, BOX_H)), border="#ffb21e", children=[
                     label("Title", title, rect((0.5, 0.08), size=(1200, 100)), size=70,
                           colour="#ffb21e"),
                 ] + kids + [
                     button("Back", "BACK", rect((0.5, 0.88), size=(360, 160)), on_click=show("Box"),
                            colour="#5d6d7e", size=42, hotkey="Pause"),
                 ])


def parking_list():
    """One button per parking level, in build order. The first is open from the start; each other
    one is listed in ParkLevelCheck at the index of the scene before it, so that completing a level
    (progress = its scene index + 1) opens exactly the next one."""
    kids = []
    for n, scene in enumerate(PARKING):
        x = 0.1 + n * 0.2
        b = button("Level%d" % (n + 1), str(n + 1), rect((x, 0.42), size=(210, 210)),
                   on_click=[direct(scene)], colour="#1f9d4c", size=110)
        b["components"][1]["interactable"] = n == 0  # locked until the progress opens it
        kids.append(b)
        kids.append(label("Name%d" % (n + 1), PARKING_NAMES[n], rect((x, 0.6), size=(270, 80)),
                          size=26, bold=False, colour="#d6e4ff", fit=True))
    kids.append(label("Hint", "Park in a level to open the next one.",
                      rect((0.5, 0.74), size=(1200, 50)), size=32, bold=False))
    box = list_box("ParkingList", "PARKING", kids)
    level_btn = [None] * (PARKING[0]) + ["%s/ParkingList/Level%d" % (LV, n + 1)
                                         for n in range(1, len(PARKING))]
    box["components"].append(comp("ParkLevelCheck", LevelBTN=level_btn))
    return box


def levels_panel():
    modes = panel("Box", colour="#142036", alpha=0.97, r=rect((0.5, 0.5), size=(1400, BOX_H)),
                  border="#ffb21e", children=[
                      label("Title", "CHOOSE A MODE", rect((0.5, 0.08), size=(1200, 100)), size=70,
                            colour="#ffb21e"),
                  ] + tile("City", "CITY", "Drive and walk the open city", 0.2, 0.27,
                           [choose(CITY)], "#1f7ae0")
                  + tile("Drift", "DRIFT  >", "Slide for points or coins", 0.5, 0.27,
                         show("DriftList"), "#c0392b")
                  + tile("Races", "RACES  >", "Beat a rival or the clock", 0.8, 0.27,
                         show("RaceList"), "#d68910")
                  + tile("Parking", "PARKING  >", "Five car parks, one by one", 0.2, 0.565,
                         show("ParkingList"), "#1f9d4c")
                  + tile("Highway", "HIGHWAY RUN", "Weave through traffic", 0.5, 0.565,
                         [choose(HIGHWAY_PLATES)], "#2471a3", size=46)
                  + tile("Endless", "ENDLESS\nHIGHWAY", "Two-way traffic, off on its own", 0.8, 0.565,
                         [direct(HIGHWAY_POOLED)], "#8e44ad", size=42)
                  # Today's pooled highway, the same for every player, with the ghost of the
                  # day's best run.
                  + [button("DailyRoad", "DAILY ROAD", rect((0.8, 0.88), size=(400, 160)),
                            on_click=["/Menu:DailyRoadButton.ChooseToday", direct(HIGHWAY_POOLED)],
                            colour="#117a8b", size=42),
                     button("Close", "CLOSE", rect((0.5, 0.88), size=(360, 160)),
                            on_click=[LV + OFF], colour="#5d6d7e", size=42, hotkey="Pause")])
    drift = list_box("DriftList", "DRIFT", tile(
        "Points", "DRIFT POINTS", "Every drift scores points", 0.3, 0.42, [choose(DRIFT_POINTS)],
        "#c0392b", w=480, h=200) + tile(
        "Coins", "DRIFT FOR COINS", "Long drifts pay coins", 0.7, 0.42, [choose(DRIFT_COINS)],
        "#d68910", w=480, h=200, size=46))
    # The timed races carry the showroom's race names: winning RACE n lifts its lock there.
    races = list_box("RaceList", "RACES", tile(
        "Opponent", "VS RIVAL", "First past the finish wins", 0.5, 0.26, [choose(RACE_OPPONENT)],
        "#c0392b", w=560, h=160) + sum((tile(
            "Timed%d" % (n + 1), "RACE %d" % (n + 1), "Beat the clock, win coins", 0.22 + n * 0.28,
            0.56, [choose(scene)], "#d68910", w=340, h=160) for n, scene in enumerate(RACE_TIMED)), []))
    return panel("Levels", active=False, colour="#050a14", alpha=0.8, radius=0,
                 children=[modes, drift, races, parking_list()])


def menu():
    s = Scene("Main menu")
    standard_assets(s)
    s.material("Floor", "#2c323e", gloss=0.7)
    s.material("Disc", "#3a404d", gloss=0.8, metallic=0.5)
    s.material("Wall", "#3a4252", texture="stripes", gloss=0.1, scale=3)
    s.mesh("FloorPlane", "plane", size=[80, 1, 80])
    s.mesh("TurntableDisc", "cylinder", radius=3.8, height=0.16, segments=64)
    s.mesh("BackWall", "box", size=[60, 14, 1])
    s.clip("BoughtClip", "coin")

    s.add(ad_service())
    # The showroom ends at its back wall, 27 m off at the farthest corner in view, and nothing
    # comes within a metre of the camera: a depth range that 16 bits cover finely.
    s.add(obj("Camera", pos=[0, 2.1, 8.2], rot=[11, 180, 0],
              comps=[comp("Camera", fov=42, near=1, far=30)]))
    # Bright enough that a paint on the car reads as its swatch (the swatches are the paints' own
    # colours, and the car's lit faces come close to them).
    # Only the turntable casts shadows, all within a few metres of it.
    s.add(sun(direction=(-0.35, -1.0, -0.55), intensity=1.7, ambient=0.85, reach=20))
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
        button("StatsButton", "STATS", rect((1, 0), pos=(-480, 30), size=(210, 160)),
               on_click=["/Canvas/Stats" + ON], colour="#2471a3", size=38),
        button("SettingsButton", "SETTINGS", rect((1, 0), pos=(-710, 30), size=(250, 160)),
               on_click=["/Canvas/Settings" + ON], colour="#5d6d7e", size=38),
        button("Back", "<", rect((0, 0.5), pos=(PAINT_BOX_W + 50, 0), size=(170, 170)),
               on_click=[MM + ".BackCar"], colour="#27344d", size=90, shape="circle"),
        button("Next", ">", rect((1, 0.5), pos=(-(PAINT_BOX_W + 50), 0), size=(170, 170)),
               on_click=[MM + ".NextCar"], colour="#27344d", size=90, shape="circle"),
    ]
    # The arrows stand over the ends of a car turned side on: the car shows through them.
    for arrow in top[-2:]:
        arrow["components"][1]["colour"] = hexcol("#27344d", 0.72)
    P = "/Canvas/CarSelect/Paint/"
    # Body paints (the stock paint first) on the left, wheel paints on the right over the races;
    # the swatches lie straight under Paint, where the paint scripts and the tests find them.
    paint = obj("Paint", comps=[stretch()], children=[
        paint_box("BodyBox", "BODY PAINT", 3, right=False),
        paint_box("WheelBox", "WHEELS", 2, right=True),
        button("Stock", "STOCK", swatch_place(0, False), on_click=[MM + ".ColorSelect(0)"],
               colour="#27344d", size=34, children=[chosen_ring(radius=28, margin=6)]),
    ] + swatch_row("Body", BODY_PAINTS, MM + ".ColorSelect(%d)", first_index=1, skip=1)
        + swatch_row("Wheel", WHEEL_PAINTS, "/Menu:WheelColor.c%d", right=True) + [
        choice_marker("BodyMarker", "BodyPaint", [P + "Stock"] + [
            P + "Body%d" % (n + 1) for n in range(len(BODY_PAINTS))]),
        choice_marker("WheelMarker", "WheelPaint", [
            P + "Wheel%d" % (n + 1) for n in range(len(WHEEL_PAINTS))]),
    ])
    races = panel("Races", colour="#0b1220", alpha=0.7, blocks=False,
                  r=rect((1, 0), pos=(-30, PAINT_TOP + 70 + 2 * PITCH + 20), size=(PAINT_BOX_W, 200)),
                  children=[
                      label("Caption", "RACES", rect((0.5, 0), pos=(0, 10), size=(280, 50), pivot=(0.5, 0)),
                            size=32, colour="#ffb21e"),
                  ] + [
                      panel("Race%d" % (n + 1), colour="#1c2a44", alpha=0.95, blocks=False, radius=20,
                            r=rect((0, 0), pos=(20 + n * PITCH, 66), size=(SWATCH, 120)),
                            children=[
                                # The lock dims the name above its own word, not over it: two
                                # words on one spot read as neither.
                                label("Name", "RACE %d" % (n + 1), rect((0.5, 0.32), size=(150, 50)), size=32,
                                      fit=True),
                                panel("Lock", colour="#000000", alpha=0.7, blocks=False, radius=20,
                                      children=[label("Text", "LOCKED", rect((0.5, 0.72), size=(150, 44)),
                                                      size=30, colour="#ffb21e", fit=True)]),
                            ]) for n in range(3)])
    levels = levels_panel()
    drive_mode = panel("DriveMode", active=False, colour="#050a14", alpha=0.85, radius=0, children=[
        panel("Box", colour="#142036", alpha=0.97, r=rect((0.5, 0.5), size=(1100, 1000)),
              border="#ffb21e", children=[
                  label("Title", "DRIVING STYLE", rect((0.5, 0.08), size=(800, 100)), size=70,
                        colour="#ffb21e"),
                  button("Normal", "NORMAL", rect((0.5, 0.25), size=(640, 160)),
                         on_click=[MM + ".DriveModeWithSceneLoad(0)"], colour="#1f9d4c", size=50,
                         children=[chosen_ring()]),
                  button("Sport", "SPORT", rect((0.5, 0.43), size=(640, 160)),
                         on_click=[MM + ".DriveModeWithSceneLoad(1)"], colour="#d68910", size=50,
                         children=[chosen_ring()]),
                  button("DriftStyle", "DRIFT", rect((0.5, 0.61), size=(640, 160)),
                         on_click=[MM + ".DriveModeWithSceneLoad(2)"], colour="#c0392b", size=50,
                         children=[chosen_ring()]),
                  button("AsBefore", "KEEP MY STYLE", rect((0.5, 0.81), size=(640, 160)),
                         on_click=[MM + ".LoadSceneAfterOptionsSelect"], colour="#2471a3", size=40),
                  button("Close", "X", rect((1, 0), pos=(-24, 24), size=(160, 160)),
                         on_click=["/Canvas/DriveMode" + OFF], colour="#5d6d7e", size=48,
                         shape="circle", hotkey="Pause"),
                  choice_marker("StyleMarker", "DrivingStyle",
                                ["/Canvas/DriveMode/Box/" + n for n in ("Normal", "Sport", "DriftStyle")]),
              ]),
    ])
    refused = panel("NotEnoughCoins", active=False, colour="#c0392b", alpha=0.92, blocks=False,
                    radius=24, r=rect((0.5, 0), pos=(0, 210), size=(620, 76)),
                    border="#ffffff", children=[
                        label("Text", "NOT ENOUGH COINS", rect((0.5, 0.5), size=(600, 60)), size=40),
                    ])
    car_select = obj("CarSelect", active=False, comps=[stretch()],
                     children=top + [paint, races] + [car_group(i) for i in range(4)] + [refused, levels])
    start = panel("StartScreen", colour="#050a14", alpha=0.4, radius=0, children=[
        # Title and subtitle stay above the car's roof (the camera keeps the car below a third of
        # the height whatever the screen's shape).
        label("Title", "CITYDRIVE", rect((0.5, 0.115), size=(1400, 170)), size=150),
        label("Subtitle", "THE SHOWROOM IS OPEN", rect((0.5, 0.225), size=(1200, 60)), size=42,
              colour="#ffb21e"),
        button("Play", "TAP TO PLAY", rect((0.5, 0.82), size=(640, 170)),
               on_click=["/Canvas/StartScreen" + OFF, "/Canvas/CarSelect" + ON], colour="#e8492b",
               size=64),
    ])
    S = "/Canvas/Settings/Box/"
    settings = panel("Settings", active=False, colour="#050a14", alpha=0.85, radius=0, children=[
        panel("Box", colour="#142036", alpha=0.97, r=rect((0.5, 0.5), size=(1300, 1060)),
              border="#ffb21e", children=[
                  label("Title", "SETTINGS", rect((0.5, 0.06), size=(1000, 100)), size=70, colour="#ffb21e"),
                  label("ControlsCaption", "CONTROLS", rect((0.2, 0.1887), size=(400, 60)), size=38),
                  button("Buttons", "BUTTONS", rect((0.5, 0.1887), size=(320, 160)),
                         on_click=[MM + ".ControlSelect(0)"], colour="#1f7ae0", size=38,
                         children=[chosen_ring()]),
                  button("Wheel", "WHEEL", rect((0.78, 0.1887), size=(320, 160)),
                         on_click=[MM + ".ControlSelect(1)"], colour="#1f7ae0", size=38,
                         children=[chosen_ring()]),
                  label("GraphicsCaption", "SHADOWS", rect((0.2, 0.3585), size=(400, 60)), size=38),
                  button("High", "SOFT", rect((0.5, 0.3585), size=(320, 160)),
                         on_click=[MM + ".GraphicsSet(0)"], colour="#1f9d4c", size=38,
                         children=[chosen_ring()]),
                  button("Low", "NONE", rect((0.78, 0.3585), size=(320, 160)),
                         on_click=[MM + ".GraphicsSet(1)"], colour="#1f9d4c", size=38,
                         children=[chosen_ring()]),
                  label("StyleCaption", "DRIVING", rect((0.2, 0.5283), size=(400, 60)), size=38),
                  button("Normal", "NORMAL", rect((0.42, 0.5283), size=(230, 160)),
                         on_click=[MM + ".DriveStyleSelect(0)"], colour="#d68910", size=34,
                         children=[chosen_ring()]),
                  button("Sport", "SPORT", rect((0.62, 0.5283), size=(230, 160)),
                         on_click=[MM + ".DriveStyleSelect(1)"], colour="#d68910", size=34,
                         children=[chosen_ring()]),
                  button("DriftStyle", "DRIFT", rect((0.82, 0.5283), size=(230, 160)),
                         on_click=[MM + ".DriveStyleSelect(2)"], colour="#d68910", size=34,
                         children=[chosen_ring()]),
                  button("Arrange", "ARRANGE CONTROLS", rect((0.2346, 0.6981), size=(520, 160)),
                         on_click=["/Canvas/Settings" + OFF, "/Canvas/Arrange" + ON],
                         colour="#2471a3", size=36),
                  button("Website", "OUR WEBSITE", rect((0.5885, 0.6981), size=(340, 160)),
                         on_click=[MM + ".OpenURL(https://citydrive.example.org)"], colour="#5d6d7e", size=36),
                  button("Exit", "EXIT GAME", rect((0.8538, 0.6981), size=(290, 160)),
                         on_click=[MM + ".ExitFromGame"], colour="#c0392b", size=36),
                  button("Close", "CLOSE", rect((0.5, 0.8679), size=(360, 160)),
                         on_click=["/Canvas/Settings" + OFF], colour="#27344d", size=38,
                         hotkey="Pause"),
                  choice_marker("ControlsMarker", "ControlType", [S + "Buttons", S + "Wheel"]),
                  choice_marker("ShadowsMarker", "Shadows", [S + "High", S + "Low"]),
                  choice_marker("StyleMarker", "DrivingStyle",
                                [S + n for n in ("Normal", "Sport", "DriftStyle")]),
              ]),
    ])
    stats = panel("Stats", active=False, colour="#050a14", alpha=0.85, radius=0,
                  children=[panel("Box", colour="#142036", alpha=0.97, r=rect((0.5, 0.5), size=(1000, 760)),
                                  border="#ffb21e", children=[
                                      label("Title", "STATISTICS", rect((0.5, 0.1), size=(900, 100)), size=70,
                                            colour="#ffb21e"),
                                      label("HighestCaption", "LONGEST RUN", rect((0.3, 0.3), size=(500, 60)), size=36),
                                      label("HighestDistance", "0 M", rect((0.75, 0.3), size=(400, 70)), size=52),
                                      label("TotalCaption", "TOTAL DISTANCE", rect((0.3, 0.47), size=(500, 60)), size=36),
                                      label("TotalDistance", "0 M", rect((0.75, 0.47), size=(400, 70)), size=52),
                                      label("SpeedCaption", "TOP SPEED", rect((0.3, 0.64), size=(500, 60)), size=36),
                                      label("HighestSpeed", "0 KM/H", rect((0.75, 0.64), size=(400, 70)), size=52),
                                      button("Close", "CLOSE", rect((0.5, 0.86), size=(360, 160)),
                                             on_click=["/Canvas/Stats" + OFF], colour="#27344d", size=40,
                                             hotkey="Pause"),
                                  ])])
    stats["components"].append(comp("MenuStats", HighestDistanceText="/Canvas/Stats/Box/HighestDistance",
                                    TotalDistanceText="/Canvas/Stats/Box/TotalDistance",
                                    HighestSpeedText="/Canvas/Stats/Box/HighestSpeed"))
    s.add(canvas([start, car_select, drive_mode, settings, stats, arrange_editor(), hud.loading_panel(),
                  hud.fade_overlay()]))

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
             NotEnoughMoneyAudio="/Menu/Refused", NotEnoughMoneyText="/Canvas/CarSelect/NotEnoughCoins",
             RaceCompletedOrNot=[0, 0, 0],
             RaceLockedObj=["/Canvas/CarSelect/Races/Race%d/Lock" % (n + 1) for n in range(3)],
             Price=PRICES),
        comp("BodyColor", EndValue=8),
        comp("WheelColor", EndValue=5),
        comp("DailyRoadButton"),
    ], children=[sound("Bought", "BoughtClip"), sound("Refused", "RefuseClip")]))
    return s


build = menu
