/*
 * Maps species names and look ids to sprite resources and measures, and step directions to clips
 * and facings. Nothing is stored here: the caller passes in the earlier mirroring or facing and
 * keeps the result, which is how a step too small to decide leaves the look unchanged.
 */
#include "client/entities/puppet_looks.hpp"

#include <cmath>

#include "shared/data/vocation_data.hpp"

namespace kasdor {

PuppetLooks::Species PuppetLooks::species(const std::string& name) {
  static constexpr float HALF_OF_128 = 64.0f / 128.0f;
  if (name == "skeleton")
    return {"entities/skeleton_sprite_frames", 1.5f, 1.0f, -40};
  if (name == "red_slime")
    return {"entities/red_slime_sprite_frames", 64.0f / 300.0f, 1.0f, -23};
  if (name == "devil_slime")
    return {"entities/devil_slime_sprite_frames", HALF_OF_128, 1.0f, -29};
  if (name == "slime_boss")
    return {"entities/slime_boss_sprite_frames", HALF_OF_128 * 1.6f, 1.6f, -54};
  if (name == "training_dummy")
    return {"entities/training_dummy_sprite_frames", HALF_OF_128, 1.0f, -52};
  if (name == "sand_worm")
    return {"entities/sand_worm_sprite_frames", HALF_OF_128, 1.0f, -44};
  return {"entities/slime_sprite_frames", 1.0f, 1.0f, -20};
}

PuppetLooks::Vocation PuppetLooks::vocation(std::int64_t look_id) {
  switch (look_id) {
  case VocationData::PALADIN:
    return {"entities/paladin_sprite_frames", {1.12f, 5.32f}};
  case VocationData::DRUID:
    return {"entities/druid_sprite_frames", {3.72f, 3.42f}};
  case VocationData::SORCERER:
    return {"entities/sorcerer_sprite_frames", {0.0f, 0.76f}};
  default:
    return {"entities/knight_sprite_frames", {0.0f, 0.0f}};
  }
}

PuppetLooks::MonsterWalk PuppetLooks::monster_walk(Vector2 d, bool mirrored_before) {
  // An exact diagonal counts as sideways. A step of (-0.3, 0.1) is sideways but too short to turn
  // the sprite, so it keeps the old mirroring; (-0.6, 0.1) mirrors it.
  if (std::fabs(d.x) >= std::fabs(d.y)) {
    bool mirrored = std::fabs(d.x) > 0.5f ? d.x < 0 : mirrored_before;
    return {"Walk_Right", mirrored};
  }
  return {d.y > 0 ? "Walk_Down" : "Walk_Up", false};
}

PuppetLooks::PlayerFacing PuppetLooks::player_facing(Vector2 d, const PlayerFacing& before) {
  // Compares squared lengths, 0.01 being 0.1 squared. Without this test a zero step would pass the
  // sideways check below and turn the player right.
  if (d.x * d.x + d.y * d.y <= 0.01f)
    return before;
  if (std::fabs(d.x) >= std::fabs(d.y))
    return {d.x >= 0 ? "right" : "left", d.x < 0};
  return {d.y > 0 ? "down" : "up", false};
}

} // namespace kasdor
