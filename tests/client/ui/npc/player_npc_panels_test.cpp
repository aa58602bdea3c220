// The NPC panels inside the player scene: built in its HUD layer, fed from its fields, closed by
// its close-all, and their replies written back into the scene.

#include <gtest/gtest.h>

#include "client/entities/remote_npc.hpp"
#include "client/player/targeting_manager.hpp"
#include "client/scenes/training_portal_area.hpp"
#include "client/ui/npc/bank_panel.hpp"
#include "client/ui/npc/training_panel.hpp"
#include "client/ui/npc/vocation_panel.hpp"
#include "shared/data/npc_data.hpp"
#include "shared/data/tilemap_grid_map.hpp"
#include "tests/client/player/player_results_fixture.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using Field = OwnCharacter::Field;

// Drives the NPC panels through the player scene: a test selects an NPC or portal, works a panel's
// controls, then delivers a server reply and reads the result from the scene's own character, the
// labels or the recorded floor transitions. Requests only pile up for inspection, so each reply
// has to be delivered by hand, after the action it answers.
class PlayerNpcPanelsTest : public testing::PlayerResultsTest {
protected:
  NpcPanels& panels() { return *npc->panels(); }
  // Selects a fresh NPC by calling the panels' handler directly, without going through click
  // targeting. The type alone decides which panel opens; the id matters only to tests that need a
  // particular one.
  void click(NpcData::NpcType type, std::int64_t id = 31) {
    auto n = std::make_shared<RemoteNpc>();
    n->setup({{"entity_id", id}, {"npc_type", static_cast<std::int64_t>(type)}});
    // The handler gets a raw pointer, so the fixture keeps ownership; otherwise the NPC would be
    // destroyed as soon as this helper returns.
    held.push_back(n);
    panels().on_npc_selected(n.get());
  }
  // Gives null when the label is missing or is not a Label, so one test checks it before others
  // read its text.
  Label* tracker() const {
    return dynamic_cast<Label*>(scene->canvas_layer->find_child("QuestTrackerLabel", false));
  }
  std::vector<std::shared_ptr<Node>> held;
};

TEST_F(PlayerNpcPanelsTest, ThePanelsLiveInTheHudLayerUnderTheirNames) {
  for (const char* name :
       {"BankPanel", "TrainingPanel", "QuestPanel", "DialoguePanel", "VocationPanel"}) {
    Node* panel = scene->get_node(std::string("CanvasLayer/") + name);
    ASSERT_NE(panel, nullptr) << name;
    EXPECT_FALSE(static_cast<Visual*>(panel)->visible()) << name;
    EXPECT_NE(panel->get_node("VBox/CloseButton"), nullptr) << name;
  }
  EXPECT_NE(scene->get_node("CanvasLayer/BankPanel/VBox/DepositRow/DepositAllButton"), nullptr);
  EXPECT_NE(scene->get_node("CanvasLayer/DialoguePanel/VBox/TextLabel"), nullptr);
  EXPECT_NE(tracker(), nullptr);
}

TEST_F(PlayerNpcPanelsTest, TheSpawnsQuestsFillTheTracker) {
  // The quests go into the session's character first, because adopt_spawn is what brings them into
  // the scene. Progress 3 against a required_count of 10 reads as "3/10".
  session->own_character->set_active_quests(OwnCharacter::quests_from_spawn(
      Array{Dictionary{{"quest_id", "slimes"},
                       {"quest_name", "Slime Hunt"},
                       {"progress", Array{3}},
                       {"objectives", Array{Dictionary{{"required_count", 10}}}}}}));
  scene->adopt_spawn();
  EXPECT_EQ(tracker()->text(), "Slime Hunt 3/10");
}

TEST_F(PlayerNpcPanelsTest, ABankRoundTripWritesTheScenesGold) {
  // The starting balances are written inside unseen so that the count of BANK_GOLD changes checked
  // below is 1, from the reply alone.
  probe->unseen([&] {
    scene->own_character().set_bank_gold(100);
    scene->own_character().set_bank_bank_gold(0);
  });
  click(NpcData::NpcType::BANK);
  EXPECT_EQ(panels().bank_panel()->gold_label->text(), "Gold in hand: 100");
  panels().bank_panel()->amount_input->set_text("50");
  panels().on_bank_deposit_pressed();
  ASSERT_EQ(sent(P::NPC_INTERACT_REQUEST).size(), 1u);
  // The reply carries the resulting balances, not the amount moved: 100 in hand less 50 leaves 50,
  // and the bank goes from 0 to 50.
  deliver(P::NPC_INTERACT_RESULT, {{"success", true}, {"gold", 50}, {"bank_gold", 50}});
  EXPECT_EQ(scene->own_character().bank_gold(), 50);
  EXPECT_EQ(scene->own_character().bank_bank_gold(), 50);
  EXPECT_EQ(probe->count(Field::BANK_GOLD), 1);
  EXPECT_EQ(panels().bank_panel()->bank_gold_label->text(), "Gold in bank: 50");
}

TEST_F(PlayerNpcPanelsTest, OpeningAPanelClosesTheOthersThroughTheScene) {
  click(NpcData::NpcType::BANK);
  // A TRAINER opens the vocation panel; the training panel belongs to TRAINING_HOURS.
  click(NpcData::NpcType::TRAINER);
  EXPECT_FALSE(panels().bank_panel()->visible());
  EXPECT_TRUE(panels().vocation_panel()->visible());
  scene->close_all_ui_panels();
  EXPECT_FALSE(panels().vocation_panel()->visible());
}

TEST_F(PlayerNpcPanelsTest, TheVocationLineFollowsTheStatsPushAfterTraining) {
  click(NpcData::NpcType::TRAINER);
  panels().vocation_panel()->druid_button->pressed.emit();
  // This reply names no vocation, so it only sets the message. The vocation line is checked after
  // STATS_UPDATE brings 2, shown as Healer.
  deliver(P::NPC_INTERACT_RESULT, {{"success", true}, {"reason", ""}});
  EXPECT_EQ(panels().vocation_panel()->message_label->text(), "Vocation changed.");
  deliver(P::STATS_UPDATE, {{"vocation", 2}});
  EXPECT_EQ(panels().vocation_panel()->current_vocation_label->text(), "Current vocation: Healer");
}

// No NPC is selected first: a successful reply with items replaces the backpack by itself and
// counts as one inventory change.
TEST_F(PlayerNpcPanelsTest, NpcTradesReplaceTheBackpackLikePickupsDo) {
  Array items{Dictionary{{"name", "Small Health Potion"}, {"quantity", 6}}};
  deliver(P::NPC_INTERACT_RESULT, {{"success", true}, {"gold", 10}, {"items", items}});
  EXPECT_EQ(scene->inventory_manager->items(), items);
  EXPECT_EQ(inventory_changes, 1);
}

TEST_F(PlayerNpcPanelsTest, ATrainingPurchaseUpdatesTheScenesTrainingLines) {
  click(NpcData::NpcType::TRAINING_HOURS);
  panels().training_panel()->hours_input->set_text("1");
  panels().on_training_buy_pressed();
  // One hour typed comes back as 3600 seconds, which the HUD line shows as "01h 00m".
  deliver(P::NPC_INTERACT_RESULT, {{"success", true}, {"gold", 0}, {"training_seconds", 3600}});
  EXPECT_EQ(scene->own_character().training_seconds(), 3600);
  auto* hud = dynamic_cast<Label*>(scene->canvas_layer->find_child("TrainingHudLabel", false));
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->text(), "Training Time: 01h 00m");
  EXPECT_TRUE(hud->visible());
}

TEST_F(PlayerNpcPanelsTest, ThePortalEntranceSwitchesTheShownFloor) {
  TrainingPortal data;
  data.is_entrance = true;
  auto portal = std::make_shared<TrainingPortalArea>(data);
  panels().on_portal_selected(portal.get());
  // The portal's answer arrives as an ERROR_RESULT with ok true and an empty reason, and that is
  // what triggers the floor switch.
  deliver(P::ERROR_RESULT, {{"ok", true}, {"reason", ""}});
  // Must be an ASSERT, since the next line indexes the first transition.
  ASSERT_EQ(floors->transitions.size(), 1u);
  EXPECT_EQ(floors->transitions[0].first, "training_area");
}

} // namespace
} // namespace kasdor

namespace kasdor {
namespace {

TEST_F(PlayerNpcPanelsTest, ClickTargetingsNpcAndPortalChoicesOpenAndAsk) {
  auto banker = std::make_shared<RemoteNpc>();
  banker->setup(
      {{"entity_id", 31}, {"npc_type", static_cast<std::int64_t>(NpcData::NpcType::BANK)}});
  // Emitting the targeting signals, instead of calling the handlers as the tests above do, proves
  // that the scene has connected them to the panels.
  scene->targeting_manager->npc_selected.emit(*banker);
  EXPECT_TRUE(panels().bank_panel()->visible());
  TrainingPortal data;
  data.is_entrance = false;
  auto exit = std::make_shared<TrainingPortalArea>(data);
  scene->targeting_manager->portal_selected.emit(*exit);
  ASSERT_EQ(sent(P::TRAINING_PORTAL_REQUEST).size(), 1u);
  EXPECT_EQ(sent(P::TRAINING_PORTAL_REQUEST)[0], (Dictionary{{"is_entrance", false}}));
}

} // namespace
} // namespace kasdor
