#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/visual.hpp"

namespace kasdor {

// The effect scenes the spell table names ("client/animations/<name>"), and the level-up and
// blood scenes: which behaviour each carries, which animation it plays and where. Waves and
// explosions play on the hit circles of their effect file (assets/effects/<name>.json), the
// very circles the server hits with, so what is seen is what is struck.
class SpellEffectScenes {
public:
  static constexpr std::string_view PREFIX = "client/animations/";
  static constexpr std::string_view LEVEL_UP_SCENE = "client/animations/levelup";
  static constexpr std::string_view BLOOD_SCENE = "client/animations/blood_splat";

  enum class Behaviour {
    ATTACK_PROJECTILE,
    THROWING_WEAPON,
    EXORI_SPELL,
    GFB_SPELL,
    FIRE_BLAST_SPELL,
    ULTIMATE_FIRE_EXPLOSION,
    LEVELUP,
    BLOOD_SPLAT,
  };
  // Where the animation is laid: nowhere (drawn in code), once at the origin, on each of the
  // eight tiles around the caster, on the nine tiles of a splash, or on the effect file's circles.
  enum class Layout { NONE, CENTRE, RING, SPLASH, HIT_CIRCLES };

  struct Entry {
    std::string_view scene; // the resource path, as the spell table writes it
    Behaviour behaviour;
    std::string_view animation; // sprite-frame resource under the assets, empty for none
    Layout layout;
  };

  // Every known scene, in the spell table's order, then the level-up and blood scenes.
  static const std::vector<Entry>& entries();
  static const Entry* find(std::string_view scene_path);

  // A new effect of that scene, its animation sprites laid out (none when the animation does not
  // load: the behaviour then falls back to its fixed times); nullptr for an unknown scene.
  static std::shared_ptr<Visual> instantiate(std::string_view scene_path);
};

} // namespace kasdor
