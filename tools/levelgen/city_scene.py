"""The open city: a street grid with pavements, buildings and street furniture, the player's four
cars, the walking player, three gang zones, coin and gun pick-ups, the on-foot and in-car HUDs and
the death screen.

The layout is data first (ROAD_LINES, BLOCKS, PAVEMENT_POINTS, DISTRICTS, ZONES) so that later
additions (pedestrians on the pavements, a crowd, another weapon) can place themselves from it;
`walking_player()` builds the on-foot player in one place, and EXTRAS takes additions.
"""
import random

from kit import *  # noqa: F401,F403
import hud
from scenes import CARS, ad_service

# Street grid ------------------------------------------------------------------------------------
BLOCK = 70                 # metres between the centre lines of neighbouring roads
ROADS = 7                  # roads running north-south, and as many running east-west
LANE = 3.5
ASPHALT_HALF = LANE + 0.5  # the road mesh: two lanes and a gutter on each side
PAVEMENT = 2.5             # pavement width on each side of a road
ROAD_HALF = ASPHALT_HALF + PAVEMENT
ROAD_LINES = [-(ROADS - 1) * BLOCK / 2 + i * BLOCK for i in range(ROADS)]  # -210 .. 210
EDGE = ROAD_LINES[-1] + ROAD_HALF + 14  # the city wall: the grid spans 2 * EDGE metres
SEGMENT = BLOCK - 2 * ROAD_HALF         # a road piece between two junctions

# The blocks between the roads, by the (x, z) of their centres.
BLOCKS = [((ROAD_LINES[i] + ROAD_LINES[i + 1]) / 2, (ROAD_LINES[j] + ROAD_LINES[j + 1]) / 2)
          for i in range(ROADS - 1) for j in range(ROADS - 1)]
PLOT = BLOCK - 2 * ROAD_HALF - 2  # the built part of a block, square

# Districts by their bounds (x0, z0, x1, z1): what buildings stand there.
DISTRICTS = {
    "Downtown": (-70, -70, 70, 70),
    "Southside": (-210, -210, 210, -70),
    "Northside": (-210, 70, 210, 210),
    "West End": (-210, -70, -70, 70),
    "Harbour": (70, -70, 210, 70),
}


def district_of(x, z):
    """The first district whose bounds hold the point (the outer ring of roads counts too)."""
    for name, (x0, z0, x1, z1) in DISTRICTS.items():
        if x0 <= x <= x1 and z0 <= z <= z1:
            return name
    return "Southside" if z < 0 else "Northside"


def pavement_points(spacing=10):
    """Centre points of the pavements, every `spacing` metres along every road piece: where
    pedestrians walk and street furniture stands."""
    pts = []
    for a in ROAD_LINES:
        for b0, b1 in zip(ROAD_LINES, ROAD_LINES[1:]):
            n = int(SEGMENT // spacing)
            for k in range(n):
                t = b0 + ROAD_HALF + (k + 0.5) * SEGMENT / n
                for side in (-1, 1):
                    off = a + side * (ASPHALT_HALF + PAVEMENT / 2)
                    pts.append((round(off, 2), round(t, 2)))   # along a north-south road
                    pts.append((round(t, 2), round(off, 2)))   # along an east-west road
    return pts


PAVEMENT_POINTS = pavement_points()

# Where the player's cars stand at the start: in the north-bound lane of the middle road.
START = (LANE / 2, -180)
# The gang zones: name, centre (on a junction or a street), size of the trigger volume.
ZONES = [
    ("SouthsideCrew", (0, -140), (26, 8, 26)),
    ("HarbourKings", (140, 0), (26, 8, 26)),
    ("WestEndBoys", (-140, 70), (26, 8, 26)),
]
GANG_LIFETIME = 90  # seconds a gang member stays before it leaves (DestroyAIChar.LocalTimer)

# Later additions to the city (pedestrians on PAVEMENT_POINTS, a crowd, another weapon for the
# walking player) append a function here; build() calls each with the finished scene, so the
# addition needs no change elsewhere in this file.
EXTRAS = []
EXTRAS.append(__import__("city_people").add)  # pedestrians, the crowd and the magazine gun

M = "/Level:CityManager"
ON = ":GameObject.SetActive(true)"
OFF = ":GameObject.SetActive(false)"


# Assets ---------------------------------------------------------------------------------------

SHIRTS = [("ShirtRed", "#b3261e"), ("ShirtBlack", "#1d1f24"), ("ShirtWhite", "#e4e4e0"),
          ("ShirtGreen", "#2f6b3a"), ("ShirtPurple", "#5b2f86")]
TROUSERS = [("PantDenim", "#2d4a78"), ("PantBlack", "#18181b"), ("PantKhaki", "#8c7a55"),
            ("PantGrey", "#6d7075"), ("PantOlive", "#4d5331")]
FACADES = [("FacadeSand", "#c9b99b"), ("FacadeSlate", "#7f93a8"), ("FacadeBrick", "#a0583c"),
           ("FacadeCream", "#ddd3bd"), ("FacadeTeal", "#4f8588"), ("FacadeRose", "#b88b86"),
           ("FacadeGrey", "#8e8f92")]


def city_assets(s):
    s.material("Asphalt", "#3a3c41", texture="asphalt", gloss=0.15, scale=4)
    s.material("Marking", "#f2f2f0", gloss=0.2)
    s.material("Kerb", "#a9aaa9", texture="concrete", gloss=0.1, scale=2)
    s.material("Pavement", "#9d9c97", texture="concrete", gloss=0.08, scale=3)
    s.material("Grass", "#557f3c", texture="grass", gloss=0.05, scale=6)
    s.material("Lot", "#8b8a84", texture="concrete", gloss=0.05, scale=5)
    s.material("Roof", "#4a4d52", gloss=0.1)
    for name, colour in FACADES:
        s.material(name, colour, texture="windows", gloss=0.25)
    s.material("Metal", "#5d6168", gloss=0.6, metallic=0.5)
    s.material("FenceMetal", "#c9ccd1", gloss=0.6, metallic=0.5)
    s.material("Wood", "#7a5536", gloss=0.2)
    s.material("Bark", "#5a4130", gloss=0.1)
    s.material("Leaves", "#3f7a34", gloss=0.1)
    s.material("LampGlow", "#fff2c0", emissive="#c8b070", gloss=0.9)
    s.material("Bin", "#2f5d3a", gloss=0.3)
    s.material("Hydrant", "#c0281e", gloss=0.5)
    s.material("Cone", "#f06a12", gloss=0.4)
    s.material("Dumpster", "#2b5e8a", gloss=0.3, metallic=0.2)
    s.material("Crate", "#9c7a4c", texture="stripes", gloss=0.1)
    s.material("Skin", "#d6a27c", gloss=0.2)
    s.material("SkinDark", "#8d5a3b", gloss=0.2)
    s.material("Hair", "#2a1d15", gloss=0.3)
    s.material("Shoe", "#1c1c1e", gloss=0.3)
    s.material("PlayerShirt", "#1f6fb8", gloss=0.2)
    s.material("PlayerPants", "#2b2f38", gloss=0.2)
    s.material("Leather", "#2a2320", gloss=0.5)
    s.material("Gold", "#e2b23a", emissive="#6a4e10", gloss=0.9, metallic=0.8)
    s.material("Cash", "#3f9b4a", emissive="#0e3514", gloss=0.2)
    s.material("Bullet", "#ffd36a", emissive="#ffb21e", gloss=0.9)
    s.material("GangBullet", "#ff6a3a", emissive="#ff3a10", gloss=0.9)
    s.material("Blood", "#8a0a0a", emissive="#300000", gloss=0.4)
    s.material("Smoke", "#d8d8d8", gloss=0.0)
    s.material("GunMetal", "#2b2d31", gloss=0.7, metallic=0.7)
    for name, colour in SHIRTS + TROUSERS:
        s.material(name, colour, gloss=0.2)

    s.mesh("Street", "road", lanes=2, laneWidth=LANE, length=SEGMENT, sidewalk=PAVEMENT)
    s.mesh("Junction", "plane", size=[2 * ROAD_HALF, 1, 2 * ROAD_HALF])
    s.mesh("Ground", "plane", size=[2 * EDGE + 40, 1, 2 * EDGE + 40])
    s.mesh("PlotPlane", "plane", size=[PLOT + 2, 1, PLOT + 2])
    s.mesh("Wall", "fence", length=2 * EDGE, height=2.2, style="rail")
    s.mesh("ParkFence", "fence", length=PLOT, height=1.2, style="picket")
    s.mesh("LampPole", "cylinder", radius=0.08, height=5.5, segments=8)
    s.mesh("LampHead", "box", size=[0.5, 0.18, 1.1])
    s.mesh("Trunk", "cylinder", radius=0.18, height=3.0, segments=8)
    s.mesh("Crown", "sphere", radius=1.6, segments=10)
    s.mesh("BenchSeat", "box", size=[1.8, 0.1, 0.5])
    s.mesh("BenchLeg", "box", size=[0.1, 0.45, 0.45])
    s.mesh("BinBody", "cylinder", radius=0.3, height=0.9, segments=10)
    s.mesh("HydrantBody", "cylinder", radius=0.14, height=0.7, segments=8)
    s.mesh("ConeBody", "cylinder", radius=0.2, height=0.7, segments=8)
    s.mesh("DumpsterBody", "box", size=[2.0, 1.3, 1.2])
    s.mesh("CrateBody", "box", size=[1.1, 1.1, 1.1])
    s.mesh("CoinDisc", "cylinder", radius=0.45, height=0.08, segments=20)
    s.mesh("GunBody", "box", size=[0.12, 0.16, 0.5])
    s.mesh("PistolBody", "box", size=[0.06, 0.1, 0.26])
    s.mesh("CashStack", "box", size=[0.32, 0.1, 0.16])
    s.mesh("BulletShape", "capsule", radius=0.045, height=0.3, segments=6)
    s.mesh("Puff", "sphere", radius=0.22, segments=6)
    s.mesh("Drop", "sphere", radius=0.08, segments=5)
    s.mesh("PersonHead", "head", height=1.75)
    s.mesh("PersonTorso", "torso", height=1.75)
    s.mesh("PersonArm", "arm", height=1.75)
    s.mesh("PersonLeg", "leg", height=1.75)
    s.mesh("CapCrown", "cylinder", radius=0.12, height=0.08, segments=12)
    s.mesh("CapBrim", "box", size=[0.2, 0.02, 0.14])
    s.mesh("Beanie", "sphere", radius=0.125, segments=10)
    s.mesh("Band", "cylinder", radius=0.118, height=0.05, segments=12)
    s.mesh("JacketFront", "box", size=[0.44, 0.42, 0.26])
    s.mesh("Hood", "box", size=[0.3, 0.2, 0.12])
    s.mesh("Vest", "box", size=[0.42, 0.36, 0.25])
    s.mesh("Belt", "box", size=[0.36, 0.05, 0.22])
    s.mesh("HipBag", "box", size=[0.22, 0.12, 0.1])
    s.mesh("Chain", "box", size=[0.03, 0.18, 0.03])
    for style in ("sedan", "hatchback", "suv", "pickup"):
        s.mesh("Car_" + style, "car", style=style)
    s.clip("GunClip", "gunshot")
    s.clip("PunchClip", "punch")
    s.clip("StepClip", "footstep")
    s.clip("CryClip", "cry")
    s.clip("ScreamClip", "scream")
    s.clip("HurtClip", "hurt")
    s.clip("ReloadClip", "reload")


# Street grid -------------------------------------------------------------------------------

def streets():
    """Road pieces between the junctions, the junctions, and the walkable surfaces for the
    navigation mesh (pavements and crossings)."""
    kids = []
    for a in ROAD_LINES:
        for b0, b1 in zip(ROAD_LINES, ROAD_LINES[1:]):
            mid = (b0 + b1) / 2
            for name, pos, rot in (("NS", [a, 0, mid], None), ("EW", [mid, 0, a], [0, 90, 0])):
                nav = [comp("NavSurface", size=[PAVEMENT, 0, SEGMENT],
                            center=[side * (ASPHALT_HALF + PAVEMENT / 2), 0.15, 0])
                       for side in (-1, 1)]
                kids.append(obj("Street" + name, pos=pos, rot=rot, comps=[
                    renderer("Street", materials=["Asphalt", "Marking", "Kerb"], static=True,
                             shadows=False)] + nav))
    for x in ROAD_LINES:
        for z in ROAD_LINES:
            kids.append(obj("Junction", pos=[x, 0.005, z], comps=[
                renderer("Junction", material="Asphalt", static=True, shadows=False),
                comp("NavSurface", size=[2 * ROAD_HALF, 0, 2 * ROAD_HALF])]))
    return obj("Streets", children=kids)


def ground():
    """One flat ground for everything that drives and walks, and the wall round the city."""
    kids = [obj("Ground", pos=[0, -0.01, 0], comps=[
        renderer("Ground", material="Pavement", static=True, shadows=False),
        comp("BoxCollider", size=[2 * EDGE + 40, 1, 2 * EDGE + 40], center=[0, -0.5, 0])])]
    for name, pos, rot in (("WallNorth", [0, 0, EDGE], [0, 90, 0]), ("WallSouth", [0, 0, -EDGE], [0, 90, 0]),
                           ("WallEast", [EDGE, 0, 0], None), ("WallWest", [-EDGE, 0, 0], None)):
        kids.append(obj(name, pos=pos, rot=rot, comps=[
            renderer("Wall", materials=["FenceMetal", "FenceMetal"], static=True),
            comp("BoxCollider", size=[0.5, 2.4, 2 * EDGE], center=[0, 1.2, 0])]))
    return obj("Grounds", children=kids)


def building(s, name, pos, size, facade, rng):
    mesh = "Bld_%d_%d_%d" % tuple(int(v) for v in size)
    s.mesh(mesh, "building", size=list(size))
    return obj(name, pos=pos, rot=[0, rng.choice([0, 90, 180, 270]) if size[0] == size[2] else 0, 0],
               comps=[renderer(mesh, materials=[facade, "Roof", "Metal"], static=True),
                      comp("BoxCollider", size=list(size), center=[0, size[1] / 2, 0]),
                      comp("NavObstacle", size=list(size), center=[0, size[1] / 2, 0])])


def tree(pos):
    return obj("Tree", pos=pos, children=[
        obj("Trunk", pos=[0, 1.5, 0], comps=[renderer("Trunk", material="Bark", static=True),
                                             comp("BoxCollider", size=[0.4, 3, 0.4])]),
        obj("Crown", pos=[0, 3.8, 0], comps=[renderer("Crown", material="Leaves", static=True)]),
    ])


def block(s, i, cx, cz, rng):
    """One city block: buildings of the block's district, or a park."""
    kids = []
    d = district_of(cx, cz)
    half = PLOT / 2
    if (i % 9) == 4:
        # A park: grass, trees, benches and a low fence round it.
        kids.append(obj("Lawn", pos=[0, 0.01, 0], comps=[renderer("PlotPlane", material="Grass",
                                                                  static=True, shadows=False)]))
        for k in range(10):
            kids.append(tree([rng.uniform(-half + 4, half - 4), 0, rng.uniform(-half + 4, half - 4)]))
        for side, rot in ((-1, None), (1, None)):
            kids.append(obj("Fence", pos=[side * half, 0, 0], rot=rot, comps=[
                renderer("ParkFence", materials=["Wood", "Wood"], static=True),
                comp("BoxCollider", size=[0.2, 1.2, PLOT], center=[0, 0.6, 0])]))
        kids.append(obj("Fence", pos=[0, 0, half], rot=[0, 90, 0], comps=[
            renderer("ParkFence", materials=["Wood", "Wood"], static=True),
            comp("BoxCollider", size=[0.2, 1.2, PLOT], center=[0, 0.6, 0])]))
        for k in range(4):
            kids.append(bench([-12 + 8 * k, 0, -half + 3], 0))
        return obj("Park", pos=[cx, 0, cz], children=kids)

    kids.append(obj("Lot", pos=[0, 0.01, 0], comps=[renderer("PlotPlane", material="Lot",
                                                             static=True, shadows=False)]))
    if d == "Downtown":
        heights = (30, 58)
    elif d == "Harbour":
        heights = (8, 16)
    else:
        heights = (10, 28)
    # Four lots per block, each with its own building.
    q = PLOT / 4
    for k, (qx, qz) in enumerate(((-q, -q), (q, -q), (-q, q), (q, q))):
        w = rng.choice([18, 20, 22, 24])
        dpt = rng.choice([16, 18, 20, 22, 24])
        h = rng.randint(heights[0] // 2, heights[1] // 2) * 2
        facade = FACADES[rng.randrange(len(FACADES))][0]
        kids.append(building(s, "Building", [qx, 0, qz], (w, h, dpt), facade, rng))
    return obj("Block", pos=[cx, 0, cz], children=kids)


def bench(pos, rot_y):
    return obj("Bench", pos=pos, rot=[0, rot_y, 0], comps=[comp("BoxCollider", size=[1.8, 0.5, 0.5],
                                                                  center=[0, 0.25, 0])], children=[
        obj("Seat", pos=[0, 0.45, 0], comps=[renderer("BenchSeat", material="Wood", static=True)]),
        obj("LegL", pos=[-0.75, 0.22, 0], comps=[renderer("BenchLeg", material="Metal", static=True)]),
        obj("LegR", pos=[0.75, 0.22, 0], comps=[renderer("BenchLeg", material="Metal", static=True)]),
    ])


def street_furniture(rng):
    """Lamps on both pavements of every road piece, and here and there a bench, a bin, a
    hydrant, a dumpster, crates and cones, and parked cars at the kerb."""
    kids = []
    lamp_off = ASPHALT_HALF + PAVEMENT - 0.5
    for a in ROAD_LINES:
        for b0, b1 in zip(ROAD_LINES, ROAD_LINES[1:]):
            mid = (b0 + b1) / 2
            for ns in (True, False):
                def at(side, t):
                    return [a + side, 0, mid + t] if ns else [mid + t, 0, a + side]
                rot = 0 if ns else 90
                for side in (-1, 1):
                    kids.append(obj("Lamp", pos=at(side * lamp_off, -side * 14), comps=[
                        comp("BoxCollider", size=[0.25, 5.5, 0.25], center=[0, 2.75, 0])], children=[
                        obj("Pole", pos=[0, 2.75, 0], comps=[renderer("LampPole", material="Metal",
                                                                      static=True)]),
                        obj("Head", pos=[0, 5.5, 0], rot=[0, rot + (90 if side > 0 else -90), 0],
                            comps=[renderer("LampHead", materials=["LampGlow"], static=True)])]))
                r = rng.random()
                side = rng.choice([-1, 1])
                if r < 0.25:
                    kids.append(bench(at(side * lamp_off, 4), rot + (90 if side > 0 else -90)))
                elif r < 0.45:
                    kids.append(obj("Bin", pos=at(side * lamp_off, 6), comps=[
                        renderer("BinBody", material="Bin", static=True),
                        comp("BoxCollider", size=[0.6, 0.9, 0.6], center=[0, 0.45, 0])]))
                elif r < 0.55:
                    kids.append(obj("Hydrant", pos=at(side * lamp_off, -4), comps=[
                        renderer("HydrantBody", material="Hydrant", static=True),
                        comp("BoxCollider", size=[0.3, 0.7, 0.3], center=[0, 0.35, 0])]))
                if rng.random() < 0.35:
                    # A car parked at the kerb, on the outer lane's edge.
                    style = rng.choice(["sedan", "hatchback", "suv", "pickup"])
                    paint = rng.choice(["PaintWhite", "PaintBlack", "PaintBlue", "PaintRed",
                                        "PaintGreen", "PaintOrange"])
                    length, width = CAR_DIMS[style][0], CAR_DIMS[style][1]
                    p = at(side * (ASPHALT_HALF - width / 2 - 0.1), rng.uniform(-18, 18))
                    # Untagged: a parked car is scenery, it does not hit a gang member that
                    # strolls into it as a driven car does.
                    kids.append(obj("ParkedCar", pos=p, rot=[0, rot + (0 if side > 0 else 180), 0],
                                    comps=[
                                        comp("BoxCollider", size=[width, 1.3, length],
                                             center=[0, 0.75, 0])],
                                    children=car_model(style, paint, "RimSilver", painted=False,
                                                       parked=True)))
    return obj("StreetFurniture", children=kids)


def yard_props(rng):
    """Dumpsters, crates and cones in the harbour and along the south side."""
    kids = []
    for (cx, cz) in BLOCKS:
        d = district_of(cx, cz)
        if d not in ("Harbour", "Southside"):
            continue
        edge = PLOT / 2 - 1.5
        for k in range(2):
            x = cx + rng.choice([-edge, edge])
            z = cz + rng.uniform(-edge, edge)
            kind = rng.random()
            if kind < 0.5:
                kids.append(obj("Dumpster", pos=[x, 0, z], rot=[0, 90, 0], comps=[
                    renderer("DumpsterBody", material="Dumpster", static=True),
                    comp("BoxCollider", size=[2.0, 1.3, 1.2], center=[0, 0.65, 0])]))
            else:
                kids.append(obj("Crates", pos=[x, 0, z], comps=[
                    comp("BoxCollider", size=[1.1, 2.2, 1.1], center=[0, 1.1, 0])], children=[
                    obj("Crate", pos=[0, 0.55, 0], comps=[renderer("CrateBody", material="Crate",
                                                                   static=True)]),
                    obj("Crate", pos=[0.05, 1.65, 0], rot=[0, 20, 0],
                        comps=[renderer("CrateBody", material="Crate", static=True)])]))
    # A row of cones where the south road is being repaired.
    for k in range(6):
        kids.append(obj("Cone", pos=[-70 - ASPHALT_HALF + 0.6, 0, -100 + 2.5 * k], comps=[
            renderer("ConeBody", material="Cone", static=True)]))
    return obj("YardProps", children=kids)


# People ---------------------------------------------------------------------------------------

ARM_DOWN = None
ARM_FORWARD = [-90, 0, 0]
ARM_RAISED = [-150, 0, 20]


def person(shirt="PlayerShirt", pants="PlayerPants", skin="Skin", right_arm=ARM_DOWN,
           left_arm=ARM_DOWN, gun=False, prefix=""):
    """The parts of a standing person (torso, head, arms, legs), feet at y = 0, facing +z."""
    kids = [
        obj(prefix + "Torso", pos=[0, 0.9, 0], comps=[renderer("PersonTorso", material=shirt,
                                                                 materials=[None, pants])]),
        obj(prefix + "Head", pos=[0, 1.43, 0], comps=[renderer("PersonHead", materials=[skin, "Hair"])]),
        obj(prefix + "LeftLeg", pos=[-0.09, 0.87, 0], comps=[renderer("PersonLeg", material=pants,
                                                                        materials=[None, "Shoe"])]),
        obj(prefix + "RightLeg", pos=[0.09, 0.87, 0], comps=[renderer("PersonLeg", material=pants,
                                                                        materials=[None, "Shoe"])]),
        arm(prefix + "LeftArm", -1, left_arm, shirt, skin),
        arm(prefix + "RightArm", 1, right_arm, shirt, skin, gun),
    ]
    return kids


def arm(name, side, rot, shirt, skin, gun=False):
    kids = []
    if gun:
        kids.append(obj("Pistol", pos=[0, -0.62, 0.1], rot=[90, 0, 0],
                        comps=[renderer("PistolBody", material="GunMetal")]))
    return obj(name, pos=[side * 0.24, 1.38, 0], rot=rot,
               comps=[renderer("PersonArm", material=shirt, materials=[None, skin])], children=kids)


def walking_player():
    """The on-foot player: the walking character under the name the pick-ups know, tagged for the
    gang zones, with its follow camera, poses, muzzle and aim, and the scripts of its actions and
    health. Starts seated in the chosen car (the enter-exit system seats it)."""
    P = "/OnFootPlayer"
    poses = [
        obj("WalkMode", children=person()),
        obj("FistMode1", active=False, children=person(right_arm=ARM_FORWARD) + [
            obj("Punch", tag="Gun", pos=[0.24, 1.3, 0.75],
                comps=[comp("BoxCollider", isTrigger=True, size=[0.5, 0.6, 0.7])])]),
        obj("FistMode2", active=False, children=person(left_arm=ARM_FORWARD) + [
            obj("Punch", tag="Gun", pos=[-0.24, 1.3, 0.75],
                comps=[comp("BoxCollider", isTrigger=True, size=[0.5, 0.6, 0.7])])]),
        obj("GunShootMode", active=False, children=person(right_arm=ARM_FORWARD, gun=True)),
        obj("HurtMode", active=False, children=person(right_arm=ARM_RAISED, left_arm=[-150, 0, -20])),
        obj("DeathMode", active=False, children=[
            obj("Lying", pos=[0, 0.16, 0.1], rot=[90, 0, 0], children=person())]),
    ]
    return obj("OnFootPlayer", tag="TPSPerson", pos=[START[0] - 1.8, 0, START[1]], comps=[
        comp("Rigidbody", mass=70, freezeRotation=True),
        comp("CapsuleCollider", radius=0.35, height=1.8, center=[0, 0.9, 0]),
        comp("WalkingCharacter", followCamera=P + "/TPSCamera", startInVehicle=True,
             cameraDistance=3.6, cameraHeight=2.2, cameraLookHeight=1.3, cameraSide=0.75,
             cameraLookAhead=10, walkSpeed=2.4,
             runSpeed=5.5, turnSpeed=150),
        comp("Animator", leftLeg=P + "/WalkMode/LeftLeg", rightLeg=P + "/WalkMode/RightLeg",
             leftArm=P + "/WalkMode/LeftArm", rightArm=P + "/WalkMode/RightArm",
             torso=P + "/WalkMode/Torso", head=P + "/WalkMode/Head", followMotion=True,
             walkSpeed=2.4),
        comp("TPScontrol", FistMode1=P + "/FistMode1", FistMode2=P + "/FistMode2",
             GunShootMode=P + "/GunShootMode", WalkMode=P + "/WalkMode", TPSCamera=P + "/TPSCamera",
             bulletSpawnPoint1=P + "/Muzzle", bulletPrefab="/PlayerBullet",
             SmokeSpawnPoint=P + "/Muzzle", SmokePrefab="/MuzzleSmoke", GunSound=P + "/GunSound",
             FistSound=P + "/FistSound", AIHurt=P + "/GangHurt", PlayerPos=P,
             CurrentCoins="/Canvas/OnFootHUD/CoinBox/Coins", MoneyEarnedSound=P + "/CoinSound",
             PlayerRunningSound=P + "/Running"),
        comp("TPSHurt", Blood="/Blood", BloodPos=P + "/BloodPos", HurtSound=P + "/HurtSound",
             TPSCamera=P + "/TPSCamera", WalkPos=P + "/WalkMode", ShootPos=P + "/GunShootMode",
             HurtPos=P + "/HurtMode", DeathPos=P + "/DeathMode", DeathScreen="/Canvas/DeathScreen",
             Healthbar=["/Canvas/OnFootHUD/Health/Segment%d" % k for k in range(5)]),
    ], children=poses + [
        obj("TPSCamera", pos=[0, 2.3, -4.2], comps=[comp("Camera", fov=60, far=400)]),
        obj("Muzzle", pos=[0.1, 1.38, 0.8]),
        obj("BloodPos", pos=[0, 1.2, 0.15]),
        obj("Aim", pos=[0, 1.2, 0], comps=[
            comp("BoxCollider", isTrigger=True, size=[1.2, 2.0, 40], center=[0, 0, 20.5]),
            comp("Crosshair", CrosshairMark="/Canvas/OnFootHUD/Crosshair")]),
        sound("GunSound", "GunClip", volume=0.9),
        sound("FistSound", "PunchClip", volume=0.9),
        sound("GangHurt", "HurtClip", volume=0.8),
        sound("HurtSound", "CryClip", volume=0.8),
        sound("CoinSound", "CoinClip", volume=0.8),
        sound("Running", "StepClip", loop=True, volume=0.6),
        sound("Footsteps", "StepClip", loop=True, volume=0.5),
    ])


def gang_member(name, skin):
    """A gang-member template: random clothes on spawn, three poses, a gun, money to drop, and
    a life time after which it leaves."""
    G = "/" + name
    B = G + "/Body"
    shirts = [obj("TShirt"),
              obj("Jacket", active=False, pos=[0, 1.2, 0], comps=[renderer("JacketFront", material="Leather")]),
              obj("Vest", active=False, pos=[0, 1.22, 0], comps=[renderer("Vest", material="PantBlack")]),
              obj("Hoodie", active=False, pos=[0, 1.5, -0.12], comps=[renderer("Hood", material="ShirtBlack")])]
    pants = [obj("Belt", pos=[0, 0.93, 0], comps=[renderer("Belt", material="Leather")]),
             obj("ChainBelt", active=False, pos=[0, 0.93, 0], comps=[renderer("Belt", material="Leather")],
                 children=[obj("Chain", pos=[0.17, -0.1, 0.05], comps=[renderer("Chain", material="Gold")])]),
             obj("HipBag", active=False, pos=[0, 0.95, 0.12], comps=[renderer("HipBag", material="ShirtBlack")])]
    hats = [obj("Cap", active=False, pos=[0, 1.72, 0], children=[
                obj("Crown", comps=[renderer("CapCrown", material="ShirtRed")]),
                obj("Brim", pos=[0, -0.03, 0.15], comps=[renderer("CapBrim", material="ShirtRed")])]),
            obj("Beanie", active=False, pos=[0, 1.7, -0.01], comps=[renderer("Beanie", material="ShirtBlack")]),
            obj("Bandana", active=False, pos=[0, 1.7, -0.005], comps=[renderer("Band", material="ShirtPurple")]),
            obj("Bare")]
    body = [
        obj("Torso", pos=[0, 0.9, 0], comps=[renderer("PersonTorso", material="ShirtRed",
                                                        materials=[None, "PantDenim"])]),
        obj("Head", pos=[0, 1.43, 0], comps=[renderer("PersonHead", materials=[skin, "Hair"])]),
        obj("LeftLeg", pos=[-0.09, 0.87, 0], comps=[renderer("PersonLeg", material="PantDenim",
                                                               materials=[None, "Shoe"])]),
        obj("RightLeg", pos=[0.09, 0.87, 0], comps=[renderer("PersonLeg", material="PantDenim",
                                                                materials=[None, "Shoe"])]),
        arm("LeftArm", -1, ARM_DOWN, "ShirtRed", skin),
        obj("Shirts", children=shirts), obj("Pants", children=pants), obj("Hats", children=hats),
        obj("WalkingPos", children=[arm("RightArm", 1, ARM_DOWN, "ShirtRed", skin)]),
        obj("HurtPos", active=False, children=[arm("RightArm", 1, ARM_RAISED, "ShirtRed", skin)]),
        obj("ShootPos", active=False, children=[arm("RightArm", 1, ARM_FORWARD, "ShirtRed", skin, gun=True)]),
        obj("Money", active=False, comps=[comp("AnimatorBoolOnActivate", animator=G, parameter="DeathState")],
            children=[arm("RightArm", 1, ARM_DOWN, "ShirtRed", skin),
                      obj("Cash", pos=[0.3, 0.15, 0.4], comps=[renderer("CashStack", material="Cash")]),
                      obj("Cash2", pos=[-0.2, 0.15, 0.55], rot=[0, 40, 0],
                          comps=[renderer("CashStack", material="Cash")]),
                      obj("Label", pos=[0, 1.2, 0], comps=[comp("Text3D", text="$", height=0.5,
                                                                 colour=hexcol("#5ee06a"))])]),
        obj("Muzzle", pos=[0.1, 1.38, 0.85]),
        obj("BloodPos", pos=[0, 1.25, 0.12]),
    ]
    shirt_surfaces = [B + "/Torso", B + "/LeftArm", B + "/WalkingPos/RightArm", B + "/HurtPos/RightArm",
                      B + "/ShootPos/RightArm", B + "/Money/RightArm"]
    pant_surfaces = [B + "/LeftLeg", B + "/RightLeg"]
    return obj(name, tag="AIPerson", comps=[
        comp("Rigidbody", mass=250, freezeRotation=True, friction=0),
        comp("CapsuleCollider", radius=0.35, height=1.8, center=[0, 0.9, 0]),
        comp("Animator", leftLeg=B + "/LeftLeg", rightLeg=B + "/RightLeg", leftArm=B + "/LeftArm",
             rightArm=B + "/WalkingPos/RightArm", torso=B + "/Torso", head=B + "/Head", body=B,
             followMotion=False, walkSpeed=1.5),
        comp("RootMotion", speedAtForward1=1.6, whileActive=B + "/WalkingPos"),
        comp("AICharacter", anim=G, WalkingPos=B + "/WalkingPos", HurtPos=B + "/HurtPos",
             ShootPos=B + "/ShootPos", MoneyDropped=B + "/Money", Blood="/Blood", BloodPos=B + "/BloodPos",
             GunShoot=G + "/Shot", bulletSpawnPoint=B + "/Muzzle", bulletPrefab="/GangBullet",
             SmokeSpawnPoint=B + "/Muzzle", SmokePrefab="/MuzzleSmoke"),
        comp("AIRandomCustomize", ShirtType=[B + "/Shirts/" + o["name"] for o in shirts],
             PantType=[B + "/Pants/" + o["name"] for o in pants],
             HeadWear=[B + "/Hats/" + o["name"] for o in hats],
             ShirtObj=shirt_surfaces, ShirtColor=[n for n, _ in SHIRTS],
             PantObj=pant_surfaces, PantColor=[n for n, _ in TROUSERS]),
        comp("DestroyAIChar", LocalTimer=GANG_LIFETIME),
    ], children=[obj("Body", children=body), sound("Shot", "GunClip", volume=0.8)])


def effects_templates(s):
    """Bullets, blood and smoke: each removes itself, so a long fight cannot fill the scene."""
    s.template(obj("PlayerBullet", tag="Gun", comps=[
        comp("Rigidbody", mass=0.05, useGravity=False),
        comp("BoxCollider", size=[0.12, 0.12, 1.2]),
        comp("DestroyObject", Timer=1.5),
    ], children=[obj("Tracer", rot=[90, 0, 0], comps=[renderer("BulletShape", material="Bullet",
                                                                 shadows=False)])]))
    s.template(obj("GangBullet", tag="AIGun", comps=[
        comp("Rigidbody", mass=0.05, useGravity=False),
        comp("SphereCollider", radius=0.12),
        comp("DestroyObject", Timer=6),
    ], children=[obj("Tracer", rot=[90, 0, 0], comps=[renderer("BulletShape", material="GangBullet",
                                                                 shadows=False)])]))
    s.template(obj("Blood", comps=[comp("DestroyObject", Timer=0.8)], children=[
        obj("Drop", pos=[0.05 * k - 0.1, 0.03 * (k % 3), 0.04 * (k % 2)],
            comps=[renderer("Drop", material="Blood", shadows=False)]) for k in range(5)]))
    s.template(obj("MuzzleSmoke", comps=[comp("DestroyObject", Timer=0.4)], children=[
        obj("Puff", comps=[renderer("Puff", material="Smoke", shadows=False)])]))


def gang_zones(s):
    """Three zones, each with its own four gang templates (three spawn per batch) and spawn
    points on the pavements round its junction."""
    zones = []
    skins = ["Skin", "SkinDark"]
    for zi, (zname, (zx, zz), size) in enumerate(ZONES):
        templates = []
        for k in range(4):
            tname = "%s%d" % (zname, k)
            s.template(gang_member(tname, skins[(zi + k) % 2]))
            templates.append("/" + tname)
        # Spawn points round the middle of the junction, a few steps from where a walker comes in.
        spots = [(-3.5, -2, 180), (4.5, 1, 210), (-6, 4, 140), (6, -4, 250)]
        markers = [obj("Spawn%d" % k, pos=[x, 0.05, z]) for k, (x, z, _) in enumerate(spots)]
        zones.append(obj(zname, tag="Zone", pos=[zx, 0, zz], comps=[
            comp("BoxCollider", isTrigger=True, size=list(size), center=[0, size[1] / 2, 0]),
            comp("AreaControl", Position=["/GangZones/%s/Spawn%d" % (zname, k) for k in range(4)],
                 Rotation=[float(r) for _, _, r in spots], AIPrefab=templates, OnFoot="/OnFootPlayer"),
        ], children=markers))
    return obj("GangZones", children=zones)


def pickups():
    """Coins along the pavements and on the road in front of the start, and a few guns."""
    kids = []
    rng = random.Random(11)
    # The first coin lies on the walker's way from the car to the first gang zone.
    places = [(0, START[1] + 14)]
    for (x, z) in rng.sample(PAVEMENT_POINTS, 40):
        places.append((x, z))
    for i, (x, z) in enumerate(places):
        value = 100 if i % 5 == 0 else 50
        name = "Coin%d" % i
        kids.append(obj(name, pos=[x, 1.0, z], comps=[
            comp("SphereCollider", isTrigger=True, radius=1.0),
            comp("CoinCollect", MoneyEarned=value, ObjectToSetInactive="/Pickups/" + name),
        ], children=[obj("Disc", rot=[90, 0, 0], comps=[renderer("CoinDisc", material="Gold"),
                                                       comp("RotateMISC", X=0, Y=0, Z=120)])]))
    for i, (x, z) in enumerate([(-6.0, -120.0), (140 - 6.0, 16.0), (-140 + 6.0, 86.0), (70.0 + 5.0, -40.0)]):
        kids.append(obj("GunPickup%d" % i, pos=[x, 1.0, z], comps=[
            comp("SphereCollider", isTrigger=True, radius=1.0),
            comp("GunSelect", GunPickup="/Pickups/GunPickup%d/Sound" % i),
            comp("RotateMISC", X=0, Y=90, Z=0),
        ], children=[obj("Gun", comps=[renderer("GunBody", material="GunMetal")]),
                     sound("Sound", "ReloadClip", volume=0.9)]))
    return obj("Pickups", children=kids)


# HUD ------------------------------------------------------------------------------------------

def joystick(name, r, device_x, device_y, extra=()):
    return obj(name, comps=[r, comp("Joystick", axisX="", axisY="", deviceAxisX=device_x,
                                    deviceAxisY=device_y, deadZone=0.12),
                            comp("JoystickPad")] + list(extra))


# The walker's controls the player may arrange (the menu's "Arrange controls"), by name.
ON_FOOT_CONTROLS = ["MoveJoystick", "LookJoystick", "Punch", "Shoot", "GetIn"]


def on_foot_layout(root="/Canvas/OnFootHUD", pause="/Canvas/PauseButton"):
    return comp("ControlLayout", controlSet="OnFoot",
                controls=[root + "/" + c for c in ON_FOOT_CONTROLS] + [pause])


def on_foot_hud():
    """Coins, health, the two joysticks, punch, shoot, get in, and the crosshair."""
    P = "/OnFootPlayer"
    segments = [image("Segment%d" % k, ["#e8492b", "#f08a24", "#f2c12e", "#9bd13a", "#2ecc71"][k],
                      rect((0, 0.5), pos=(12 + k * 74, 0), size=(66, 34), pivot=(0, 0.5)), radius=8)
                for k in range(5)]
    return obj("OnFootHUD", comps=[stretch(), on_foot_layout()], children=[
        panel("CoinBox", colour="#0b1220", alpha=0.6, blocks=False,
              r=rect((0, 0), pos=(30, 30), size=(330, 110)), children=[
                  image("Coin", "#e2b23a", rect((0, 0.5), pos=(20, 0), size=(64, 64), pivot=(0, 0.5)),
                        shape="circle"),
                  label("Coins", "0", rect((0, 0.5), pos=(100, 0), size=(220, 80), pivot=(0, 0.5)),
                        size=60, align="left"),
              ]),
        panel("Health", colour="#0b1220", alpha=0.6, blocks=False,
              r=rect((0, 0), pos=(30, 160), size=(394, 58)), children=segments),
        label("HealthCaption", "HEALTH", rect((0, 0), pos=(440, 170), size=(200, 40)), size=28,
              align="left", colour="#ffb21e"),
        image("Crosshair", "#ffffff", rect((0.5, 0.5), pos=(0, 0), size=(34, 34)), shape="circle",
              alpha=1.0),
        joystick("MoveJoystick", rect((0, 1), pos=(60, -50), size=(330, 330)), "Horizontal", "Vertical",
                 [comp("OnScreenJoystick", WalkingSound=P + "/Footsteps", anim=P,
                       CharacterMoveValue=1)]),
        joystick("LookJoystick", rect((1, 1), pos=(-60, -50), size=(330, 330)), "LookX", "LookY"),
        button("Punch", "PUNCH", rect((1, 1), pos=(-420, -60), size=(190, 190)),
               on_click=[P + ":TPScontrol.FistPunch"], colour="#d68910", size=38, shape="circle"),
        button("Shoot", "SHOOT", rect((1, 1), pos=(-420, -270), size=(190, 190)),
               on_click=[P + ":TPScontrol.GunShoot"], colour="#c0392b", size=38, shape="circle"),
        button("GetIn", "GET IN", rect((1, 0.5), pos=(-40, -100), size=(220, 160)),
               on_click=["/EnterExit:EnterExitSystem.EnterCar"], colour="#1f7ae0", size=40),
    ])


def hotkeys(o, keys):
    """Sets the hotkey of each named button under `o` (a desktop key or pad button taps it)."""
    for child in o.get("children", []):
        for c in child.get("components", []):
            if c["type"] == "Button" and child["name"] in keys:
                c["hotkey"] = keys[child["name"]]
    return o


def car_hud():
    """The driving controls, the speed, and the leave-the-car button."""
    return obj("CarHUD", active=False, comps=[stretch()], children=[
        label("Speed", "0 KM/H", rect((0.5, 1), pos=(0, -40), size=(600, 120), pivot=(0.5, 1)), size=96),
        button("ExitCar", "GET OUT", rect((1, 0.5), pos=(-40, -100), size=(220, 160)),
               on_click=["/EnterExit:EnterExitSystem.ExitCar"], colour="#1f7ae0", size=40),
    ])


def death_screen():
    return panel("DeathScreen", active=False, colour="#3a0505", alpha=0.72, radius=0, children=[
        panel("Box", colour="#142036", alpha=0.96, r=rect((0.5, 0.5), size=(900, 700)),
              border="#e8492b", children=[
                  label("Title", "YOU DIED", rect((0.5, 0.15), size=(800, 140)), size=110,
                        colour="#e8492b"),
                  label("Lost", "The gang took up to 2000 of your coins", rect((0.5, 0.36), size=(800, 60)),
                        size=40, bold=False),
                  button("Restart", "RESTART", rect((0.5, 0.58), size=(560, 160)),
                         on_click=[M + ".RestartScene"], colour="#d68910", size=50),
                  button("Leave", "MAIN MENU", rect((0.5, 0.84), size=(560, 160)),
                         on_click=[M + ".Quit(1)"], colour="#c0392b", size=50),
              ]),
    ])


def top_row():
    return [
        button("PauseButton", "II", rect((1, 0), pos=(-30, 30), size=(160, 160)),
               on_click=[M + ".StopTime", "/Canvas/PausePanel" + ON], colour="#27344d", size=60,
               shape="circle"),
        panel("AdBreak", colour="#e8492b", alpha=0.9, blocks=False,
              r=rect((1, 0), pos=(-210, 40), size=(320, 110)), children=[
                  label("Notice", "AD BREAK IN", rect((0.5, 0.3), size=(300, 40)), size=30),
                  label("Counter", "0", rect((0.5, 0.72), size=(300, 50)), size=44),
              ]),
    ]


def manager_settings():
    cars = ["/Car%d" % i for i in range(len(CARS))]
    return dict(
        EnableAdBreaks=True, AdBreakText="/Canvas/AdBreak", counterText="/Canvas/AdBreak/Counter",
        AdTimer=180, countdownText="/Canvas/ResumePanel/Countdown", ResumeText="/Canvas/ResumePanel",
        LoadingPanel="/Canvas/LoadingPanel", Cars=cars, CarSpawnPosition="/CarSpawn",
        speedText="/Canvas/CarHUD/Speed", HavePersonStartInCar=True,
        CarKiv=[c for c in cars], LightNshadows="/Sun", PersonObj="/OnFootPlayer",
        UseDoorSounds=True, EnterCar="/Level/DoorIn", UseSpeedExitBTN=True, ExitCar="/Level/DoorOut",
        ExitCarBTN="/Canvas/CarHUD/ExitCar", CarHornSound="/Level/Horn", HaveBackgroundFade=True,
        BackgroundFadeObj="/Canvas/Fade", BackgroundFade="/Canvas/Fade", FadeTimer=2.5,
        LocalPersonHurt="/Level/PersonHurt", LocalPersonDie="/Level/PersonDie",
        LocalPersonScream=["/Level/Scream%d" % k for k in range(4)])


def player_cars():
    cars = []
    for i, (style, paint, rim, setup) in enumerate(CARS):
        name = "Car%d" % i
        cars.append(drivable_car(name, "/" + name, style, paint, rim, [START[0], 0, START[1]], setup,
                                 tag="Car", collider_child="Collider", extra_comps=[
                                     comp("EnterableVehicle",
                                          activeWhileDriving=["/CarCamera", "/Canvas/CarHUD",
                                                              "/Canvas/Controls"])]))
    return cars


def build():
    s = Scene("City")
    standard_assets(s)
    city_assets(s)
    rng = random.Random(2024)

    s.add(ad_service())
    s.add(sun(direction=(-0.5, -1.0, 0.3), intensity=1.15, ambient=0.5))
    s.add(sky(s, fog_start=110, fog_end=390))
    s.add(ground())
    s.add(streets())
    s.add(obj("Blocks", children=[block(s, i, cx, cz, rng) for i, (cx, cz) in enumerate(BLOCKS)]))
    s.add(street_furniture(rng))
    s.add(yard_props(rng))
    s.add(gang_zones(s))
    s.add(pickups())
    effects_templates(s)
    s.add(obj("CarSpawn", pos=[START[0], 0, START[1] + 8]))
    s.add(obj("CarCamera", active=False, pos=[START[0], 3, START[1] - 7], comps=[
        comp("Camera", fov=62, far=400),
        comp("ChaseCamera", targets=["/Car%d" % i for i in range(len(CARS))])]))
    for car in player_cars():
        s.add(car)
    s.add(walking_player())
    s.add(obj("EnterExit", comps=[comp("EnterExitSystem", player="/OnFootPlayer",
                                       vehicles=["/Car%d" % i for i in range(len(CARS))],
                                       activeWhileWalking=["/Canvas/OnFootHUD"],
                                       enterButton="/Canvas/OnFootHUD/GetIn")]))
    s.add(obj("Level", comps=[comp("CityManager", **manager_settings())], children=hud.level_sounds() + [
        sound("DoorIn", "DoorClip", volume=0.9), sound("DoorOut", "DoorClip", volume=0.9, pitch=1.15),
        sound("PersonHurt", "HurtClip"), sound("PersonDie", "CryClip"),
    ] + [sound("Scream%d" % k, "ScreamClip", pitch=0.9 + 0.08 * k) for k in range(4)]))

    foot = hotkeys(on_foot_hud(), {"Punch": "Punch", "Shoot": "Shoot", "GetIn": "ExitCar"})
    car = hotkeys(car_hud(), {"ExitCar": "ExitCar"})
    controls = hud.driving_controls()
    controls["active"] = False
    top = hotkeys({"children": top_row()}, {"PauseButton": "Pause"})["children"]
    s.add(canvas([foot, controls, car] + top + [death_screen(), hud.resume_panel(), hud.pause_panel(),
                                                hud.loading_panel(), hud.fade_overlay()]))
    # After the canvas, so that it publishes what the joysticks read in this very frame.
    s.add(obj("OnFootInput", comps=[comp("OnFootTouchController",
                                         mouseJoystick="/Canvas/OnFootHUD/LookJoystick",
                                         moveJoystick="/Canvas/OnFootHUD/MoveJoystick",
                                         InsideCar="/OnFootInput/InsideCar",
                                         InsideCarCheck="/Canvas/CarHUD")],
              children=[sound("InsideCar", "EngineClip", loop=True, volume=0.15, pitch=0.6)]))
    for add in EXTRAS:
        add(s)
    return s
