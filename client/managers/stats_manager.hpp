#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "client/markers/floating_labels.hpp"
#include "engine/node.hpp"
#include "engine/signal.hpp"
#include "engine/visual.hpp"
#include "platform/variant.hpp"
#include "shared/entities/player_entity.hpp"

namespace kasdor {

// The client's copy of the own character's record. Every value comes from the server (the
// spawn, the stats and skills pushes, the results of attacks, spells, potions, hits, heals and
// respawns); the mirror only copies, clamps where a value must stay in range, compares with the
// values before to find rises and changes, and shows the floating numbers of hits and heals.
// A child of the player scene; the floor is the player scene's parent.
class StatsManager : public Node {
public:
  // Makes one blood splat; unset means no splat is shown.
  using SplatScene = std::function<std::shared_ptr<Visual>()>;

  StatsManager();

  // The blank record until the spawn is adopted: level 1, base health, mana, defence, speed
  // and capacity, the default skills, 20 backpack slots and eight empty equipment slots. The
  // inventory and equipment nodes keep the backpack and the slots here.
  PlayerEntity entity;
  // The skull time of the last stats update.
  std::int64_t skull_seconds = 0;
  SplatScene blood_splat_scene;
  // Only travel in the stats_updated payload.
  std::int64_t min_damage = 0;
  std::int64_t hit_chance = 75;

  // In this order of declaration.
  Signal<double> health_updated;
  Signal<double> mana_updated;
  Signal<double, double> xp_updated;
  Signal<> player_died;
  Signal<const Dictionary&> stats_updated; // speed, attack_damage, min_damage, hit_chance
  Signal<std::int64_t> level_up_updated;
  Signal<const std::string&, double, double> skill_updated; // name, exp, exp_to_next
  Signal<const std::string&, std::int64_t> skill_leveled_up;
  Signal<std::int64_t> player_leveled_up;
  Signal<std::int64_t> vocation_changed;
  Signal<std::int64_t> outfit_changed;

  // The record's values.
  std::int64_t level() const { return entity.level; }
  void set_level(std::int64_t v) { entity.level = v; }
  double xp() const { return entity.xp; }
  void set_xp(double v) { entity.xp = v; }
  double max_xp() const { return entity.max_xp; }
  void set_max_xp(double v) { entity.max_xp = v; }
  double hp() const { return entity.hp; }
  void set_hp(double v) { entity.hp = v; }
  double max_hp() const { return entity.max_hp; }
  void set_max_hp(double v) { entity.max_hp = v; }
  double mp() const { return entity.mana; }
  void set_mp(double v) { entity.mana = v; }
  double max_mp() const { return entity.max_mana; }
  void set_max_mp(double v) { entity.max_mana = v; }
  std::int64_t defense() const { return entity.defense; }
  std::int64_t armor() const { return entity.armor; }
  double speed() const { return entity.speed; }
  std::int64_t attack_damage() const { return entity.attack_damage; }
  std::int64_t current_vocation() const { return entity.vocation; }
  std::int64_t current_outfit() const { return entity.outfit; }
  const Dictionary& skills() const { return entity.skills; }

  // Updates from the server.
  void apply_authoritative_stats(const Dictionary& payload);
  void apply_authoritative_skills(const Dictionary& payload);
  void apply_authoritative_mana(double new_mana);
  void apply_authoritative_heal(double new_hp);
  void apply_authoritative_damage(double new_hp, double new_max_hp, std::int64_t damage,
                                  const LabelScene& damage_label_scene = {});
  void apply_authoritative_xp(double new_xp, double new_max_xp, std::int64_t new_level,
                              bool leveled_up);
  void apply_authoritative_respawn(double new_xp, double new_max_xp, std::int64_t new_level,
                                   bool de_leveled);
  // Emits outfit_changed also when the outfit stays the same.
  void set_outfit(std::int64_t new_outfit);

  // health, mana, experience, then stats_updated.
  void update_all_ui();
  // "Level", "Ataque", "Defesa", "Armor", "Velocidade", "Capacidade", "XP", "Kills PVP".
  Dictionary get_status_data() const;

protected:
  void on_ready() override;

private:
  Visual* body() const;
};

} // namespace kasdor
