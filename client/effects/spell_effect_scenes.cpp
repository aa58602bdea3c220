/*
 * Turns a scene path into an effect node ready to be placed. The table row for the path gives a
 * behaviour, an animation and a layout; the layout becomes a list of circles, and that one list
 * places the sprites and, except for the splash, the hit circles too. Hit circles are added before
 * the animation is loaded, so an effect can strike even if it has nothing to show. Adding a scene
 * therefore means adding a row, and new code only for a new behaviour or layout.
 */
#include "client/effects/spell_effect_scenes.hpp"

#include <string>

#include "client/effects/attack_projectile.hpp"
#include "client/effects/blood_splat.hpp"
#include "client/effects/exori_spell.hpp"
#include "client/effects/fire_blast_spell.hpp"
#include "client/effects/gfb_spell.hpp"
#include "client/effects/level_up_burst.hpp"
#include "client/effects/throwing_weapon.hpp"
#include "engine/sprite.hpp"
#include "engine/sprite_frames.hpp"
#include "shared/config/tile_grid_config.hpp"
#include "shared/systems/spell_wave_geometry.hpp"

namespace kasdor {
namespace {

using B = SpellEffectScenes::Behaviour;
using L = SpellEffectScenes::Layout;

// The splash of the storms reaches 48 units from the aimed point: the nine tiles around it.
constexpr float SPLASH_RADIUS = 48.0f;
// One animation cell covers the circle inscribed in one tile.
constexpr float CELL_RADIUS = 16.0f;

// Names the node after the last part of the path: "client/animations/gfb" gives "gfb". A path
// without a slash is taken whole, since npos + 1 wraps round to 0. The projectile, the thrown
// weapon, the level-up burst and the blood are built without that name. A value outside the enum
// falls through to nullptr.
std::shared_ptr<Visual> behaviour_node(B b, std::string_view scene) {
  std::string name(scene.substr(scene.rfind('/') + 1));
  switch (b) {
  case B::ATTACK_PROJECTILE:
    return std::make_shared<AttackProjectile>();
  case B::THROWING_WEAPON:
    return std::make_shared<ThrowingWeapon>();
  case B::EXORI_SPELL:
    return std::make_shared<ExoriSpell>(name);
  case B::GFB_SPELL:
    return std::make_shared<GfbSpell>(name);
  case B::FIRE_BLAST_SPELL:
    return std::make_shared<FireBlastSpell>(name);
  case B::ULTIMATE_FIRE_EXPLOSION:
    return std::make_shared<UltimateFireExplosion>(name);
  case B::LEVELUP:
    return std::make_shared<LevelUpBurst>();
  case B::BLOOD_SPLAT:
    return std::make_shared<BloodSplat>();
  }
  return nullptr;
}

// Scales the sprite so that one animation cell fills a circle of the given radius: 16 keeps the
// size, 24 gives a scale of 1.5.
void add_sprite(Visual& effect, const std::shared_ptr<const SpriteFrames>& frames, Vector2 at,
                float radius) {
  auto& s = effect.add<AnimatedSprite>(std::string{}, "AnimatedSprite");
  s.set_frames(frames);
  s.set_position(at);
  float k = radius / CELL_RADIUS;
  s.set_scale({k, k});
}

} // namespace

// The table is built on the first call and lives as long as the program, so pointers from find()
// stay valid. Several scenes share a behaviour and a layout and differ in the animation, or in the
// effect file their own path selects.
const std::vector<SpellEffectScenes::Entry>& SpellEffectScenes::entries() {
  static const std::vector<Entry> table = {
      {"client/animations/exori_spell", B::EXORI_SPELL, "animations/blade_storm", L::RING},
      {"client/animations/strong_exori_spell", B::EXORI_SPELL, "animations/strong_blade_storm",
       L::RING},
      {"client/animations/gfb", B::GFB_SPELL, "animations/fire_storm", L::SPLASH},
      {"client/animations/ice_storm", B::GFB_SPELL, "animations/ice_storm", L::SPLASH},
      {"client/animations/fire_blast_spell", B::FIRE_BLAST_SPELL, "animations/fire",
       L::HIT_CIRCLES},
      {"client/animations/ultimate_fire_explosion", B::ULTIMATE_FIRE_EXPLOSION, "animations/fire",
       L::HIT_CIRCLES},
      {"client/animations/energy_beam", B::FIRE_BLAST_SPELL, "animations/energy", L::HIT_CIRCLES},
      {"client/animations/energy_blast", B::FIRE_BLAST_SPELL, "animations/energy", L::HIT_CIRCLES},
      {"client/animations/ultimate_energy_explosion", B::ULTIMATE_FIRE_EXPLOSION,
       "animations/energy", L::HIT_CIRCLES},
      {"client/animations/ice_blast_spell", B::FIRE_BLAST_SPELL, "animations/ice", L::HIT_CIRCLES},
      {"client/animations/earth_blast", B::FIRE_BLAST_SPELL, "animations/earth", L::HIT_CIRCLES},
      {"client/animations/ultimate_earth_explosion", B::ULTIMATE_FIRE_EXPLOSION, "animations/earth",
       L::HIT_CIRCLES},
      {"client/animations/ultimate_ice_explosion", B::ULTIMATE_FIRE_EXPLOSION, "animations/ice",
       L::HIT_CIRCLES},
      {"client/animations/divine_blast", B::ULTIMATE_FIRE_EXPLOSION, "animations/holy",
       L::HIT_CIRCLES},
      {"client/animations/throwing_weapon", B::THROWING_WEAPON, "animations/throwing_weapon",
       L::CENTRE},
      {"client/animations/war_scream", B::ULTIMATE_FIRE_EXPLOSION, "animations/war_scream",
       L::HIT_CIRCLES},
      {"client/animations/attack_projectile", B::ATTACK_PROJECTILE, "", L::NONE},
      {LEVEL_UP_SCENE, B::LEVELUP, "animations/levelup", L::CENTRE},
      {BLOOD_SCENE, B::BLOOD_SPLAT, "", L::NONE},
  };
  return table;
}

// Compares the whole path, prefix included, so "gfb" alone finds nothing.
const SpellEffectScenes::Entry* SpellEffectScenes::find(std::string_view scene_path) {
  for (const Entry& e : entries()) {
    if (e.scene == scene_path)
      return &e;
  }
  return nullptr;
}

std::shared_ptr<Visual> SpellEffectScenes::instantiate(std::string_view scene_path) {
  const Entry* e = find(scene_path);
  if (!e)
    return nullptr;
  std::shared_ptr<Visual> effect = behaviour_node(e->behaviour, e->scene);
  // Null when the behaviour is not an area effect; such a node still gets its sprites but no hit
  // circles.
  auto* area = dynamic_cast<AreaSpellEffect*>(effect.get());
  const float tile = static_cast<float>(TileGridConfig::TILE_SIZE);
  std::vector<AreaSpellEffect::HitCircle> circles;
  switch (e->layout) {
  case Layout::NONE:
  case Layout::CENTRE:
    break;
  case Layout::RING:
    // The middle tile, where dx and dy are both 0, is left out: the caster stands there.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (dx != 0 || dy != 0)
          circles.push_back({{dx * tile, dy * tile}, CELL_RADIUS});
    break;
  case Layout::SPLASH:
    if (area)
      area->add_hit_circle({0, 0}, SPLASH_RADIUS);
    // These nine circles only place sprites. They are not added to the area, which would otherwise
    // have hit circles lying inside the wide one.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        circles.push_back({{dx * tile, dy * tile}, CELL_RADIUS});
    break;
  case Layout::HIT_CIRCLES: {
    // The geometry is looked up by the scene path. Points and radii are parallel lists, so there
    // must be a radius for every point.
    WaveGeometry g = SpellWaveGeometry::load_wave_geometry(e->scene);
    for (std::size_t i = 0; i < g.points.size(); ++i)
      circles.push_back({g.points[i], static_cast<float>(g.radii[i])});
    break;
  }
  }
  // The splash strikes with its one wide circle; the others strike where they are drawn.
  if (area && e->layout != Layout::SPLASH) {
    for (const auto& c : circles)
      area->add_hit_circle(c.centre, c.radius);
  }
  // From here on only the looks are added. An empty animation name, frames that do not load or
  // frames without a "default" clip return the effect as it is, with its hit circles in place.
  if (e->animation.empty())
    return effect;
  auto frames = SpriteFrames::load(std::string(e->animation));
  if (!frames || !frames->has_clip("default"))
    return effect;
  // This layout leaves the circle list empty, so the loop below would add no sprite; it gets one
  // here, unscaled.
  if (e->layout == Layout::CENTRE) {
    add_sprite(*effect, frames, {0, 0}, CELL_RADIUS);
    return effect;
  }
  for (const auto& c : circles)
    add_sprite(*effect, frames, c.centre, c.radius);
  return effect;
}

} // namespace kasdor
