#include "shared/data/floor_scene_loader.hpp"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <unordered_map>

#include "platform/log.hpp"
#include "shared/data/resource_paths.hpp"
#include "shared/data/vocation_data.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {

namespace {

using json = nlohmann::json;

constexpr std::uint32_t GID_FLAG_BITS = 0xF0000000u; // flip and rotation flags
constexpr std::int64_t MAX_CHUNK_SIDE = 4096;
constexpr std::int64_t MAX_CELL_COORD = 1 << 24;
constexpr std::int64_t MAX_SPAWN_QUANTITY = 1000;
constexpr double MAX_COORD = MovementSystem::MAX_WORLD_COORDINATE;
constexpr std::string_view STAIRS_CLASS = "entrada_subsolo";
constexpr std::string_view STAIRS_DEFAULT_TRANSITION = "overworld_to_subsolo_1";

bool read_text_file(const std::string& path, std::size_t max_bytes, std::string& out) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > max_bytes)
    return false;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::stringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

std::optional<double> finite_number(const json& j) {
  if (!j.is_number())
    return std::nullopt;
  const double v = j.get<double>();
  if (!std::isfinite(v))
    return std::nullopt;
  return v;
}

std::optional<std::int64_t> whole_number(const json& j) {
  if (j.is_number_integer())
    return j.get<std::int64_t>();
  if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return static_cast<std::int64_t>(u);
    }
  }
  return std::nullopt;
}

std::string string_or(const json& obj, const char* key, std::string fallback = {}) {
  auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : fallback;
}

double coord_or_zero(const json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end())
    return 0.0;
  auto v = finite_number(*it);
  return v && std::abs(*v) <= MAX_COORD ? *v : 0.0;
}

// "#AARRGGBB" or "#RRGGBB".
std::optional<Color> parse_color(const std::string& s) {
  if (s.size() != 7 && s.size() != 9)
    return std::nullopt;
  if (s[0] != '#')
    return std::nullopt;
  std::uint32_t v = 0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    const char ch = s[i];
    if (!std::isxdigit(static_cast<unsigned char>(ch)))
      return std::nullopt;
    v = v * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(ch))
                                                ? ch - '0'
                                                : std::tolower(ch) - 'a' + 10);
  }
  const bool has_alpha = s.size() == 9;
  auto byte = [&](int shift) { return static_cast<float>((v >> shift) & 0xFF) / 255.0f; };
  return Color{byte(16), byte(8), byte(0), has_alpha ? byte(24) : 1.0f};
}

// One object's or map's custom properties, with typed reads that report what they refused.
class Properties {
public:
  Properties(const json& owner, std::string context, std::vector<std::string>& warnings)
      : _context(std::move(context)), _warnings(warnings) {
    auto it = owner.find("properties");
    if (it == owner.end() || !it->is_array())
      return;
    for (const json& p : *it) {
      if (!p.is_object())
        continue;
      auto name = p.find("name");
      auto value = p.find("value");
      if (name == p.end() || !name->is_string() || value == p.end())
        continue;
      _values[name->get<std::string>()] = &*value;
    }
  }

  bool has(const std::string& name) const { return _values.count(name) != 0; }
  const json* raw(const std::string& name) const {
    auto it = _values.find(name);
    return it == _values.end() ? nullptr : it->second;
  }

  std::optional<std::string> text(const std::string& name) const {
    const json* v = raw(name);
    if (v == nullptr)
      return std::nullopt;
    if (!v->is_string())
      return refuse(name, "is not text");
    return v->get<std::string>();
  }
  std::optional<std::int64_t> whole(const std::string& name) const {
    const json* v = raw(name);
    if (v == nullptr)
      return std::nullopt;
    auto n = whole_number(*v);
    if (!n)
      return refuse_int(name, "is not a whole number");
    return n;
  }
  std::optional<double> real(const std::string& name) const {
    const json* v = raw(name);
    if (v == nullptr)
      return std::nullopt;
    auto n = finite_number(*v);
    if (!n)
      return refuse_real(name, "is not a finite number");
    return n;
  }
  std::optional<bool> flag(const std::string& name) const {
    const json* v = raw(name);
    if (v == nullptr)
      return std::nullopt;
    if (!v->is_boolean()) {
      warn(name, "is not a boolean");
      return std::nullopt;
    }
    return v->get<bool>();
  }
  std::optional<Color> color(const std::string& name) const {
    auto s = text(name);
    if (!s)
      return std::nullopt;
    auto c = parse_color(*s);
    if (!c)
      warn(name, "is not a colour (#AARRGGBB)");
    return c;
  }
  // A list- or map-valued field, written as JSON text.
  std::optional<json> json_text(const std::string& name) const {
    auto s = text(name);
    if (!s)
      return std::nullopt;
    json parsed = json::parse(*s, nullptr, false);
    if (parsed.is_discarded()) {
      warn(name, "is not valid JSON text");
      return std::nullopt;
    }
    return parsed;
  }

  void warn(const std::string& name, const std::string& why) const {
    _warnings.push_back(_context + ": '" + name + "' " + why + " -- default used.");
  }

private:
  std::nullopt_t refuse(const std::string& name, const char* why) const {
    warn(name, why);
    return std::nullopt;
  }
  std::optional<std::int64_t> refuse_int(const std::string& name, const char* why) const {
    warn(name, why);
    return std::nullopt;
  }
  std::optional<double> refuse_real(const std::string& name, const char* why) const {
    warn(name, why);
    return std::nullopt;
  }

  std::string _context;
  std::vector<std::string>& _warnings;
  std::unordered_map<std::string, const json*> _values;
};

class SceneReader {
public:
  SceneReader(std::string_view resource_dir, std::string_view source, FloorSceneLoadResult& out)
      : _dir(resource_dir), _source(source), _out(out) {}

  bool read(const json& root) {
    if (!root.is_object())
      return fail("not a JSON object");
    if (string_or(root, "orientation", "orthogonal") != "orthogonal") {
      return fail("only orthogonal maps are floor scenes");
    }
    TilemapGridMap scene;
    scene.tile_size = Vector2i{static_cast<std::int32_t>(positive_side(root, "tilewidth")),
                               static_cast<std::int32_t>(positive_side(root, "tileheight"))};
    std::string root_class = string_or(root, "class");
    Properties props(root, std::string(_source), _out.warnings);
    if (root_class.empty())
      root_class = props.text("root").value_or("TilemapGridMap");
    if (!scene.apply_root_defaults(root_class)) {
      _out.warnings.push_back(std::string(_source) + ": unknown floor root '" + root_class +
                              "' -- TilemapGridMap defaults used.");
    }
    if (auto label = props.text("map_label"))
      scene.map_label = *label;
    if (auto c = props.color("minimap_floor_color"))
      scene.minimap_floor_color = *c;
    if (auto c = props.color("minimap_wall_color"))
      scene.minimap_wall_color = *c;

    read_tilesets(root, scene);
    auto layers = root.find("layers");
    if (layers != root.end() && layers->is_array()) {
      if (!walk_layers(*layers, scene, "", true))
        return false;
    }
    _out.scene = std::move(scene);
    return true;
  }

private:
  bool fail(const std::string& why) {
    _out.error = std::string(_source) + ": " + why;
    return false;
  }

  std::int64_t positive_side(const json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end())
      return MovementSystem::TILE_SIZE;
    auto v = whole_number(*it);
    return v && *v > 0 && *v <= 4096 ? *v : MovementSystem::TILE_SIZE;
  }

  std::string resource_path(const std::string& relative) {
    if (relative.empty())
      return {};
    return ResourcePaths::join(_dir, relative).value_or(std::string());
  }

  void read_tilesets(const json& root, TilemapGridMap& scene) {
    auto sets = root.find("tilesets");
    if (sets == root.end() || !sets->is_array())
      return;
    for (const json& ts : *sets) {
      if (!ts.is_object())
        continue;
      TileSetRef ref;
      auto first = ts.find("firstgid");
      if (first != ts.end()) {
        auto v = whole_number(*first);
        if (v && *v > 0 && *v < 0x0FFFFFFF)
          ref.firstgid = static_cast<std::uint32_t>(*v);
      }
      const json* body = &ts;
      json external;
      std::string base = _dir;
      if (auto src = string_or(ts, "source"); !src.empty()) {
        ref.source = resource_path(src);
        std::string text;
        auto file = ResourcePaths::resolve(ref.source);
        if (ref.source.empty() || !file || !read_text_file(file->string(), 1 << 20, text) ||
            (external = json::parse(text, nullptr, false)).is_discarded() ||
            !external.is_object()) {
          _out.warnings.push_back(std::string(_source) + ": tile set '" + src +
                                  "' could not be read -- its tiles have no image.");
          scene.tilesets.push_back(ref);
          continue;
        }
        body = &external;
        base = ResourcePaths::dir_of(ref.source);
      }
      if (auto img = string_or(*body, "image"); !img.empty()) {
        ref.image = ResourcePaths::join(base, img).value_or(std::string());
      }
      if (auto c = body->find("columns"); c != body->end())
        ref.columns = whole_number(*c).value_or(0);
      if (auto c = body->find("tilecount"); c != body->end()) {
        ref.tile_count = whole_number(*c).value_or(0);
      }
      ref.tile_size = Vector2i{static_cast<std::int32_t>(positive_side(*body, "tilewidth")),
                               static_cast<std::int32_t>(positive_side(*body, "tileheight"))};
      scene.tilesets.push_back(ref);
    }
  }

  bool walk_layers(const json& layers, TilemapGridMap& scene, const std::string& group,
                   bool top_level) {
    for (const json& layer : layers) {
      if (!layer.is_object())
        continue;
      const std::string type = string_or(layer, "type");
      const std::string name = string_or(layer, "name");
      if (type == "group") {
        const bool is_ysort = top_level && name == "YSort";
        if (is_ysort)
          scene.has_ysort = true;
        auto children = layer.find("layers");
        if (children != layer.end() && children->is_array()) {
          if (is_ysort)
            _in_ysort = true;
          const bool ok = walk_layers(*children, scene, name, false);
          if (is_ysort)
            _in_ysort = false;
          if (!ok)
            return false;
        }
      } else if (type == "tilelayer") {
        // Only the tile layers directly under "YSort" are the floor's named layers.
        if (_in_ysort && group == "YSort") {
          TileLayer tl;
          if (!read_tile_layer(layer, scene, tl))
            return false;
          scene.layers.push_back(std::move(tl));
        }
      } else if (type == "objectgroup") {
        auto objects = layer.find("objects");
        if (objects != layer.end() && objects->is_array()) {
          for (const json& obj : *objects) {
            if (obj.is_object())
              read_object(obj, scene, group);
          }
        }
      }
    }
    return true;
  }

  bool read_tile_layer(const json& layer, const TilemapGridMap& scene, TileLayer& tl) {
    tl.name = string_or(layer, "name");
    tl.cell_size = scene.tile_size;
    if (auto v = layer.find("visible"); v != layer.end() && v->is_boolean())
      tl.visible = *v;
    if (auto o = layer.find("opacity"); o != layer.end()) {
      tl.opacity = finite_number(*o).value_or(1.0);
    }
    if (string_or(layer, "encoding", "csv") != "csv") {
      return fail("layer '" + tl.name + "' uses an encoding other than plain arrays");
    }
    std::unordered_map<Vector2i, std::size_t, Vector2iHash> seen;
    auto add_block = [&](const json& block, std::int64_t bx, std::int64_t by) {
      const std::int64_t w = whole_number(block.value("width", json())).value_or(-1);
      const std::int64_t h = whole_number(block.value("height", json())).value_or(-1);
      auto data = block.find("data");
      if (w < 0 || h < 0 || w > MAX_CHUNK_SIDE || h > MAX_CHUNK_SIDE ||
          std::abs(bx) > MAX_CELL_COORD || std::abs(by) > MAX_CELL_COORD || data == block.end() ||
          !data->is_array() || static_cast<std::int64_t>(data->size()) != w * h) {
        return fail("layer '" + tl.name + "' has a malformed chunk");
      }
      for (std::int64_t i = 0; i < w * h; ++i) {
        const json& cell = (*data)[static_cast<std::size_t>(i)];
        if (!cell.is_number_unsigned() && !cell.is_number_integer()) {
          return fail("layer '" + tl.name + "' holds a cell that is not a tile id");
        }
        const std::int64_t raw = cell.get<std::int64_t>();
        if (raw < 0 || raw > 0xFFFFFFFFll) {
          return fail("layer '" + tl.name + "' holds a cell that is not a tile id");
        }
        const std::uint32_t gid = static_cast<std::uint32_t>(raw) & ~GID_FLAG_BITS;
        if (gid == 0)
          continue;
        const Vector2i c{static_cast<std::int32_t>(bx + i % w),
                         static_cast<std::int32_t>(by + i / w)};
        auto [it, inserted] = seen.emplace(c, tl.cells.size());
        if (inserted) {
          tl.cells.push_back({c, gid});
        } else {
          tl.cells[it->second].gid = gid;
        }
      }
      return true;
    };
    auto chunks = layer.find("chunks");
    if (chunks != layer.end()) {
      if (!chunks->is_array())
        return fail("layer '" + tl.name + "' has malformed chunks");
      for (const json& chunk : *chunks) {
        if (!chunk.is_object())
          return fail("layer '" + tl.name + "' has a malformed chunk");
        const std::int64_t x = whole_number(chunk.value("x", json())).value_or(0);
        const std::int64_t y = whole_number(chunk.value("y", json())).value_or(0);
        if (!add_block(chunk, x, y))
          return false;
      }
    } else if (layer.find("data") != layer.end()) {
      const std::int64_t x = whole_number(layer.value("startx", json(0))).value_or(0);
      const std::int64_t y = whole_number(layer.value("starty", json(0))).value_or(0);
      if (!add_block(layer, x, y))
        return false;
    }
    return true;
  }

  // Rectangle objects give an area centred on the rectangle with one shape of its size.
  static void area_of(const json& obj, Vector2& position, std::vector<RectShape>& shapes) {
    const double x = coord_or_zero(obj, "x"), y = coord_or_zero(obj, "y");
    const double w = std::max(0.0, coord_or_zero(obj, "width"));
    const double h = std::max(0.0, coord_or_zero(obj, "height"));
    position = Vector2{static_cast<float>(x + w / 2), static_cast<float>(y + h / 2)};
    shapes.push_back(RectShape{{0, 0}, {static_cast<float>(w), static_cast<float>(h)}});
  }

  static bool is_rectangle(const json& obj) {
    for (const char* k : {"point", "ellipse"}) {
      auto it = obj.find(k);
      if (it != obj.end() && it->is_boolean() && it->get<bool>())
        return false;
    }
    return obj.find("polygon") == obj.end() && obj.find("polyline") == obj.end() &&
           obj.find("text") == obj.end() && obj.find("gid") == obj.end();
  }

  // A marker's position: the point itself, or the centre of a rectangle drawn in its place.
  static Vector2 marker_position(const json& obj) {
    Vector2 p;
    std::vector<RectShape> unused;
    area_of(obj, p, unused);
    return p;
  }

  void read_object(const json& obj, TilemapGridMap& scene, const std::string& group) {
    const std::string name = string_or(obj, "name");
    std::string kind = string_or(obj, "type");
    if (kind.empty())
      kind = string_or(obj, "class");
    const std::string context = std::string(_source) + ": object '" + name + "'";

    if (name == "PlayerAnchor" && !scene.has_player_anchor) {
      scene.has_player_anchor = true;
      scene.player_anchor_position = marker_position(obj);
      scene.player_anchor_parent = group;
    }
    Properties props(obj, context, _out.warnings);
    if (kind == "MonsterSpawnPoint") {
      scene.monster_spawns.push_back(read_monster_spawn(obj, name, props));
    } else if (kind == "NpcSpawnPoint") {
      scene.npc_spawns.push_back(read_npc_spawn(obj, name, props));
    } else if (kind == "TrainingPortal") {
      TrainingPortal portal;
      portal.name = name;
      area_of(obj, portal.position, portal.shapes);
      portal.is_entrance = props.flag("is_entrance").value_or(true);
      if (!is_rectangle(obj))
        props.warn("shape", "is not a rectangle");
      scene.training_portals.push_back(std::move(portal));
    } else if (props.has("transition_id") || kind == STAIRS_CLASS) {
      TriggerArea area;
      area.name = name;
      area.kind = kind;
      if (!is_rectangle(obj))
        props.warn("shape", "is not a rectangle");
      area_of(obj, area.position, area.shapes);
      std::string id = props.text("transition_id")
                           .value_or(kind == STAIRS_CLASS ? std::string(STAIRS_DEFAULT_TRANSITION)
                                                          : std::string());
      area.transition_id = std::move(id);
      scene.triggers.push_back(std::move(area));
    }
  }

  MonsterSpawnPoint read_monster_spawn(const json& obj, const std::string& name,
                                       const Properties& props) {
    MonsterSpawnPoint sp;
    sp.name = name;
    sp.position = marker_position(obj);
    if (auto s = props.text("species")) {
      if (s->empty()) {
        props.warn("species", "is empty");
      } else {
        sp.species = *s;
      }
    }
    if (auto q = props.whole("quantity")) {
      if (*q < 0 || *q > MAX_SPAWN_QUANTITY) {
        props.warn("quantity", "is outside 0.." + std::to_string(MAX_SPAWN_QUANTITY));
      } else {
        sp.quantity = *q;
      }
    }
    if (auto r = props.real("respawn_time")) {
      if (*r < 0) {
        props.warn("respawn_time", "is negative");
      } else {
        sp.respawn_time = *r;
      }
    }
    if (auto r = props.real("radius")) {
      if (*r < 0 || *r > MAX_COORD) {
        props.warn("radius", "is negative or absurd");
      } else {
        sp.radius = *r;
      }
    }
    return sp;
  }

  NpcSpawnPoint read_npc_spawn(const json& obj, const std::string& name, const Properties& props) {
    NpcSpawnPoint sp;
    sp.name = name;
    sp.position = marker_position(obj);
    if (auto n = props.text("npc_name"))
      sp.npc_name = *n;
    if (const json* t = props.raw("npc_type")) {
      std::optional<NpcData::NpcType> type;
      if (t->is_string())
        type = NpcData::type_from_name(t->get<std::string>());
      if (auto i = whole_number(*t))
        type = NpcData::type_from_int(*i);
      if (type) {
        sp.npc_type = *type;
      } else {
        props.warn("npc_type", "is not an NPC type");
      }
    }
    if (auto tex = props.text("sprite_texture"); tex && !tex->empty()) {
      sp.sprite_texture = resource_path(*tex);
      if (sp.sprite_texture.empty())
        props.warn("sprite_texture", "leaves the resource folder");
    }
    if (auto s = props.real("sprite_scale")) {
      if (*s <= 0) {
        props.warn("sprite_scale", "is not positive");
      } else {
        sp.sprite_scale = *s;
      }
    }
    if (auto j = props.json_text("dialogue_lines")) {
      if (!string_list(*j, sp.dialogue_lines))
        props.warn("dialogue_lines", "is not a list of texts");
    }
    if (auto j = props.json_text("dialogue_topics")) {
      if (!read_topics(*j, sp.dialogue_topics, props)) {
        props.warn("dialogue_topics", "is not a map of keyword to a list of texts");
      }
    }
    for (const char* field : {"shop_buy_prices", "shop_sell_prices"}) {
      if (auto j = props.json_text(field)) {
        Dictionary& target =
            std::string_view(field) == "shop_buy_prices" ? sp.shop_buy_prices : sp.shop_sell_prices;
        if (!read_prices(*j, target))
          props.warn(field, "is not a map of item name to gold >= 0");
      }
    }
    if (auto j = props.json_text("trainable_vocations")) {
      if (!read_vocations(*j, sp.trainable_vocations)) {
        props.warn("trainable_vocations", "is not a list of vocation ids");
      }
    }
    if (auto j = props.json_text("travel_destinations")) {
      if (!read_destinations(*j, sp.travel_destinations)) {
        props.warn("travel_destinations", "is not a map of name to {\"x\", \"y\"}");
      }
    }
    if (auto j = props.json_text("quest_ids")) {
      if (!string_list(*j, sp.quest_ids))
        props.warn("quest_ids", "is not a list of texts");
    }
    return sp;
  }

  // Each reader fills its target only when the whole value is well formed.
  static bool string_list(const json& j, std::vector<std::string>& out) {
    if (!j.is_array())
      return false;
    std::vector<std::string> v;
    for (const json& e : j) {
      if (!e.is_string())
        return false;
      v.push_back(e.get<std::string>());
    }
    out = std::move(v);
    return true;
  }

  static bool read_topics(const json& j, Dictionary& out, const Properties& props) {
    if (!j.is_object())
      return false;
    Dictionary d;
    for (auto it = j.begin(); it != j.end(); ++it) {
      std::vector<std::string> lines;
      if (!string_list(it.value(), lines))
        return false;
      std::string key = it.key();
      for (char ch : key) {
        if (std::isupper(static_cast<unsigned char>(ch))) {
          props.warn("dialogue_topics", "has the keyword '" + key + "' that is not lowercase");
          break;
        }
      }
      Array a;
      for (auto& l : lines)
        a.emplace_back(std::move(l));
      d.set(key, std::move(a));
    }
    out = std::move(d);
    return true;
  }

  static bool read_prices(const json& j, Dictionary& out) {
    if (!j.is_object())
      return false;
    Dictionary d;
    for (auto it = j.begin(); it != j.end(); ++it) {
      auto v = whole_number(it.value());
      if (!v || *v < 0)
        return false;
      d.set(it.key(), *v);
    }
    out = std::move(d);
    return true;
  }

  static bool read_vocations(const json& j, std::vector<std::int64_t>& out) {
    if (!j.is_array())
      return false;
    std::vector<std::int64_t> v;
    for (const json& e : j) {
      auto id = whole_number(e);
      if (!id || *id < VocationData::KNIGHT || *id > VocationData::SORCERER)
        return false;
      v.push_back(*id);
    }
    out = std::move(v);
    return true;
  }

  static bool read_destinations(const json& j, Dictionary& out) {
    if (!j.is_object())
      return false;
    Dictionary d;
    for (auto it = j.begin(); it != j.end(); ++it) {
      const json& p = it.value();
      if (!p.is_object())
        return false;
      auto x = p.find("x");
      auto y = p.find("y");
      if (x == p.end() || y == p.end())
        return false;
      auto fx = finite_number(*x), fy = finite_number(*y);
      if (!fx || !fy || std::abs(*fx) > MAX_COORD || std::abs(*fy) > MAX_COORD)
        return false;
      d.set(it.key(), Vector2{static_cast<float>(*fx), static_cast<float>(*fy)});
    }
    out = std::move(d);
    return true;
  }

  std::string _dir;
  std::string_view _source;
  FloorSceneLoadResult& _out;
  bool _in_ysort = false;
};

} // namespace

FloorSceneLoadResult FloorSceneLoader::parse(std::string_view text, std::string_view resource_dir,
                                             std::string_view source_name) {
  FloorSceneLoadResult out;
  const json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    out.error = std::string(source_name) + ": not valid JSON";
    return out;
  }
  SceneReader reader(resource_dir, source_name, out);
  if (!reader.read(root))
    out.scene.reset();
  return out;
}

FloorSceneLoadResult FloorSceneLoader::load(std::string_view resource_path) {
  FloorSceneLoadResult out;
  auto file = ResourcePaths::resolve(resource_path);
  std::string text;
  if (!file) {
    out.error = "FloorScene: '" + std::string(resource_path) + "' is not a resource path";
  } else if (!read_text_file(file->string(), MAX_SCENE_BYTES, text)) {
    out.error = "FloorScene: '" + std::string(resource_path) + "' could not be read";
  } else {
    out = parse(text, ResourcePaths::dir_of(resource_path),
                "FloorScene: '" + std::string(resource_path) + "'");
  }
  if (!out.error.empty())
    Log::error(out.error);
  for (const std::string& w : out.warnings)
    Log::warn(w);
  return out;
}

} // namespace kasdor
