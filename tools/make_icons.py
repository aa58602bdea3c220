#!/usr/bin/env python3
"""Draws the hotkey bar's icons into assets/Icon/ (standard library only, so anyone can rerun it):
the open and closed lock, the loot bag and the target of the two actions, and one icon per spell
("<Spell> Icon.png"), coloured by element and marked by the spell's shape.

Run from anywhere: python3 tools/make_icons.py [--check]
With --check nothing is written; the exit status tells whether the committed files are current.
"""
import math
import sys
from pathlib import Path

from generated_files import png_bytes, write_or_check

ROOT = Path(__file__).resolve().parent.parent
OUT_DIR = ROOT / "assets" / "Icon"

SIZE = 32
CLEAR = (0, 0, 0, 0)
DARK = (24, 20, 16, 255)

# Element colours: (background, symbol).
FIRE = ((150, 40, 20), (255, 190, 60))
ICE = ((30, 80, 150), (200, 240, 255))
ENERGY = ((70, 30, 130), (230, 200, 255))
EARTH = ((50, 100, 30), (190, 230, 120))
HOLY = ((150, 120, 30), (255, 250, 200))
STEEL = ((80, 80, 90), (235, 235, 240))
HEAL = ((30, 110, 60), (220, 255, 220))
WAR = ((120, 30, 30), (255, 220, 200))

# name -> (colours, shape)
SPELLS = {
    "Blade Storm": (STEEL, "cross"),
    "Strong Blade Storm": (WAR, "cross"),
    "Fire Storm": (FIRE, "ring"),
    "Ice Storm": (ICE, "ring"),
    "Fire Blast": (FIRE, "burst"),
    "Ultimate Fire Explosion": (FIRE, "star"),
    "Energy Beam": (ENERGY, "beam"),
    "Energy Blast": (ENERGY, "burst"),
    "Ultimate Energy Explosion": (ENERGY, "star"),
    "Ice Blast": (ICE, "burst"),
    "Earth Blast": (EARTH, "burst"),
    "Ultimate Earth Explosion": (EARTH, "star"),
    "Ultimate Ice Explosion": (ICE, "star"),
    "Divine Blast": (HOLY, "burst"),
    "Throwing Weapon": (STEEL, "arrow"),
    "War Scream": (WAR, "arcs"),
    "Piercing Arrow": (EARTH, "arrow"),
    "Heal": (HEAL, "plus"),
    "Heal Friend": (HEAL, "plus2"),
    "Strong Heal": (HOLY, "plus"),
}


def blank():
    return [[CLEAR] * SIZE for _ in range(SIZE)]


def rgba(c, a=255):
    return (c[0], c[1], c[2], a)


def frame(px, bg):
    """A rounded square with a darker rim and a light top edge."""
    c = (SIZE - 1) / 2
    for y in range(SIZE):
        for x in range(SIZE):
            dx, dy = max(abs(x - c) - 11, 0), max(abs(y - c) - 11, 0)
            d = math.hypot(dx, dy)
            if d <= 4.5:
                shade = 1.15 - 0.45 * y / SIZE
                col = tuple(min(255, int(v * shade)) for v in bg)
                px[y][x] = DARK if d > 3.5 else rgba(col)


def dot(px, x, y, r, col):
    for yy in range(int(y - r - 1), int(y + r + 2)):
        for xx in range(int(x - r - 1), int(x + r + 2)):
            if 0 <= xx < SIZE and 0 <= yy < SIZE and (xx - x) ** 2 + (yy - y) ** 2 <= r * r:
                px[yy][xx] = col


def line(px, x0, y0, x1, y1, r, col):
    steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
    for i in range(steps + 1):
        t = i / steps
        dot(px, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, r, col)


def symbol(px, shape, col):
    c = (SIZE - 1) / 2
    s = rgba(col)
    if shape == "cross":
        line(px, 8, 8, 23, 23, 1.6, s)
        line(px, 23, 8, 8, 23, 1.6, s)
        dot(px, c, c, 2.5, s)
    elif shape == "ring":
        for a in range(0, 360, 4):
            t = math.radians(a)
            dot(px, c + 8 * math.cos(t), c + 8 * math.sin(t), 1.6, s)
        dot(px, c, c, 3, s)
    elif shape == "burst":
        for a in range(0, 360, 45):
            t = math.radians(a)
            line(px, c, c, c + 10 * math.cos(t), c + 10 * math.sin(t), 1.2, s)
        dot(px, c, c, 3.5, s)
    elif shape == "star":
        for a in range(0, 360, 30):
            t = math.radians(a)
            n = 11 if a % 60 == 0 else 7
            line(px, c, c, c + n * math.cos(t), c + n * math.sin(t), 1.3, s)
        dot(px, c, c, 5, s)
        dot(px, c, c, 2.5, (255, 255, 255, 255))
    elif shape == "beam":
        line(px, 6, c, 25, c, 2.5, s)
        dot(px, 7, c, 4, s)
    elif shape == "arrow":
        line(px, 8, 23, 23, 8, 1.3, s)
        line(px, 23, 8, 16, 9, 1.3, s)
        line(px, 23, 8, 22, 15, 1.3, s)
        line(px, 8, 23, 7, 19, 1, s)
        line(px, 8, 23, 12, 24, 1, s)
    elif shape == "arcs":
        for r in (5, 9, 12):
            for a in range(-50, 51, 5):
                t = math.radians(a)
                dot(px, 8 + r * math.cos(t), c + r * math.sin(t), 1.2, s)
        dot(px, 7, c, 2.5, s)
    elif shape in ("plus", "plus2"):
        line(px, c, 8, c, 23, 2.4, s)
        line(px, 8, c, 23, c, 2.4, s)
        if shape == "plus2":
            dot(px, 24, 24, 3, (255, 255, 255, 255))


def spell_icon(colours, shape):
    px = blank()
    frame(px, colours[0])
    symbol(px, shape, colours[1])
    return px


def lock(closed):
    px = blank()
    gold, shade = (235, 190, 60, 255), (160, 115, 30, 255)
    # Body.
    for y in range(15, 28):
        for x in range(7, 25):
            edge = x in (7, 24) or y in (15, 27)
            px[y][x] = DARK if edge else (gold if y < 22 else shade)
    # Shackle: closed sits in both sides of the body, open swings up on the right.
    cx, top = 15.5, 9
    lift = 0 if closed else 5
    for a in range(0, 181, 3):
        t = math.radians(a)
        x, y = cx + 6 * math.cos(t), top - lift + 1 - 6 * math.sin(t) + 6
        dot(px, x, y, 1.6, (200, 200, 205, 255))
    line(px, cx - 6, top - lift + 7, cx - 6, 15, 1.6, (200, 200, 205, 255))
    if closed:
        line(px, cx + 6, top + 7, cx + 6, 15, 1.6, (200, 200, 205, 255))
    # Keyhole.
    dot(px, 15.5, 20, 1.8, DARK)
    line(px, 15.5, 20, 15.5, 24, 0.8, DARK)
    return px


def loot_bag():
    px = blank()
    brown, light = (140, 90, 40, 255), (190, 135, 70, 255)
    for y in range(SIZE):
        for x in range(SIZE):
            if (x - 15.5) ** 2 / 100 + (y - 20) ** 2 / 64 <= 1:
                px[y][x] = light if x < 14 and y < 20 else brown
    line(px, 11, 10, 20, 10, 1.5, DARK)
    line(px, 13, 6, 18, 6, 1.8, brown)
    dot(px, 15.5, 21, 3.5, (250, 205, 60, 255))
    dot(px, 15.5, 21, 1.5, (200, 150, 30, 255))
    return px


def target():
    px = blank()
    red, white = (220, 40, 40, 255), (250, 250, 250, 255)
    c = 15.5
    for r, col in ((12, red), (9, white), (6, red), (3, white)):
        dot(px, c, c, r, col)
    line(px, c, 1, c, 7, 0.8, DARK)
    line(px, c, 24, c, 30, 0.8, DARK)
    line(px, 1, c, 7, c, 0.8, DARK)
    line(px, 24, c, 30, c, 0.8, DARK)
    return px


def build():
    files = {
        "Cadeado Aberto.png": lock(False),
        "Cadeado Fechado.png": lock(True),
        "backpack loot.png": loot_bag(),
        "target.png": target(),
    }
    for name, (colours, shape) in SPELLS.items():
        files[name + " Icon.png"] = spell_icon(colours, shape)
    return {name: png_bytes(SIZE, SIZE, px) for name, px in files.items()}


def main():
    return write_or_check(build(), OUT_DIR, ROOT)


if __name__ == "__main__":
    sys.exit(main())
