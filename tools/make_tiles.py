#!/usr/bin/env python3
"""Draws the floor tile set: assets/tiles/kasdor_tiles.png and its Tiled tile set file.

Run from anywhere: python3 tools/make_tiles.py [--check]
With --check nothing is written; the exit status tells whether the committed files are current.
Only the standard library is used, so the art can be regenerated on any machine.
"""
import json
import sys
from pathlib import Path

from generated_files import png_bytes, write_or_check

ROOT = Path(__file__).resolve().parent.parent
OUT_DIR = ROOT / "assets" / "tiles"
PNG_NAME = "kasdor_tiles.png"
TSJ_NAME = "kasdor_tiles.tsj"
TILE = 32
COLUMNS = 8


class Rand:
    """A small deterministic generator, so every run draws the same pixels."""

    def __init__(self, seed):
        self.state = seed * 2654435761 % 2**32 or 1

    def next(self, n):
        self.state = (1103515245 * self.state + 12345) % 2**31
        return self.state % n


def shade(rgb, d):
    return tuple(max(0, min(255, c + d)) for c in rgb)


def noise_fill(px, base, spread, seed):
    r = Rand(seed)
    for y in range(TILE):
        for x in range(TILE):
            px[y][x] = shade(base, r.next(2 * spread + 1) - spread) + (255,)


def grass(px):
    noise_fill(px, (84, 140, 60), 10, 1)
    r = Rand(11)
    for _ in range(40):  # blades
        x, y = r.next(TILE), r.next(TILE - 2)
        px[y][x] = (60, 110, 40, 255)
        px[y + 1][x] = (60, 110, 40, 255)


def path(px):
    noise_fill(px, (176, 150, 104), 12, 2)
    r = Rand(12)
    for _ in range(18):  # pebbles
        x, y = r.next(TILE - 1), r.next(TILE - 1)
        for dx, dy in ((0, 0), (1, 0), (0, 1)):
            px[y + dy][x + dx] = (140, 120, 86, 255)


def wall(px):
    for y in range(TILE):
        for x in range(TILE):
            row = y // 8
            offset = 8 if row % 2 else 0
            mortar = y % 8 == 7 or (x + offset) % 16 == 15
            px[y][x] = (70, 64, 60, 255) if mortar else (128, 118, 108, 255)
    r = Rand(3)
    for _ in range(60):
        x, y = r.next(TILE), r.next(TILE)
        if px[y][x][0] > 100:
            px[y][x] = shade(px[y][x][:3], r.next(21) - 10) + (255,)


def water(px):
    for y in range(TILE):
        for x in range(TILE):
            wave = (x + 2 * (y // 4)) % 12 == 0 and y % 4 == 1
            px[y][x] = (170, 210, 240, 255) if wave else (48, 96, 170, 255)


def stone_floor(px):
    for y in range(TILE):
        for x in range(TILE):
            seam = x % 16 == 0 or y % 16 == 0
            px[y][x] = (120, 112, 100, 255) if seam else (166, 158, 142, 255)


def stairs(px):
    for y in range(TILE):
        for x in range(TILE):
            step = y // 6
            edge = y % 6 == 0
            base = 150 - step * 22
            px[y][x] = (40, 36, 34, 255) if edge else (base, base - 8, base - 16, 255)
    for y in range(TILE):  # side rails
        for x in (0, 1, TILE - 2, TILE - 1):
            px[y][x] = (70, 64, 60, 255)


def cave_floor(px):
    noise_fill(px, (92, 86, 82), 9, 7)


def sand(px):
    noise_fill(px, (220, 196, 130), 10, 8)


def tree(px):
    grass(px)
    for y in range(TILE):
        for x in range(TILE):
            dx, dy = x - 15.5, y - 13.5
            if dx * dx + dy * dy <= 12.5 ** 2:
                light = (dx + dy) < -6
                px[y][x] = (50, 120, 50, 255) if light else (30, 86, 36, 255)
    for y in range(24, TILE):
        for x in range(13, 19):
            px[y][x] = (100, 66, 36, 255)


def rock(px):
    cave_floor(px)
    for y in range(TILE):
        for x in range(TILE):
            dx, dy = (x - 15.5) / 13, (y - 17) / 11
            if dx * dx + dy * dy <= 1:
                px[y][x] = (110, 104, 98, 255) if x + y < 30 else (78, 72, 68, 255)


def zone_marker(rgb):
    def draw(px):
        for y in range(TILE):
            for x in range(TILE):
                border = x in (0, TILE - 1) or y in (0, TILE - 1)
                hatch = (x + y) % 8 == 0
                px[y][x] = rgb + ((200,) if border else (110,) if hatch else (50,))
    return draw


def portal(px):
    stone_floor(px)
    for y in range(TILE):
        for x in range(TILE):
            dx, dy = x - 15.5, y - 15.5
            d = (dx * dx + dy * dy) ** 0.5
            if d <= 13:
                ring = int(d) % 4 < 2
                px[y][x] = (140, 90, 220, 255) if ring else (200, 170, 255, 255)


# Tile ids are the 1-based positions in this list (Tiled's local id + 1); maps/README.md lists them.
TILES = [
    ("grass", grass),
    ("path", path),
    ("wall", wall),
    ("water", water),
    ("floor", stone_floor),
    ("stairs", stairs),
    ("cave_floor", cave_floor),
    ("sand", sand),
    ("tree", tree),
    ("rock", rock),
    ("protection_zone", zone_marker((250, 250, 120))),
    ("training_room", zone_marker((120, 200, 250))),
    ("portal", portal),
]



def build():
    rows_of_tiles = (len(TILES) + COLUMNS - 1) // COLUMNS
    width, height = COLUMNS * TILE, rows_of_tiles * TILE
    image = [[(0, 0, 0, 0)] * width for _ in range(height)]
    for i, (_, draw) in enumerate(TILES):
        px = [[(0, 0, 0, 0)] * TILE for _ in range(TILE)]
        draw(px)
        ox, oy = (i % COLUMNS) * TILE, (i // COLUMNS) * TILE
        for y in range(TILE):
            image[oy + y][ox:ox + TILE] = px[y]
    tileset = {
        "type": "tileset",
        "version": "1.10",
        "tiledversion": "1.10.2",
        "name": "kasdor_tiles",
        "tilewidth": TILE,
        "tileheight": TILE,
        "tilecount": len(TILES),
        "columns": COLUMNS,
        "margin": 0,
        "spacing": 0,
        "image": PNG_NAME,
        "imagewidth": width,
        "imageheight": height,
        "tiles": [{"id": i, "properties": [{"name": "name", "type": "string", "value": name}]}
                  for i, (name, _) in enumerate(TILES)],
    }
    return {PNG_NAME: png_bytes(width, height, image),
            TSJ_NAME: (json.dumps(tileset, indent=1) + "\n").encode()}


def main():
    return write_or_check(build(), OUT_DIR, ROOT)


if __name__ == "__main__":
    sys.exit(main())
