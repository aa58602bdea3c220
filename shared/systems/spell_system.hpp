#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "shared/data/spell_data.hpp"

namespace kasdor {

struct Entity;
struct PlayerEntity;

struct CastCheck {
  bool ok = false;
  std::string reason; // "" on success
};

// The process-wide spell table and the per-caster spell cooldowns. The table holds the twenty
// spells in registration order; wave spells take their circles from their effect files.
class SpellSystem {
public:
  static constexpr std::int64_t LOCAL_OWNER_ID = 0;

  // Built with the twenty spells on first use.
  static SpellSystem& instance();

  // An empty table; for tools and tests that build their own.
  SpellSystem() = default;

  // The twenty spells of the game, in their order, with the wave circles loaded from the
  // effect files. A wave spell whose circles fail to load keeps empty lists (it then hits
  // nothing) and is logged as an error.
  void register_default_spells();

  // A later spell of the same name replaces the earlier one in its place.
  void register_spell(SpellData spell);
  // Exact names only; nullptr for a name not in the table.
  std::shared_ptr<const SpellData> get_spell(std::string_view spell_name) const;
  std::vector<std::string> get_all_spell_names() const;
  // True for the spells whose shape is a wave of hit circles, loaded or not.
  static bool is_wave_spell_name(std::string_view spell_name);

  // First failure wins: "unknown_spell", "wrong_vocation", "level_too_low", "on_cooldown".
  CastCheck validate_cast(const SpellData* spell, const PlayerEntity& entity, std::int64_t now_ms,
                          std::int64_t owner_id = LOCAL_OWNER_ID) const;
  // Mana equal to the cost is enough; too little changes nothing.
  static bool try_consume_mana(Entity& entity, std::int64_t cost);
  void record_cast(const SpellData& spell, std::int64_t now_ms,
                   std::int64_t owner_id = LOCAL_OWNER_ID);
  // When the owner may cast the spell again; 0 when it never cast it.
  std::int64_t cooldown_ready_ms(std::int64_t owner_id, std::string_view spell_name) const;
  // Drops an owner's cooldowns when its connection ends; its peer id never comes back.
  void clear_cooldowns(std::int64_t owner_id);
  std::size_t cooldown_owner_count() const { return _cooldowns.size(); }

private:
  std::vector<std::shared_ptr<const SpellData>> _spells;
  std::unordered_map<std::string, std::size_t> _index;
  std::unordered_map<std::int64_t, std::unordered_map<std::string, std::int64_t>> _cooldowns;
};

} // namespace kasdor
