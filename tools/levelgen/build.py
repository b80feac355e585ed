#!/usr/bin/env python3
"""Writes every scene file of the build (levels/*.json) and levels/build.json.

    python3 tools/levelgen/build.py

The scene files are the level data the game loads; this script is how we keep their repetitive
parts (cars, HUD, road pieces) consistent. Edit the scene functions below, run it, and commit the
JSON it writes.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from kit import *  # noqa: E402,F401,F403
import scenes  # noqa: E402

LEVELS = os.path.join(os.path.dirname(__file__), "..", "..", "levels")

BUILD = [
    ("startup.json", scenes.startup),
    ("menu.json", scenes.menu),
    ("highway_plates.json", scenes.highway_plates),
    ("highway_pooled.json", scenes.highway_pooled),
]


def main():
    for file_name, make in BUILD:
        scene = make()
        scene.write(os.path.join(LEVELS, file_name))
        print("wrote levels/" + file_name)
    with open(os.path.join(LEVELS, "build.json"), "w") as f:
        json.dump({"scenes": [name for name, _ in BUILD]}, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
