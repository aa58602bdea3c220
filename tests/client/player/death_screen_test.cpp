// The death sequence: the black layer, one respawn request, the placement (same floor, another
// floor, a busy or failing switch), the two or three lines, "Continue" and the fade back.

#include <gtest/gtest.h>

#include "client/player/death_screen.hpp"
#include "engine/button.hpp"
#include "engine/panel.hpp"
#include "tests/client/player/player_results_fixture.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using testing::PlayerResultsTest;

// Plays one death from the fatal hit to the fade back, with the test standing in for both the
// server and the floor switcher. A delivered monster hit starts the sequence, stepping past the
// fade lets the respawn request go out, and a delivered RESPAWN_RESULT places the player and
// brings up the text and the button. The helpers must run in that order, as the button exists only
// after the answer. What the sequence did is read from the records of the fake walker, switcher
// and link.
class DeathScreenTest : public PlayerResultsTest {
protected:
  DeathScreen& death() { return *results->death_screen(); }
  void fatal_hit() {
    deliver(P::MONSTER_ATTACK_RESULT,
            {{"monster_id", 5}, {"damage", 100}, {"player_hp", 0.0}, {"player_max_hp", 100.0}});
  }
  // Past the fade to black: the respawn has been asked for.
  void fade_to_black() { step_seconds(DeathScreen::FADE_IN_SEC + 0.1); }
  // The levels always read 5 and then 4, even with `de_leveled` false, so the text has to go by
  // the flag and not by comparing the two levels.
  Dictionary respawn(const std::string& map_id, Vector2 at, bool de_leveled = false) {
    return {{"ok", true},       {"new_xp", 10.0},       {"new_max_xp", 100.0},
            {"new_level", 4},   {"xp_lost", 42},        {"de_leveled", de_leveled},
            {"old_level", 5},   {"map_id", map_id},     {"position", at},
            {"items", Array{}}, {"scene_path", "maps/"}};
  }
  void press_continue_and_fade_back() {
    ASSERT_NE(death().continue_button(), nullptr);
    death().continue_button()->pressed.emit();
    step_seconds(DeathScreen::BLACK_FADE_OUT_SEC + 0.1);
  }
};

TEST_F(DeathScreenTest, AFatalHitBlacksOutAsksOnceAndASecondHitStartsNothing) {
  fatal_hit();
  EXPECT_TRUE(scene->_is_dying);
  EXPECT_EQ(walker->locks, 1);
  ASSERT_NE(death().layer(), nullptr);
  EXPECT_EQ(death().layer()->number(), DeathScreen::LAYER_NUMBER);
  EXPECT_EQ(death().black()->modulate().a, 0.0f);
  // With a linear fade, 45 frames at 60 a second land in the 0.3 to 0.7 band for a FADE_IN_SEC
  // between about 1.1 and 2.5.
  step_seconds(0.75);
  fatal_hit(); // while the screen fades in
  // Read straight after the second hit, with no frame between: a restarted fade would show 0 here.
  EXPECT_GT(death().black()->modulate().a, 0.3f);
  EXPECT_LT(death().black()->modulate().a, 0.7f);
  EXPECT_TRUE(sent(P::RESPAWN_REQUEST).empty());
  fade_to_black();
  EXPECT_EQ(death().black()->modulate().a, 1.0f);
  EXPECT_EQ(sent(P::RESPAWN_REQUEST).size(), 1u);
  EXPECT_EQ(walker->locks, 1);
  int layers = 0;
  // Matched by prefix, so a second layer is counted even if its name carries a suffix.
  for (const auto& c : scene->children())
    layers += dynamic_cast<Layer*>(c.get()) && c->name().rfind("DeathLayer", 0) == 0;
  EXPECT_EQ(layers, 1);
}

TEST_F(DeathScreenTest, ARespawnOnTheShownFloorSnapsInPlaceThenTwoLinesAndContinue) {
  fatal_hit();
  fade_to_black();
  EXPECT_EQ(death().text_label(), nullptr);
  Array backpack{Dictionary{{"name", "Small Health Potion"}, {"quantity", 1}}};
  Dictionary r = respawn("overworld", {16, 16});
  r.set("items", backpack);
  deliver(P::RESPAWN_RESULT, r);
  // The fake switcher already shows "overworld", so the answer needs a snap and no transition.
  EXPECT_TRUE(floors->transitions.empty());
  EXPECT_EQ(walker->snaps, (std::vector<Vector2>{{16, 16}}));
  EXPECT_DOUBLE_EQ(scene->stats_manager->xp(), 10.0);
  // The payload carries no hit points; full health comes from the handling of the respawn itself.
  EXPECT_DOUBLE_EQ(scene->stats_manager->hp(), scene->stats_manager->max_hp());
  EXPECT_EQ(scene->inventory_manager->items(), backpack);
  EXPECT_EQ(inventory_changes, 1);
  ASSERT_NE(death().text_label(), nullptr);
  EXPECT_EQ(death().text_label()->text(), "You Died.\nDue to that you lose 42 experience.");

  press_continue_and_fade_back();
  screen->step();
  EXPECT_EQ(death().layer(), nullptr);
  EXPECT_FALSE(scene->_is_dying);
  EXPECT_EQ(walker->unlocks, 1);
  // A later death runs again.
  fatal_hit();
  EXPECT_TRUE(scene->_is_dying);
}

TEST_F(DeathScreenTest, ADeLevellingDeathTellsBothLevels) {
  EXPECT_EQ(DeathScreen::text_for(respawn("overworld", {}, true)),
            "You Died.\nDue to that you lose 42 experience.\n"
            "You downgraded from level 5 to level 4.");
  // An empty answer still gives a text: the loss reads as 0 and the level line is left out.
  EXPECT_EQ(DeathScreen::text_for({}), "You Died.\nDue to that you lose 0 experience.");
}

TEST_F(DeathScreenTest, TheTextAndButtonAreCentredWithTheButtonUnderTheText) {
  fatal_hit();
  fade_to_black();
  deliver(P::RESPAWN_RESULT, respawn("overworld", {16, 16}, true));
  screen->step();
  Label& text = *death().text_label();
  Button& button = *death().continue_button();
  const Vector2 view = screen->canvas_size();
  // On a canvas 320 units wide this asks for a label of at least 256, which leaves long lines room
  // before they wrap.
  EXPECT_GE(text.size().x, view.x * 0.8f);
  EXPECT_NEAR(text.rect().x + text.size().x / 2, view.x / 2, 0.5f);
  EXPECT_NEAR(button.rect().x + button.size().x / 2, view.x / 2, 0.5f);
  EXPECT_GE(button.size().x, 80.0f);
  EXPECT_GE(button.size().y, 40.0f);
  EXPECT_NEAR(button.rect().y, text.rect().y + text.size().y + 20, 0.5f);
  EXPECT_LE(button.rect().y + button.size().y, view.y);
  EXPECT_EQ(text.lines().size(), 3u);
}

TEST_F(DeathScreenTest, ARespawnOnAnotherFloorSwitchesBeforeTheTextShows) {
  fatal_hit();
  fade_to_black();
  // Set before the answer arrives, so that the "overworld" in the payload differs from the floor
  // on show.
  floors->map_id = "underground";
  deliver(P::RESPAWN_RESULT, respawn("overworld", {16, 16}));
  ASSERT_EQ(floors->transitions.size(), 1u);
  EXPECT_EQ(floors->transitions[0], std::make_pair(std::string("overworld"), Vector2{16, 16}));
  // The fake only records the request, so the text must stay away until the test itself announces
  // the loaded floor.
  screen->step_frames(5);
  EXPECT_EQ(death().text_label(), nullptr);
  floors->loaded.emit("overworld");
  screen->step_frames(2);
  ASSERT_NE(death().text_label(), nullptr);
  EXPECT_TRUE(walker->snaps.empty()); // the switch placed the player
  // Both listeners must be gone by now, or a later, ordinary floor change would call into a
  // finished sequence.
  EXPECT_EQ(floors->loaded.connection_count(), 0u);
  EXPECT_EQ(floors->aborted.connection_count(), 0u);
}

TEST_F(DeathScreenTest, ABusySwitcherIsWaitedForBeforeTheFloorIsAskedFor) {
  fatal_hit();
  fade_to_black();
  floors->map_id = "underground";
  floors->idle = false;
  deliver(P::RESPAWN_RESULT, respawn("overworld", {16, 16}));
  screen->step_frames(30);
  EXPECT_TRUE(floors->transitions.empty());
  // Nothing is announced when the switcher turns idle; the sequence has to notice it by asking
  // again within two frames.
  floors->idle = true;
  screen->step_frames(2);
  EXPECT_EQ(floors->transitions.size(), 1u);
}

TEST_F(DeathScreenTest, AnAbortedOrSilentSwitchStillEndsTheBlackOnTheShownFloor) {
  struct Row {
    const char* name;
    bool abort; // else the switcher never answers
  };
  const Row rows[] = {{"aborted", true}, {"never answered", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The walker is shared by both rows, so the snap of the first would otherwise be counted in
    // the second.
    walker->snaps.clear();
    fatal_hit();
    fade_to_black();
    floors->map_id = "underground";
    deliver(P::RESPAWN_RESULT, respawn("overworld", {16, 16}));
    if (row.abort) {
      floors->aborted.emit("overworld");
      screen->step_frames(2);
    } else {
      // Ten frames short of the limit the wait is still on; the 12 frames below end two past it.
      screen->step_frames(DeathScreen::FLOOR_SWITCH_LIMIT_FRAMES - 10);
      EXPECT_EQ(death().text_label(), nullptr);
      screen->step_frames(12);
    }
    ASSERT_NE(death().text_label(), nullptr);
    // The floor never changed, yet the player is still put at the position from the answer.
    EXPECT_EQ(walker->snaps, (std::vector<Vector2>{{16, 16}}));
    press_continue_and_fade_back();
    screen->step();
    EXPECT_FALSE(scene->_is_dying);
  }
}

TEST_F(DeathScreenTest, LeavingTheTreeEndsTheSequenceWithoutTouchingAnything) {
  fatal_hit();
  step_seconds(0.5);
  // The returned pointer keeps the scene alive outside the tree, so the two seconds below test a
  // detached scene and not a destroyed one.
  std::shared_ptr<Node> held = floor->remove_child(*scene);
  step_seconds(2);
  EXPECT_TRUE(sent(P::RESPAWN_REQUEST).empty());
  EXPECT_EQ(walker->unlocks, 0);
  // Drops both of the test's references to the scene, then runs a frame to show that nothing left
  // over still reaches for it.
  held.reset();
  scene.reset();
  screen->step();
}

TEST_F(DeathScreenTest, AMissingPositionFallsBackToWhereTheSceneFirstStood) {
  fatal_hit();
  fade_to_black();
  // No map is named either, and the snap is expected within the delivery itself, before another
  // frame.
  deliver(P::RESPAWN_RESULT, {{"ok", true}});
  EXPECT_EQ(walker->snaps, (std::vector<Vector2>{scene->initial_position}));
}

} // namespace
} // namespace kasdor
