#!/usr/bin/env python3
"""Draws the character sheets: monsters, vocations, the ground bag and their frame resources.

Run from anywhere: python3 tools/make_sprites.py [--check]
With --check nothing is written; the exit status tells whether the committed files are current.
Only the standard library is used, so the art can be regenerated on any machine.

Every sheet is a grid: one row per clip, FRAMES cells per row. Each sheet has a frame resource
beside it (assets/entities/<name>_sprite_frames.json) naming its clips. Shapes are described on a
32 by 32 design grid and scaled to the cell size the game's sprite scales expect.
"""
import json
import math
import sys
from pathlib import Path

from generated_files import png_bytes, write_or_check

ROOT = Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"
FRAMES = 4
OUTLINE = (20, 16, 24, 255)

MONSTER_CLIPS = [  # name, fps, loop
    ("idle", 5, True),
    ("Walk_Right", 8, True),
    ("Walk_Down", 8, True),
    ("Walk_Up", 8, True),
    ("attack", 10, False),
    ("die", 6, False),
]
PLAYER_CLIPS = [
    ("idle_down", 4, True),
    ("idle_up", 4, True),
    ("idle_left", 4, True),
    ("idle_right", 4, True),
    ("walk_down", 8, True),
    ("walk_up", 8, True),
    ("walk_left", 8, True),
    ("walk_right", 8, True),
    ("die", 6, False),
]



class Cell:
    """One frame, drawn on the 32-unit design grid and sampled at the cell's pixel size."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.kx, self.ky = w / 32.0, h / 32.0
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]
        # Where the design grid lies in the cell: a shift and a shrink, for figures whose sheet
        # is drawn at an offset from their feet.
        self.ox, self.oy, self.s = 0.0, 0.0, 1.0

    def _at(self, x, y):
        return self.ox + x * self.s, self.oy + y * self.s

    def _span(self, x0, y0, x1, y1):
        xa = max(0, int(math.floor(x0 * self.kx)))
        xb = min(self.w, int(math.ceil(x1 * self.kx)) + 1)
        ya = max(0, int(math.floor(y0 * self.ky)))
        yb = min(self.h, int(math.ceil(y1 * self.ky)) + 1)
        return xa, xb, ya, yb

    def _put(self, x, y, rgba):
        if rgba[3] == 255:
            self.px[y][x] = rgba
            return
        old = self.px[y][x]
        a = rgba[3] / 255.0
        if old[3] == 0:
            self.px[y][x] = rgba
            return
        mix = tuple(int(rgba[i] * a + old[i] * (1 - a)) for i in range(3))
        self.px[y][x] = mix + (max(old[3], rgba[3]),)

    def ellipse(self, cx, cy, rx, ry, rgba):
        cx, cy = self._at(cx, cy)
        rx, ry = rx * self.s, ry * self.s
        if rx <= 0 or ry <= 0:
            return
        xa, xb, ya, yb = self._span(cx - rx, cy - ry, cx + rx, cy + ry)
        for y in range(ya, yb):
            v = ((y + 0.5) / self.ky - cy) / ry
            for x in range(xa, xb):
                u = ((x + 0.5) / self.kx - cx) / rx
                if u * u + v * v <= 1.0:
                    self._put(x, y, rgba)

    def rect(self, x0, y0, x1, y1, rgba):
        x0, y0 = self._at(x0, y0)
        x1, y1 = self._at(x1, y1)
        xa, xb, ya, yb = self._span(x0, y0, x1, y1)
        for y in range(ya, yb):
            gy = (y + 0.5) / self.ky
            if gy < y0 or gy > y1:
                continue
            for x in range(xa, xb):
                gx = (x + 0.5) / self.kx
                if x0 <= gx <= x1:
                    self._put(x, y, rgba)

    def polygon(self, points, rgba):
        points = [self._at(x, y) for x, y in points]
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        xa, xb, ya, yb = self._span(min(xs), min(ys), max(xs), max(ys))
        n = len(points)
        for y in range(ya, yb):
            gy = (y + 0.5) / self.ky
            for x in range(xa, xb):
                gx = (x + 0.5) / self.kx
                inside = False
                for i in range(n):
                    (x1, y1), (x2, y2) = points[i], points[(i + 1) % n]
                    if (y1 > gy) != (y2 > gy) and gx < (x2 - x1) * (gy - y1) / (y2 - y1) + x1:
                        inside = not inside
                if inside:
                    self._put(x, y, rgba)

    def outline(self, width=1):
        """A dark rim around everything drawn, `width` pixels wide."""
        for _ in range(width):
            solid = [[p[3] > 0 for p in row] for row in self.px]
            for y in range(self.h):
                for x in range(self.w):
                    if solid[y][x]:
                        continue
                    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                        nx, ny = x + dx, y + dy
                        if 0 <= nx < self.w and 0 <= ny < self.h and solid[ny][nx]:
                            self.px[y][x] = OUTLINE
                            break

    def fade(self, k):
        self.px = [[(p[0], p[1], p[2], int(p[3] * k)) for p in row] for row in self.px]


def shade(rgb, d, a=255):
    return tuple(max(0, min(255, c + d)) for c in rgb) + (a,)


# Motion of a frame: (dx, dy, squash) for a clip and a frame index.
def motion(clip, i):
    t = i / FRAMES * 2 * math.pi
    if clip.startswith("idle"):
        return 0, 0.4 * math.sin(t), 0.04 * math.sin(t)
    if clip.lower().startswith("walk"):
        return 0, -1.2 * abs(math.sin(t)), 0.08 * math.cos(2 * t)
    if clip == "attack":
        return (0, 2.5, 4, 1.5)[i], 0, (0, -0.1, -0.15, 0)[i]
    return 0, 0, 0


def facing_of(clip):
    c = clip.lower()
    if c.endswith("up"):
        return "up"
    if c.endswith("down") or c in ("idle", "attack", "die"):
        return "down"
    return "right"  # left clips are drawn facing right: they play mirrored


# Monsters. Each draws one frame on the 32-unit grid, centred at (16, 16); `k` scales the body
# within the cell (a cell holds space around the body for its motion).
def blob(c, clip, i, body, k, extra=None):
    dx, dy, sq = motion(clip, i)
    dying = clip == "die"
    if dying:
        sq = 0.15 * i
    face = facing_of(clip)
    rx, ry = 8 * k * (1 + sq), 7 * k * (1 - sq)
    cx, cy = 16 + dx, 16 + 7 * k - ry + dy + 2 * k
    c.ellipse(16, 16 + 8 * k, 8 * k, 1.6 * k, (0, 0, 0, 70))  # shadow
    c.ellipse(cx, cy, rx, ry, body + (255,))
    c.ellipse(cx - 2.5 * k, cy - 3 * k, 2.5 * k, 1.5 * k, shade(body, 60))  # shine
    if extra:
        extra(c, cx, cy, rx, ry, k, face)
    if face != "up" and not (dying and i >= 2):
        ex = 2.5 * k if face == "right" else 0
        for sx in (-3 * k, 3 * k):
            c.ellipse(cx + sx + ex, cy - 0.5 * k, 1.3 * k, 1.7 * k, (255, 255, 255, 255))
            c.ellipse(cx + sx + ex + 0.4 * k, cy - 0.2 * k, 0.7 * k, 1.0 * k, (20, 20, 30, 255))
    if dying and i >= 2:
        for sx in (-3 * k, 3 * k):  # crossed-out eyes
            c.rect(cx + sx - 1.2 * k, cy - 0.6 * k, cx + sx + 1.2 * k, cy + 0.2 * k,
                   (20, 20, 30, 255))
    c.outline(max(1, c.w // 64))
    if dying:
        c.fade(1 - 0.2 * i)


def horns(c, cx, cy, rx, ry, k, face):
    for s in (-1, 1):
        c.polygon([(cx + s * 3 * k, cy - ry + 1 * k), (cx + s * 6 * k, cy - ry - 3.5 * k),
                   (cx + s * 5.5 * k, cy - ry + 1.8 * k)], (250, 220, 120, 255))


def crown(c, cx, cy, rx, ry, k, face):
    top = cy - ry - 0.5 * k
    c.polygon([(cx - 4 * k, top + 1 * k), (cx - 4 * k, top - 2.5 * k), (cx - 2 * k, top - 1 * k),
               (cx, top - 3.5 * k), (cx + 2 * k, top - 1 * k), (cx + 4 * k, top - 2.5 * k),
               (cx + 4 * k, top + 1 * k)], (255, 205, 40, 255))
    c.ellipse(cx, top - 0.6 * k, 0.8 * k, 0.8 * k, (220, 40, 60, 255))


def skeleton(c, clip, i):
    dx, dy, _ = motion(clip, i)
    face = facing_of(clip)
    bone, dark = (236, 232, 214, 255), (60, 56, 52, 255)
    dying = clip == "die"
    drop = 2.5 * i if dying else 0
    c.ellipse(16, 28, 6, 1.5, (0, 0, 0, 70))
    step = math.sin(i / FRAMES * 2 * math.pi) * 2 if clip.lower().startswith("walk") else 0
    if not dying or i < 2:
        c.rect(13 + dx - step, 20 + dy, 14.4 + dx - step, 27.5, bone)  # legs
        c.rect(17.6 + dx + step, 20 + dy, 19 + dx + step, 27.5, bone)
        c.rect(15.3 + dx, 12 + dy, 16.7 + dx, 21 + dy, bone)  # spine
        for r in range(3):  # ribs
            c.rect(12.5 + dx, 13 + r * 2.2 + dy, 19.5 + dx, 14 + r * 2.2 + dy, bone)
        arm = 3 if clip == "attack" and i in (1, 2) else 0
        c.rect(10.5 + dx, 13 + dy, 12 + dx, 19 + dy, bone)
        c.rect(20 + dx, 13 + dy, 21.5 + dx + arm, 14.4 + dy if arm else 19 + dy, bone)
        if arm:
            c.rect(21 + dx + arm, 10 + dy, 22 + dx + arm, 16 + dy, (170, 170, 180, 255))  # blade
    hy = 8 + dy + drop
    c.ellipse(16 + dx, hy, 4.2, 4, bone)
    if face != "up":
        ex = 1.2 if face == "right" else 0
        c.ellipse(14.4 + dx + ex, hy, 1.1, 1.3, dark)
        c.ellipse(17.6 + dx + ex, hy, 1.1, 1.3, dark)
        c.rect(14.5 + dx + ex, hy + 2.2, 17.5 + dx + ex, hy + 2.8, dark)
    if dying:
        for n in range(i):  # scattered bones
            c.rect(9 + n * 4, 26 - n % 2, 12 + n * 4, 27 - n % 2, bone)
    c.outline(1)
    if dying:
        c.fade(1 - 0.2 * i)


def dummy(c, clip, i):
    wobble = (0, 1.5, -1, 0.5)[i] if clip == "attack" else 0
    if clip == "die":
        wobble = i * 0.8
    wood, straw = (130, 86, 48, 255), (214, 182, 96, 255)
    c.ellipse(16, 28, 6, 1.4, (0, 0, 0, 70))
    c.rect(15, 16, 17, 28, wood)  # post
    c.rect(8 + wobble, 13, 24 + wobble, 15, wood)  # arms
    c.ellipse(16 + wobble, 16, 5, 6, straw)  # body
    c.ellipse(16 + wobble, 16, 3, 3.4, (200, 40, 40, 255))  # target
    c.ellipse(16 + wobble, 16, 1.8, 2.0, (250, 250, 250, 255))
    c.ellipse(16 + wobble, 16, 0.8, 0.9, (200, 40, 40, 255))
    c.ellipse(16 + wobble * 1.3, 8, 3.4, 3.4, straw)  # head
    c.outline(max(1, c.w // 64))


def worm(c, clip, i):
    dx, dy, _ = motion(clip, i)
    face = facing_of(clip)
    body, belly = (196, 160, 96), (232, 206, 150)
    sink = 2.5 * i if clip == "die" else 0
    c.ellipse(16, 26, 9, 2.5, (150, 120, 70, 255))  # mound
    wave = math.sin(i / FRAMES * 2 * math.pi)
    segs = 5
    for s in range(segs):
        t = s / (segs - 1)
        x = 16 + dx + wave * 1.5 * t
        y = 25 - t * 15 + sink + dy * t
        if y > 26:
            continue
        r = 4.2 - t * 1.2
        c.ellipse(x, y, r, r * 0.8, shade(body, -10 * (s % 2)))
        c.ellipse(x, y + r * 0.3, r * 0.6, r * 0.35, belly + (255,))
    hx, hy = 16 + dx + wave * 1.5, 10 + sink + dy
    if hy < 26:
        if face != "up":
            c.ellipse(hx, hy + 1.5, 2.2, 1.4 if clip != "attack" else 2.4, (90, 20, 30, 255))
            for sx in (-1.6, 1.6):
                c.ellipse(hx + sx, hy - 1.5, 0.8, 0.8, (20, 20, 20, 255))
    c.outline(max(1, c.w // 64))
    if clip == "die":
        c.fade(1 - 0.2 * i)


# name: (design cell size, drawer, the game's sprite scale, cell size in the sheet). The sheet's
# cell is larger where the figure, set on its feet, would not fit in the design cell.
MONSTERS = {
    "slime": (32, lambda c, clip, i: blob(c, clip, i, (90, 200, 90), 1.3), 1.0, 32),
    "skeleton": (32, skeleton, 1.5, 48),
    "red_slime": (300, lambda c, clip, i: blob(c, clip, i, (220, 60, 50), 0.75), 64 / 300, 300),
    "devil_slime": (128, lambda c, clip, i: blob(c, clip, i, (120, 40, 140), 0.75, horns), 0.5,
                    128),
    "slime_boss": (128, lambda c, clip, i: blob(c, clip, i, (60, 170, 80), 0.85, crown), 0.8, 128),
    "training_dummy": (128, dummy, 0.5, 192),
    "sand_worm": (128, worm, 0.5, 192),
}

# Every body stands on its tile the same way: players, NPCs and monsters alike have their feet
# this many units below the centre of their tile, and their middle on it. Low enough that a
# body stands on its own tile, high enough that the names over players stay close to the heads.
STAND_Y = 4


def ground_of(draw, w, h, place=None):
    """The design point (middle x, lowest y) of what `draw` puts in a cell, at the place given."""
    c = Cell(w, h)
    if place:
        c.ox, c.oy, c.s = place
    draw(c)
    rows = [y for y in range(h) if any(p[3] > 0 for p in c.px[y])]
    cols = [x for x in range(w) if any(c.px[y][x][3] > 0 for y in range(h))]
    ox, oy, s = place or (0.0, 0.0, 1.0)
    mid = ((cols[0] + cols[-1] + 1) / 2 / c.kx - ox) / s
    low = ((rows[-1] + 1) / c.ky - oy) / s
    return mid, low


def stand(draw, design, cell, scale, centre=(0.0, 0.0), place=None):
    """The place of a figure in a sheet cell that sets it on its tile.

    `draw` draws the figure's standing frame; `design` is the (w, h) of the cell it was designed
    for, at `place`; `cell` the (w, h) of the sheet's cell; `scale` the game's sprite scale on x
    and y; `centre` where the game puts the middle of the cell, in units from the tile centre.
    The figure keeps its size in pixels.
    """
    mid, low = ground_of(draw, design[0], design[1], place)
    s0 = place[2] if place else 1.0
    s = s0 * design[0] / cell[0]
    kx, ky = cell[0] / 32.0, cell[1] / 32.0
    px_mid = -centre[0] / scale[0] + cell[0] / 2
    px_feet = (STAND_Y - centre[1]) / scale[1] + cell[1] / 2
    return (px_mid / kx - mid * s, px_feet / ky - low * s, s)


# Players: one figure per vocation; hair, tunic, legs and an item in hand tell them apart.
VOCATIONS = {
    "knight": {"tunic": (150, 156, 170), "trim": (90, 96, 110), "helm": True, "item": "sword"},
    "paladin": {"tunic": (70, 130, 60), "trim": (110, 80, 40), "hood": True, "item": "bow"},
    "druid": {"tunic": (230, 230, 220), "trim": (70, 150, 80), "hood": True, "item": "staff"},
    "sorcerer": {"tunic": (70, 60, 150), "trim": (200, 170, 40), "hat": True, "item": "wand"},
}
SKIN = (238, 196, 160, 255)
# The game draws a player's sheet 3 units left of and 22 above its tile centre (plus the look's
# offset), at these scales: the figure is drawn at this place on a 43 by 42 cell, and the sheet's
# cell is three times that, so that the figure can stand on its tile.
PLAYER_PLACE = (6.2, 8.6, 0.8)
PLAYER_SCALE = (0.7444445, 0.7593824)
PLAYER_CELL = (129, 126)
# The look's offset from the base position of the sheet, as the game adds it.
PLAYER_OFFSETS = {"knight": (0.0, 0.0), "paladin": (1.12, 5.32), "druid": (3.72, 3.42),
                  "sorcerer": (0.0, 0.76)}


def player(c, look, clip, i):
    dx, dy, _ = motion(clip, i)
    face = facing_of(clip)
    tunic, trim = look["tunic"] + (255,), look["trim"] + (255,)
    dying = clip == "die"
    if dying:  # falls over, then lies still on the last frame
        lie = min(i, 3) / 3
        c.ellipse(16, 28, 7, 1.5, (0, 0, 0, 70))
        if lie >= 0.99:
            c.rect(6, 22, 26, 26.5, tunic)
            c.ellipse(7, 24, 3, 2.6, SKIN)
            c.rect(22, 23, 27, 25.5, trim)
            c.outline(1)
            return
        dy += lie * 6
    walk = clip.startswith("walk")
    step = math.sin(i / FRAMES * 2 * math.pi) * 1.8 if walk else 0
    c.ellipse(16, 28, 6, 1.5, (0, 0, 0, 70))
    legs = (60, 50, 40, 255)
    c.rect(12.5 + dx, 21 + dy, 15 + dx, 27.5 + step * 0.5, legs)
    c.rect(17 + dx, 21 + dy, 19.5 + dx, 27.5 - step * 0.5, legs)
    c.rect(11 + dx, 13 + dy, 21 + dx, 22.5 + dy, tunic)  # body
    c.rect(11 + dx, 20.5 + dy, 21 + dx, 22 + dy, trim)  # belt
    swing = step if walk else 0
    c.rect(9 + dx, 14 + dy + swing, 11 + dx, 20 + dy + swing, tunic)  # arms
    c.rect(21 + dx, 14 + dy - swing, 23 + dx, 20 + dy - swing, tunic)
    hy = 9 + dy
    c.ellipse(16 + dx, hy, 4.5, 4.5, SKIN)  # head
    if face != "up":
        ex = 1.5 if face == "right" else 0
        c.rect(14 + dx + ex, hy - 0.5, 15 + dx + ex, hy + 0.8, (30, 30, 40, 255))
        c.rect(17 + dx + ex, hy - 0.5, 18 + dx + ex, hy + 0.8, (30, 30, 40, 255))
    if look.get("helm"):
        c.rect(11.3 + dx, hy - 5, 20.7 + dx, hy - 1.5, trim)
        if face == "up":
            c.rect(11.3 + dx, hy - 2, 20.7 + dx, hy + 3, trim)
    if look.get("hood"):
        c.ellipse(16 + dx, hy - 2.5, 5, 3, trim)
        if face == "up":
            c.ellipse(16 + dx, hy, 4.8, 4.5, trim)
    if look.get("hat"):
        c.polygon([(10 + dx, hy - 2), (22 + dx, hy - 2), (16 + dx, hy - 10)], tunic)
        c.rect(10 + dx, hy - 3, 22 + dx, hy - 1.5, trim)
    item = look["item"]
    hx = 22 + dx
    if face == "up":
        pass  # the item is behind the body
    elif item == "sword":
        c.rect(hx, 8 + dy, hx + 1.4, 19 + dy, (210, 214, 224, 255))
        c.rect(hx - 1.5, 17 + dy, hx + 3, 18.3 + dy, (120, 80, 40, 255))
    elif item == "bow":
        c.rect(hx + 1, 11 + dy, hx + 2.2, 23 + dy, (130, 84, 40, 255))
        c.rect(hx, 11 + dy, hx + 0.5, 23 + dy, (240, 240, 240, 255))
    elif item == "staff":
        c.rect(hx, 7 + dy, hx + 1.4, 26 + dy, (120, 80, 40, 255))
        c.ellipse(hx + 0.7, 7 + dy, 1.8, 1.8, (90, 200, 110, 255))
    elif item == "wand":
        c.rect(hx, 13 + dy, hx + 1.2, 20 + dy, (60, 40, 30, 255))
        c.ellipse(hx + 0.6, 12.5 + dy, 1.5, 1.5, (120, 200, 255, 255))
    c.outline(1)


# One standing figure per NPC kind (idle, facing down), by what the NPC does.
NPCS = {
    "dialogue": {"tunic": (170, 120, 80), "trim": (110, 70, 40), "hood": True, "item": "staff"},
    "trade": {"tunic": (200, 150, 40), "trim": (120, 70, 30), "hat": True, "item": "wand"},
    "trainer": {"tunic": (160, 50, 50), "trim": (80, 80, 90), "helm": True, "item": "sword"},
    "bank": {"tunic": (60, 60, 70), "trim": (220, 190, 60), "hat": True, "item": "wand"},
    "travel": {"tunic": (40, 110, 150), "trim": (230, 230, 230), "hood": True, "item": "staff"},
    "quest": {"tunic": (120, 60, 140), "trim": (240, 200, 80), "hood": True, "item": "staff"},
    "depot": {"tunic": (110, 90, 60), "trim": (70, 50, 30), "helm": True, "item": "sword"},
    "training_hours": {"tunic": (200, 200, 210), "trim": (200, 60, 60), "helm": True,
                       "item": "sword"},
}


def bag(c):
    c.ellipse(16, 27, 10, 3, (0, 0, 0, 70))
    c.ellipse(16, 19, 10, 8.5, (150, 104, 56, 255))
    c.ellipse(13, 16, 3.5, 3, (178, 130, 76, 255))
    c.polygon([(11, 12), (21, 12), (19, 7), (13, 7)], (150, 104, 56, 255))  # neck
    c.rect(11, 10.5, 21, 12.5, (200, 160, 60, 255))  # cord
    c.outline(1)


def sheet(cw, ch, clips, draw, place=None):
    rows = []
    for clip, _, _ in clips:
        cells = []
        for i in range(FRAMES):
            c = Cell(cw, ch)
            if place:
                c.ox, c.oy, c.s = place
            draw(c, clip, i)
            cells.append(c)
        for y in range(ch):
            rows.append([p for c in cells for p in c.px[y]])
    return png_bytes(cw * FRAMES, ch * len(clips), rows)


def frames_json(sheet_path, clips):
    out = {"sheet": sheet_path, "hframes": FRAMES, "vframes": len(clips), "clips": {}}
    for row, (clip, fps, loop) in enumerate(clips):
        out["clips"][clip] = {"frames": list(range(row * FRAMES, (row + 1) * FRAMES)), "fps": fps,
                              "loop": loop}
    return (json.dumps(out, indent=2) + "\n").encode()


def build():
    files = {}
    for name, (size, draw, scale, cell) in MONSTERS.items():
        png = f"entities/{name}.png"
        place = stand(lambda c, draw=draw: draw(c, "idle", 0), (size, size), (cell, cell),
                      (scale, scale))
        files[png] = sheet(cell, cell, MONSTER_CLIPS, draw, place)
        files[f"entities/{name}_sprite_frames.json"] = frames_json(png, MONSTER_CLIPS)
    for name, look in VOCATIONS.items():
        png = f"entities/{name}.png"
        dx, dy = PLAYER_OFFSETS[name]
        draw = lambda c, clip, i, look=look: player(c, look, clip, i)
        place = stand(lambda c: draw(c, "idle_down", 0), (43, 42), PLAYER_CELL, PLAYER_SCALE,
                      (-3 + dx, -22 + dy), PLAYER_PLACE)
        files[png] = sheet(PLAYER_CELL[0], PLAYER_CELL[1], PLAYER_CLIPS, draw, place)
        files[f"entities/{name}_sprite_frames.json"] = frames_json(png, PLAYER_CLIPS)
    # An NPC's image is drawn centred on its tile at its own size, its name just above the
    # image: 64 pixels hold the figure on its feet with the name close over its head.
    for name, look in NPCS.items():
        draw = lambda c, look=look: player(c, look, "idle_down", 0)
        c = Cell(64, 64)
        c.ox, c.oy, c.s = stand(draw, (32, 32), (64, 64), (1.0, 1.0))
        draw(c)
        files[f"npcs/{name}.png"] = png_bytes(64, 64, c.px)
    c = Cell(32, 27)
    bag(c)
    files["Itens/lootbag_NOBG.png"] = png_bytes(32, 27, c.px)
    return files


def main():
    return write_or_check(build(), ASSETS, ROOT)


if __name__ == "__main__":
    sys.exit(main())
