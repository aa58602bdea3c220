/*
 * Places a RemotePlayer from a spawn dictionary and checks what it shows: name label, sprite sheet
 * and clip, health bar, overhead marks, floating numbers and target square. bob() builds the spawn
 * and step() a movement message, while placing, running time and finding floating labels come from
 * the puppet fixture. The tests then drive the puppet through its setters and move_to and read the
 * outcome back through its accessors. A step or clip only ends once run() has let enough time
 * pass.
 */
#include "client/entities/remote_player.hpp"

#include <gtest/gtest.h>

#include "client/markers/guild_shield_indicator.hpp"
#include "client/markers/overhead_indicators.hpp"
#include "client/markers/party_shield_indicator.hpp"
#include "engine/click_area.hpp"
#include "engine/label.hpp"
#include "engine/sprite.hpp"
#include "tests/support/puppet_fixture.hpp"

namespace kasdor {
namespace {

// A complete spawn; extra overrides or adds keys. There is no outfit key by default, so the look
// comes from vocation 3.
Dictionary bob(Dictionary extra = {}) {
  Dictionary d{{"entity_id", std::int64_t{21}},
               {"character_name", "Bob"},
               {"level", std::int64_t{7}},
               {"vocation", std::int64_t{3}},
               {"position", Vector2{40, 70}},
               {"hp", 55.0},
               {"max_hp", 80.0}};
  // Applied after the defaults, so a key present in both ends with the test's value: {"hp", 40.0}
  // replaces 55.
  for (std::size_t i = 0; i < extra.size(); ++i)
    d.set(extra.key_at(i), extra.value_at(i));
  return d;
}
// The default duration of 0.1 is shorter than the run(0.15) used below to let a step finish.
Dictionary step(Vector2 to, double duration = 0.1) {
  return {{"position", to}, {"duration", duration}};
}

using RemotePlayerTest = PuppetTest;

TEST_F(RemotePlayerTest, SetUpShowsNameLevelLookAndBar) {
  RemotePlayer& p = place<RemotePlayer>(bob());
  EXPECT_EQ(p.entity_id, 21);
  // The spawn point moves to the centre of its 32-unit tile: 40 lies in 32..64, centre 48, and 70
  // in 64..96, centre 80.
  EXPECT_EQ(p.position(), (Vector2{48, 80}));
  EXPECT_EQ(p.character_name, "Bob");
  EXPECT_EQ(p.level, 7);
  EXPECT_EQ(p.vocation, 3);
  EXPECT_EQ(p.name_label().text(), "Bob [Lv 7]");
  EXPECT_EQ(p.name_label().position(), (Vector2{-20, -40}));
  EXPECT_EQ(p.sprite().texture_path(), "entities/sorcerer.png");
  EXPECT_EQ(p.sprite().position(), (Vector2{-3, -22 + 0.76f}));
  EXPECT_EQ(p.sprite().clip(), "idle_down");
  // A full bar is 24 wide, so 55 of 80 gives 16.5.
  EXPECT_FLOAT_EQ(p.bar_width(), 24.0f * 55 / 80);
  EXPECT_TRUE(p.is_in_group("pvp_targets"));
  // The first hp is not a change, so neither a drop nor a heal number may float up at spawn.
  EXPECT_TRUE(floating("0").empty() && floating("+0").empty());
  auto* area = p.get_node_as<ClickArea>("ClickArea");
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->collision_layer(), 4u);
  EXPECT_EQ(area->owner(), &p);
  // Nothing overhead unless a state says so.
  EXPECT_FALSE(p.skull().visible());
  EXPECT_FALSE(p.pz_dot().visible());
  EXPECT_FALSE(p.login_dot().visible());
  EXPECT_FALSE(p.party_shield().visible());
  EXPECT_FALSE(p.guild_shield().visible());
}

// The states arrive inside the spawn dictionary and must show without a setter being called; the
// setters further down then take some of them away again.
TEST_F(RemotePlayerTest, TheSpawnsStatesShowAtOnce) {
  RemotePlayer& p = place<RemotePlayer>(bob({{"combat_state", std::int64_t{4}},
                                             {"in_pz", true},
                                             {"login_protected", true},
                                             {"in_party", true},
                                             {"is_leader", true},
                                             {"in_guild", true},
                                             {"guild_abbreviation", "KSD"},
                                             {"guild_shield_color", Color{0.2f, 0.9f, 0.3f, 1}},
                                             {"is_supporter", true}}));
  EXPECT_TRUE(p.skull().visible());
  EXPECT_EQ(p.skull().self_modulate(), SkullIndicator::tint_for(4));
  EXPECT_TRUE(p.pz_dot().visible());
  EXPECT_TRUE(p.login_dot().visible());
  EXPECT_TRUE(p.party_shield().visible());
  EXPECT_EQ(p.party_shield().tint(), PartyShieldIndicator::LEADER_COLOR);
  EXPECT_GT(p.party_shield().position().x, 10.5f); // beside the name text
  EXPECT_TRUE(p.guild_shield().visible());
  EXPECT_EQ(p.guild_shield().text(), "KSD");
  EXPECT_EQ(p.guild_shield().font_color(), (Color{0.2f, 0.9f, 0.3f, 1}));
  EXPECT_EQ(p.name_label().font_color(), SupporterIndicator::GOLD);

  // Each setter undoes one mark on its own. Losing the supporter state must also give the name its
  // white back, not just stop the gold.
  p.set_guild_state(false, "", {1, 1, 1, 1});
  p.set_combat_state(0);
  p.set_supporter_state(false);
  EXPECT_FALSE(p.guild_shield().visible());
  EXPECT_FALSE(p.skull().visible());
  EXPECT_EQ(p.name_label().font_color(), (Color{1, 1, 1, 1}));
}

// Only outfit -1 falls back to the vocation. The last row would show the sorcerer if outfit 7 did
// the same, since its vocation is 3. The vocation field keeps the spawn's value in each row.
TEST_F(RemotePlayerTest, LooksByOutfitElseVocation) {
  struct Case {
    const char* what;
    std::int64_t vocation, outfit;
    const char* sheet;
  } cases[] = {
      {"outfit -1 is the own vocation's look", 1, -1, "entities/paladin.png"},
      {"outfit 2 is the druid whatever the vocation", 0, 2, "entities/druid.png"},
      {"outfit 7 is the knight", 3, 7, "entities/knight.png"},
  };
  for (const Case& c : cases) {
    RemotePlayer& p = place<RemotePlayer>(bob({{"vocation", c.vocation}, {"outfit", c.outfit}}));
    EXPECT_EQ(p.sprite().texture_path(), c.sheet) << c.what;
    EXPECT_EQ(p.vocation, c.vocation) << c.what;
  }
  // The sprite's offset goes with the sheet, not the vocation: this puppet still has vocation 3
  // but does not sit at the sorcerer's (-3, -21.24).
  RemotePlayer& druid = place<RemotePlayer>(bob({{"outfit", std::int64_t{2}}}));
  Vector2 at = druid.sprite().position();
  EXPECT_NEAR(at.x, 0.72f, 1e-4f);
  EXPECT_NEAR(at.y, -18.58f, 1e-4f);
}

TEST_F(RemotePlayerTest, AnOutfitChangeKeepsTheClipAndTheVocation) {
  RemotePlayer& p = place<RemotePlayer>(bob());
  // No time is run after this, so the outfit changes while the walk clip is still playing.
  p.move_to(step(p.position() + Vector2{32, 0}, 0.5));
  ASSERT_EQ(p.sprite().clip(), "walk_right");
  p.set_outfit(0);
  EXPECT_EQ(p.sprite().texture_path(), "entities/knight.png");
  EXPECT_EQ(p.sprite().clip(), "walk_right");
  EXPECT_TRUE(p.sprite().is_playing());
  EXPECT_EQ(p.vocation, 3);
  EXPECT_EQ(p.outfit(), 0);
}

TEST_F(RemotePlayerTest, FacingFollowsTheSteps) {
  RemotePlayer& p = place<RemotePlayer>(bob());
  p.move_to(step(p.position() + Vector2{-32, 0}));
  EXPECT_EQ(p.sprite().clip(), "walk_left");
  EXPECT_TRUE(p.sprite().flip_h());
  // Outlasts the 0.1 step, so the puppet has arrived and rests in the idle clip of its last
  // direction.
  run(0.15);
  EXPECT_EQ(p.facing(), "left");
  EXPECT_EQ(p.sprite().clip(), "idle_left");
  EXPECT_TRUE(p.sprite().flip_h());
  p.move_to(step(p.position())); // a teleport to the own tile keeps the facing
  run(0.15);
  EXPECT_EQ(p.sprite().clip(), "idle_left");
  // The left clips are mirrored, so turning up has to take the mirroring off again.
  p.move_to(step(p.position() + Vector2{0, -32}));
  EXPECT_EQ(p.sprite().clip(), "walk_up");
  EXPECT_FALSE(p.sprite().flip_h());
}

TEST_F(RemotePlayerTest, HealsShowAGreenPlusDropsAYellowNumber) {
  // From 40 to 55 is a heal of 15 and back to 40 a drop of 15; the plus sign alone keeps the two
  // label searches apart.
  RemotePlayer& p = place<RemotePlayer>(bob({{"hp", 40.0}}));
  p.set_hp(55, 80);
  std::vector<Label*> heal = floating("+15");
  ASSERT_EQ(heal.size(), 1u);
  EXPECT_EQ(heal[0]->modulate(), (Color{0, 1, 0, 1}));
  EXPECT_FLOAT_EQ(heal[0]->position().y, p.position().y - 35);
  p.set_hp(40, 80);
  std::vector<Label*> drop = floating("15");
  ASSERT_EQ(drop.size(), 1u);
  EXPECT_EQ(drop[0]->modulate(), (Color{1, 1, 0, 1}));
  EXPECT_FLOAT_EQ(drop[0]->position().y, p.position().y - 20);
  EXPECT_EQ(p.sprite().modulate(), (Color{1, 1, 1, 1})); // no flash
  // With a maximum of 0 the bar is empty instead of 10 / 0 wide.
  p.set_hp(10, 0);
  EXPECT_FLOAT_EQ(p.bar_width(), 0.0f);
}

TEST_F(RemotePlayerTest, DeathPlaysDieAndStaysUntilTheNextStep) {
  RemotePlayer& p = place<RemotePlayer>(bob());
  // A weak pointer does not keep the puppet alive, so expired() would tell if the death had freed
  // it.
  std::weak_ptr<Node> alive = p.weak_from_this();
  p.move_to(step(p.position() + Vector2{32, 0}, 1.0));
  // Dies a quarter of the way through the step. The 3 seconds below would be enough to finish it,
  // so an unchanged position shows that death stopped the movement.
  run(0.25);
  Vector2 at = p.position();
  p.play_death_animation();
  EXPECT_EQ(p.sprite().clip(), "die");
  run(3.0);
  EXPECT_FALSE(alive.expired());
  EXPECT_EQ(p.position(), at);
  EXPECT_EQ(p.modulate().a, 1.0f);
  EXPECT_EQ(p.sprite().frame(), 35); // resting on the last frame of the last row
  p.move_to(step(at + Vector2{0, 32}));
  EXPECT_EQ(p.sprite().clip(), "walk_down");
}

TEST_F(RemotePlayerTest, TheTargetMarkIsARedSquare) {
  // Mid grey has too little red and too much green to pass for the mark, and is the value expected
  // once the mark is gone.
  screen->clear_color = {0.5f, 0.5f, 0.5f, 1};
  auto& cam = floor->add<Camera>("Camera");
  RemotePlayer& p = place<RemotePlayer>(bob());
  // Puts the puppet at the screen's centre (160, 90), so the pixel read at (148, 95) lies on the
  // left side of the square. The sprite is hidden so that it cannot colour that pixel.
  cam.set_position(p.position());
  p.sprite().hide();
  p.mark_target_indicator();
  screen->draw();
  Color edge = screen->pixel_at(160 - 12, 90 + 5);
  EXPECT_GT(edge.r, 0.9f);
  EXPECT_LT(edge.g, 0.1f);
  p.clear_target_indicator();
  screen->draw();
  EXPECT_NEAR(screen->pixel_at(160 - 12, 90 + 5).r, 0.5f, 0.02f);
}

} // namespace
} // namespace kasdor
