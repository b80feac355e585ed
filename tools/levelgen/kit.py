"""Building blocks for Citydrive's scene files.

Scenes are plain JSON (levels/*.json); these helpers write the repetitive parts (cars, HUD
widgets, road pieces) so that a scene script reads like a description of the scene. Run
tools/levelgen/build.py to write every scene of the build again.
"""
import json

# Car body styles with the dimensions the renderer builds them to (metres):
# length, width, wheel radius, wheel width, wheelbase, track.
CAR_DIMS = {
    "hatchback": (3.95, 1.74, 0.31, 0.21, 2.50, 1.50),
    "sedan": (4.60, 1.80, 0.32, 0.22, 2.75, 1.56),
    "sports": (4.40, 1.90, 0.34, 0.26, 2.62, 1.64),
    "suv": (4.70, 1.94, 0.39, 0.26, 2.82, 1.66),
    "pickup": (5.20, 1.96, 0.40, 0.26, 3.20, 1.68),
}

# The paint palettes of the showroom, in palette order (index 0 is the car's own colour).
BODY_PAINTS = [
    ("PaintRed", "#c8201a"), ("PaintBlue", "#1f4fc0"), ("PaintYellow", "#f2b705"),
    ("PaintWhite", "#e8e8e4"), ("PaintBlack", "#18191c"), ("PaintGreen", "#1d8a3a"),
    ("PaintOrange", "#ef6a12"), ("PaintPurple", "#6d2fa8"),
]
WHEEL_PAINTS = [
    ("RimSilver", "#b8bcc2"), ("RimBlack", "#1b1b1d"), ("RimGold", "#c9a13b"),
    ("RimRed", "#b3191b"), ("RimBlue", "#2456c7"), ("RimWhite", "#efefef"),
]


def swatch_colour(paint_hex):
    """The colour a paint's swatch shows: the paint itself (its material takes the same hex)."""
    return paint_hex


def lincol(h, a=1.0):
    """A hex colour as linear RGB (the renderer's albedo), alpha as given."""
    def decode(c):
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    h = h.lstrip("#")
    return [round(decode(int(h[i:i + 2], 16) / 255.0), 4) for i in (0, 2, 4)] + [a]


def hexcol(h, a=1.0):
    h = h.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255.0, 3) for i in (0, 2, 4)] + [a]


class Scene:
    def __init__(self, name):
        self.name = name
        self.assets = {}
        self.objects = []
        self.templates = []

    def material(self, name, colour, texture="none", gloss=0.3, emissive=None, scale=None,
                 metallic=None, light_pool=False):
        # Colours are written as on screen (sRGB hex, as the interface's images are); the
        # renderer lights linear albedo, so the hex is decoded here.
        m = {"type": "Material", "colour": colour if isinstance(colour, list) else lincol(colour),
             "texture": texture, "gloss": gloss}
        if emissive is not None:
            m["emissive"] = emissive if isinstance(emissive, list) else hexcol(emissive)
        if scale is not None:
            m["textureScale"] = scale
        if metallic is not None:
            m["metallic"] = metallic
        if light_pool:
            m["lightPool"] = True
        self.assets[name] = m
        return name

    def mesh(self, name, shape, **settings):
        m = {"type": "Mesh", "shape": shape}
        m.update(settings)
        self.assets[name] = m
        return name

    def clip(self, name, synth, **settings):
        c = {"type": "AudioClip", "synth": synth}
        c.update(settings)
        self.assets[name] = c
        return name

    def add(self, obj):
        self.objects.append(obj)
        return obj

    def template(self, obj):
        self.templates.append(obj)
        return obj

    def write(self, path):
        doc = {"name": self.name, "assets": self.assets, "objects": self.objects}
        if self.templates:
            doc["templates"] = self.templates
        with open(path, "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")


def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, active=True, tag=None,
        layer=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if not active:
        o["active"] = False
    if pos is not None:
        o["position"] = list(pos)
    if rot is not None:
        o["rotation"] = list(rot)
    if scale is not None:
        o["scale"] = list(scale)
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def comp(kind, **settings):
    c = {"type": kind}
    c.update(settings)
    return c


def renderer(mesh, material=None, materials=None, static=False, shadows=True):
    r = {"type": "MeshRenderer", "mesh": mesh}
    if material:
        r["material"] = material
    if materials:
        r["materials"] = materials
    if static:
        r["static"] = True
    if not shadows:
        r["castShadows"] = False
    return r


def sound(name, clip, loop=False, volume=1.0, play=False, pitch=None):
    c = comp("AudioSource", clip=clip, loop=loop, volume=volume, playOnActivate=play)
    if pitch is not None:
        c["pitch"] = pitch
    return obj(name, comps=[c])


# Scene kit --------------------------------------------------------------------------------------

def standard_assets(s):
    """Materials, meshes and clips that every driving scene shares."""
    s.material("Glass", "#1d2a38", gloss=0.9)
    s.material("Trim", "#222326", gloss=0.4)
    s.material("HeadLamp", "#f4f1e0", emissive="#8a8670", gloss=0.9)
    s.material("TailLamp", "#a01010", emissive="#500808", gloss=0.8)
    s.material("Tyre", "#1a1a1a", gloss=0.1)
    for name, colour in BODY_PAINTS:
        s.material(name, colour, gloss=0.75, metallic=0.3)
    for name, colour in WHEEL_PAINTS:
        s.material(name, colour, gloss=0.8, metallic=0.6)
    for style in CAR_DIMS:
        s.mesh("Car_" + style, "car", style=style)
        r, w = CAR_DIMS[style][2], CAR_DIMS[style][3]
        s.mesh("Wheel_" + style, "wheel", radius=r, size=[w, 1, 1])
        # A parked car's wheels never turn and their inner faces look at the car: fewer sides
        # and a plain inside halve their triangles.
        s.mesh("WheelParked_" + style, "wheel", radius=r, size=[w, 1, 1], segments=14,
               plainInside=True)
    s.clip("EngineClip", "engine")
    s.clip("HornClip", "horn")
    s.clip("CrashClip", "crash")
    s.clip("CoinClip", "coin")
    s.clip("ButtonClip", "button")
    s.clip("RefuseClip", "refuse")
    s.clip("DoorClip", "door")
    s.clip("CountdownClip", "countdown")


def body_palette(own_paint):
    """A car's body paints by paint index: 0 is the car's own colour, 1 to 8 the showroom's."""
    return [own_paint] + [p for p, _ in BODY_PAINTS]


def car_model(style, paint, rim, painted=True, shadows=True, parked=False):
    """The body and four wheel objects of a car of this style, standing on y = 0, facing +Z.
    With `painted` the body and wheels carry the showroom's paint scripts; a `parked` car (one
    that never drives) gets the cheaper wheels."""
    length, width, r, w, base, track = CAR_DIMS[style]
    body_comps = [renderer("Car_" + style, material=paint,
                           materials=[None, "Glass", "Trim", "HeadLamp", "TailLamp"],
                           shadows=shadows)]
    if painted:
        body_comps.append(comp("BodyColorControl", material=body_palette(paint)))
    children = [obj("body", comps=body_comps)]
    for name, x, z in (("wheelFL", -track / 2, base / 2), ("wheelFR", track / 2, base / 2),
                       ("wheelRL", -track / 2, -base / 2), ("wheelRR", track / 2, -base / 2)):
        if painted:
            # The rim part takes the renderer's own material, which the wheel paint replaces.
            wc = [renderer("Wheel_" + style, material=rim, materials=["Tyre", None], shadows=shadows),
                  comp("WheelColorControl", material=[p for p, _ in WHEEL_PAINTS])]
        else:
            wc = [renderer(("WheelParked_" if parked else "Wheel_") + style,
                           materials=["Tyre", rim], shadows=shadows)]
        # The right-hand wheels are turned round so that their rims face outward.
        children.append(obj(name, pos=[round(x, 3), r, round(z, 3)],
                            rot=[0, 180, 0] if x > 0 else None, comps=wc))
    return children


def drivable_car(name, path, style, paint, rim, pos, engine_setup, extra_comps=(), extra_children=(),
                 tag="Player", active=True, collider_child=None, rot=None):
    """A car the player drives: body, collider, vehicle controller with its wheel visuals, engine
    sound. `path` is the car's own object path (for its wheel references). With `collider_child`
    the body collider sits on a child object of that name (with the car's tag), for contacts that
    look for the collider's own name."""
    length, width, r, w, base, track = CAR_DIMS[style]
    connect_y = round(r + 0.28, 3)
    vc = comp("VehicleController",
              wheelFrontLeft=[-track / 2, connect_y, base / 2],
              wheelFrontRight=[track / 2, connect_y, base / 2],
              wheelRearLeft=[-track / 2, connect_y, -base / 2],
              wheelRearRight=[track / 2, connect_y, -base / 2],
              wheelRadius=r,
              centerOfMass=[0, 0.45, 0.05],
              wheelFrontLeftVisual=path + "/wheelFL", wheelFrontRightVisual=path + "/wheelFR",
              wheelRearLeftVisual=path + "/wheelRL", wheelRearRightVisual=path + "/wheelRR",
              **engine_setup)
    box = comp("BoxCollider", size=[round(width * 0.95, 3), 0.75, round(length * 0.95, 3)],
               center=[0, 0.8, 0])
    comps = [comp("Rigidbody", mass=engine_setup.get("mass", 1200))]
    if not collider_child:
        comps.append(box)
    comps.append(vc)
    comps.extend(extra_comps)
    children = car_model(style, paint, rim)
    if collider_child:
        children.append(obj(collider_child, tag=tag, comps=[box]))
    children.append(obj("EngineSound", comps=[
        comp("AudioSource", clip="EngineClip", loop=True, volume=0.55, playOnActivate=True),
        comp("EngineSound", car=path)]))
    children.extend(extra_children)
    return obj(name, pos=pos, rot=rot, tag=tag, comps=comps, children=children, active=active)


# User interface -------------------------------------------------------------------------------

def rect(anchor=(0.5, 0.5), anchor_max=None, pivot=None, pos=(0, 0), size=(100, 100)):
    r = {"type": "UiRect", "anchorMin": list(anchor),
         "anchorMax": list(anchor_max if anchor_max else anchor),
         "position": list(pos), "size": list(size)}
    # By default an element is centred on its anchor, except along an axis where it is pinned to
    # an edge of its parent (anchor 0 or 1): there it grows inward from that edge.
    r["pivot"] = list(pivot if pivot else [a if a in (0, 1) else 0.5 for a in anchor])
    return r


def stretch(margin=0):
    return rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-2 * margin, -2 * margin))


def panel(name, colour="#0b1220", alpha=0.82, children=(), active=True, r=None, radius=28,
          blocks=True, border=None):
    im = comp("Image", colour=hexcol(colour, alpha), shape="rounded", cornerRadius=radius,
              blocksPointer=blocks)
    if border:
        im["borderColour"] = hexcol(border, 0.9)
        im["borderWidth"] = 3
    return obj(name, active=active, comps=[r or stretch(), im], children=list(children))


def label(name, text, r, size=40, colour="#ffffff", align="centre", bold=True, outline=True,
          active=True, fit=False):
    lab = comp("Label", text=text, fontSize=size, colour=hexcol(colour), align=align, bold=bold,
               outline=outline)
    if fit:
        lab["fit"] = True
    return obj(name, active=active, comps=[r, lab])


def button(name, text, r, on_click=(), colour="#1f7ae0", size=40, text_colour="#ffffff",
           active=True, on_press=(), on_release=(), extra=(), shape="rounded", radius=26,
           hotkey=None, children=()):
    """`hotkey`: an input axis whose press taps the button while a finger could reach it."""
    b = comp("Button", text=text, fontSize=size, colour=hexcol(colour), textColour=hexcol(text_colour),
             shape=shape, cornerRadius=radius)
    if hotkey:
        b["hotkey"] = hotkey
    if on_click:
        b["onClick"] = list(on_click)
    if on_press:
        b["onPress"] = list(on_press)
    if on_release:
        b["onRelease"] = list(on_release)
    return obj(name, active=active, comps=[r, b] + list(extra), children=list(children) or None)


def image(name, colour, r, alpha=1.0, shape="rounded", radius=20, active=True, blocks=False):
    return obj(name, active=active, comps=[r, comp("Image", colour=hexcol(colour, alpha), shape=shape,
                                                   cornerRadius=radius, blocksPointer=blocks)])


def canvas(children):
    """The screen layout. It keeps the whole 1920x1080 reference screen on every shape (a 4:3
    tablet gains height), and lays everything but the full-screen backgrounds inside the safe
    area, so a notch never covers a control or a caption."""
    children = list(children)
    keep_clear_of_notch(children)
    for group in children:
        for layout in (c for c in group.get("components", []) if c["type"] == "ControlLayout"):
            arranged = {path.rsplit("/", 1)[-1] for path in layout["controls"]}
            layout["mirrorWith"] = (
                side_pieces(children, "/Canvas", arranged | {group["name"]}) +
                side_pieces(group.get("children", []), "/Canvas/" + group["name"], arranged))
    return obj("Canvas", comps=[comp("Canvas", expand=True)], children=children)


def side_pieces(objects, parent, skip=()):
    """Paths of the pieces among `objects` (under `parent`) pinned to the left or right edge: a
    readout in a corner, the sign under the pause button. A mirrored set of controls takes them
    to the other side with it, so that a control mirrored into a corner does not land on them.
    Centred and full-width pieces stay."""
    out = []
    for o in objects:
        r = next((c for c in o.get("components", []) if c["type"] == "UiRect"), None)
        if (r and o["name"] not in skip and r["anchorMin"][0] == r["anchorMax"][0] and
                r["anchorMin"][0] in (0, 1)):
            out.append(parent + "/" + o["name"])
    return out


def keep_clear_of_notch(objects):
    """Sets safeArea on the outermost rects under a canvas that do not fill the whole screen.
    Objects that fill it (a group of controls, a dim overlay, a fade) stay full-screen, so their
    backgrounds cover the notch too, and the rule goes on to their children."""
    for o in objects:
        r = next((c for c in o.get("components", []) if c["type"] == "UiRect"), None)
        if r is None or (r["anchorMin"] == [0, 0] and r["anchorMax"] == [1, 1] and
                         list(r["size"]) == [0, 0]):
            keep_clear_of_notch(o.get("children", []))
        else:
            r["safeArea"] = True
    return objects


def sky(s, fog_start=60, fog_end=420, top="#3a6fc4", horizon="#b9d3ee", ground="#6f7f5e"):
    return obj("Environment", comps=[comp("Environment", skyTop=hexcol(top), skyHorizon=hexcol(horizon),
                                            groundColour=hexcol(ground), fog=True,
                                            fogColour=hexcol(horizon), fogStart=fog_start,
                                            fogEnd=fog_end)])


def sun(direction=(-0.45, -1.0, 0.35), intensity=1.1, ambient=0.45, shadows="soft", reach=None):
    """`reach`: metres of the view that get shadows, where the scene needs fewer than the
    engine's default (its shadow map is then as much smaller)."""
    extra = {} if reach is None else {"shadowDistance": reach}
    return obj("Sun", comps=[comp("DirectionalLight", direction=list(direction), intensity=intensity,
                                  ambient=ambient, shadows=shadows, colour=hexcol("#fff4e0"),
                                  **extra)])
