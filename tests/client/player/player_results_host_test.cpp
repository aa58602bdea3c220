// The local player against a real all-in-one host on 127.0.0.1: a deposit at the banker, and
// a one-hit-point character killed by a slime, black, told, and faded back in at the respawn.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "client/entities/remote_monster.hpp"
#include "client/entities/remote_npc.hpp"
#include "client/managers/gold_wallet.hpp"
#include "client/managers/map_manager.hpp"
#include "client/managers/stats_manager.hpp"
#include "client/player/death_screen.hpp"
#include "client/player/player_results_component.hpp"
#include "client/player/player_scene.hpp"
#include "client/player/targeting_manager.hpp"
#include "client/scenes/training_portal_area.hpp"
#include "client/ui/npc/bank_panel.hpp"
#include "client/ui/npc/npc_panels_component.hpp"
#include "client/ui/npc/quest_panel.hpp"
#include "client/ui/npc/training_panel.hpp"
#include "client/ui/npc/vocation_panel.hpp"
#include "client/world/world_sync.hpp"
#include "engine/button.hpp"
#include "engine/panel.hpp"
#include "platform/rng.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/world.hpp"
#include "shared/data/npc_data.hpp"
#include "shared/systems/stat_calculator.hpp"
#include "tests/support/character_in_world.hpp"

namespace kasdor {
namespace {

// Runs the client's panels, fights and death against a real server world, so every changed
// balance, quest or position here has made the round trip. Each test enters a character prepared
// on the server side, acts through clicks, typed text or emitted signals, and then waits with
// `f.until` or `f.frames_until` for the answer to show. What is checked without a wait has to be
// there already or be decided by the client alone. The random source is seeded for the length of a
// test and handed back in TearDown.
class PlayerResultsHostTest : public testing::CharacterInWorld {
protected:
  // The seed goes in before the base starts the world, so that rolls made during that start are
  // repeatable too.
  void SetUp() override {
    // The same rolls every run: which slime comes, what it hits for.
    Rng::install(std::make_unique<SeededRngSource>(20261231));
    CharacterInWorld::SetUp();
  }

  // A new character, changed as the test needs before it enters, in the world on its floor.
  void enter(const std::string& name, const std::function<void(PlayerEntity&)>& prepare,
             std::optional<Vector2> at = std::nullopt) {
    // A failed ASSERT leaves only this helper; the failure is recorded, but the calling test goes
    // on to its next line.
    ASSERT_TRUE(CharacterInWorld::enter(name, prepare, at));
  }

  // Compares squared distances, which order the same as real ones without a root: offsets (3, 4)
  // and (0, 6) give 25 and 36, so the first wins. Null when there is no world view or no monster
  // in it.
  RemoteMonster* nearest_monster(const PlayerScene& scene) const {
    RemoteMonster* best = nullptr;
    float best_d = 0;
    WorldSync* view = world.world_view();
    if (!view)
      return nullptr;
    for (const auto& [id, p] : view->puppets) {
      // The puppets are of mixed kinds; whatever is not a monster fails the cast and is skipped.
      auto* m = dynamic_cast<RemoteMonster*>(p.get());
      if (!m)
        continue;
      const Vector2 d = m->global_position() - scene.global_position();
      const float dd = d.x * d.x + d.y * d.y;
      if (!best || dd < best_d) {
        best = m;
        best_d = dd;
      }
    }
    return best;
  }
  // An expired pointer is not the only sign of a lost target: a node can still be held by someone
  // after it was freed or queued for deletion, and must not keep the fight waiting.
  static bool live_target(const PlayerScene& scene) {
    std::shared_ptr<Node> t = scene.target_mob.lock();
    return t && !t->is_freed() && !t->is_queued_for_deletion();
  }
  NpcPanels& panels() { return *player()->find_component<NpcPanelsComponent>()->panels(); }
  // Clicks the first NPC of that kind once its puppet is there.
  void click_npc(NpcData::NpcType type) { ASSERT_TRUE(CharacterInWorld::click_npc(type)); }

  // The seeded source would otherwise stay installed for whatever test runs next in the same
  // process.
  void TearDown() override { Rng::reset_to_os_seed(); }

  // Chases the nearest monster and fights it until `done`, as a click on it with chase mode on
  // does; false when `done` did not come within the frames.
  bool fight_until(PlayerScene& scene, const std::function<bool()>& done, int max_frames) {
    // Pressed only while chase mode is off, so calling this with the mode already on does not
    // press the button again.
    if (!scene.chase_mode)
      scene._on_chase_mode_button_pressed();
    int frame = 0;
    return f.frames_until(
        [&] {
          // Asked before a target is chosen, so that no new fight starts in the frame in which the
          // goal is reached.
          if (done())
            return true;
          // The count goes up on each unfinished frame, as it stands first in the condition. A new
          // target is looked for on frames 1, 61, 121 and so on, and only when the old one is
          // gone; this leaves the chase time to work between choices.
          if (++frame % 60 == 1 && !live_target(scene))
            if (RemoteMonster* monster = nearest_monster(scene))
              scene.targeting_manager->target_selected.emit(*monster);
          return false;
        },
        max_frames);
  }
};

TEST_F(PlayerResultsHostTest, ADepositAtTheBankerMovesTheGoldAndRefusesWhatIsNoAmount) {
  enter("Banker", [](PlayerEntity& p) {
    p.gold = 120;
    p.bank_gold = 0;
  });
  PlayerScene& scene = *player();
  // `bank_gold` on the own character is the gold in hand; what lies in the bank is
  // `bank_bank_gold`. On the server's entity `gold` and `bank_gold` are those two.
  EXPECT_EQ(scene.own_character().bank_gold(), 120);
  NpcPanels& panels = *scene.find_component<NpcPanelsComponent>()->panels();
  click_npc(NpcData::NpcType::BANK);
  BankPanel& bank = *panels.bank_panel();
  ASSERT_TRUE(bank.visible());
  EXPECT_EQ(bank.gold_label->text(), "Gold in hand: 120");

  // Neither a word nor a negative number is an amount. The message is checked with no wait, so the
  // panel has to refuse both by itself.
  for (const char* typed : {"fifty", "-5"}) {
    bank.amount_input->set_text(typed);
    panels.on_bank_deposit_pressed();
    EXPECT_EQ(bank.message_label->text(), "Invalid amount.");
  }
  bank.amount_input->set_text("50");
  panels.on_bank_deposit_pressed();
  // From here the server decides, so the test waits for its answer. 50 of the 120 move, which
  // leaves 70 in hand and 50 in the bank.
  ASSERT_TRUE(f.until([&] { return bank.message_label->text() == "OK."; }))
      << bank.message_label->text();
  EXPECT_EQ(scene.own_character().bank_gold(), 70);
  EXPECT_EQ(scene.own_character().bank_bank_gold(), 50);
  EXPECT_EQ(bank.gold_label->text(), "Gold in hand: 70");
  EXPECT_EQ(bank.bank_gold_label->text(), "Gold in bank: 50");

  // More than the bank holds: the server's refusal in the panel's words.
  bank.amount_input->set_text("500");
  panels.on_bank_withdraw_pressed();
  ASSERT_TRUE(f.until([&] { return bank.message_label->text() == "Not enough gold in bank."; }));
  // A refused withdrawal must leave the balance as the deposit made it.
  EXPECT_EQ(scene.own_character().bank_bank_gold(), 50);
}

TEST_F(PlayerResultsHostTest, AOneHitPointCharacterKilledByASlimeFadesBackInAtTheRespawn) {
  // On the northern slimes' spawn, outside the town's protection.
  enter(
      "Doomed", [](PlayerEntity& p) { p.hp = 1; }, Vector2{-240, -656});
  PlayerScene& scene = *player();
  // Makes sure the single hit point survived entering the world; with more, the first hit need not
  // be fatal.
  ASSERT_EQ(scene.stats_manager->hp(), 1.0);
  PlayerResultsComponent& results = *scene.find_component<PlayerResultsComponent>();

  // The character picks a fight; the slime's first hit is fatal.
  ASSERT_TRUE(fight_until(
      scene, [&] { return scene._is_dying; }, 60 * 120))
      << "no fatal hit";
  DeathScreen& death = *results.death_screen();
  ASSERT_NE(death.layer(), nullptr);
  EXPECT_EQ(death.layer()->number(), 50);
  // These frames have to cover the rest of the fade, the request, the server's answer and the
  // placement, as the text comes after all of them.
  ASSERT_TRUE(f.frames_until([&] { return death.text_label() != nullptr; }, 600));
  // The black must still be opaque under the text, so the move to the respawn is not seen.
  EXPECT_EQ(death.black()->modulate().a, 1.0f);
  // Two lines mean that no level was lost; a lost level would add a third.
  EXPECT_EQ(death.text_label()->lines().size(), 2u) << death.text_label()->text();
  // Only the start is compared, since the amount lost is worked out by the server.
  EXPECT_EQ(death.text_label()->text().rfind("You Died.\nDue to that you lose ", 0), 0u);
  ASSERT_NE(death.continue_button(), nullptr);
  EXPECT_EQ(death.continue_button()->text(), "Continue");
  // The respawn: the centre of tile (0, 0) of the default floor, at full health.
  EXPECT_EQ(scene.position(), (Vector2{16, 16}));
  EXPECT_EQ(scene.stats_manager->hp(), scene.stats_manager->max_hp());

  death.continue_button()->pressed.emit();
  ASSERT_TRUE(f.until([&] { return !scene._is_dying; }));
  // Dying can end slightly before the layer has left the tree, so two more frames pass before it
  // is looked for.
  f.frames(2);
  EXPECT_EQ(death.layer(), nullptr);
  EXPECT_EQ(world.maps->current_map_id, "overworld");
}

TEST_F(PlayerResultsHostTest, KillingASlimeAdoptsTheExperienceAndFloatsTheGain) {
  // Strong enough to outlast the group of slimes that answers.
  enter(
      "Slayer",
      [](PlayerEntity& p) {
        // The order counts: the level feeds the recalculation, which renews `max_hp`, and only
        // then can `hp` be filled up to it.
        p.level = 25;
        StatCalculator::recalculate(p);
        p.hp = p.max_hp;
      },
      Vector2{-240, -656});
  PlayerScene& scene = *player();
  const double xp_before = scene.stats_manager->xp();
  const std::int64_t level_before = scene.stats_manager->level();
  std::optional<Dictionary> kill;
  std::map<std::string, int> refusals;
  // Listens to the raw attack results next to the scene's own handling. The first part notes a
  // kill, the second counts refusals by reason, which are printed if no kill comes in time.
  world.session->client->attack_result_received.connect([&](const Dictionary& r) {
    if (r.get("died") == Variant(true))
      kill = r;
    if (r.get("ok") != Variant(true))
      ++refusals[r.get("reason").to_string()];
  });
  ASSERT_TRUE(fight_until(
      scene, [&] { return kill.has_value(); }, 60 * 90))
      << "no kill; refusals: " <<
      [&] {
        std::string out;
        for (const auto& [reason, n] : refusals)
          out += reason + " x" + std::to_string(n) + " ";
        return out;
      }()
      << " hp " << scene.stats_manager->hp();
  // Read from the server's own message, so the label is compared with the gain that was really
  // granted.
  const double gained = kill->get("xp_gained").to_real(0);
  ASSERT_GT(gained, 0.0);
  char text[32];
  // Rounded to the nearest whole number, so a gain of 12.6 is looked for as "+13 XP".
  std::snprintf(text, sizeof text, "+%lld XP", static_cast<long long>(std::llround(gained)));
  bool floating = false;
  // Searched with no frame in between, as a floating text is not expected to stay.
  for (Node* n : world.screen->all_nodes())
    if (auto* l = dynamic_cast<Label*>(n); l && l->text() == text && l->is_visible_in_tree())
      floating = true;
  EXPECT_TRUE(floating) << text;
  // A level-up can leave the experience count lower than before, so a higher level is accepted as
  // proof of the gain as well.
  EXPECT_TRUE(scene.stats_manager->xp() > xp_before || scene.stats_manager->level() > level_before);
  EXPECT_GT(scene.gold_wallet->session_xp(), 0.0);
}

TEST_F(PlayerResultsHostTest, TheCaptainOffersTwoQuestsAndAnAcceptedOneIsTracked) {
  enter("Recruit", [](PlayerEntity&) {});
  click_npc(NpcData::NpcType::QUEST);
  QuestPanel& quests = *panels().quest_panel();
  // The offers come with the server's answer to the click, so the buttons mean nothing until both
  // quests are in.
  ASSERT_TRUE(f.until([&] { return panels().quest_panel_quests().size() == 2; }));
  EXPECT_TRUE(quests.quest1_button->visible());
  EXPECT_TRUE(quests.quest2_button->visible());
  EXPECT_EQ(quests.quest1_button->text(), "Accept");
  // Looks for progress that starts at zero and leaves the required count open, so a change in the
  // quest's data does not break the test.
  EXPECT_NE(quests.quest1_label->text().find(": 0/"), std::string::npos)
      << quests.quest1_label->text();
  quests.quest1_button->pressed.emit();
  // The button's text changes only once the acceptance is confirmed, which makes it the thing to
  // wait for.
  ASSERT_TRUE(f.until([&] { return quests.quest1_button->text() == "In progress"; }));
  EXPECT_EQ(quests.message_label->text(), "OK.");
  EXPECT_EQ(player()->own_character().active_quests().size(), 1u);
}

TEST_F(PlayerResultsHostTest, TheVocationMasterChangesTheVocationAndTheLineFollows) {
  enter("Learner", [](PlayerEntity&) {});
  click_npc(NpcData::NpcType::TRAINER);
  VocationPanel& v = *panels().vocation_panel();
  // Checked right after the click: a new character is a Knight, and the line must say so before
  // anything is chosen.
  EXPECT_EQ(v.current_vocation_label->text(), "Current vocation: Knight");
  v.sorcerer_button->pressed.emit();
  ASSERT_TRUE(
      f.until([&] { return v.current_vocation_label->text() == "Current vocation: Sorcerer"; }));
  EXPECT_EQ(v.message_label->text(), "Vocation changed.");
  // The label and the stats are separate holders of the vocation and have to agree; 3 is the
  // number for Sorcerer.
  EXPECT_EQ(player()->stats_manager->current_vocation(), 3);
}

TEST_F(PlayerResultsHostTest, TrainingHoursAreBoughtWithinLimitsAndThePortalLeadsToTheRoom) {
  // Exactly the price of 24 hours, 100,000 gold each, so the purchase below must end at 0 gold.
  enter("Trainee", [](PlayerEntity& p) { p.gold = 2'400'000; });
  click_npc(NpcData::NpcType::TRAINING_HOURS);
  TrainingPanel& t = *panels().training_panel();
  // One step outside the range at each end, 1 to 24; both are refused at once, without waiting for
  // the server.
  for (const char* typed : {"0", "25"}) {
    t.hours_input->set_text(typed);
    panels().on_training_buy_pressed();
    EXPECT_EQ(t.message_label->text(), "You can buy between 1 and 24 hours.");
  }
  t.hours_input->set_text("24");
  panels().on_training_buy_pressed();
  // The credit is kept in seconds: 24 * 3600 = 86400.
  ASSERT_TRUE(f.until([&] { return player()->own_character().training_seconds() == 24 * 3600; }))
      << t.message_label->text();
  EXPECT_EQ(t.message_label->text(),
            "You purchased 24 training hours.\n\nRemaining training time:\n24 hour(s).");
  EXPECT_EQ(player()->own_character().bank_gold(), 0);

  TrainingPortalArea* entrance = nullptr;
  // The group can hold portals that are not entrances too, so the flag decides and not the group
  // alone.
  for (Node* n : world.screen->nodes_in_group("training_portals"))
    if (auto* p = dynamic_cast<TrainingPortalArea*>(n); p && p->is_entrance())
      entrance = p;
  ASSERT_NE(entrance, nullptr);
  // Hands the portal straight to the panels in place of a click on it. The hours are bought before
  // this, so the character arrives with training time in credit.
  panels().on_portal_selected(entrance);
  ASSERT_TRUE(f.until([&] { return world.maps->current_map_id == "training_area"; }));
}

} // namespace
} // namespace kasdor
