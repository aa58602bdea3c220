#include "shared/systems/hunt_helper_system.hpp"

#include <algorithm>

#include "platform/readers.hpp"

namespace kasdor {

Dictionary HuntHelperSystem::default_config() {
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

bool HuntHelperSystem::is_active(const Dictionary& record, std::int64_t now) {
  return readers::read_int(record, "expires_at", 0) > now;
}

Dictionary HuntHelperSystem::build_state_payload(const Dictionary& record, std::int64_t now) {
  const std::int64_t expires_at = readers::read_int(record, "expires_at", 0);
  return Dictionary{{"expires_at", expires_at},
                    {"seconds_left", std::max<std::int64_t>(expires_at - now, 0)},
                    {"is_active", expires_at > now},
                    {"config", record}};
}

} // namespace kasdor
