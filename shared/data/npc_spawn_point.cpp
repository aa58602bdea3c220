/*
 * Copies a marker's NPC settings field by field into a new record, leaving out the marker's own
 * name and position, for which the record has no fields.
 */
#include "shared/data/npc_spawn_point.hpp"

namespace kasdor {

NpcData NpcSpawnPoint::to_npc_data() const {
  NpcData n;
  n.npc_name = npc_name;
  n.type = npc_type;
  n.sprite_path = sprite_texture;
  n.sprite_scale = sprite_scale;
  n.dialogue_lines = dialogue_lines;
  n.shop_buy_prices = shop_buy_prices;
  n.shop_sell_prices = shop_sell_prices;
  n.trainable_vocations = trainable_vocations;
  n.travel_destinations = travel_destinations;
  n.quest_ids = quest_ids;
  n.dialogue_topics = dialogue_topics;
  return n;
}

} // namespace kasdor
