#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/variant.hpp"
#include "shared/data/npc_data.hpp"

namespace kasdor {

// A marker whose position is where an NPC stands (the server snaps it to its tile centre).
struct NpcSpawnPoint {
  std::string name; // the marker's name in the scene
  Vector2 position;
  std::string npc_name = "NPC";
  NpcData::NpcType npc_type = NpcData::NpcType::DIALOGUE;
  std::string sprite_texture; // resource path of the texture; empty: none
  double sprite_scale = 1.0;
  // Dialogue
  std::vector<std::string> dialogue_lines;
  Dictionary dialogue_topics; // lowercase keyword -> Array of lines
  // Trade
  Dictionary shop_buy_prices;  // item name -> gold
  Dictionary shop_sell_prices; // item name -> gold
  // Trainer
  std::vector<std::int64_t> trainable_vocations;
  // Travel
  Dictionary travel_destinations; // destination name -> world position
  // Quest
  std::vector<std::string> quest_ids;

  // The NPC's record: npc_type becomes type, the texture's path the sprite path.
  NpcData to_npc_data() const;
};

} // namespace kasdor
