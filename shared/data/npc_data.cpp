/*
 * Converts an NPC record to and from a Dictionary and filters its nested lists and maps on the way
 * in. Reading starts from a default record, checks the plain fields one by one and sends the
 * collections through the helpers below, which drop a wrongly typed entry and keep the rest.
 * Writing uses the same keys, so its result can be read back.
 */
#include "shared/data/npc_data.hpp"

#include <array>
#include <cmath>
#include <utility>

#include "platform/readers.hpp"

namespace kasdor {

namespace {

// type_from_int uses this array's size as its upper bound and casts the number directly, so the
// table needs one row for each enum value, with the values running from 0 without gaps.
constexpr std::array<std::pair<NpcData::NpcType, std::string_view>, 8> TYPE_NAMES = {{
    {NpcData::NpcType::DIALOGUE, "DIALOGUE"},
    {NpcData::NpcType::TRADE, "TRADE"},
    {NpcData::NpcType::TRAINER, "TRAINER"},
    {NpcData::NpcType::BANK, "BANK"},
    {NpcData::NpcType::TRAVEL, "TRAVEL"},
    {NpcData::NpcType::QUEST, "QUEST"},
    {NpcData::NpcType::DEPOT, "DEPOT"},
    {NpcData::NpcType::TRAINING_HOURS, "TRAINING_HOURS"},
}};

// Entries that are not strings are skipped and the rest close up in order: "Hi", 3, "Bye" becomes
// "Hi", "Bye".
std::vector<std::string> string_list(const Array& a) {
  std::vector<std::string> out;
  for (const Variant& v : a) {
    if (v.is_string())
      out.push_back(v.as_string());
  }
  return out;
}

Array to_array(const std::vector<std::string>& v) {
  Array out;
  for (const std::string& s : v)
    out.emplace_back(s);
  return out;
}

// Keeps whole-number prices only; an item priced 12.5 is left out, not rounded.
Dictionary int_map(const Dictionary& d) {
  Dictionary out;
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (d.value_at(i).is_int())
      out.set(d.key_at(i), d.value_at(i));
  }
  return out;
}

// A destination is kept only if it is a Vector2 that passes the finite check, so its position can
// be used as a place in the world.
Dictionary position_map(const Dictionary& d) {
  Dictionary out;
  for (std::size_t i = 0; i < d.size(); ++i) {
    const Variant& v = d.value_at(i);
    if (v.is_vector2() && readers::is_finite(v.as_vector2()))
      out.set(d.key_at(i), v);
  }
  return out;
}

// A topic whose value is not an array is dropped. One whose array holds no strings stays, with an
// empty list of lines.
Dictionary topic_map(const Dictionary& d) {
  Dictionary out;
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (d.value_at(i).is_array())
      out.set(d.key_at(i), to_array(string_list(d.value_at(i).as_array())));
  }
  return out;
}

} // namespace

std::string_view NpcData::type_name(NpcType type) {
  for (const auto& [t, name] : TYPE_NAMES) {
    if (t == type)
      return name;
  }
  return "DIALOGUE";
}

std::optional<NpcData::NpcType> NpcData::type_from_name(std::string_view name) {
  for (const auto& [t, n] : TYPE_NAMES) {
    if (n == name)
      return t;
  }
  return std::nullopt;
}

// The range is tested before the cast: 7 gives TRAINING_HOURS, while 8 and -1 give nullopt.
std::optional<NpcData::NpcType> NpcData::type_from_int(std::int64_t value) {
  if (value < 0 || value >= static_cast<std::int64_t>(TYPE_NAMES.size()))
    return std::nullopt;
  return static_cast<NpcType>(value);
}

NpcData NpcData::from_dict(const Dictionary& d) {
  NpcData n;
  n.npc_name = readers::read_string(d, "npc_name", n.npc_name);
  // There are two fallbacks: without a readable integer the type is not touched, and with one out
  // of range value_or puts the default back.
  if (auto t = readers::opt_int(d, "type"))
    n.type = type_from_int(*t).value_or(n.type);
  n.sprite_path = readers::read_string(d, "sprite_path", n.sprite_path);
  if (auto s = readers::opt_finite_real(d, "sprite_scale"))
    n.sprite_scale = *s;
  n.dialogue_lines = string_list(readers::read_array(d, "dialogue_lines"));
  n.shop_buy_prices = int_map(readers::read_dictionary(d, "shop_buy_prices"));
  n.shop_sell_prices = int_map(readers::read_dictionary(d, "shop_sell_prices"));
  // An absent key leaves the list empty, which stands for every vocation.
  for (const Variant& v : readers::read_array(d, "trainable_vocations")) {
    if (v.is_int())
      n.trainable_vocations.push_back(v.as_int());
  }
  n.travel_destinations = position_map(readers::read_dictionary(d, "travel_destinations"));
  n.quest_ids = string_list(readers::read_array(d, "quest_ids"));
  n.dialogue_topics = topic_map(readers::read_dictionary(d, "dialogue_topics"));
  return n;
}

// String and integer vectors are turned into Arrays to fit a Variant; the maps are already
// Dictionaries and go in as they are.
Dictionary NpcData::to_dict() const {
  Array vocations;
  for (std::int64_t v : trainable_vocations)
    vocations.emplace_back(v);
  return Dictionary{
      {"npc_name", npc_name},
      {"type", static_cast<std::int64_t>(type)},
      {"sprite_path", sprite_path},
      {"sprite_scale", sprite_scale},
      {"dialogue_lines", to_array(dialogue_lines)},
      {"shop_buy_prices", shop_buy_prices},
      {"shop_sell_prices", shop_sell_prices},
      {"trainable_vocations", vocations},
      {"travel_destinations", travel_destinations},
      {"quest_ids", to_array(quest_ids)},
      {"dialogue_topics", dialogue_topics},
  };
}

} // namespace kasdor
