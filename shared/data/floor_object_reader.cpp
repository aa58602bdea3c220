/*
 * Sorts each map object by its class into a monster spawn, NPC spawn, training portal or trigger
 * and appends the record to the scene. The player anchor is recognised by name instead, before
 * that sorting and independently of it. Property values come through TiledProperties and then pass
 * a range or shape check; a rejected value leaves a warning while the object itself is still
 * added. List and map properties are built in a local first and moved into the record once every
 * entry has passed.
 */
#include "shared/data/floor_object_reader.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "shared/data/tiled_properties.hpp"
#include "shared/data/vocation_data.hpp"

namespace kasdor {

namespace {

using json = nlohmann::json;
using tiled::coord_or_zero;
using tiled::finite_number;
using tiled::MAX_COORD;
using tiled::string_or;
using tiled::whole_number;

// Inclusive limit: 1000 is accepted, 1001 leaves the default quantity and a warning.
constexpr std::int64_t MAX_SPAWN_QUANTITY = 1000;
// An object of this class becomes a trigger even without a transition_id property; it then gets
// the default transition below.
constexpr std::string_view STAIRS_CLASS = "entrada_subsolo";
constexpr std::string_view STAIRS_DEFAULT_TRANSITION = "overworld_to_subsolo_1";

// Rectangle objects give an area centred on the rectangle with one shape of its size.
void area_of(const json& obj, Vector2& position, std::vector<RectShape>& shapes) {
  // Tiled stores a rectangle's top-left corner, so half the size is added: x 64, y 32, width 32,
  // height 64 give position (80, 64) and one shape of 32 by 64 at offset 0. Negative sizes are
  // clamped to 0 first.
  const double x = coord_or_zero(obj, "x"), y = coord_or_zero(obj, "y");
  const double w = std::max(0.0, coord_or_zero(obj, "width"));
  const double h = std::max(0.0, coord_or_zero(obj, "height"));
  position = Vector2{static_cast<float>(x + w / 2), static_cast<float>(y + h / 2)};
  shapes.push_back(RectShape{{0, 0}, {static_cast<float>(w), static_cast<float>(h)}});
}

// Tiled writes no key that says "rectangle", so one is recognised by the absence of every other
// form. "point" and "ellipse" count only when they are the boolean true; the other four keys count
// by being present.
bool is_rectangle(const json& obj) {
  for (const char* k : {"point", "ellipse"}) {
    auto it = obj.find(k);
    if (it != obj.end() && it->is_boolean() && it->get<bool>())
      return false;
  }
  return obj.find("polygon") == obj.end() && obj.find("polyline") == obj.end() &&
         obj.find("text") == obj.end() && obj.find("gid") == obj.end();
}

// A marker's position: the point itself, or the centre of a rectangle drawn in its place.
Vector2 marker_position(const json& obj) {
  // Sharing area_of keeps spawn points and areas on one formula: a size of 0 adds nothing to x and
  // y.
  Vector2 p;
  std::vector<RectShape> unused;
  area_of(obj, p, unused);
  return p;
}

// Each reader fills its target only when the whole value is well formed.
bool string_list(const json& j, std::vector<std::string>& out) {
  if (!j.is_array())
    return false;
  std::vector<std::string> v;
  for (const json& e : j) {
    if (!e.is_string())
      return false;
    v.push_back(e.get<std::string>());
  }
  // An empty array is well formed too and replaces whatever the target held.
  out = std::move(v);
  return true;
}

// A keyword with capitals is only warned about and stays in the map under its original spelling; a
// value that is not a list of texts rejects the whole map.
bool read_topics(const json& j, Dictionary& out, const TiledProperties& props) {
  if (!j.is_object())
    return false;
  Dictionary d;
  for (auto it = j.begin(); it != j.end(); ++it) {
    std::vector<std::string> lines;
    if (!string_list(it.value(), lines))
      return false;
    std::string key = it.key();
    for (char ch : key) {
      // The cast matters: isupper is undefined for negative values, which non-ASCII bytes give
      // where char is signed.
      if (std::isupper(static_cast<unsigned char>(ch))) {
        props.warn("dialogue_topics", "has the keyword '" + key + "' that is not lowercase");
        // One warning per keyword is enough, however many capitals it has.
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

bool read_prices(const json& j, Dictionary& out) {
  if (!j.is_object())
    return false;
  Dictionary d;
  for (auto it = j.begin(); it != j.end(); ++it) {
    // A price of 0 is allowed; one negative or non-whole price rejects the whole map, not just its
    // entry.
    auto v = whole_number(it.value());
    if (!v || *v < 0)
      return false;
    d.set(it.key(), *v);
  }
  out = std::move(d);
  return true;
}

bool read_vocations(const json& j, std::vector<std::int64_t>& out) {
  if (!j.is_array())
    return false;
  std::vector<std::int64_t> v;
  for (const json& e : j) {
    auto id = whole_number(e);
    // Ids from KNIGHT to SORCERER inclusive pass. Duplicates are kept, and a single id outside the
    // range rejects the list.
    if (!id || *id < VocationData::KNIGHT || *id > VocationData::SORCERER)
      return false;
    v.push_back(*id);
  }
  out = std::move(v);
  return true;
}

bool read_destinations(const json& j, Dictionary& out) {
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
    // Both axes are checked as doubles before they are narrowed to float below.
    if (!fx || !fy || std::abs(*fx) > MAX_COORD || std::abs(*fy) > MAX_COORD)
      return false;
    d.set(it.key(), Vector2{static_cast<float>(*fx), static_cast<float>(*fy)});
  }
  out = std::move(d);
  return true;
}

} // namespace

void FloorObjectReader::read(const json& obj, TilemapGridMap& scene, const std::string& group) {
  const std::string name = string_or(obj, "name");
  // Tiled exports may carry an object's class under "type" or "class"; "type" wins when it is not
  // empty.
  std::string kind = string_or(obj, "type");
  if (kind.empty())
    kind = string_or(obj, "class");
  const std::string context = std::string(_source) + ": object '" + name + "'";

  // The first anchor wins, since the flag blocks later ones. There is no else: an anchor that also
  // has a known class goes on to produce that record as well.
  if (name == "PlayerAnchor" && !scene.has_player_anchor) {
    scene.has_player_anchor = true;
    scene.player_anchor_position = marker_position(obj);
    scene.player_anchor_parent = group;
  }
  TiledProperties props(obj, context, _warnings);
  // The first match decides, so a spawn point that happens to carry a transition_id is still only
  // a spawn point.
  if (kind == "MonsterSpawnPoint") {
    scene.monster_spawns.push_back(read_monster_spawn(obj, name, props));
  } else if (kind == "NpcSpawnPoint") {
    scene.npc_spawns.push_back(read_npc_spawn(obj, name, props));
  } else if (kind == "TrainingPortal") {
    TrainingPortal portal;
    portal.name = name;
    area_of(obj, portal.position, portal.shapes);
    // A portal counts as an entrance unless the flag says otherwise.
    portal.is_entrance = props.flag("is_entrance").value_or(true);
    // Only a warning: the portal is kept, with the box given by its position and size as its area.
    if (!is_rectangle(obj))
      props.warn("shape", "is not a rectangle");
    scene.training_portals.push_back(std::move(portal));
  } else if (props.has("transition_id") || kind == STAIRS_CLASS) {
    // Reached through either the property or the stairs class. An object that matches no branch
    // adds no record and no warning.
    TriggerArea area;
    area.name = name;
    area.kind = kind;
    if (!is_rectangle(obj))
      props.warn("shape", "is not a rectangle");
    area_of(obj, area.position, area.shapes);
    // When no text can be read, stairs fall back to the default transition and other classes get
    // an empty id.
    std::string id = props.text("transition_id")
                         .value_or(kind == STAIRS_CLASS ? std::string(STAIRS_DEFAULT_TRANSITION)
                                                        : std::string());
    area.transition_id = std::move(id);
    scene.triggers.push_back(std::move(area));
  }
}

// Each property is optional: an absent one keeps the struct's default silently, an unacceptable
// one keeps it with a warning.
MonsterSpawnPoint FloorObjectReader::read_monster_spawn(const json& obj, const std::string& name,
                                                        const TiledProperties& props) {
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
  // Zero passes, and there is no upper limit here.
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

NpcSpawnPoint FloorObjectReader::read_npc_spawn(const json& obj, const std::string& name,
                                                const TiledProperties& props) {
  NpcSpawnPoint sp;
  sp.name = name;
  sp.position = marker_position(obj);
  if (auto n = props.text("npc_name"))
    sp.npc_name = *n;
  // Read raw because the type may be given as a name or as a whole number. While neither
  // conversion sets it, the record keeps its default type.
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
  // An empty text is treated as not given, without a warning. Otherwise the path is taken relative
  // to the scene's folder, and an empty result means it was refused.
  if (auto tex = props.text("sprite_texture"); tex && !tex->empty()) {
    sp.sprite_texture = tiled::resource_path(_dir, *tex);
    if (sp.sprite_texture.empty())
      props.warn("sprite_texture", "leaves the resource folder");
  }
  if (auto s = props.real("sprite_scale")) {
    // Zero is refused here as well, unlike for respawn_time and radius.
    if (*s <= 0) {
      props.warn("sprite_scale", "is not positive");
    } else {
      sp.sprite_scale = *s;
    }
  }
  // From here on the properties arrive as parsed JSON, and each reader either replaces the whole
  // field or leaves it untouched.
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
      // Compared as string_view because == on two const char* would compare addresses, not text.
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

} // namespace kasdor
