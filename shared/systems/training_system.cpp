#include "shared/systems/training_system.hpp"

#include "shared/data/training_data.hpp"
#include "shared/entities/player_entity.hpp"

namespace kasdor {

Dictionary TrainingSystem::buy_hours(PlayerEntity& player, std::int64_t hours) {
  if (hours < TrainingData::MIN_HOURS || hours > TrainingData::MAX_HOURS) {
    return Dictionary{{"success", false}, {"reason", "invalid_hours"}};
  }
  std::int64_t price = hours * TrainingData::GOLD_PER_HOUR;
  if (player.gold < price) return Dictionary{{"success", false}, {"reason", "insufficient_gold"}};
  player.gold -= price;
  player.training_seconds += hours * TrainingData::SECONDS_PER_HOUR;
  return Dictionary{{"success", true},
                    {"reason", ""},
                    {"gold", player.gold},
                    {"training_seconds", player.training_seconds}};
}

bool TrainingSystem::has_training(const PlayerEntity& player) {
  return player.training_seconds > 0;
}

double TrainingSystem::apply_dummy_skill_multiplier(double multiplier) {
  return multiplier * TrainingData::SKILL_EFFICIENCY_MULTIPLIER;
}

}  // namespace kasdor
