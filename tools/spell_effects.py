#!/usr/bin/env python3
"""Writes the hit geometry of the wave effects to assets/effects/<effect>.json.

Each file is a tree of placed elements. Every element may have `position` [x, y], `rotation_deg`,
`scale` [sx, sy], `shape` (a circle {"type": "circle", "radius": r}, a rectangle
{"type": "rectangle", "size": [w, h]}, a capsule {"type": "capsule", "radius": r, "height": h})
and `children`. The server reads the shapes as hit circles; the client plays the same file.
Directional waves are laid out facing east (x grows east, y grows south); fixed waves are
symmetric about the caster.

Run from the repository root: python3 tools/spell_effects.py
"""

import json
import math
import os

TILE = 32
TILE_RADIUS = 16  # the circle inscribed in one tile: entities stand on tile centres


def circle(name, x, y, radius):
    return {"name": name, "position": [x, y], "shape": {"type": "circle", "radius": radius}}


def tile_circles(tiles):
    return [circle("Hit%02d" % (i + 1), tx * TILE, ty * TILE, TILE_RADIUS)
            for i, (tx, ty) in enumerate(tiles)]


def by_ring(tiles):
    """Nearest first, then clockwise on screen starting east; the caster's own tile comes last so
    that the first point always lies in front of the caster."""
    def key(t):
        angle = math.atan2(t[1], t[0]) % (2 * math.pi)
        own_tile = t == (0, 0)
        return (own_tile, t[0] * t[0] + t[1] * t[1], round(angle, 9))
    return sorted(tiles, key=key)


def small_fan():
    # One tile, then three, three and five: widening eastward.
    tiles = [(1, 0)]
    tiles += [(2, dy) for dy in (0, -1, 1)]
    tiles += [(3, dy) for dy in (0, -1, 1)]
    tiles += [(4, dy) for dy in (0, -1, 1, -2, 2)]
    return tiles


def long_fan():
    tiles = [(1, 0)]
    for x in (2, 3, 4):
        tiles += [(x, dy) for dy in (0, -1, 1)]
    tiles += [(5, 0), (6, 0)]
    return tiles


def beam():
    return [(x, 0) for x in range(1, 9)]


def diamond(reach):
    return by_ring([(x, y) for x in range(-reach, reach + 1) for y in range(-reach, reach + 1)
                    if abs(x) + abs(y) <= reach])


def disk(squared_reach):
    return by_ring([(x, y) for x in range(-5, 6) for y in range(-5, 6)
                    if x * x + y * y <= squared_reach])


def scream():
    # A centre circle over the caster and its eight neighbours, and a ring of twelve out to
    # three tiles; every twelfth of a turn keeps the pattern symmetric on both axes.
    nodes = []
    for i in range(12):
        angle = i * math.pi / 6
        x = round(72 * math.cos(angle), 3) + 0.0
        y = round(72 * math.sin(angle), 3) + 0.0
        nodes.append(circle("Ring%02d" % (i + 1), x, y, 32))
    nodes.append(circle("Core", 0, 0, 48))
    return nodes


EFFECTS = {
    "fire_blast_spell": ("directional", tile_circles(small_fan())),
    "ice_blast_spell": ("directional", tile_circles(small_fan())),
    "energy_blast": ("directional", tile_circles(long_fan())),
    "earth_blast": ("directional", tile_circles(long_fan())),
    "energy_beam": ("directional", tile_circles(beam())),
    "divine_blast": ("fixed", tile_circles(diamond(3))),
    "ultimate_fire_explosion": ("fixed", tile_circles(disk(18))),
    "ultimate_energy_explosion": ("fixed", tile_circles(disk(18))),
    "ultimate_earth_explosion": ("fixed", tile_circles(disk(18))),
    "ultimate_ice_explosion": ("fixed", tile_circles(disk(18))),
    "war_scream": ("fixed", scream()),
}


def render(name, orientation, hits):
    lines = [
        "{",
        '  "effect": %s,' % json.dumps("client/animations/" + name),
        '  "orientation": %s,' % json.dumps(orientation),
        '  "root": {',
        '    "name": %s,' % json.dumps(name),
        '    "children": [',
        '      {',
        '        "name": "Hitbox",',
        '        "children": [',
    ]
    body = [json.dumps(h, separators=(", ", ": ")) for h in hits]
    lines += ["          " + b + ("," if i + 1 < len(body) else "") for i, b in enumerate(body)]
    lines += ["        ]", "      }", "    ]", "  }", "}"]
    return "\n".join(lines) + "\n"


def main():
    out_dir = os.path.join("assets", "effects")
    os.makedirs(out_dir, exist_ok=True)
    for name, (orientation, hits) in EFFECTS.items():
        with open(os.path.join(out_dir, name + ".json"), "w", encoding="utf-8") as f:
            f.write(render(name, orientation, hits))


if __name__ == "__main__":
    main()
