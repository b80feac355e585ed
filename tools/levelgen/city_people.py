"""The city's pedestrians, crowd and magazine gun.

    city_people.add(s, city)   # from the city scene, once its objects are in place

Adds to a built city scene:
  - pedestrians that wander the pavements around several centre points, take shots, cry, run,
    fall and leave money behind (Target on a navigation agent);
  - a crowd (PeopleControl) that places a set of walkers at its spawn points every
    CROWD_RESPAWN - 1 seconds; each walker removes itself CROWD_LIFETIME seconds after it came,
    so the number of walkers stays bounded however long the level runs;
  - the walking player's magazine gun (Gun with its GunData, WeaponSway on the model), the shoot
    and reload buttons and one bullet icon per magazine slot on the on-foot controls;
  - the pedestrians' six cries, handed to the level manager, which publishes them.

The walker has one gun. Its shoot button asks the magazine gun (PlayerShoot.ShootGun); each shot
the magazine really fires spawns, at the muzzle, smoke and a tracer that flies along the aim and
carries the "Gun" tag, so a gang member it meets is hurt as by any bullet, while the shot ray
hurts the pedestrian under the crosshair. A press during a reload or before the gun is ready
shows nothing, so what the player sees always matches the magazine.
"""
from kit import *  # noqa: F401,F403

MAG_SIZE = 12
RELOAD_TIME = 1.6       # seconds
FIRE_RATE = 300         # shots per minute
GUN_DAMAGE = 35         # three shots fell a pedestrian
CROWD_RESPAWN = 11      # a set every 10 s
CROWD_LIFETIME = 25     # seconds a crowd walker stays: at most three sets at once
PERSON_HEIGHT = 1.75

SHIRTS = ["#2e86c1", "#c0392b", "#f1c40f", "#27ae60", "#8e44ad", "#e67e22", "#ecf0f1", "#34495e"]
TROUSERS = ["#1b2631", "#5d4037", "#2c3e50", "#7f8c8d"]
SKINS = ["#f1c6a7", "#d29b72", "#a26a42", "#6b4226"]
HAIRS = ["#2b1b0e", "#5a3a1a", "#d9b26f", "#151515"]


# Assets -----------------------------------------------------------------------------------------

def assets(s):
    for piece in ("head", "torso", "arm", "leg"):
        s.mesh("Person_" + piece, piece, height=PERSON_HEIGHT)
    for i, c in enumerate(SHIRTS):
        s.material("Shirt%d" % i, c, gloss=0.2)
    for i, c in enumerate(TROUSERS):
        s.material("Trousers%d" % i, c, gloss=0.2)
    for i, c in enumerate(SKINS):
        s.material("Skin%d" % i, c, gloss=0.25)
    for i, c in enumerate(HAIRS):
        s.material("Hair%d" % i, c, gloss=0.3)
    s.material("ShoeLeather", "#1c1c1c", gloss=0.5)
    s.material("Blood", "#8a0303", gloss=0.6, emissive="#300000")
    s.material("Banknote", "#2fa84f", gloss=0.3, emissive="#0c3a18")
    s.material("Smoke", "#d9d9d9", gloss=0.0, emissive="#6a6a6a")
    s.material("Tracer", "#ffd27a", gloss=0.9, emissive="#ffb020")
    s.material("GunMetal", "#23262b", gloss=0.7, metallic=0.6)
    s.material("BagPaper", "#b08a5a", gloss=0.1)
    s.mesh("BloodDrop", "sphere", radius=0.09, segments=8)
    s.mesh("SmokePuff", "sphere", radius=0.12, segments=8)
    s.mesh("TracerRod", "box", size=[0.03, 0.03, 0.5])
    s.mesh("MoneyStack", "box", size=[0.5, 0.12, 0.26])
    s.mesh("ShopBag", "box", size=[0.28, 0.32, 0.14])
    s.mesh("GunSlide", "box", size=[0.06, 0.07, 0.3])
    s.mesh("GunGrip", "box", size=[0.05, 0.14, 0.07])
    s.clip("PersonHurtClip", "hurt")
    s.clip("PersonDieClip", "cry")
    for i, pitch in enumerate((1.0, 1.15, 0.9, 1.3)):
        s.clip("PersonScreamClip%d" % (i + 1), "scream", pitch=pitch)
    s.clip("MagShotClip", "gunshot")
    s.clip("MagReloadClip", "reload")
    s.assets["Pistol"] = {"type": "GunData", "name": "Pistol", "damage": GUN_DAMAGE,
                          "maxDistance": 120, "magSize": MAG_SIZE, "fireRate": FIRE_RATE,
                          "reloadTime": RELOAD_TIME}


# People -----------------------------------------------------------------------------------------

def person_model(look):
    """The limbs of a person standing on y = 0, facing +Z, as the animator poses them."""
    shirt, trousers, skin, hair = ("Shirt%d" % look[0], "Trousers%d" % look[1],
                                   "Skin%d" % look[2], "Hair%d" % look[3])
    k = PERSON_HEIGHT / 1.75

    def part(name, pos, mesh, mats):
        return obj(name, pos=[round(p * k, 3) for p in pos],
                   comps=[renderer(mesh, materials=mats)])
    return [
        part("torso", (0, 0.9, 0), "Person_torso", [shirt, trousers]),
        part("head", (0, 1.43, 0), "Person_head", [skin, hair]),
        part("leftArm", (-0.24, 1.38, 0), "Person_arm", [shirt, skin]),
        part("rightArm", (0.24, 1.38, 0), "Person_arm", [shirt, skin]),
        part("leftLeg", (-0.09, 0.87, 0), "Person_leg", [trousers, "ShoeLeather"]),
        part("rightLeg", (0.09, 0.87, 0), "Person_leg", [trousers, "ShoeLeather"]),
    ]


def animator(path, model="Model"):
    m = path + "/" + model
    return comp("Animator", leftLeg=m + "/leftLeg", rightLeg=m + "/rightLeg", leftArm=m + "/leftArm",
                rightArm=m + "/rightArm", torso=m + "/torso", head=m + "/head", body=m,
                walkSpeed=1.3, runCycleRate=2.2)


def money(value=50):
    """The money a fallen pedestrian leaves: a spinning stack of notes the walker picks up."""
    return obj("Money", active=False, comps=[
        comp("BoxCollider", size=[1.2, 1.2, 1.2], center=[0, 0.4, 0], isTrigger=True),
        comp("CoinCollect", MoneyEarned=value),
        comp("Text3D", text="$%d" % value, colour=hexcol("#7dff9a"), height=0.45,
             offset=[0, 1.0, 0])],
        children=[obj("Notes", pos=[0, 0.25, 0], comps=[renderer("MoneyStack", material="Banknote"),
                                                        comp("RotateMISC", Y=120)])])


def pedestrian(name, path, pos, centre, wander, look, yaw=0):
    """A pedestrian that wanders within `wander` metres of the object `centre` and can be shot."""
    return obj(name, pos=pos, rot=[0, yaw, 0], tag="Untagged", comps=[
        comp("NavAgent", speed=1.4, acceleration=6, angularSpeed=240, stoppingDistance=0.6),
        animator(path),
        comp("CapsuleCollider", radius=0.32, height=PERSON_HEIGHT,
             center=[0, PERSON_HEIGHT / 2, 0]),
        comp("Target", BloodSpawnPoint=path + "/Chest", BloodPrefab="/Blood",
             ThisPersonAnimation=path, PersonBody1=path + "/Model", PersonBody2=path + "/Bag",
             MoneySpawn=path + "/Money", UseNavMesh=True, range=wander, centrePoint=centre),
    ], children=[
        obj("Model", children=person_model(look)),
        obj("Bag", pos=[0.3, 0.62, 0.05], comps=[renderer("ShopBag", material="BagPaper")]),
        obj("Chest", pos=[0, 1.3, 0.2]),
        money(),
    ])


def crowd_walker(name, centre, look):
    """A template of the crowd: it wanders around `centre` and removes itself after a while."""
    path = "/" + name
    return obj(name, comps=[
        comp("NavAgent", speed=1.2, acceleration=5, angularSpeed=200, stoppingDistance=0.6),
        animator(path),
        comp("AIRandomMovement", range=8, centrePoint=centre),
        comp("DestroyObject", Timer=CROWD_LIFETIME),
    ], children=[obj("Model", children=person_model(look))])


def blood_template():
    return obj("Blood", comps=[comp("DestroyObject", Timer=1.5)], children=[
        obj("Drop%d" % i, pos=p, comps=[renderer("BloodDrop", material="Blood", shadows=False)])
        for i, p in enumerate(((0, 0, 0), (0.12, -0.1, 0.05), (-0.1, -0.05, -0.06)))])


def muzzle_template():
    """What a real shot leaves at the muzzle: a puff of smoke and a tracer flying along the aim."""
    return obj("MuzzleFlash", comps=[comp("DestroyObject", Timer=1.0)], children=[
        obj("Puff", comps=[renderer("SmokePuff", material="Smoke", shadows=False)]),
        obj("Tracer", tag="Gun", comps=[
            renderer("TracerRod", material="Tracer", shadows=False),
            comp("BoxCollider", size=[0.12, 0.12, 0.9], isTrigger=True),
            comp("MoveForward", speed=50)]),
    ])


# The gun and its controls -------------------------------------------------------------------------

def gun_model(path):
    """The magazine gun in the walker's right hand; `path` is the object the Gun sits on."""
    return obj("MagGun", comps=[comp("WeaponSway", speed=6, sensitivityMultiplier=4)], children=[
        obj("Slide", pos=[0, 0.02, 0.1], comps=[renderer("GunSlide", material="GunMetal")]),
        obj("Grip", pos=[0, -0.06, 0.0], rot=[15, 0, 0],
            comps=[renderer("GunGrip", material="GunMetal")]),
        obj("Muzzle", pos=[0, 0.03, 0.3]),
    ])


def gun(gun_path, camera_path, icons_path, sounds_path):
    return comp("Gun", gunData="Pistol", cam=camera_path, TPSCamera=camera_path,
                GunShootSound=sounds_path + "/MagShot", ReloadSound=sounds_path + "/MagReload",
                SmokeSpawnPoint=gun_path + "/MagGun/Muzzle", SmokePrefab="/MuzzleFlash",
                GunAmmo=[icons_path + "/B%d" % i for i in range(MAG_SIZE)])


def gun_controls(buttons_path):
    """The shoot and reload buttons and the row of bullet icons, for the on-foot controls."""
    shoot = buttons_path + ":PlayerShoot.ShootGun"
    reload_ = buttons_path + ":PlayerShoot.ReloadGun"
    icons = [image("B%d" % i, "#ffcf4a", rect((0, 0.5), pos=(8 + i * 26, 0), size=(18, 46),
                                              pivot=(0, 0.5)), radius=8)
             for i in range(MAG_SIZE)]
    return [
        button("MagShoot", "FIRE", rect((1, 1), pos=(-40, -300), size=(210, 210), pivot=(1, 1)),
               on_click=[shoot], colour="#c0392b", size=44, shape="circle"),
        button("MagReload", "RELOAD", rect((1, 1), pos=(-270, -330), size=(170, 100),
                                           pivot=(1, 1)),
               on_click=[reload_], colour="#27344d", size=30),
        panel("Ammo", colour="#0b1220", alpha=0.55, blocks=False,
              r=rect((1, 1), pos=(-40, -530), size=(MAG_SIZE * 26 + 16, 62), pivot=(1, 1)),
              radius=14, children=icons),
    ]
