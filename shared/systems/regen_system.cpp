#include "shared/systems/regen_system.hpp"

#include <algorithm>
#include <cmath>

#include "platform/readers.hpp"
#include "shared/data/vocation_data.hpp"
#include "shared/entities/player_entity.hpp"

namespace kasdor {

namespace {

// One pool: every whole interval in the accumulator restores amount, capped at the maximum.
// The accumulator runs on while the pool is full, so time spent full is not saved up.
bool restore(double& value, double max, double& accum, double interval, double amount,
             double delta) {
  accum += delta;
  // A table row always has a positive interval; guard the loop all the same.
  if (!(interval > 0.0))
    return false;
  bool rose = false;
  while (accum >= interval) {
    accum -= interval;
    if (value < max) {
      value = std::min(value + amount, max);
      rose = true;
    }
  }
  return rose;
}

} // namespace

bool RegenSystem::tick(PlayerEntity& player, Dictionary& accum, double delta) {
  if (player.is_dead() || !std::isfinite(delta))
    return false;
  const VocationEntry* row = VocationData::find(player.vocation);
  if (!row)
    return false;
  const VocationRegen& r = row->regen;
  double hp_accum = readers::opt_finite_real(accum, "hp").value_or(0.0);
  double mana_accum = readers::opt_finite_real(accum, "mana").value_or(0.0);
  const bool hp = restore(player.hp, player.max_hp, hp_accum, r.hp_interval,
                          static_cast<double>(r.hp_amount), delta);
  const bool mana = restore(player.mana, player.max_mana, mana_accum, r.mana_interval,
                            static_cast<double>(r.mana_amount), delta);
  accum.set("hp", hp_accum);
  accum.set("mana", mana_accum);
  return hp || mana;
}

} // namespace kasdor
