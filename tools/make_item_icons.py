#!/usr/bin/env python3
"""Draws one 32 by 32 icon per item name into assets/Itens/ ("<name>.png", the name exactly as the
server sends it), standard library only, so anyone can rerun it: the equipment catalogue, what
the monsters drop besides (jelly, gloves), the two potions and the gold coin. Each kind of item
has its shape, each tier its colours (leather brown, bronze orange, wood, steel), and every shape
a dark outline so it reads on the light and the dark slot buttons alike.

Run from anywhere: python3 tools/make_item_icons.py [--check]
With --check nothing is written; the exit status tells whether the committed files are current.
"""
import math
import sys
from pathlib import Path

from generated_files import png_bytes, write_or_check

ROOT = Path(__file__).resolve().parent.parent
OUT_DIR = ROOT / "assets" / "Itens"

SIZE = 32
CLEAR = (0, 0, 0, 0)
OUTLINE = (20, 16, 12, 255)

STEEL = ((200, 205, 215), (130, 135, 150))
BRONZE = ((226, 150, 70), (160, 92, 36))
LEATHER = ((160, 110, 64), (105, 68, 38))
WOOD = ((176, 124, 72), (112, 76, 40))
HANDLE = ((110, 70, 40), (70, 44, 24))
GOLD = ((250, 210, 70), (190, 140, 30))
RED = ((225, 50, 50), (140, 20, 25))
BLUE = ((60, 110, 235), (25, 45, 140))
GREEN = ((110, 200, 90), (50, 120, 40))
PURPLE = ((150, 90, 200), (80, 40, 120))


def rgba(c):
    return (c[0], c[1], c[2], 255)


class Canvas:
    def __init__(self):
        self.px = [[CLEAR] * SIZE for _ in range(SIZE)]

    def put(self, x, y, col):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = rgba(col)

    def fill(self, inside, col, shade=None):
        """Fills every pixel whose centre satisfies inside(x, y); the lower right half in shade."""
        for y in range(SIZE):
            for x in range(SIZE):
                if inside(x + 0.5, y + 0.5):
                    lower = shade is not None and (x + y) > SIZE
                    self.put(x, y, shade if lower else col)

    def rect(self, x0, y0, x1, y1, col, shade=None):
        self.fill(lambda x, y: x0 <= x <= x1 and y0 <= y <= y1, col, shade)

    def circle(self, cx, cy, r, col, shade=None):
        self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, col, shade)

    def polygon(self, points, col, shade=None):
        def inside(x, y):
            hit = False
            j = len(points) - 1
            for i, (xi, yi) in enumerate(points):
                xj, yj = points[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    hit = not hit
                j = i
            return hit
        self.fill(inside, col, shade)

    def line(self, x0, y0, x1, y1, width, col):
        def inside(x, y):
            dx, dy = x1 - x0, y1 - y0
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
            return (x - x0 - t * dx) ** 2 + (y - y0 - t * dy) ** 2 <= (width / 2) ** 2
        self.fill(inside, col)

    def outline(self):
        drawn = [[p != CLEAR for p in row] for row in self.px]
        for y in range(SIZE):
            for x in range(SIZE):
                if drawn[y][x]:
                    continue
                if any(0 <= x + dx < SIZE and 0 <= y + dy < SIZE and drawn[y + dy][x + dx]
                       for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                    self.px[y][x] = OUTLINE
        return self.px


def blade(c, metal, length=1.0, width=3.0):
    """A blade from the lower left to the upper right with a cross guard and a grip."""
    tip = 4 + (1 - length) * 12
    c.line(11, 21, 32 - tip, tip, width, metal[0])
    c.line(12, 20, 32 - tip - 1, tip + 1, 1, metal[1])
    c.line(6, 16, 16, 26, 2.5, GOLD[1])
    c.line(5, 27, 10, 22, 3, HANDLE[0])
    c.circle(4.5, 27.5, 1.8, GOLD[0])


def sword(metal):
    def draw(c):
        blade(c, metal)
    return draw


def dagger(c):
    blade(c, STEEL, length=0.6, width=3.5)


def axe(c):
    c.line(7, 28, 22, 6, 3, HANDLE[0])
    c.polygon([(16, 6), (27, 3), (29, 16), (19, 14)], STEEL[0], STEEL[1])
    c.line(27, 4, 29, 15, 1.5, (235, 240, 250))


def mace(c):
    c.line(7, 27, 19, 13, 3, HANDLE[0])
    c.circle(21, 11, 6.5, STEEL[0], STEEL[1])
    for a in range(0, 360, 60):
        r = math.radians(a)
        c.circle(21 + 7.5 * math.cos(r), 11 + 7.5 * math.sin(r), 1.6, STEEL[1])


def bow(wood, string=(235, 230, 210)):
    def draw(c):
        for i in range(40):
            a = math.radians(-70 + i * 3.5)
            c.circle(6 + 18 * math.cos(a), 16 + 13 * math.sin(a), 1.7, wood[0])
        tips = [(6 + 18 * math.cos(math.radians(a)), 16 + 13 * math.sin(math.radians(a)))
                for a in (-70, 70)]
        c.line(tips[0][0], tips[0][1], tips[1][0], tips[1][1], 1, string)
    return draw


def wand(gem):
    def draw(c):
        c.line(6, 27, 22, 11, 3, HANDLE[0])
        c.line(7, 26, 21, 12, 1, HANDLE[1])
        c.circle(24, 8, 4.5, gem[0], gem[1])
        c.put(23, 6, (255, 255, 255))
    return draw


def shield(face, rim):
    def draw(c):
        c.polygon([(5, 5), (27, 5), (27, 15), (16, 29), (5, 15)], rim[0], rim[1])
        c.polygon([(8, 8), (24, 8), (24, 15), (16, 25), (8, 15)], face[0], face[1])
        c.rect(15, 8, 17, 23, rim[1])
    return draw


def helmet(metal):
    def draw(c):
        c.fill(lambda x, y: (x - 16) ** 2 + (y - 17) ** 2 <= 121 and y <= 19, metal[0], metal[1])
        c.rect(4, 18, 28, 22, metal[1])
        c.rect(14, 8, 18, 24, metal[1])
    return draw


def armor(metal):
    def draw(c):
        c.polygon([(6, 6), (12, 4), (16, 8), (20, 4), (26, 6), (29, 14), (24, 15), (24, 28),
                   (8, 28), (8, 15), (3, 14)], metal[0], metal[1])
        c.line(16, 9, 16, 27, 1, metal[1])
    return draw


def legs(metal):
    def draw(c):
        c.polygon([(7, 4), (25, 4), (26, 29), (19, 29), (16, 12), (13, 29), (6, 29)],
                  metal[0], metal[1])
        c.rect(7, 4, 25, 7, metal[1])
    return draw


def boots(metal):
    def draw(c):
        c.polygon([(6, 4), (15, 4), (15, 20), (28, 22), (28, 28), (6, 28)], metal[0], metal[1])
        c.rect(6, 4, 15, 7, metal[1])
        c.rect(6, 26, 28, 28, HANDLE[1])
    return draw


def gloves(metal):
    def draw(c):
        c.polygon([(8, 10), (11, 4), (13, 10), (15, 3), (17, 10), (19, 4), (21, 11), (24, 8),
                   (25, 16), (21, 22), (21, 28), (9, 28), (9, 22)], metal[0], metal[1])
        c.rect(9, 24, 21, 28, metal[1])
    return draw


def backpack(cloth):
    def draw(c):
        c.fill(lambda x, y: 6 <= x <= 26 and 8 <= y <= 29 and not (
            (x < 9 or x > 23) and y < 11), cloth[0], cloth[1])
        c.fill(lambda x, y: (x - 16) ** 2 + (y - 8) ** 2 <= 25 and (x - 16) ** 2 + (y - 8) ** 2 >= 6
               and y <= 8, HANDLE[0])
        c.rect(9, 14, 23, 21, cloth[1])
        c.rect(15, 17, 17, 19, GOLD[0])
    return draw


def arrow(c):
    for dx in (0, 5):
        c.line(6 + dx, 28, 22 + dx, 8, 1.6, WOOD[0])
        c.polygon([(20 + dx, 6), (27 + dx, 3), (24 + dx, 11)], STEEL[0])
        c.line(5 + dx, 25, 7 + dx, 29, 1.5, (240, 240, 240))


def potion(liquid):
    def draw(c):
        c.circle(16, 20, 9, liquid[0], liquid[1])
        c.rect(13, 5, 19, 12, (210, 225, 235))
        c.rect(12, 3, 20, 6, HANDLE[0])
        c.circle(13, 17, 2, (255, 255, 255))
    return draw


def jelly(c):
    c.fill(lambda x, y: ((x - 16) / 12) ** 2 + ((y - 20) / 9) ** 2 <= 1 or
           (x - 16) ** 2 + (y - 12) ** 2 <= 30, GREEN[0], GREEN[1])
    c.circle(12, 14, 2, (220, 255, 210))


def coin(c):
    c.circle(16, 16, 12, GOLD[0], GOLD[1])
    c.circle(16, 16, 8, GOLD[1])
    c.circle(16, 16, 6.5, GOLD[0])
    c.rect(15, 11, 17, 21, GOLD[1])


ITEMS = {
    "Spike Sword": sword(STEEL),
    "Battle Axe": axe,
    "Mace": mace,
    "Bow": bow(WOOD[0:2]),
    "Wand": wand(PURPLE),
    "Dagger": dagger,
    "Wooden Shield": shield(WOOD, HANDLE),
    "Leather Helmet": helmet(LEATHER),
    "Leather Armor": armor(LEATHER),
    "Leather Legs": legs(LEATHER),
    "Leather Boots": boots(LEATHER),
    "Bronze Sword": sword(BRONZE),
    "Bronze Bow": bow(BRONZE),
    "Bronze Wand": wand(BRONZE),
    "Bronze Shield": shield(BRONZE, (BRONZE[1], HANDLE[1])),
    "Bronze Helmet": helmet(BRONZE),
    "Bronze Armor": armor(BRONZE),
    "Bronze Legs": legs(BRONZE),
    "Bronze Boots": boots(BRONZE),
    "Bronze Gloves": gloves(BRONZE),
    "Soldier Backpack": backpack(((120, 130, 80), (80, 88, 50))),
    "Blue Backpack": backpack(BLUE),
    "Green Backpack": backpack(GREEN),
    "Black BackPack": backpack(((70, 70, 78), (40, 40, 46))),
    "Adventures Backpack": backpack(RED),
    "Arrow": arrow,
    "Small Health Potion": potion(RED),
    "Small Mana Potion": potion(BLUE),
    "Slime Jelly": jelly,
    "Gold Coin": coin,
}


def build():
    files = {}
    for name, draw in ITEMS.items():
        c = Canvas()
        draw(c)
        files[name + ".png"] = png_bytes(SIZE, SIZE, c.outline())
    return files


def main():
    return write_or_check(build(), OUT_DIR, ROOT)


if __name__ == "__main__":
    sys.exit(main())
