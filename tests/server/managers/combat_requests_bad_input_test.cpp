// Hostile payloads for the fight, spell, vocation, outfit and PK requests: every value a
// client can put under every key these handlers read. None may crash, leave a non-finite
// number in a record, or spend anything on a refusal.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "server/entities/server_monster.hpp"
#include "server/managers/combat_manager.hpp"
#include "server/managers/outfit_manager.hpp"
#include "server/managers/pk_mode_manager.hpp"
#include "server/managers/spell_manager.hpp"
#include "server/managers/vocation_manager.hpp"
#include "shared/data/vocation_data.hpp"
#include "shared/systems/spell_system.hpp"
#include "tests/support/spell_effects.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

using Conn = std::shared_ptr<ClientConnection>;

// Sixteen values covering null, bool, text, integer, floating point, array, dictionary and vector.
// Some are finite but overflow in simple arithmetic: doubling 1.0e308 or squaring 3.0e38f gives
// infinity. "Caster" is a real name in Scene, so under target_name the caster picks itself. The
// attack and vocation tests expect a refusal for each entry, so a value added here must not be an
// id, vocation or outfit those handlers accept.
std::vector<Variant> hostile_values() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const float fnan = std::numeric_limits<float>::quiet_NaN();
  const float finf = std::numeric_limits<float>::infinity();
  return {Variant(),
          Variant(true),
          Variant("Caster"),
          Variant(std::string(4096, 'x')),
          Variant(std::numeric_limits<std::int64_t>::max()),
          Variant(std::numeric_limits<std::int64_t>::min()),
          Variant(nan),
          Variant(inf),
          Variant(-inf),
          Variant(1.0e308),
          Variant(Array{Variant(1), Variant(2)}),
          Variant(Dictionary{{"x", 1}, {"y", 2}}),
          Variant(Vector2{fnan, fnan}),
          Variant(Vector2{finf, -finf}),
          Variant(Vector2{3.0e38f, -3.0e38f}),
          Variant(Vector2{0.0f, 0.0f})};
}

// Comparisons with NaN are false, so a NaN maximum fails here too, without a check of its own.
bool finite_record(const PlayerEntity& e) {
  return std::isfinite(e.hp) && std::isfinite(e.mana) && std::isfinite(e.xp) && e.hp <= e.max_hp &&
         e.mana <= e.max_mana;
}

// A caster among a monster and a player it may strike, both in reach, on an open floor.
struct Scene {
  Scene() {
    fx.rng->set_when_empty(ScriptedRngSource::WhenEmpty::SEEDED);
    caster = fx.connect("Caster", tile_centre(5, 5));
    other = fx.connect("Other", tile_centre(6, 5));
    PlayerEntity& e = *caster->session->entity;
    e.level = 200;
    // Current and maximum start equal, so a heal that went past the cap by any amount would fail
    // finite_record.
    e.max_hp = e.hp = 500.0;
    e.max_mana = e.mana = 5000.0;
    e.pk_mode_enabled = true;
    other->session->entity->max_hp = other->session->entity->hp = 500.0;
    monster = fx.world.spawn_monster("slime", tile_centre(5, 6));
  }
  // SpellSystem is a singleton and outlives the scene, so cooldowns left under a peer id could
  // refuse a cast in a later scene that gets the same id. The body runs before the members are
  // destroyed, so the connections can still be listed.
  ~Scene() {
    for (const auto& c : fx.world.all_player_connections())
      SpellSystem::instance().clear_cooldowns(c->peer_id);
  }

  WorldFixture fx;
  Conn caster;
  Conn other;
  std::shared_ptr<ServerMonster> monster;
};

// Makes 6 x 5 x 16 = 480 casts, each in a new scene. An accepted cast is as good as a refused one,
// as long as ok is a boolean, a refusal costs nothing and the numbers stay finite.
TEST(CombatRequestsBadInput, SpellsTakeAnyValueUnderAnyKey) {
  struct Case {
    const char* spell;
    std::int64_t vocation;
  };
  const Case spells[] = {
      {"Throwing Weapon", VocationData::KNIGHT}, {"War Scream", VocationData::KNIGHT},
      {"Fire Storm", VocationData::SORCERER},    {"Fire Blast", VocationData::SORCERER},
      {"Heal Friend", VocationData::DRUID},      {"Piercing Arrow", VocationData::PALADIN},
  };
  spell_table_from_source_tree();
  const char* keys[] = {"spell_name", "target_id", "target_position", "target_name", "direction"};
  for (const Case& c : spells) {
    for (const char* key : keys) {
      for (const Variant& value : hostile_values()) {
        Scene s;
        s.caster->session->entity->vocation = c.vocation;
        // Starts as a usable cast: direction (0, 1) points from the caster's tile (5, 5) to the
        // monster's (5, 6). One entry is then replaced, so the handler meets a single bad value
        // among good ones.
        Dictionary payload{{"spell_name", c.spell},
                           {"target_id", s.monster->id},
                           {"target_position", s.monster->position},
                           {"target_name", "Other"},
                           {"direction", Vector2{0.0f, 1.0f}}};
        payload.set(key, value);
        const double mana = s.caster->session->entity->mana;
        const Dictionary r =
            SpellManager::handle_cast_spell(s.fx.world, *s.caster, payload, s.fx.scheduler);
        const std::string shows = std::string(c.spell) + " / " + key;
        ASSERT_TRUE(r.get("ok").is_bool()) << shows;
        if (!r.get("ok").as_bool()) {
          EXPECT_EQ(s.caster->session->entity->mana, mana) << shows;
          EXPECT_EQ(s.caster->session->next_spell_ready_ms, 0) << shows;
        }
        if (SpellSystem::instance().get_spell(c.spell)->wave_duration_sec > 0.0) {
          s.fx.tick(12); // the follow-ups run out
        }
        EXPECT_TRUE(finite_record(*s.caster->session->entity)) << shows;
        EXPECT_TRUE(finite_record(*s.other->session->entity)) << shows;
        // Looked up again because the cast may have killed the monster and removed it from the
        // world. The scene's own pointer keeps the object alive, so its id can still be read.
        if (auto m = s.fx.world.get_monster(s.monster->id)) {
          EXPECT_TRUE(std::isfinite(m->entity->hp)) << shows;
        }
        EXPECT_TRUE(std::isfinite(s.caster->session->position.x) &&
                    std::isfinite(s.other->session->position.y))
            << shows;
      }
    }
  }
}

TEST(CombatRequestsBadInput, AttacksTakeAnyTarget) {
  for (const Variant& value : hostile_values()) {
    Scene s;
    const Dictionary r = CombatManager::handle_attack(
        s.fx.world, *s.caster, Dictionary{{"target_id", value}}, s.fx.scheduler);
    // The largest and smallest integers have the right type for an id but name nobody, and they
    // get the same answer as a string or a NaN.
    EXPECT_EQ(r, (Dictionary{{"ok", false}, {"reason", "invalid_target"}}));
    EXPECT_EQ(s.caster->session->next_attack_ready_ms, 0);
  }
}

TEST(CombatRequestsBadInput, VocationAndOutfitRefuseWhatIsNoneOfTheirs) {
  for (const Variant& value : hostile_values()) {
    Scene s;
    PlayerEntity& e = *s.caster->session->entity;
    // This is a copy while e refers to the live record, so the comparisons below show a change
    // made by either handler.
    const PlayerEntity before = e;
    // Empties what setting up the scene may have queued, so anything found below was sent by a
    // refused request.
    s.fx.clear_queues();
    EXPECT_EQ(VocationManager::handle_set_vocation(s.fx.world, *s.caster,
                                                   Dictionary{{"vocation", value}}),
              (Dictionary{{"ok", false}, {"reason", "invalid_vocation"}}));
    EXPECT_EQ(
        OutfitManager::handle_set_outfit(s.fx.world, *s.caster, Dictionary{{"outfit", value}}),
        (Dictionary{{"ok", false}, {"reason", "invalid_outfit"}}));
    EXPECT_EQ(e.vocation, before.vocation);
    EXPECT_EQ(e.outfit, before.outfit);
    EXPECT_EQ(e.max_hp, before.max_hp);
    EXPECT_TRUE(s.fx.world.outbound_events.empty());
    EXPECT_TRUE(s.fx.world.outbound_broadcasts.empty());
  }
}

TEST(CombatRequestsBadInput, ThePkSwitchReadsNoPayload) {
  Scene s;
  // The scene starts with PK mode on, so a plain flip gives false; a handler that obeyed the
  // payload would answer true.
  const Dictionary r = PkModeManager::handle_toggle(
      s.fx.world, *s.caster, Dictionary{{"enabled", true}, {"pk_mode_enabled", Variant(1.0e308)}});
  EXPECT_EQ(r, (Dictionary{{"ok", true}, {"enabled", false}}));
}

} // namespace
} // namespace kasdor
