/*
 * Drives a monster puppet with the calls that server messages lead to and checks what it shows.
 * Payloads go into setup and move_to; clips and bar widths change at once, while walking, flashes,
 * alerts and fades need run to advance the frames, so most tests alternate a call with a short
 * run. Damage numbers join the floor, whereas the alert is a child of the monster. After a death
 * has run its course the monster is freed, and a reference to it must not be used.
 */
#include "client/entities/remote_monster.hpp"

#include <gtest/gtest.h>

#include "client/entities/target_registry.hpp"
#include "engine/click_area.hpp"
#include "engine/shape.hpp"
#include "engine/sprite.hpp"
#include "tests/support/puppet_fixture.hpp"

namespace kasdor {
namespace {

// Monsters made here share id 7 and one tile, so tests that place several tell them apart by
// reference.
Dictionary slime(std::string species = "slime", double hp = 30, double max_hp = 30) {
  return {{"entity_id", std::int64_t{7}},
          {"species", species},
          {"position", Vector2{40, 70}},
          {"hp", hp},
          {"max_hp", max_hp}};
}
Dictionary step(Vector2 to, double duration) { return {{"position", to}, {"duration", duration}}; }

using RemoteMonsterTest = PuppetTest;

TEST_F(RemoteMonsterTest, SetUpStandsOnItsTileWithItsSpeciesLook) {
  RemoteMonster& m = place<RemoteMonster>(slime());
  EXPECT_EQ(m.entity_id, 7);
  EXPECT_EQ(m.position(), (Vector2{48, 80})); // the centre of the tile holding (40, 70)
  EXPECT_TRUE(m.is_in_group("enemies"));
  EXPECT_EQ(m.sprite().clip(), "idle");
  // 24 units is the bar at full health, the base for the widths expected further down.
  EXPECT_FLOAT_EQ(m.bar_width(), 24.0f);
  ASSERT_NE(m.get_node("HPBarBackground/HPBarFill"), nullptr);
  EXPECT_EQ(m.click_area().collision_layer(), 4u);
  EXPECT_EQ(m.click_area().collision_mask(), 0u);
  EXPECT_EQ(m.click_area().owner(), &m);

  RemoteMonster& boss = place<RemoteMonster>(slime("slime_boss"));
  // The sprite has its own scale of 0.8, while the squares and the click area follow the species'
  // size of 1.6.
  EXPECT_FLOAT_EQ(boss.sprite().scale().x, 0.8f);
  EXPECT_FLOAT_EQ(boss.indicator_scale(), 1.6f);
  EXPECT_FLOAT_EQ(boss.click_area().scale().x, 1.6f);

  // A species the client does not know still gets a body, the slime's, instead of failing.
  RemoteMonster& odd = place<RemoteMonster>(slime("gelatinous_cube"));
  EXPECT_EQ(odd.sprite().texture_path(), "entities/slime.png");
  EXPECT_FLOAT_EQ(odd.sprite().scale().x, 1.0f);
}

// A click on the drawn body reaches the monster: its click area spans its tile and the body
// up to the bar over it, for every species.
TEST_F(RemoteMonsterTest, TheClickAreaCoversTheTileAndTheBodyUpToTheBar) {
  for (const char* species :
       {"slime", "skeleton", "red_slime", "devil_slime", "slime_boss", "training_dummy"}) {
    SCOPED_TRACE(species);
    RemoteMonster& m = place<RemoteMonster>(slime(species));
    const auto* bar = m.get_node_as<Visual>("HPBarBackground");
    ASSERT_NE(bar, nullptr);
    const Vector2 at = m.global_position();
    const Rect2 area = m.click_area().world_rect();
    // The bar's y is negative, above the centre. Adding its height gives its lower edge, which is
    // where the body begins.
    EXPECT_TRUE(area.contains(at + Vector2{0, bar->position().y + RemoteMonster::HP_BAR_HEIGHT}))
        << "the top of the body";
    // 15 is one unit inside the half tile of 16, so the result does not hang on how the rectangle
    // treats its own edge.
    EXPECT_TRUE(area.contains(at + Vector2{0, 15})) << "the foot of the tile";
    EXPECT_TRUE(area.contains(at + Vector2{-15, 0}) && area.contains(at + Vector2{15, 0}))
        << "the width of the tile";
    // The area must end close to the bar, or it would take clicks meant for the tile above.
    EXPECT_FALSE(area.contains(at + Vector2{0, bar->position().y - 4})) << "above the bar";
  }
}

// A step that starts with another waiting takes half its time. The first starts at once with an
// empty queue and takes 0.5 s, the second has the third behind it and takes 0.25 s, and the last
// takes 0.5 s again. They end at 0.5, 0.75 and 1.25 s, and the runs stop just after each, at 0.52,
// 0.79 and 1.34 s.
TEST_F(RemoteMonsterTest, BacklogStepsAndTheirClips) {
  RemoteMonster& m = place<RemoteMonster>(slime());
  Vector2 start = m.position();
  m.move_to(step(start + Vector2{32, 0}, 0.5));
  m.move_to(step(start + Vector2{64, 0}, 0.5));
  m.move_to(step(start + Vector2{64, 32}, 0.5));
  EXPECT_DOUBLE_EQ(m.steps().running_seconds(), 0.5);
  EXPECT_EQ(m.sprite().clip(), "Walk_Right");
  run(0.52);
  EXPECT_DOUBLE_EQ(m.steps().running_seconds(), 0.25);
  run(0.27);
  EXPECT_DOUBLE_EQ(m.steps().running_seconds(), 0.5);
  EXPECT_EQ(m.sprite().clip(), "Walk_Down");
  run(0.55);
  EXPECT_EQ(m.position(), (start + Vector2{64, 32}));
  EXPECT_EQ(m.sprite().clip(), "idle");

  // Left plays the right walk mirrored; a nudge of 0.3 sideways keeps the mirroring.
  m.move_to(step(m.position() + Vector2{-32, 0}, 0.1));
  EXPECT_TRUE(m.sprite().flip_h());
  run(0.15);
  m.move_to(step(m.position() + Vector2{0.3f, 0}, 0.1));
  EXPECT_EQ(m.sprite().clip(), "Walk_Right");
  EXPECT_TRUE(m.sprite().flip_h());
  run(0.15);
  m.move_to({{"position", m.position() + Vector2{0, -32}}}); // no duration: a tenth
  EXPECT_DOUBLE_EQ(m.steps().running_seconds(), 0.1);
  EXPECT_EQ(m.sprite().clip(), "Walk_Up");
  // Walking up clears the mirroring that the step to the left had set.
  EXPECT_FALSE(m.sprite().flip_h());
}

TEST_F(RemoteMonsterTest, ACulledMonsterMovesAndResumesItsClipAfter) {
  RemoteMonster& m = place<RemoteMonster>(slime());
  m.move_to(step(m.position() + Vector2{32, 0}, 0.2));
  ASSERT_EQ(m.sprite().clip(), "Walk_Right");
  EXPECT_TRUE(m.set_culled(true));
  // Noted to show that the animation stands still while culled, although the position goes on
  // changing.
  int frame = m.sprite().frame();
  // No frame has run since move_to, so the position is still the start of the step.
  Vector2 target = m.position() + Vector2{32, 0};
  run(0.5);
  EXPECT_EQ(m.position(), target);            // it walked all the way
  EXPECT_EQ(m.sprite().clip(), "Walk_Right"); // the idle of the arrival was skipped
  EXPECT_EQ(m.sprite().frame(), frame);
  m.set_culled(false);
  EXPECT_TRUE(m.sprite().is_playing());
  // The clip held since the culling is played again, even though the walk ended in the meantime.
  EXPECT_EQ(m.sprite().clip(), "Walk_Right");
}

TEST_F(RemoteMonsterTest, DamageShowsYellowNumbersAndAShortFlash) {
  RemoteMonster& m = place<RemoteMonster>(slime());
  m.set_hp(18, 30);
  std::vector<Label*> twelve = floating("12");
  ASSERT_EQ(twelve.size(), 1u);
  EXPECT_EQ(twelve[0]->modulate(), (Color{1, 1, 0, 1}));
  EXPECT_FLOAT_EQ(m.bar_fill().position().x, 0);
  // The fill starts 12 units left of the centre, half the full bar of 24, so a loss shortens it
  // from the right.
  EXPECT_NEAR(m.bar_fill().global_position().x, m.position().x - 12, 0.01f);
  EXPECT_GT(m.sprite().modulate().r, 1.5f);
  run(0.1);
  // The flash is still on after 0.1 s and gone by 0.2 s.
  EXPECT_GT(m.sprite().modulate().r, 1.5f);
  run(0.1);
  EXPECT_EQ(m.sprite().modulate(), (Color{1, 1, 1, 1}));

  struct Case {
    const char* what;
    double hp, max_hp;
    float width;
  } cases[] = {
      {"a rise only widens the bar", 25, 30, 20.0f},
      {"above the maximum is a full bar", 40, 30, 24.0f},
      {"a maximum of 0 is an empty bar", 0, 0, 0.0f},
  };
  // The widths are 24 * 25 / 30 = 20, then 24 because the share is capped at 1, then 0 because a
  // maximum of 0 must not be divided by.
  for (const Case& c : cases) {
    RemoteMonster& other = place<RemoteMonster>(slime("slime", 18, 30));
    EXPECT_TRUE(floating("0").empty() && floating("Miss").empty()) << "set-up shows no damage";
    // Counted after the monster is placed, so a difference can come only from set_hp.
    std::size_t labels_before = floor->child_count();
    other.set_hp(c.hp, c.max_hp);
    EXPECT_FLOAT_EQ(other.bar_width(), c.width) << c.what;
    // Each monster starts at 18, so the rows with 25 and 40 are rises and must show neither number
    // nor flash. The row with 0 is a real loss and skips these checks.
    if (c.hp >= 18) {
      EXPECT_EQ(floor->child_count(), labels_before) << c.what << ": no number";
      EXPECT_EQ(other.sprite().modulate(), (Color{1, 1, 1, 1})) << c.what << ": no flash";
    }
  }
}

TEST_F(RemoteMonsterTest, TheAlertShowsOnAChangeToChasingForAWhile) {
  RemoteMonster& m = place<RemoteMonster>(slime());
  auto alerts = [&] {
    int n = 0;
    // Searching back from position 0 matches a prefix only, so a second alert with a suffix to its
    // name would be counted too. Nodes queued for deletion are left out, as they may still be
    // listed as children.
    for (const auto& c : m.children())
      n += c->name().rfind("DetectionAlert", 0) == 0 && !c->is_queued_for_deletion();
    return n;
  };
  m.set_combat_indicator(true);
  EXPECT_TRUE(m.in_combat());
  EXPECT_EQ(alerts(), 1);
  auto* alert = m.get_node_as<Label>("DetectionAlert");
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->text(), "!");
  EXPECT_EQ(alert->position(), (Vector2{-4, -34}));
  m.set_combat_indicator(true); // the same value again shows nothing new
  EXPECT_EQ(alerts(), 1);
  // The alert is still there after 1.1 s and gone by 1.3 s.
  run(1.1);
  EXPECT_EQ(alerts(), 1);
  run(0.2);
  EXPECT_EQ(alerts(), 0);
  m.set_combat_indicator(false);
  EXPECT_FALSE(m.in_combat());
}

TEST_F(RemoteMonsterTest, TheLungeFollowsTheFacingAndReturns) {
  RemoteMonster& m = place<RemoteMonster>(slime());
  m.play_attack();
  EXPECT_EQ(m.sprite().clip(), "attack");
  run(0.1);
  // The lunge shifts the sprite inside the puppet and leaves the puppet on its tile: 6 units out
  // at 0.1 s, back at 0 by 0.22 s.
  EXPECT_NEAR(m.sprite().position().x, 6, 0.2f);
  run(0.12);
  EXPECT_EQ(m.sprite().position(), (Vector2{0, 0}));
  run(0.5);
  EXPECT_EQ(m.sprite().clip(), "idle"); // after the attack clip ends

  // Setting the flip directly turns the monster left without a walk, and the same lunge then goes
  // to -6.
  m.sprite().set_flip_h(true);
  m.play_attack();
  run(0.1);
  EXPECT_NEAR(m.sprite().position().x, -6, 0.2f);
}

TEST_F(RemoteMonsterTest, DeathReleasesTheTargetPlaysDieAndFadesOut) {
  RemoteMonster& m = place<RemoteMonster>(slime());
  // A weak pointer does not keep the monster alive, so it can tell when the scene has let go of
  // it.
  std::weak_ptr<Node> alive = m.weak_from_this();
  TargetRegistry::claim_target(m);
  m.move_to(step(m.position() + Vector2{32, 0}, 1.0));
  // A quarter of the one-second step, which leaves the monster between two tiles when it dies.
  run(0.25);
  Vector2 at = m.position();
  EXPECT_TRUE(m.play_death());
  EXPECT_EQ(TargetRegistry::current(), nullptr);
  EXPECT_EQ(m.sprite().clip(), "die");
  run(0.5);
  // Another 0.5 s would have carried it about 16 units further if the step had not been dropped.
  EXPECT_EQ(m.position(), at); // the step stopped
  run(1.2);
  EXPECT_TRUE(alive.expired());
}

TEST_F(RemoteMonsterTest, WithoutADieClipItIsGoneAfterSevenTenths) {
  RemoteMonster& m = place<RemoteMonster>(slime());
  m.sprite().set_frames(nullptr); // frames without a "die" clip
  std::weak_ptr<Node> alive = m.weak_from_this();
  m.play_death();
  // At 0.45 s the monster is about half faded, and by 0.75 s it has been freed.
  run(0.45);
  ASSERT_FALSE(alive.expired());
  EXPECT_NEAR(m.modulate().a, 0.5f, 0.06f);
  run(0.3);
  EXPECT_TRUE(alive.expired());
}

TEST_F(RemoteMonsterTest, TargetAndChaseSquaresScaleWithTheSpecies) {
  // Mid grey differs from both black and red, so a sample shows at once whether a square is drawn
  // there.
  screen->clear_color = {0.5f, 0.5f, 0.5f, 1};
  auto& cam = floor->add<Camera>("Camera");
  RemoteMonster& boss = place<RemoteMonster>(slime("slime_boss"));
  cam.set_position(boss.position());
  // The body, the bar and later the alert are hidden so that none of them covers a sampled pixel.
  boss.sprite().hide();
  boss.get_node_as<Visual>("HPBarBackground")->hide();
  boss.set_combat_indicator(true);
  boss.get_node_as<Visual>("DetectionAlert")->hide();
  boss.mark_target_indicator();
  screen->draw();
  // Centred at the canvas centre (160, 90): the black square of side 44.8 inside, the red one
  // of side 38.4 drawn over it.
  Color black_edge = screen->pixel_at(160 - 22, 90);
  // At size 1.6 the half sides are 14 * 1.6 = 22.4 for black and 12 * 1.6 = 19.2 for red, so 22
  // and 19 pixels left of the centre fall on the edges.
  Color red_edge = screen->pixel_at(160 - 19, 90);
  EXPECT_LT(black_edge.r + black_edge.g, 0.1f);
  EXPECT_GT(red_edge.r, 0.9f);
  EXPECT_LT(red_edge.g, 0.1f);
  EXPECT_NEAR(screen->pixel_at(160 - 15, 90).r, 0.5f, 0.02f); // unfilled
  boss.clear_target_indicator();
  boss.set_combat_indicator(false);
  screen->draw();
  // Both samples are grey again, so each square goes away with its own call.
  EXPECT_NEAR(screen->pixel_at(160 - 19, 90).r, 0.5f, 0.02f);
  EXPECT_NEAR(screen->pixel_at(160 - 22, 90).r, 0.5f, 0.02f);
}

} // namespace
} // namespace kasdor
