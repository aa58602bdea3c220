/*
 * Keeps a monster's damage tally, forced target and leash length. record_damage() feeds the totals
 * that get_top_damage_player_id() compares, and apply_challenge() sets the target and deadline
 * that is_challenged() tests against the caller's clock.
 */
#include "server/entities/server_monster.hpp"

#include <utility>

namespace kasdor {

ServerMonster::ServerMonster(std::int64_t id_, std::string species_, Vector2 position_)
    : id(id_), species(std::move(species_)), entity(std::make_shared<MonsterEntity>()),
      position(position_), spawn_position(position_) {}

void ServerMonster::record_damage(std::int64_t entity_id, std::int64_t amount) {
  if (amount <= 0)
    return;
  std::int64_t* total = damage_by_player.find(entity_id);
  if (total) {
    *total += amount;
  } else {
    damage_by_player.set(entity_id, amount);
  }
}

std::int64_t ServerMonster::get_top_damage_player_id() const {
  std::int64_t best_id = -1;
  std::int64_t best_total = 0;
  for (const auto& [player, total] : damage_by_player) {
    if (best_id == -1 || total > best_total) {
      best_id = player;
      best_total = total;
    }
  }
  return best_id;
}

void ServerMonster::apply_challenge(int peer_id, std::int64_t now_ms, double duration_sec) {
  _challenge_target_peer_id = peer_id;
  // A new challenge replaces the running one: 1.5 s at now_ms 10000 ends at 11500, and at 11500
  // is_challenged() is already false.
  _challenge_until_ms = now_ms + static_cast<std::int64_t>(duration_sec * 1000.0);
  current_target_peer_id = peer_id;
}

bool ServerMonster::is_challenged(std::int64_t now_ms) const {
  return _challenge_target_peer_id != -1 && now_ms < _challenge_until_ms;
}

void ServerMonster::recompute_leash() {
  // The product is stored, so call this again after either factor changes; 160 times 2 gives 320.
  leash_distance = max_wander_radius * data.leash_multiplier;
}

} // namespace kasdor
