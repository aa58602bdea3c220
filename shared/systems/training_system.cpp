/*
 * Sells training time for gold and counts it down. A purchase adds to the seconds left on the
 * player, and tick takes whole seconds off while the caller keeps the fraction between calls.
 */
#include "shared/systems/training_system.hpp"

#include "shared/data/training_data.hpp"
#include "shared/entities/player_entity.hpp"
#include "shared/events/request_result.hpp"

namespace kasdor {

Dictionary TrainingSystem::buy_hours(PlayerEntity& player, std::int64_t hours) {
  if (hours < TrainingData::MIN_HOURS || hours > TrainingData::MAX_HOURS) {
    return SuccessResult::refuse("invalid_hours");
  }
  // Computed after the range check, so an arbitrary hour count never enters the multiplication.
  std::int64_t price = hours * TrainingData::GOLD_PER_HOUR;
  if (player.gold < price)
    return SuccessResult::refuse("insufficient_gold");
  player.gold -= price;
  player.training_seconds += hours * TrainingData::SECONDS_PER_HOUR;
  return SuccessResult::ok({{"gold", player.gold}, {"training_seconds", player.training_seconds}});
}

bool TrainingSystem::has_training(const PlayerEntity& player) {
  return player.training_seconds > 0;
}

std::int64_t TrainingSystem::get_remaining_seconds(const PlayerEntity& player) {
  return player.training_seconds;
}

bool TrainingSystem::tick(PlayerEntity& player, double& tick_accum, double delta) {
  // Time that passes without training left is not gathered, so it does not eat into a later
  // purchase.
  if (player.training_seconds <= 0)
    return false;
  // A non-finite or negative step would stall or rewind the countdown.
  if (delta > 0.0 && delta < 1.0e9)
    tick_accum += delta;
  bool counted = false;
  // A gathered 0.7 plus a step of 1.6 takes two seconds and leaves about 0.3.
  while (tick_accum >= 1.0 && player.training_seconds > 0) {
    tick_accum -= 1.0;
    player.training_seconds -= 1;
    counted = true;
  }
  return counted;
}

double TrainingSystem::apply_dummy_skill_multiplier(double multiplier) {
  return multiplier * TrainingData::SKILL_EFFICIENCY_MULTIPLIER;
}

} // namespace kasdor
