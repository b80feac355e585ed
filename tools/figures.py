#!/usr/bin/env python3
"""The cost figures of the game, one `name: value unit` line each.

    tools/figures.py BUILD_DIR [render|startup|memory|physics ...]

Render figures run the game's own runner in a 1280x720 window under Xvfb (Mesa llvmpipe where
there is no GPU), vsync off: the median gap between the starts of two frames over 300 frames after
60 warm-up frames. The comparison scene is built here from the same numbers as the reference
engine's benchmark scene; the highway and the city are the build's scenes, named by their index.
Start-up figures count from just before exec. Peak memory is the runner's VmHWM.
"""
import json
import math
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HIGHWAY_SCENE = 2  # the plate highway, the one the menu's first drive button opens
CITY_SCENE = 4
MENU_SCENE = 1
WARMUP, MEASURED = 60, 300


def peer_scene(shadows):
    """200 boxes 1.6 m wide on a 20 x 10 grid 4 m apart, turned about the vertical and 0.8-4.8 m
    tall at random from a fixed seed, on a 100 m x 100 m plane; one directional light pitched
    -0.9 rad and turned 0.6 rad; a 60 degree camera at (0, 22, 38) looking at (0, 0, -4)."""
    rng = random.Random(12345)
    objects = []
    cam_at, target = (0.0, 22.0, 38.0), (0.0, 0.0, -4.0)
    d = [t - c for t, c in zip(target, cam_at)]
    yaw = math.degrees(math.atan2(d[0], d[2]))
    pitch = math.degrees(math.atan2(-d[1], math.hypot(d[0], d[2])))
    objects.append({"name": "Camera", "position": list(cam_at), "rotation": [pitch, yaw, 0],
                    "components": [{"type": "Camera", "fov": 60}]})
    # The light travels along its -Z: turned -0.9 rad about X, then 0.6 rad about the vertical.
    a, b = -0.9, 0.6
    y, z = math.sin(a), -math.cos(a)
    light = [z * math.sin(b), y, z * math.cos(b)]
    objects.append({"name": "Sun", "components": [{"type": "DirectionalLight",
                                                   "direction": light,
                                                   "shadows": "soft" if shadows else "none"}]})
    objects.append({"name": "Environment", "components": [{"type": "Environment"}]})
    objects.append({"name": "Ground", "components": [
        {"type": "MeshRenderer", "mesh": "Plane", "material": "Grey"}]})
    for i in range(200):
        x, z = (i % 20) * 4.0 - 38.0, (i // 20) * 4.0 - 20.0
        h = rng.uniform(0.5, 3.0)
        turn = math.degrees(rng.uniform(0, math.pi))
        objects.append({"name": "Box%d" % i, "position": [x, 0.8 * h, z], "rotation": [0, turn, 0],
                        "scale": [1, h, 1], "components": [
                            {"type": "MeshRenderer", "mesh": "Cube", "material": "Grey"}]})
    return {"name": "PeerScene", "assets": {
        "Cube": {"type": "Mesh", "shape": "box", "size": [1.6, 1.6, 1.6]},
        "Plane": {"type": "Mesh", "shape": "plane", "size": [100, 0, 100]},
        "Grey": {"type": "Material", "colour": [0.8, 0.8, 0.8, 1.0], "texture": "none"}},
        "objects": objects}


def run(app, args, data_dir, env_extra=None, timeout=240):
    env = dict(os.environ)
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    env.setdefault("ALSOFT_DRIVERS", "null")
    env.update(env_extra or {})
    cmd = [app, "--timings", "--data-dir", data_dir, "--dt", "0.0166667"] + args
    env["CD_EXEC_NS"] = str(time.monotonic_ns())
    out = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=timeout)
    if out.returncode != 0:
        sys.stderr.write(out.stdout[-2000:] + out.stderr[-2000:])
        raise SystemExit("figures: %s failed (%d)" % (" ".join(args), out.returncode))
    return out.stdout


def grab(text, pattern):
    m = re.search(pattern, text)
    return float(m.group(1)) if m else float("nan")


def frame_ms(app, args, data_dir):
    out = run(app, args + ["--frames", str(WARMUP + MEASURED + 1)], data_dir)
    return grab(out, r"timing frame-median: ([0-9.]+) ms")


def render(app, tmp):
    data = os.path.join(tmp, "data")
    for shadows in (True, False):
        path = os.path.join(tmp, "peer-%s.json" % ("on" if shadows else "off"))
        with open(path, "w") as f:
            json.dump(peer_scene(shadows), f)
        ms = frame_ms(app, ["--scene", "0", "--scene-file", path], data)
        print("render-peer-scene-shadows-%s: %.2f ms" % ("on" if shadows else "off", ms), flush=True)
    ms = frame_ms(app, ["--scene", str(HIGHWAY_SCENE), "--autopilot"], data)
    print("render-highway-shadows-on: %.2f ms" % ms, flush=True)
    ms = frame_ms(app, ["--scene", str(CITY_SCENE), "--autopilot"], data)
    print("render-city-shadows-on: %.2f ms" % ms, flush=True)


def startup(app, tmp, repeats=5):
    first, menu = [], []
    data = os.path.join(tmp, "start")  # one folder for all runs: later starts find the caches
    stages = {}
    for i in range(repeats):
        out = run(app, ["--scene", str(MENU_SCENE), "--frames", "3"], data)
        first.append(grab(out, r"timing first-frame: [0-9.]+ ms \(at ([0-9.]+) ms\)"))
        menu.append(grab(out, r"timing interactive: [0-9.]+ ms \(at ([0-9.]+) ms\)"))
        for name, ms in re.findall(r"timing ([a-z-]+): ([0-9.]+) ms \(at", out):
            stages.setdefault(name, []).append(float(ms))
    sys.stderr.write("start-up runs (ms): first frame %s, menu %s\n" % (first, menu))
    sys.stderr.write("stages (median ms): %s\n" % ", ".join(
        "%s %.1f" % (k, statistics.median(v)) for k, v in stages.items()))
    sys.stderr.write("first start: first frame %.1f ms, menu %.1f ms\n" % (first[0], menu[0]))
    print("first-frame: %.1f ms" % statistics.median(first), flush=True)
    print("menu-interactive: %.1f ms" % statistics.median(menu), flush=True)


def memory(app, tmp):
    data = os.path.join(tmp, "data")
    # The figures are of starts with the data folder's caches in place, as every start but a
    # player's very first (which compiles the shaders and bakes the glyphs): that one is told too.
    first = run(app, ["--scene", str(MENU_SCENE), "--frames", "120"], data)
    sys.stderr.write("first start: menu peak-rss %.1f MB\n"
                     % grab(first, r"memory peak-rss: ([0-9.]+) MB"))
    for name, args in (("menu", ["--scene", str(MENU_SCENE), "--frames", "120"]),
                       ("highway", ["--scene", str(HIGHWAY_SCENE), "--autopilot", "--frames",
                                    "600"])):
        # The peak of a start as a player's; the breakdown of one that takes its steps one at a
        # time, so that what a step adds is measured around it alone.
        out = run(app, args, data)
        serial = run(app, args + ["--serial-start"], data)
        for line in serial.splitlines():
            if line.startswith("memory "):
                sys.stderr.write("%s %s\n" % (name, line))
        print("peak-rss-%s: %.1f MB" % (name, grab(out, r"memory peak-rss: ([0-9.]+) MB")),
              flush=True)


def physics(build):
    exe = os.path.join(build, "bench", "physics", "bench_physics")
    out = subprocess.run([exe, "--figures"], capture_output=True, text=True, timeout=600)
    if out.returncode != 0:
        sys.stderr.write(out.stderr)
        raise SystemExit("figures: bench_physics --figures failed")
    sys.stdout.write(out.stdout)
    sys.stdout.flush()


def main():
    build = sys.argv[1]
    parts = sys.argv[2:] or ["render", "startup", "memory", "physics"]
    if not os.environ.get("DISPLAY") and set(parts) - {"physics"}:
        # One X server for every run, started before any clock starts.
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", sys.executable,
                               os.path.abspath(__file__)] + sys.argv[1:])
    app = os.path.join(build, "app", "citydrive")
    load = open("/proc/loadavg").read().split()[:3]
    sys.stderr.write("load average %s, %d cores\n" % (" ".join(load), os.cpu_count()))
    tmp = tempfile.mkdtemp(prefix="cd-figures.")
    try:
        for p in parts:
            if p == "render":
                render(app, tmp)
            elif p == "startup":
                startup(app, tmp)
            elif p == "memory":
                memory(app, tmp)
            elif p == "physics":
                physics(build)
            else:
                raise SystemExit("figures: unknown part %r (render, startup, memory, physics)" % p)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
