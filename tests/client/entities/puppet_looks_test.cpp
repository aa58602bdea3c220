/*
 * Checks the pure look-up functions of PuppetLooks with tables of cases, without a screen or a
 * sprite sheet. Species and vocations map to a sheet with its scale or offset, while the two
 * walking functions turn a step's direction and the previous facing into the next one. The caller
 * keeps the facing and passes it in, so each row stands alone.
 */
#include "client/entities/puppet_looks.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kasdor {
namespace {

// The drawing scale and the size multiplier are independent: a skeleton is drawn at 1.5 with size
// 1, the boss at 0.8 with size 1.6.
TEST(PuppetLooks, SpeciesScalesAndSizes) {
  struct Case {
    const char* species;
    std::string frames;
    float scale, size;
  } cases[] = {
      {"slime", "entities/slime_sprite_frames", 1.0f, 1.0f},
      {"skeleton", "entities/skeleton_sprite_frames", 1.5f, 1.0f},
      {"red_slime", "entities/red_slime_sprite_frames", 64.0f / 300.0f, 1.0f},
      {"devil_slime", "entities/devil_slime_sprite_frames", 0.5f, 1.0f},
      {"slime_boss", "entities/slime_boss_sprite_frames", 0.8f, 1.6f},
      {"training_dummy", "entities/training_dummy_sprite_frames", 0.5f, 1.0f},
      {"sand_worm", "entities/sand_worm_sprite_frames", 0.5f, 1.0f},
      {"an unknown species looks like a slime", "entities/slime_sprite_frames", 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    PuppetLooks::Species s = PuppetLooks::species(c.species);
    EXPECT_EQ(s.frames, c.frames) << c.species;
    EXPECT_FLOAT_EQ(s.sprite_scale, c.scale) << c.species;
    EXPECT_FLOAT_EQ(s.size_multiplier, c.size) << c.species;
  }
}

// An outfit of -1 leaves the choice to the vocation, so (3, -1) gives the sorcerer, and a known
// outfit wins over it, so (0, 2) gives the druid. An unknown outfit does not go back to the
// vocation: (2, 7) ends at the knight, although look 2 is the druid.
TEST(PuppetLooks, TheOutfitPicksTheLookElseTheVocation) {
  struct Case {
    const char* what;
    std::int64_t vocation, outfit;
    std::string frames;
    Vector2 offset;
  } cases[] = {
      {"own look of a sorcerer", 3, -1, "entities/sorcerer_sprite_frames", {0, 0.76f}},
      {"a knight in the druid outfit", 0, 2, "entities/druid_sprite_frames", {3.72f, 3.42f}},
      {"an archer's own look", 1, -1, "entities/paladin_sprite_frames", {1.12f, 5.32f}},
      {"outfit 7 is no look: the knight", 2, 7, "entities/knight_sprite_frames", {0, 0}},
  };
  for (const Case& c : cases) {
    PuppetLooks::Vocation v = PuppetLooks::vocation(PuppetLooks::look_id(c.vocation, c.outfit));
    EXPECT_EQ(v.frames, c.frames) << c.what;
    EXPECT_EQ(v.offset, c.offset) << c.what;
  }
}

// Equal parts count as sideways, so (-32, 32) plays Walk_Right, while in (1, -32) the larger
// upward part wins. Walking up or down drops the mirroring even if it was set before.
TEST(PuppetLooks, MonsterWalkClipsAndMirroring) {
  struct Case {
    const char* what;
    Vector2 direction;
    bool mirrored_before;
    std::string clip;
    bool mirrored;
  } cases[] = {
      {"right", {32, 0}, true, "Walk_Right", false},
      {"left plays the right clip mirrored", {-32, 0}, false, "Walk_Right", true},
      {"a diagonal counts as sideways", {-32, 32}, false, "Walk_Right", true},
      {"0.3 sideways keeps a left facing", {0.3f, 0}, true, "Walk_Right", true},
      {"0.3 sideways keeps a right facing", {-0.3f, 0}, false, "Walk_Right", false},
      {"down", {0, 32}, true, "Walk_Down", false},
      {"up", {1, -32}, true, "Walk_Up", false},
  };
  for (const Case& c : cases) {
    PuppetLooks::MonsterWalk w = PuppetLooks::monster_walk(c.direction, c.mirrored_before);
    EXPECT_EQ(w.clip, c.clip) << c.what;
    EXPECT_EQ(w.mirrored, c.mirrored) << c.what;
  }
}

TEST(PuppetLooks, PlayerFacingAfterAStep) {
  // Starting from a mirrored left exposes a flag that is not cleared in the right, down and up
  // rows.
  PuppetLooks::PlayerFacing left{"left", true};
  struct Case {
    const char* what;
    Vector2 direction;
    PuppetLooks::PlayerFacing before;
    std::string facing;
    bool mirrored;
  } cases[] = {
      {"left is mirrored", {-32, 0}, {}, "left", true},
      {"right", {32, 0}, left, "right", false},
      {"down", {0, 32}, left, "down", false},
      {"up", {0, -32}, left, "up", false},
      {"a step to the own tile keeps the facing", {0, 0}, left, "left", true},
      {"a step shorter than 0.1 keeps it too", {0.09f, 0.02f}, left, "left", true},
  };
  for (const Case& c : cases) {
    PuppetLooks::PlayerFacing f = PuppetLooks::player_facing(c.direction, c.before);
    EXPECT_EQ(f.facing, c.facing) << c.what;
    EXPECT_EQ(f.mirrored, c.mirrored) << c.what;
  }
}

} // namespace
} // namespace kasdor
