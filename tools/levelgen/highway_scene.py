"""The two endless highways: the plate road and the pooled road."""
from kit import *  # noqa: F401,F403
import hud
from scenes import CARS, ad_service

LANE = 3.5
# The headlights' pool of light on the road ahead (width, length in metres) and how much it
# brightens what it falls on (1 doubles it), at the brightest spot.
BEAM_SIZE = (4.2, 20)
BEAM_GLOW = [1.25, 1.18, 0.92, 1]
PLATE_LENGTH = 80
PLATE_START_Z = 6  # where the player's cars stand on the plate road


def scenery_assets(s):
    s.material("Asphalt", "#3b3d42", texture="asphalt", gloss=0.15, scale=4)
    s.material("Marking", "#f2f2f0", gloss=0.2)
    s.material("Kerb", "#a7a9ad", gloss=0.1)
    s.material("Grass", "#4f7d3a", texture="grass", gloss=0.05, scale=6)
    s.material("Concrete", "#9c9a94", gloss=0.1)
    s.material("FenceMetal", "#c9ccd1", gloss=0.6, metallic=0.5)
    s.material("BuildingA", "#c7b8a1", texture="windows", gloss=0.2)
    s.material("BuildingB", "#8fa3b8", texture="windows", gloss=0.3)
    s.material("BuildingC", "#b07a5a", texture="windows", gloss=0.2)
    s.material("Roof", "#4a4d52", gloss=0.1)
    s.material("BikeBody", "#d4d4d4", gloss=0.7, metallic=0.4)
    s.material("Seat", "#141414", gloss=0.2)
    s.mesh("Bike", "bike")
    s.mesh("BikeWheel", "wheel", radius=0.32, size=[0.12, 1, 1])
    s.mesh("Fence80", "fence", length=PLATE_LENGTH, height=1.1, style="rail")
    s.mesh("Fence40", "fence", length=40, height=1.1, style="rail")
    s.mesh("Grass80", "plane", size=[140, 1, PLATE_LENGTH])
    s.mesh("Grass40", "plane", size=[140, 1, 40])
    s.mesh("Tower", "building", size=[16, 34, 14])
    s.mesh("Block", "building", size=[22, 16, 18])
    s.mesh("Hall", "building", size=[28, 10, 20])


def traffic_car(name, style, paint, speed, mover, facing_back=False, active=False):
    """A traffic vehicle whose object carries the name the crash looks for."""
    model = car_model(style, paint, "RimSilver", painted=False, shadows=True)
    model[0]["components"].append(comp("RandomColorAssign",
                                       material=[p for p, _ in BODY_PAINTS[:6]]))
    length, width = CAR_DIMS[style][0], CAR_DIMS[style][1]
    return obj(name, active=active, rot=[0, 180, 0] if facing_back else None, comps=[
        comp("Rigidbody", kinematic=True, mass=1200),
        comp("BoxCollider", size=[width, 1.3, length], center=[0, 0.75, 0]),
        comp(mover, speed=speed),
    ], children=model)


def traffic_bike(name, speed, mover, facing_back=False):
    return obj(name, active=False, rot=[0, 180, 0] if facing_back else None, comps=[
        comp("Rigidbody", kinematic=True, mass=250),
        comp("BoxCollider", size=[0.8, 1.4, 2.1], center=[0, 0.7, 0]),
        comp(mover, speed=speed),
    ], children=[
        obj("frame", comps=[renderer("Bike", materials=["BikeBody", "Trim", "Seat", "HeadLamp"]),
                            comp("RandomColorAssign", material=[p for p, _ in BODY_PAINTS[:6]])]),
        obj("wheelFront", pos=[0, 0.32, 0.7], comps=[renderer("BikeWheel", materials=["Tyre", "RimBlack"])]),
        obj("wheelRear", pos=[0, 0.32, -0.7], comps=[renderer("BikeWheel", materials=["Tyre", "RimBlack"])]),
    ])


def roadside(length, grass_mesh, fence_mesh, half_width, seed):
    """Grass, fences named "Fence" on both sides, and a few buildings beyond them."""
    kids = [
        obj("Grass", pos=[0, -0.03, length / 2], comps=[renderer(grass_mesh, material="Grass",
                                                                 static=True, shadows=False)]),
        obj("Fence", pos=[-half_width, 0, length / 2], comps=[
            renderer(fence_mesh, materials=["FenceMetal", "FenceMetal"]),
            comp("BoxCollider", size=[0.4, 1.2, length], center=[0, 0.6, 0])]),
        obj("Fence", pos=[half_width, 0, length / 2], comps=[
            renderer(fence_mesh, materials=["FenceMetal", "FenceMetal"]),
            comp("BoxCollider", size=[0.4, 1.2, length], center=[0, 0.6, 0])]),
    ]
    kinds = [("Tower", "BuildingB"), ("Block", "BuildingA"), ("Hall", "BuildingC")]
    for i in range(int(length // 40)):
        for side in (-1, 1):
            mesh, mat = kinds[(seed + i + (side > 0)) % 3]
            x = side * (half_width + 22 + ((seed * 7 + i * 5) % 3) * 6)
            kids.append(obj("Building", pos=[x, 0, 20 + i * 40],
                            comps=[renderer(mesh, materials=[mat, "Roof", "Trim"])]))
    return kids


def player_cars(x, z, extra_comps):
    cars = []
    for i, (style, paint, rim, setup) in enumerate(CARS):
        name = "Car%d" % i
        cars.append(drivable_car(name, "/" + name, style, paint, rim, [x, 0, z], setup,
                                 extra_comps=[comp("CarCrash", **hud.crash_settings())] + extra_comps))
    return cars


def common(s, extra_level_comps, hud_extra=(), control_extra=(), crash_extra=()):
    s.add(ad_service())
    s.add(sun())
    s.add(sky(s, fog_start=90, fog_end=520))
    s.add(obj("Camera", pos=[5, 3, -2], comps=[comp("Camera", fov=62, far=900),
                                               comp("ChaseCamera", targets=["/Car%d" % i for i in range(4)])]))
    s.add(obj("Level", comps=[comp("CityManager", **hud.manager_settings(["/Car%d" % i for i in range(4)])),
                              comp("PlayerTime", timerText="/Canvas/ClockBox/Clock")] + extra_level_comps,
              children=hud.level_sounds()))
    crash = hud.crash_panel()
    crash["children"].extend(crash_extra)
    s.add(canvas(hud.top_bar(hud_extra) + [hud.driving_controls(control_extra), hud.resume_panel(),
                                           hud.pause_panel(), crash, hud.loading_panel(),
                                           hud.fade_overlay()]))


def build_plates():
    s = Scene("Highway")
    standard_assets(s)
    scenery_assets(s)
    s.mesh("Road6", "road", lanes=6, laneWidth=LANE, length=PLATE_LENGTH, sidewalk=1.5)

    half = 3 * LANE + 1.5 + 0.6
    lanes1 = [LANE * 0.5, LANE * 1.5, LANE * 2.5]  # with the player, toward +z
    markers = []
    for i, x in enumerate(lanes1):
        markers.append(obj("pos%d" % (i + 1), pos=[x, 0, 24]))
        markers.append(obj("pos%dforward" % (i + 1), pos=[x, 0, 58]))
        markers.append(obj("pos%d" % (i + 4), pos=[-x, 0, 36]))
        markers.append(obj("pos%dforward" % (i + 4), pos=[-x, 0, 70]))
    rows = []
    styles = ["sedan", "hatchback", "suv", "pickup"]
    for r in range(4):
        oncoming = r >= 2
        mover = "MoveBackward" if oncoming else "MoveForward"
        speed = 15 if oncoming else 11
        rows.append(obj("Row%d" % (r + 1), children=[
            traffic_car("AIcar", styles[r], "PaintWhite", speed, mover, facing_back=oncoming),
            traffic_bike("AIbike", speed - 2, mover, facing_back=oncoming),
        ]))
    P = "/Plate"
    control = comp("PlateControl", PlateOBJ=P, PlateIncrement=2 * PLATE_LENGTH,
                   TrafficCar1=P + "/Row1/AIcar", TrafficBike1=P + "/Row1/AIbike",
                   TrafficCar1forward=P + "/Row2/AIcar", TrafficBike1forward=P + "/Row2/AIbike",
                   TrafficCar2=P + "/Row3/AIcar", TrafficBike2=P + "/Row3/AIbike",
                   TrafficCar2forward=P + "/Row4/AIcar", TrafficBike2forward=P + "/Row4/AIbike",
                   **{n: P + "/Markers/" + n for n in
                      ["pos1", "pos2", "pos3", "pos4", "pos5", "pos6", "pos1forward", "pos2forward",
                       "pos3forward", "pos4forward", "pos5forward", "pos6forward"]})
    s.template(obj("Plate", comps=[
        comp("BoxCollider", isTrigger=True, size=[2 * half, 6, PLATE_LENGTH], center=[0, 3, PLATE_LENGTH / 2]),
        control,
    ], children=[
        obj("Road", pos=[0, 0, PLATE_LENGTH / 2], comps=[
            renderer("Road6", materials=["Asphalt", "Marking", "Kerb"], static=True, shadows=False),
            comp("BoxCollider", size=[2 * half + 8, 1, PLATE_LENGTH], center=[0, -0.5, 0])]),
        obj("Markers", children=markers),
    ] + rows + roadside(PLATE_LENGTH, "Grass80", "Fence80", half, 1)))

    # The cars start PLATE_START_Z along the road: the plate road's distance counts from there, as
    # the level manager's does, so the two readouts agree.
    common(s, [comp("PlateSpawn", PlateOBJ="/Plate", PlateDistance=PLATE_LENGTH, Use2Plates=True,
                    Use2Lane=False, CarDistance="/Canvas/TotalDistance", CarStartPos=-PLATE_START_Z)],
           # The distance of every run together, in KM: a footnote in its own strip under this
           # run's distance, in small grey type, so it does not read as a second value for it.
           hud_extra=[panel("TotalDistanceStrip", colour="#0b1220", alpha=0.45, blocks=False,
                            radius=14, r=rect((0, 0), pos=(30, 196), size=(380, 40))),
                      label("TotalDistance", "Total Distance: 0 KM",
                            rect((0, 0), pos=(46, 198), size=(360, 36)), size=24, align="left",
                            colour="#c3cede", bold=False, outline=False)])
    for car in player_cars(LANE * 1.5, PLATE_START_Z, []):
        s.add(car)
    return s


def ghost_car(s, style="sedan"):
    """The ghost of the day's best run: one see-through, faintly glowing material over the whole
    car, no collider and no body, so it passes through everything and casts no shadow."""
    s.material("Ghost", hexcol("#7fd8ff", 0.42), emissive="#1d4f66", gloss=0.6)
    length, width, r, w, base, track = CAR_DIMS[style]
    kids = [obj("body", comps=[renderer("Car_" + style, materials=["Ghost"] * 5, shadows=False)])]
    for name, x, z in (("wheelFL", -track / 2, base / 2), ("wheelFR", track / 2, base / 2),
                       ("wheelRL", -track / 2, -base / 2), ("wheelRR", track / 2, -base / 2)):
        kids.append(obj(name, pos=[round(x, 3), r, round(z, 3)], rot=[0, 180, 0] if x > 0 else None,
                        comps=[renderer("Wheel_" + style, materials=["Ghost", "Ghost"], shadows=False)]))
    return obj("GhostCar", children=kids)


def daily_hud():
    """The gap to the ghost, under the distance, and the day's records beside the crash panel;
    both shown on the daily road only."""
    gap = panel("GhostBox", colour="#0b1220", alpha=0.6, blocks=False, active=False,
                r=rect((0, 0), pos=(30, 196), size=(380, 120)), children=[
                    label("Caption", "GHOST", rect((0.5, 0.24), size=(360, 40)), size=28,
                          colour="#7fd8ff"),
                    label("Gap", "+0.0 M", rect((0.5, 0.66), size=(360, 70)), size=54),
                ])
    records = panel("Daily", colour="#142036", alpha=0.97, active=False, border="#7fd8ff",
                    r=rect((1, 0.5), pos=(-14, 0), size=(300, 470), pivot=(1, 0.5)), children=[
                        label("Title", "DAILY ROAD", rect((0.5, 0.1), size=(280, 50)), size=34,
                              colour="#7fd8ff"),
                        label("DayCaption", "TODAY'S BEST", rect((0.5, 0.27), size=(280, 40)),
                              size=28, colour="#ffb21e"),
                        label("DayBest", "0 M", rect((0.5, 0.41), size=(280, 70)), size=54),
                        label("EverCaption", "BEST EVER", rect((0.5, 0.62), size=(280, 40)),
                              size=28, colour="#ffb21e"),
                        label("BestEver", "0 M", rect((0.5, 0.76), size=(280, 70)), size=54),
                    ])
    return gap, records


def build_pooled():
    s = Scene("Highway Pooled")
    standard_assets(s)
    scenery_assets(s)
    # First in the scene: on the daily road it seeds the random source before anything draws.
    s.add(obj("DailyRoad", comps=[comp(
        "DailyRoad", GhostPrefab="/GhostCar", GapText="/Canvas/GhostBox/Gap", GapPanel="/Canvas/GhostBox",
        CrashPanel="/Canvas/CrashPanel", DayBestText="/Canvas/CrashPanel/Daily/DayBest",
        LifetimeBestText="/Canvas/CrashPanel/Daily/BestEver",
        DailyOnly=["/Canvas/CrashPanel/Daily"], KeepDays=7)]))
    s.template(ghost_car(s))
    gap, records = daily_hud()
    s.mesh("Road3", "road", lanes=3, laneWidth=LANE, length=40, sidewalk=0.8)
    s.mesh("Median", "box", size=[LANE - 0.4, 0.35, 40])
    s.material("Beam", "#000000", emissive=BEAM_GLOW, light_pool=True)
    s.mesh("BeamPool", "plane", size=[BEAM_SIZE[0], 1, BEAM_SIZE[1]])

    half = 1.75 + 3 * LANE + 0.8 + 0.6
    s.template(obj("RoadPiece", children=[
        obj("RoadLeft", pos=[-(1.75 + 1.5 * LANE), 0, 20],
            comps=[renderer("Road3", materials=["Asphalt", "Marking", "Kerb"], shadows=False)]),
        obj("RoadRight", pos=[1.75 + 1.5 * LANE, 0, 20],
            comps=[renderer("Road3", materials=["Asphalt", "Marking", "Kerb"], shadows=False)]),
        obj("Median", pos=[0, 0.17, 20], comps=[renderer("Median", material="Concrete")]),
        obj("Ground", pos=[0, -0.5, 20], comps=[comp("BoxCollider", size=[2 * half + 8, 1, 40])]),
    ] + roadside(40, "Grass40", "Fence40", half, 2)))

    # Traffic: unturned cars drive toward -z (their model faces that way), the turned ones
    # (the spawner's "oncoming" lanes, at negative x) drive along +z with the player.
    for tname, style, speed in (("TrafficA", "sedan", 11), ("TrafficB", "hatchback", 9),
                                ("TrafficC", "suv", 13), ("TrafficD", "pickup", 10)):
        model = car_model(style, "PaintWhite", "RimSilver", painted=False)
        model[0]["components"].append(comp("RandomColorAssign",
                                           material=[p for p, _ in BODY_PAINTS[:6]]))
        length, width = CAR_DIMS[style][0], CAR_DIMS[style][1]
        s.template(obj(tname, comps=[comp("Rigidbody", kinematic=True, mass=1300),
                                     comp("AICar", speed=speed)], children=[
            obj("AIcar", comps=[comp("BoxCollider", size=[width, 1.3, length], center=[0, 0.75, 0])]),
            obj("Model", rot=[0, 180, 0], children=model),
        ]))

    # From the front bumper on, lying on the road.
    beams = [obj("Beam", pos=[0, 0.02, 2.0 + BEAM_SIZE[1] / 2], active=False,
                 comps=[renderer("BeamPool", material="Beam", shadows=False)])]
    common(s, [comp("RoadSpawner", roadPrefab="/RoadPiece", roadPoolSize=9, roadLength=40),
               comp("TrafficSpawner", selectedLaneMode="SixLanes",
                    carPrefabs=["/TrafficA", "/TrafficB", "/TrafficC", "/TrafficD"], maxCars=12,
                    spawnZ=90, spawnInterval=1.3, laneWidth=LANE),
               comp("AutoDriveStarter", CarsEngine=["/Car%d" % i for i in range(4)],
                    autoDriveThrottle=0.8, autoDriveDuration=4)],
           hud_extra=[gap], crash_extra=[records],
           # One horn: the HORN pedal sounds for as long as it is held. The lights are held too.
           control_extra=[
               obj("LightsHold", comps=[rect((1, 1), pos=(-480, -40), size=(170, 160), pivot=(1, 1)),
                                        comp("Button", text="LIGHTS", fontSize=30,
                                             colour=hexcol("#2471a3", 0.78),
                                             onPress=["/Canvas/Controls/LightsHold:HoldButtonToggle.OnPress"],
                                             onRelease=["/Canvas/Controls/LightsHold:HoldButtonToggle.OnRelease"]),
                                        comp("HoldButtonToggle",
                                             targetObjects=["/Car%d/Beam" % i for i in range(4)])]),
           ])
    for car in player_cars(-LANE, 4, []):
        car["children"].extend(beams)
        s.add(car)
    return s
