"""The city's pedestrians, crowd and magazine gun.

    city_people.add(s)   # from the city scene, once its objects are in place

Adds to a built city scene:
  - pedestrians that wander the pavements around several centre points, take shots, cry, run,
    fall and leave money behind (Target on a navigation agent);
  - a crowd (PeopleControl) that places a set of walkers at its spawn points every
    CROWD_RESPAWN - 1 seconds, some wandering round their spawn point, some walking straight
    along a pavement (EasyAIMove); each walker removes itself CROWD_LIFETIME seconds after it
    came, so the number of walkers stays bounded however long the level runs;
  - the walking player's magazine gun (Gun with its GunData, WeaponSway on the model), the shoot
    and reload buttons and one bullet icon per magazine slot on the on-foot controls.
The pedestrians' cries are the six sounds the level manager already publishes, and the horn is
the level manager's too (the car HUD's horn button feeds "CarHorn"), so no horn is added here.

The walker has one gun. Its shoot button shows the walker's shooting pose (TPScontrol.GunShoot,
whose own bullet, sound and smoke are switched off here) and asks the magazine gun
(PlayerShoot.ShootGun). Each shot the magazine really fires sounds, kicks the camera and spawns,
at the muzzle, smoke and a tracer that flies on along the aim with the "Gun" tag, so a gang member
it meets is hurt as by the walker's old bullet; the shot ray hurts the pedestrian in its way. A
press during a reload or before the gun is ready raises the pistol and fires nothing, so what the
player sees and hears always matches the bullet icons.

The shot ray runs from the follow camera through the middle of the screen, where the crosshair
is: what the player sees under the crosshair is what is hit. The camera looks over the walker's
shoulder at a point ten metres ahead on the walker's line, so the ray and the tracer from the
muzzle meet there. The walker is put on the layer that rays ignore, so that its own body, close
to the ray by the shoulder, never stops a shot.
"""
from kit import *  # noqa: F401,F403

MAG_SIZE = 12
RELOAD_TIME = 1.6       # seconds
FIRE_RATE = 300         # shots per minute
GUN_DAMAGE = 35         # three shots fell a pedestrian
CROWD_RESPAWN = 11      # a set every 10 s
# Seconds a crowd walker stays: a little less than the interval, so that each group is gone just
# before the next comes and the city holds one group at a time (a steady object count).
CROWD_LIFETIME = 9.9
PERSON_HEIGHT = 1.75

SHIRTS = ["#2e86c1", "#c0392b", "#f1c40f", "#27ae60", "#8e44ad", "#e67e22", "#ecf0f1", "#34495e"]
TROUSERS = ["#1b2631", "#5d4037", "#2c3e50", "#7f8c8d"]
SKINS = ["#f1c6a7", "#d29b72", "#a26a42", "#6b4226"]


# Where people walk ------------------------------------------------------------------------------
# Pedestrians wander within WANDER metres of these points of the pavements (x, z): by the start,
# downtown, and in each district, so that the walker meets some wherever it gets out.
CENTRES = [(5.25, -176), (-5.25, -160), (5.25, -118), (-64.75, -35), (5.25, -40), (-5.25, 25),
           (40, 64.75), (75.25, 30), (-105, -5.25), (105, 5.25)]
PER_CENTRE = 3
WANDER = 9
# The crowd's spawn points on the pavements, one per walker template.
CROWD_POINTS = [(5.25, -196), (-5.25, -188), (5.25, -150), (-5.25, -130)]
# Crowd walkers that go straight along an east-west pavement: (x, z) of the start, and whether
# they walk toward +x. In CROWD_LIFETIME they cover about 13 m, short of the next junction.
STRAIGHT_POINTS = [(9, -134.75, True), (61, -145.25, False)]


def assets(s):
    for i, c in enumerate(SHIRTS):
        s.material("WalkerShirt%d" % i, c, gloss=0.2)
    for i, c in enumerate(TROUSERS):
        s.material("WalkerTrousers%d" % i, c, gloss=0.2)
    for i, c in enumerate(SKINS):
        s.material("WalkerSkin%d" % i, c, gloss=0.25)
    s.material("Banknote", "#2fa84f", gloss=0.3, emissive="#0c3a18")
    s.material("Tracer", "#ffd27a", gloss=0.9, emissive="#ffb020")
    s.material("BagPaper", "#b08a5a", gloss=0.1)
    s.mesh("TracerRod", "box", size=[0.04, 0.04, 0.7])
    s.mesh("MoneyStack", "box", size=[0.5, 0.12, 0.26])
    s.mesh("ShopBag", "box", size=[0.26, 0.3, 0.14])
    s.clip("PersonScreamHigh", "scream", pitch=1.25)
    s.clip("MagShotClip", "gunshot", pitch=1.1)
    s.clip("MagReloadClip", "reload")
    s.assets["Pistol"] = {"type": "GunData", "name": "Pistol", "damage": GUN_DAMAGE,
                          "maxDistance": 120, "magSize": MAG_SIZE, "fireRate": FIRE_RATE,
                          "reloadTime": RELOAD_TIME}


# People -----------------------------------------------------------------------------------------

def look(i):
    """Clothes and skin of the i-th person: varied, the same on every build."""
    return ("WalkerShirt%d" % (i % len(SHIRTS)), "WalkerTrousers%d" % ((i * 3 + 1) % len(TROUSERS)),
            "WalkerSkin%d" % ((i * 5 + 2) % len(SKINS)))


def animator(path):
    m = path + "/Model"
    return comp("Animator", leftLeg=m + "/LeftLeg", rightLeg=m + "/RightLeg", leftArm=m + "/LeftArm",
                rightArm=m + "/RightArm", torso=m + "/Torso", head=m + "/Head", body=m,
                walkSpeed=1.3, runCycleRate=2.4, runSwing=55)


def model(i):
    from city_scene import person
    shirt, trousers, skin = look(i)
    return obj("Model", children=person(shirt=shirt, pants=trousers, skin=skin))


def money(value=50):
    """The money a fallen pedestrian leaves: a spinning stack of notes the walker picks up."""
    return obj("Money", active=False, comps=[
        comp("BoxCollider", size=[1.4, 1.6, 1.4], center=[0, 0.6, 0], isTrigger=True),
        comp("CoinCollect", MoneyEarned=value),
        comp("Text3D", text="$%d" % value, colour=hexcol("#7dff9a"), height=0.5,
             offset=[0, 1.1, 0])],
        children=[obj("Notes", pos=[0, 0.35, 0], comps=[
            renderer("MoneyStack", material="Banknote"), comp("RotateMISC", Y=120)])])


def pedestrian(i, path, pos, centre):
    """A pedestrian that wanders within WANDER metres of the object `centre` and can be shot. Its
    collider sits on its root, where the gun's ray looks for it."""
    return obj(path.rsplit("/", 1)[1], pos=pos, rot=[0, (i * 77) % 360, 0], comps=[
        comp("NavAgent", speed=1.3 + 0.05 * (i % 5), acceleration=6, angularSpeed=240,
             stoppingDistance=0.6),
        animator(path),
        comp("CapsuleCollider", radius=0.3, height=PERSON_HEIGHT,
             center=[0, PERSON_HEIGHT / 2, 0]),
        comp("Target", BloodSpawnPoint=path + "/Chest", BloodPrefab="/Blood",
             ThisPersonAnimation=path, PersonBody1=path + "/Model", PersonBody2=path + "/Bag",
             MoneySpawn=path + "/Money", UseNavMesh=True, range=WANDER, centrePoint=centre),
    ], children=[
        model(i),
        obj("Bag", pos=[0.32, 0.62, 0.02], comps=[renderer("ShopBag", material="BagPaper")]),
        obj("Chest", pos=[0, 1.3, 0.15]),
        money(),
    ])


def pedestrians():
    from city_scene import ROAD_LINES
    kids, n = [], 0
    for c, (x, z) in enumerate(CENTRES):
        centre = "/Pedestrians/Centre%d" % c
        kids.append(obj("Centre%d" % c, pos=[x, 0.15, z]))
        # Along the pavement, three metres apart: it runs north-south beside a road line in x.
        north_south = min(abs(x - r) for r in ROAD_LINES) < 6
        for k in range(PER_CENTRE):
            along = (k - (PER_CENTRE - 1) / 2) * 3.0
            pos = [x, 0.15, z + along] if north_south else [x + along, 0.15, z]
            kids.append(pedestrian(n, "/Pedestrians/Person%d" % n, pos, centre))
            n += 1
    return obj("Pedestrians", children=kids)


def crowd_walker(i, centre):
    """A crowd template: it wanders round its spawn point and removes itself after a while."""
    path = "/CrowdWalker%d" % i
    return obj("CrowdWalker%d" % i, comps=[
        comp("NavAgent", speed=1.2, acceleration=5, angularSpeed=200, stoppingDistance=0.6),
        animator(path),
        comp("AIRandomMovement", range=8, centrePoint=centre),
        comp("DestroyObject", Timer=CROWD_LIFETIME),
    ], children=[model(100 + i)])


def straight_walker(i, forward):
    """A crowd template that walks straight along the pavement and removes itself."""
    path = "/CrowdStraight%d" % i
    return obj("CrowdStraight%d" % i, comps=[
        animator(path),
        comp("EasyAIMove", MoveForward=forward, speed=1.3, MoveAngle=0),
        comp("DestroyObject", Timer=CROWD_LIFETIME),
    ], children=[model(120 + i)])


def crowd(s):
    points, templates = [], []
    for i, (x, z) in enumerate(CROWD_POINTS):
        points.append(obj("Spawn%d" % i, pos=[x, 0.15, z], rot=[0, 90 * i, 0]))
        templates.append(s.template(crowd_walker(i, "/Crowd/Spawn%d" % i))["name"])
    for i, (x, z, forward) in enumerate(STRAIGHT_POINTS):
        points.append(obj("Straight%d" % i, pos=[x, 0.15, z], rot=[0, 90 if forward else -90, 0]))
        templates.append(s.template(straight_walker(i, forward))["name"])
    return obj("Crowd", comps=[comp("PeopleControl", Position=["/Crowd/" + p["name"] for p in points],
                                    AIPrefab=["/" + t for t in templates],
                                    RespawnTime=CROWD_RESPAWN)], children=points)


def muzzle_template():
    """What a shot that the magazine really fires leaves at the muzzle: a puff of smoke, and a
    tracer flying on along the aim that hurts a gang member it meets ("Gun" tag)."""
    return obj("MagMuzzle", comps=[comp("DestroyObject", Timer=1.0)], children=[
        obj("Puff", comps=[renderer("Puff", material="Smoke", shadows=False),
                           comp("DestroyObject", Timer=0.35)]),
        obj("PlayerBullet", tag="Gun", comps=[
            renderer("TracerRod", material="Tracer", shadows=False),
            comp("BoxCollider", size=[0.15, 0.15, 1.0], isTrigger=True),
            comp("MoveForward", speed=50)]),
    ])


# The walker's gun and its controls --------------------------------------------------------------

def find(objects, path):
    """The object dict at `path` ("/A/B") among the scene's objects."""
    names = path.strip("/").split("/")
    level = objects
    found = None
    for n in names:
        found = next((o for o in level if o["name"] == n), None)
        if found is None:
            raise KeyError(path)
        level = found.get("children", [])
    return found


def component(o, kind):
    return next(c for c in o.get("components", []) if c["type"] == kind)


def arm_walker(s, walker="/OnFootPlayer", hud_path="/Canvas/OnFootHUD"):
    """The magazine gun on the walker: the Gun on a holder of its own (always active, so it keeps
    its magazine and reloads while the shooting pose is off), the sway on the pistol of the
    shooting pose, and the walker's own shot reduced to the pose and the camera kick."""
    w = find(s.objects, walker)
    # The shot ray passes the walker's shoulder: the walker must never stop it.
    w["layer"] = 2
    tps = component(w, "TPScontrol")
    tps["bulletPrefab"] = None
    tps["GunSound"] = None
    tps["SmokePrefab"] = None
    arm = find(w["children"], "GunShootMode/RightArm")
    pistol = next(c for c in arm["children"] if c["name"] == "Pistol")
    arm["children"].remove(pistol)
    arm["children"].append(obj("Sway", pos=pistol.pop("position"), comps=[
        comp("WeaponSway", speed=8, sensitivityMultiplier=3)],
        children=[dict(pistol, name="Pistol")]))
    muzzle = find(w["children"], "Muzzle")
    sounds = walker + "/MagGun"
    w["children"].append(obj("MagGun", pos=muzzle["position"], comps=[
        comp("Gun", gunData="Pistol", cam=walker + "/TPSCamera", TPSCamera=walker + "/TPSCamera",
             GunShootSound=sounds + "/Shot", ReloadSound=sounds + "/Reload",
             SmokeSpawnPoint=sounds, SmokePrefab="/MagMuzzle",
             GunAmmo=[hud_path + "/Ammo/B%d" % i for i in range(MAG_SIZE)])],
        children=[sound("Shot", "MagShotClip", volume=0.9), sound("Reload", "MagReloadClip")]))
    s.template(muzzle_template())

    hud_obj = find(s.objects, hud_path)
    shoot = find(hud_obj["children"], "Shoot")
    shoot_path = hud_path + "/Shoot"
    shoot["components"].append(comp("PlayerShoot"))
    b = component(shoot, "Button")
    b["onClick"] = [walker + ":TPScontrol.GunShoot", shoot_path + ":PlayerShoot.ShootGun"]
    icons = [image("B%d" % i, "#ffcf4a", rect((0, 0.5), pos=(10 + i * 25, 0), size=(17, 44),
                                              pivot=(0, 0.5)), radius=7)
             for i in range(MAG_SIZE)]
    # The canvas is built already: these keep clear of the notch as its own controls do.
    component(hud_obj, "ControlLayout")["controls"].append(hud_path + "/Reload")
    hud_obj["children"] += keep_clear_of_notch([
        reload_button(shoot_path),
        panel("Ammo", colour="#0b1220", alpha=0.55, blocks=False,
              r=rect((1, 1), pos=(-420, -480), size=(MAG_SIZE * 25 + 14, 60), pivot=(1, 1)),
              radius=14, children=icons),
    ])


def reload_button(shoot_path):
    return button("Reload", "RELOAD", rect((1, 1), pos=(-640, -300), size=(170, 160)),
                  on_click=[shoot_path + ":PlayerShoot.ReloadGun"], colour="#27344d", size=30)


def add(s):
    """Everything of this module, added to the built city scene `s`."""
    assets(s)
    s.add(pedestrians())
    s.add(crowd(s))
    arm_walker(s)
