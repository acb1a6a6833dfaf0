#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/.

The sprite corpus is the game's own sprite files plus a few variants that
reach the loader's other paths; the high-score corpus is tables in the
current and the older format, each followed by a run; the generator corpus is
the game's own parameters and a few neighbours, in fuzz_mapgen's encoding.
Run it again after changing an encoding; the files are committed."""
import os
import shutil
import struct

ROOT = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(ROOT, "corpus")


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# --- sprites ---------------------------------------------------------------
sprites = os.path.join(ROOT, "..", "Resources", "Sprites")
for name in sorted(os.listdir(sprites)):
    if name.endswith(".sprite"):
        shutil.copy(os.path.join(sprites, name), os.path.join(CORPUS, "fuzz_sprite", name))
write("fuzz_sprite", "custom-hash.sprite", b"1\n3\n2\n0\ncustom_color\n#00ff00ff\nabc\ndef\n")
write("fuzz_sprite", "custom-hex.sprite", b"\n\n2 frames\n1\n1\n5\nCUSTOM_COLOR\n0x00FF00FF\nDEFINE_TRANSPARENCY_CHAR\n \na\n \n\n")
write("fuzz_sprite", "crlf.sprite", b"1\r\n2\r\n2\r\n0\r\nred\r\nab\r\ncd\r\n")
write("fuzz_sprite", "bad-width.sprite", b"0x05\n-3\n1\n0\ngrey\nxx\n")

# --- high scores -----------------------------------------------------------
def run(seeds, levels, time, name):
    return b"\0" + struct.pack("<iid", seeds, levels, time) + name


full = b"name,seeds,levels,time\n" + b"".join(
    b"AB%d,%d,%d,%d.50\n" % (i, 30 - i, 5 - i // 2, 60 + i) for i in range(10))
write("fuzz_highscores", "full-table", full + run(25, 3, 61.25, b"XYZ"))
write("fuzz_highscores", "legacy-crlf", b"seeds,levels,time\r\n9,2,30.00\r\n8,1,20.00\r\n" + run(9, 2, 30.0, b"A,C"))
write("fuzz_highscores", "mixed", b"abc\n1;2;3\n4,5\n,,\n\n7,1,12.50\nABC,9,2,30.00\nab,5,0,1.00\n-3,1,2.00\n2,1,nan\n" + run(7, 1, 12.5, b"007"))
write("fuzz_highscores", "empty", run(0, 0, 0.0, b"---"))
write("fuzz_highscores", "refused", b"name,seeds,levels,time\nABC,1,1,1.00\n" + run(-1, 0, float("inf"), b"ABC"))

# --- generator parameters ---------------------------------------------------
FIELDS = ["mapWidth", "mapHeight", "timeoutSeconds", "objectsConstructedPerFrame",
          "mapObjectAltitude", "minRandTrees", "maxRandTrees", "minDiagLines", "maxDiagLines",
          "minRightAngleLines", "maxRightAngleLines", "maxRightAngleLineWidth",
          "maxRightAngleLineHeight", "minRightAngleLineWidth", "minRightAngleLineHeight",
          "maxDiagLineWidth", "maxDiagLineHeight", "minDiagLineWidth", "minDiagLineHeight",
          "randomSeed", "minRooms", "maxRooms", "minRoomWidth", "maxRoomWidth", "minRoomHeight",
          "maxRoomHeight", "mapBorderThickness", "minSeeds", "maxSeeds", "mapObjectWidth",
          "mapObjectHeight"]

GAME = dict(mapWidth=53, mapHeight=26, timeoutSeconds=1, objectsConstructedPerFrame=5000,
            mapObjectAltitude=0, minRandTrees=50, maxRandTrees=150, minDiagLines=20,
            maxDiagLines=30, minRightAngleLines=15, maxRightAngleLines=20,
            maxRightAngleLineWidth=30, maxRightAngleLineHeight=12, minRightAngleLineWidth=10,
            minRightAngleLineHeight=3, maxDiagLineWidth=30, maxDiagLineHeight=10,
            minDiagLineWidth=10, minDiagLineHeight=3, randomSeed=1, minRooms=4, maxRooms=6,
            minRoomWidth=4, maxRoomWidth=12, minRoomHeight=3, maxRoomHeight=6,
            mapBorderThickness=2, minSeeds=15, maxSeeds=30, mapObjectWidth=2, mapObjectHeight=1)


def encode(value):
    if -32 <= value <= 159:
        return bytes([value + 32])
    if 0 <= value < (1 << 21):
        return bytes([0xc0 | (value >> 16), (value >> 8) & 0xff, value & 0xff])
    return bytes([0xe0]) + struct.pack(">i", value)


def config(debug=False, **changes):
    values = dict(GAME, **changes)
    return bytes([1 if debug else 0]) + b"".join(encode(values[f]) for f in FIELDS)


write("fuzz_mapgen", "game", config())
write("fuzz_mapgen", "game-seed-77-debug", config(debug=True, randomSeed=77))
write("fuzz_mapgen", "tiny-room", config(mapWidth=6, mapHeight=4, mapBorderThickness=1,
      minRooms=1, maxRooms=1, minRoomWidth=2, maxRoomWidth=2, minRoomHeight=2, maxRoomHeight=2,
      minDiagLines=0, maxDiagLines=0, minRightAngleLines=0, maxRightAngleLines=0,
      minRandTrees=0, maxRandTrees=0, minSeeds=1, maxSeeds=1,
      minDiagLineWidth=1, maxDiagLineWidth=1, minDiagLineHeight=1, maxDiagLineHeight=1,
      minRightAngleLineWidth=1, maxRightAngleLineWidth=1, minRightAngleLineHeight=1,
      maxRightAngleLineHeight=1))
write("fuzz_mapgen", "no-structures", config(maxRooms=0, minRooms=0, maxDiagLines=0,
      minDiagLines=0, maxRightAngleLines=0, minRightAngleLines=0))
write("fuzz_mapgen", "wide", config(mapWidth=400, mapHeight=120, minSeeds=100, maxSeeds=140,
      minRooms=20, maxRooms=40, minRoomWidth=10, maxRoomWidth=60, minRoomHeight=5,
      maxRoomHeight=30))
write("fuzz_mapgen", "crowded", config(minRandTrees=1200, maxRandTrees=1300, minSeeds=30))
