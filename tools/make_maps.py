#!/usr/bin/env python3
"""Builds the shipped maps from their readable sources.

Each tools/map_sources/<map>.json becomes the map directory maps/<map>/: its config.json and one
Tiled JSON floor scene per floor. A floor's "layout" draws one character per tile (legend below),
starting at the tile "origin"; "zones" paint the protection-zone and training-room layers over
tile rectangles; "objects" place the player anchor, spawn markers, portals and stairs by tile.

Run: python3 tools/make_maps.py [--check]
With --check nothing is written; the exit status tells whether the committed maps are current.
"""
import json
import sys
from pathlib import Path

from generated_files import write_or_check

ROOT = Path(__file__).resolve().parent.parent
SOURCES = ROOT / "tools" / "map_sources"
MAPS = ROOT / "maps"
TILESET = "../../assets/tiles/kasdor_tiles.tsj"
TILE = 32
CHUNK = 16

# Tile ids of assets/tiles/kasdor_tiles.tsj (see tools/make_tiles.py).
GRASS, PATH, WALL, WATER, FLOOR, STAIRS, CAVE, SAND, TREE, ROCK, PZ, TRAINING, PORTAL = range(1, 14)

# Character -> (layer, tile id). Walls, water and objects are solid; the ground is walkable.
LEGEND = {
    ".": ("ChaoLayer", GRASS),
    ",": ("ChaoLayer", PATH),
    "_": ("ChaoLayer", FLOOR),
    "c": ("ChaoLayer", CAVE),
    "s": ("ChaoLayer", SAND),
    "O": ("ChaoLayer", PORTAL),
    "#": ("ParedesLayer", WALL),
    "~": ("Water", WATER),
    "T": ("Objetos", TREE),
    "S": ("Objetos", STAIRS),
    "r": ("ObjetosLayer2", ROCK),
    " ": (None, 0),
}
LAYERS = ["ChaoLayer", "Water", "ParedesLayer", "Objetos", "ObjetosLayer2", "ProtectionZone",
          "TrainingRoom"]
ZONE_TILES = {"ProtectionZone": PZ, "TrainingRoom": TRAINING}
# Marker fields that hold lists or maps travel as JSON text in a string property.
JSON_FIELDS = {"dialogue_lines", "dialogue_topics", "shop_buy_prices", "shop_sell_prices",
               "trainable_vocations", "travel_destinations", "quest_ids"}


# Every NPC shows the image of its kind (assets/npcs/<kind>.png), as a path from the map's folder.
NPC_IMAGE = "../../assets/npcs/{}.png"


def prop(name, value):
    if isinstance(value, bool):
        kind = "bool"
    elif isinstance(value, int):
        kind = "int"
    elif isinstance(value, float):
        kind = "float"
    else:
        kind = "string"
    return {"name": name, "type": kind, "value": value}


def chunked(cells):
    """cells: {(x, y): gid} -> Tiled chunks of CHUNK x CHUNK, sorted."""
    chunks = {}
    for (x, y), gid in cells.items():
        key = (x // CHUNK * CHUNK, y // CHUNK * CHUNK)
        chunks.setdefault(key, [0] * (CHUNK * CHUNK))[(y - key[1]) * CHUNK + (x - key[0])] = gid
    return [{"data": chunks[k], "height": CHUNK, "width": CHUNK, "x": k[0], "y": k[1]}
            for k in sorted(chunks, key=lambda k: (k[1], k[0]))]


def centre(tile):
    return tile[0] * TILE + TILE // 2, tile[1] * TILE + TILE // 2


def build_floor(name, floor):
    ox, oy = floor["origin"]
    cells = {layer: {} for layer in LAYERS}
    for row, line in enumerate(floor["layout"]):
        for col, ch in enumerate(line):
            if ch not in LEGEND:
                raise SystemExit(f"{name}: unknown layout character {ch!r}")
            layer, gid = LEGEND[ch]
            if layer:
                cells[layer][(ox + col, oy + row)] = gid
    for zone in floor.get("zones", []):
        x0, y0, x1, y1 = zone["tiles"]
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                cells[zone["layer"]][(x, y)] = ZONE_TILES[zone["layer"]]

    next_id = 1
    markers, triggers = [], []
    for obj in floor.get("objects", []):
        kind = obj["kind"]
        entry = {"id": next_id, "name": obj.get("name", kind), "rotation": 0, "visible": True}
        next_id += 1
        props = []
        if "tile" in obj:
            x, y = centre(obj["tile"])
            entry.update({"point": True, "x": x, "y": y, "width": 0, "height": 0})
        else:
            x0, y0, x1, y1 = obj["tiles"]
            entry.update({"x": x0 * TILE, "y": y0 * TILE, "width": (x1 - x0 + 1) * TILE,
                          "height": (y1 - y0 + 1) * TILE})
        if kind == "PlayerAnchor":
            entry["name"] = "PlayerAnchor"
            entry["type"] = ""
        else:
            entry["type"] = kind
            for key, value in obj.items():
                if key in ("kind", "name", "tile", "tiles"):
                    continue
                if key in JSON_FIELDS:
                    value = json.dumps(value, ensure_ascii=False)
                props.append(prop(key, value))
            if kind == "NpcSpawnPoint" and "sprite_texture" not in obj:
                image = NPC_IMAGE.format(obj["npc_type"].lower())
                props.append({"name": "sprite_texture", "type": "file", "value": image})
        if props:
            entry["properties"] = props
        (triggers if "transition_id" in obj else markers).append(entry)

    ysort = [{"id": i + 1, "name": layer, "type": "tilelayer", "chunks": chunked(cells[layer]),
              "opacity": 1, "visible": layer not in ZONE_TILES, "x": 0, "y": 0}
             for i, layer in enumerate(LAYERS) if cells[layer]]
    ysort.append({"id": len(LAYERS) + 1, "name": "Markers", "type": "objectgroup",
                  "draworder": "topdown", "objects": markers, "opacity": 1, "visible": True,
                  "x": 0, "y": 0})
    layers = [
        {"id": 100, "name": "YSort", "type": "group", "layers": ysort, "opacity": 1,
         "visible": True, "x": 0, "y": 0},
        {"id": 101, "name": "Triggers", "type": "objectgroup", "draworder": "topdown",
         "objects": triggers, "opacity": 1, "visible": True, "x": 0, "y": 0},
    ]
    return {
        "type": "map",
        "version": "1.10",
        "tiledversion": "1.10.2",
        "class": floor["root"],
        "orientation": "orthogonal",
        "renderorder": "right-down",
        "infinite": True,
        "width": max(len(line) for line in floor["layout"]),
        "height": len(floor["layout"]),
        "tilewidth": TILE,
        "tileheight": TILE,
        "nextlayerid": 102,
        "nextobjectid": next_id,
        "tilesets": [{"firstgid": 1, "source": TILESET}],
        "layers": layers,
    }


def dump(obj):
    """Indented JSON with every tile array on one line, so maps diff well."""
    placeholders = []

    def hide(node):
        if isinstance(node, dict):
            return {k: (placeholder(v) if k == "data" else hide(v)) for k, v in node.items()}
        if isinstance(node, list):
            return [hide(v) for v in node]
        return node

    def placeholder(data):
        placeholders.append(",".join(str(v) for v in data))
        return f"@@DATA{len(placeholders) - 1}@@"

    text = json.dumps(hide(obj), indent=1, ensure_ascii=False)
    for i, data in enumerate(placeholders):
        text = text.replace(f'"@@DATA{i}@@"', f"[{data}]")
    return text + "\n"


def build():
    out = {}
    for source in sorted(SOURCES.glob("*.json")):
        spec = json.loads(source.read_text(encoding="utf-8"))
        map_dir = source.stem
        config = {"map_name": spec["map_name"], "floors": [], "transitions": spec["transitions"]}
        for floor in spec["floors"]:
            config["floors"].append({"floor_id": floor["floor_id"], "z_level": floor["z_level"],
                                     "scene_path": f"maps/{map_dir}/{floor['scene']}"})
            out[f"{map_dir}/{floor['scene']}"] = dump(build_floor(floor["floor_id"], floor))
        out[f"{map_dir}/config.json"] = json.dumps(config, indent=2, ensure_ascii=False) + "\n"
    return out


def main():
    files = {rel: text.encode("utf-8") for rel, text in build().items()}
    return write_or_check(files, MAPS, ROOT)


if __name__ == "__main__":
    sys.exit(main())
