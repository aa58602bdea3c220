#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.hpp"

namespace kasdor {

// The record of one NPC, made from its spawn point when the world is built.
struct NpcData {
  // Sent as an integer in the NPC's spawn payload; the client opens the matching window.
  enum class NpcType : std::int64_t {
    DIALOGUE = 0,
    TRADE = 1,
    TRAINER = 2,
    BANK = 3,
    TRAVEL = 4,
    QUEST = 5,
    DEPOT = 6,
    TRAINING_HOURS = 7,
  };

  std::string npc_name = "NPC";
  NpcType type = NpcType::DIALOGUE;
  std::string sprite_path;
  double sprite_scale = 1.0;
  std::vector<std::string> dialogue_lines;
  Dictionary shop_buy_prices;                    // item name -> gold (int)
  Dictionary shop_sell_prices;                   // item name -> gold (int)
  std::vector<std::int64_t> trainable_vocations; // empty: every vocation
  Dictionary travel_destinations;                // destination name -> world position (Vector2)
  std::vector<std::string> quest_ids;
  Dictionary dialogue_topics; // lowercase keyword -> Array of lines

  static std::string_view type_name(NpcType type);
  static std::optional<NpcType> type_from_name(std::string_view name);
  static std::optional<NpcType> type_from_int(std::int64_t value);

  // Keys are the field names, with "type" (an integer) for the type. A missing or wrongly
  // typed key keeps the default; map entries of the wrong type are left out.
  static NpcData from_dict(const Dictionary& d);
  Dictionary to_dict() const;
};

} // namespace kasdor
