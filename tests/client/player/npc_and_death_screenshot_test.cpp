// The NPC panels and the death screen as a player sees them, saved for a reviewer to
// screenshots/client_bank.png, client_dialogue.png, client_quest_giver.png, client_vocation.png,
// client_training.png and client_death.png in the build folder.

#include <gtest/gtest.h>

#include <filesystem>

#include "client/entities/remote_npc.hpp"
#include "client/player/death_screen.hpp"
#include "client/ui/npc/bank_panel.hpp"
#include "client/ui/npc/dialogue_panel.hpp"
#include "client/ui/npc/npc_panels.hpp"
#include "client/ui/npc/quest_panel.hpp"
#include "client/ui/npc/training_panel.hpp"
#include "client/ui/npc/vocation_panel.hpp"
#include "engine/button.hpp"
#include "shared/data/npc_data.hpp"
#include "tests/client/player/player_results_fixture.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;

// Brings each NPC panel and the death screen into a fixed state through scripted server answers,
// then saves the picture. A test opens a panel with a made-up NPC, may type and press as a player
// would, delivers the matching result and calls `save`. No server runs, so the numbers in an
// answer have to fit the balances given in SetUp for the picture to make sense.
class NpcAndDeathScreenshot : public testing::PlayerResultsTest {
protected:
  // Set here because the base SetUp reads both when it sizes the screen and builds the scene;
  // later would have no effect. Four pixels per unit give a picture of 1280 by 720.
  NpcAndDeathScreenshot() {
    pixels_per_unit = 4;
    with_hud = true;
  }
  void SetUp() override {
    // Has to come first: the grass needs the floor and the balances need the scene, and both are
    // made there.
    PlayerResultsTest::SetUp();
    lay_grass_floor();
    scene->own_character().set_bank_gold(1250);
    scene->own_character().set_bank_bank_gold(48000);
    screen->step();
  }
  NpcPanels& panels() { return *npc->panels(); }
  void open(NpcData::NpcType type) {
    auto n = std::make_shared<RemoteNpc>();
    n->setup({{"entity_id", 31}, {"npc_type", static_cast<std::int64_t>(type)}});
    held.push_back(n);
    // The panels get a bare pointer, which is why the NPC is first stored in `held`.
    panels().on_npc_selected(n.get());
  }
  void save(const char* file) {
    // Gives the last change two frames to be laid out and drawn before the picture is taken.
    screen->step_frames(2);
    auto png = std::filesystem::path(KASDOR_BINARY_DIR) / "screenshots" / file;
    std::filesystem::create_directories(png.parent_path());
    ASSERT_TRUE(screen->save_screenshot(png));
    EXPECT_TRUE(std::filesystem::exists(png));
  }
  std::vector<std::shared_ptr<Node>> held;
};

TEST_F(NpcAndDeathScreenshot, Bank) {
  open(NpcData::NpcType::BANK);
  panels().bank_panel()->amount_input->set_text("50");
  panels().on_bank_deposit_pressed();
  // The balances follow from SetUp and the 50 typed above: 1250 - 50 = 1200 in hand and 48000 + 50
  // = 48050 in the bank.
  deliver(P::NPC_INTERACT_RESULT, {{"success", true}, {"gold", 1200}, {"bank_gold", 48050}});
  EXPECT_EQ(panels().bank_panel()->message_label->text(), "OK.");
  save("client_bank.png");
}

TEST_F(NpcAndDeathScreenshot, Dialogue) {
  open(NpcData::NpcType::DIALOGUE);
  deliver(P::NPC_INTERACT_RESULT,
          {{"success", true},
           {"npc_name", "Captain Borel"},
           {"lines", Array{"Welcome to Kasdor, traveller.",
                           "The slimes by the river grow bolder every night."}}});
  save("client_dialogue.png");
}

TEST_F(NpcAndDeathScreenshot, QuestGiver) {
  open(NpcData::NpcType::QUEST);
  // Progress and objectives are parallel arrays with one entry each, so `done` 3 and `of` 10
  // describe the same objective.
  auto offer = [](const char* id, const char* name, std::int64_t state, std::int64_t done,
                  std::int64_t of) {
    return Dictionary{{"quest_id", id},
                      {"quest_name", name},
                      {"state", state},
                      {"progress", Array{done}},
                      {"objectives", Array{Dictionary{{"required_count", of}}}}};
  };
  deliver(P::NPC_INTERACT_RESULT,
          {{"success", true},
           {"quests", Array{offer("slimes", "Slime Hunt", 1, 3, 10),
                            offer("rats", "Rats in the Cellar", 2, 5, 5)}}});
  save("client_quest_giver.png");
}

TEST_F(NpcAndDeathScreenshot, VocationAndTraining) {
  open(NpcData::NpcType::TRAINER);
  // A refusal, so this picture shows the vocation panel together with its answer to a failed
  // request.
  deliver(P::NPC_INTERACT_RESULT, {{"success", false}, {"reason", "vocation_not_offered"}});
  save("client_vocation.png");
  open(NpcData::NpcType::TRAINING_HOURS);
  panels().training_panel()->hours_input->set_text("5");
  panels().on_training_buy_pressed();
  // 29000 seconds are 8 hours, 3 minutes and 20 seconds, so the remaining time shown is not a
  // whole number of hours.
  deliver(P::NPC_INTERACT_RESULT, {{"success", true}, {"gold", 0}, {"training_seconds", 29000}});
  save("client_training.png");
}

TEST_F(NpcAndDeathScreenshot, Death) {
  deliver(P::MONSTER_ATTACK_RESULT,
          {{"monster_id", 5}, {"damage", 100}, {"player_hp", 0.0}, {"player_max_hp", 100.0}});
  step_seconds(DeathScreen::FADE_IN_SEC + 0.1);
  // Names the floor already on show, so the player is placed without a switch and the text can
  // follow at once. With `de_leveled` set, the picture gets the longest text, three lines.
  deliver(P::RESPAWN_RESULT, {{"ok", true},
                              {"xp_lost", 420},
                              {"de_leveled", true},
                              {"old_level", 8},
                              {"new_level", 7},
                              {"map_id", "overworld"},
                              {"position", Vector2{16, 16}}});
  // Without this check a sequence that stalled would still save a picture, a plain black one.
  ASSERT_NE(results->death_screen()->continue_button(), nullptr);
  save("client_death.png");
}

} // namespace
} // namespace kasdor
