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
    ("city.json", scenes.city),                                               # 4
    ("drift_points.json", scenes.drift_points),                               # 5
    ("drift_coins.json", scenes.drift_coins),                                 # 6
    ("race_opponent.json", scenes.race_opponent),                             # 7
    ("race_timed_1.json", lambda: scenes.race_timed(0)),                      # 8
    ("race_timed_2.json", lambda: scenes.race_timed(1)),                      # 9
    ("race_timed_3.json", lambda: scenes.race_timed(2)),                      # 10
    ("parking_1.json", lambda: scenes.parking(1)),                           # 11
    ("parking_2.json", lambda: scenes.parking(2)),                           # 12
    ("parking_3.json", lambda: scenes.parking(3)),                           # 13
    ("parking_4.json", lambda: scenes.parking(4)),                           # 14
    ("parking_5.json", lambda: scenes.parking(5)),                           # 15
]
# The index of each entry must match the constants in scenes.py.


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
