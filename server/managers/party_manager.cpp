#include "server/managers/party_manager.hpp"

#include <algorithm>

#include "server/entities/player_session.hpp"
#include "server/services/world_sync_service.hpp"
#include "server/world/client_connection.hpp"
#include "shared/systems/experience_system.hpp"
#include "shared/systems/stat_calculator.hpp"

namespace kasdor {

void PartyManager::tick_party_activity(World&) {}

void PartyManager::leave_party_for_entity(World&, std::int64_t, std::string_view) {}

XpGrantResult PartyManager::award_kill_xp(World& world, ClientConnection& killer,
                                          std::int64_t xp_reward) {
  return _grant_xp(world, killer, xp_reward, false);
}

XpGrantResult PartyManager::_grant_xp(World& world, ClientConnection& connection,
                                      std::int64_t amount, bool force_push) {
  PlayerEntity& entity = *connection.session->entity;
  const std::int64_t granted = std::max<std::int64_t>(amount, 0);
  const std::int64_t levels = granted > 0 ? ExperienceSystem::gain_xp(entity, granted) : 0;
  if (levels > 0) {
    StatCalculator::recalculate(entity);
    entity.hp = entity.max_hp;
    entity.mana = entity.max_mana;
  }
  if (levels > 0 || force_push)
    WorldSyncService::push_stats(world, connection);
  return XpGrantResult{granted, entity.xp, entity.max_xp, entity.level, levels > 0};
}

} // namespace kasdor
