/*
 * Builds a starting record with every feature switched off, thresholds preset to 30 or 50 percent,
 * no friend named and nothing to loot, anew on each call.
 */
#include "shared/data/hunt_helper_data.hpp"

namespace kasdor {

Dictionary HuntHelperData::default_config() {
  return Dictionary{
      {"expires_at", 0},
      {"enabled", false},
      {"heal", Dictionary{{"enabled", false}, {"hp_percent", 50}}},
      {"health_potion", Dictionary{{"enabled", false}, {"hp_percent", 30}}},
      {"mana_potion", Dictionary{{"enabled", false}, {"mana_percent", 30}}},
      {"heal_friend", Dictionary{{"enabled", false}, {"target_name", ""}, {"hp_percent", 50}}},
      {"auto_loot", Dictionary{{"enabled", false}, {"item_names", Array{}}}},
  };
}

} // namespace kasdor
