// The local player's server results: own attacks, pickups and moves, hits and heals from
// others, the stamina, training and own-state pushes, the coin and gold figures of economy
// results, and the PK mode button.

#include <gtest/gtest.h>

#include "client/managers/equipment_manager.hpp"
#include "client/managers/gold_wallet.hpp"
#include "client/markers/click_indicator.hpp"
#include "client/markers/guild_shield_indicator.hpp"
#include "client/markers/overhead_indicators.hpp"
#include "client/markers/party_shield_indicator.hpp"
#include "client/player/combat_state_machine.hpp"
#include "client/player/death_screen.hpp"
#include "client/player/targeting_manager.hpp"
#include "engine/button.hpp"
#include "engine/slider.hpp"
#include "tests/client/player/player_results_fixture.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using Field = OwnCharacter::Field;
using testing::PlayerResultsTest;

// The HUD and status-screen nodes this Part writes into, as the HUD would place them.
class PlayerResultsHudTest : public PlayerResultsTest {
protected:
  void before_ready(PlayerScene& s) override {
    pk_button = &s.canvas_layer->add<Button>("PK", "PkModeButton");
    auto& status = s.add<Layer>(20, "StatusScreen");
    auto& content = status.add<Visual>("ScrollContent");
    stamina_bar = &content.add<ProgressBar>("StaminaBarProgress");
    stamina_label = &content.add<Label>("", "StaminaLabel");
    training_line = &content.add<Label>("", "TrainingTimeLabel");
    auto skull = SkullIndicator::make(-44);
    auto pz = PZIndicator::make(-44);
    auto protect = LoginProtectIndicator::make(-44);
    auto party = PartyShieldIndicator::make(-44);
    auto guild = GuildShieldIndicator::make(-56);
    // The scene's icon fields are raw pointers, so the five locals must be added as children in
    // the loop below before this function returns. Without that, the shared_ptrs would free the
    // icons here and leave the fields dangling.
    s.own_skull_icon = skull.get();
    s.own_pz_icon = pz.get();
    s.own_login_protect_icon = protect.get();
    s.own_party_shield_icon = party.get();
    s.own_guild_shield_icon = guild.get();
    for (std::shared_ptr<Node> n :
         std::initializer_list<std::shared_ptr<Node>>{skull, pz, protect, party, guild})
      s.add_child(n);
  }
  // This label is not made in before_ready(), so it is looked up by name on the canvas layer at
  // the moment of the call. A missing node or one of another type gives null, which is why the
  // training test asserts it before reading the text.
  Label* training_hud() const {
    return dynamic_cast<Label*>(scene->canvas_layer->find_child("TrainingHudLabel", false));
  }

  Button* pk_button = nullptr;
  ProgressBar* stamina_bar = nullptr;
  Label* stamina_label = nullptr;
  Label* training_line = nullptr;
};

// --- attacks ------------------------------------------------------------------------------------

TEST_F(PlayerResultsTest, AFailedAttackChangesNothing) {
  const double xp = scene->stats_manager->xp();
  // The refusal carries a death and 500 experience on purpose: only the false ok can be the reason
  // that the mirror keeps its old value.
  deliver(P::ATTACK_RESULT,
          {{"ok", false}, {"reason", "out_of_range"}, {"died", true}, {"new_xp", 500.0}});
  EXPECT_EQ(scene->stats_manager->xp(), xp);
}

TEST_F(PlayerResultsTest, AnAttackThatSpentAnArrowUpdatesOnlyTheEquipment) {
  Dictionary equipment{{"ammo", Dictionary{{"name", "Arrow"}, {"quantity", 9}}}};
  const double xp = scene->stats_manager->xp();
  // With died false, the 500 total and the gain of 30 are decoys: neither the mirror nor the
  // session's experience may move, while the equipment is still taken over whole.
  deliver(P::ATTACK_RESULT, {{"ok", true},
                             {"died", false},
                             {"equipment", equipment},
                             {"new_xp", 500.0},
                             {"xp_gained", 30.0}});
  EXPECT_EQ(scene->equipment_manager->equipment(), equipment);
  EXPECT_EQ(scene->stats_manager->xp(), xp);
  EXPECT_EQ(scene->gold_wallet->session_xp(), 0.0);
}

TEST_F(PlayerResultsTest, AKillAdoptsTheExperienceAndShowsTheGainRounded) {
  struct Row {
    const char* name;
    double gained;
    const char* text; // "" for no text
  };
  // 12.5 is the telling value: half goes up to 13, where cutting would give 12 and so would
  // rounding to the even neighbour.
  const Row rows[] = {
      {"12.5 rounds up", 12.5, "+13 XP"},
      {"a whole number", 40.0, "+40 XP"},
      {"nothing gained", 0.0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The wallet adds up over the rows, since they share one scene: 12.5 more after the first,
    // 52.5 more after the second. The difference gives 40 for the second row alone and 0 for the
    // third.
    const double wallet_before = scene->gold_wallet->session_xp();
    // new_xp is a total, not an amount to add: it is 60 in each row, so the mirror has to read 60
    // after gains of 12.5, 40 and 0 alike.
    deliver(P::ATTACK_RESULT, {{"ok", true},
                               {"died", true},
                               {"new_xp", 60.0},
                               {"new_max_xp", 200.0},
                               {"new_level", 1},
                               {"leveled_up", false},
                               {"xp_gained", row.gained}});
    EXPECT_EQ(scene->stats_manager->xp(), 60.0);
    EXPECT_EQ(scene->stats_manager->max_xp(), 200.0);
    EXPECT_DOUBLE_EQ(scene->gold_wallet->session_xp() - wallet_before, row.gained);
    if (std::string(row.text).empty()) {
      EXPECT_EQ(floating_texts("+0 XP"), 0);
    } else {
      EXPECT_EQ(floating_texts(row.text), 1);
    }
  }
}

TEST_F(PlayerResultsTest, AKillsQuestEventsReachTheTracker) {
  // The tracker line is put together from one event: the quest's name, the progress entry 2 and
  // the objective's required_count 5 give "Slimes 2/5". The result has no experience keys, so the
  // events must be passed on without them.
  Array events{Dictionary{{"quest_id", "slimes"},
                          {"quest_name", "Slimes"},
                          {"progress", Array{2}},
                          {"objectives", Array{Dictionary{{"required_count", 5}}}}}};
  deliver(P::ATTACK_RESULT, {{"ok", true}, {"died", true}, {"quest_events", events}});
  auto* tracker = dynamic_cast<Label*>(scene->canvas_layer->find_child("QuestTrackerLabel", false));
  ASSERT_NE(tracker, nullptr);
  EXPECT_EQ(tracker->text(), "Slimes 2/5");
}

// --- pickups ------------------------------------------------------------------------------------

TEST_F(PlayerResultsTest, PickupGoldCountsOnlyWhenSomeWasGained) {
  // unseen() keeps this preparing write out of the probe's counts; otherwise the check for zero
  // announcements below would fail on the test's own change.
  probe->unseen([&] { scene->own_character().set_bank_gold(10); });
  deliver(P::PICKUP_RESULT, {{"ok", true}, {"gold_gained", 0}, {"gold", 999}});
  EXPECT_EQ(scene->own_character().bank_gold(), 10);
  EXPECT_EQ(probe->count(Field::BANK_GOLD), 0);

  // The two figures go to different places: gold 35 replaces the balance and gold_gained 25 is
  // added to the session's count. Here they agree, as 10 + 25 = 35.
  deliver(P::PICKUP_RESULT, {{"ok", true}, {"gold_gained", 25}, {"gold", 35}});
  EXPECT_EQ(scene->own_character().bank_gold(), 35);
  EXPECT_EQ(scene->gold_wallet->session_gold(), 25);
  EXPECT_EQ(probe->count(Field::BANK_GOLD), 1);
}

TEST_F(PlayerResultsTest, APickupReplacesTheBackpackAndToldEveryListener) {
  Array items{Dictionary{{"name", "Small Mana Potion"}, {"quantity", 4}}};
  deliver(P::PICKUP_RESULT, {{"ok", true}, {"items", items}, {"message", "Loot: 4 potions"}});
  EXPECT_EQ(scene->inventory_manager->items(), items);
  EXPECT_EQ(inventory_changes, 1);
  EXPECT_EQ(scene->level_up_notification_label()->text(), "Loot: 4 potions");
}

TEST_F(PlayerResultsTest, AFullBackpackIsToldOtherRefusalsOnlyLogged) {
  // This refusal comes first, while the notice label is still empty, so that a notice shown by
  // mistake would be seen.
  deliver(P::PICKUP_RESULT, {{"ok", false}, {"reason", "too_far"}});
  EXPECT_EQ(scene->level_up_notification_label()->text(), "");
  // The refusal brings an empty item list, which must not be mistaken for the new contents:
  // inventory_changes stays 0, so the backpack was not replaced.
  deliver(P::PICKUP_RESULT, {{"ok", false}, {"reason", "inventory_full"}, {"items", Array{}}});
  EXPECT_EQ(scene->level_up_notification_label()->text(), "Backpack is full");
  EXPECT_EQ(inventory_changes, 0);
}

// --- hits and heals -----------------------------------------------------------------------------

TEST_F(PlayerResultsTest, HitsFromMonstersAndPlayersSetTheHealthTheServerSent) {
  // The server's health is adopted with its fraction. Subtracting the damage from the maximum
  // would give 100 - 12 = 88, so 87.9 can come only from player_hp.
  deliver(P::MONSTER_ATTACK_RESULT,
          {{"monster_id", 5}, {"damage", 12}, {"player_hp", 87.9}, {"player_max_hp", 100.0}});
  EXPECT_DOUBLE_EQ(scene->stats_manager->hp(), 87.9);
  // A hit by a player names the figures hp and max_hp instead of player_hp and player_max_hp.
  // Taking 30 off the previous 87.9 would leave 57.9; the expected 50 is again the server's own
  // value.
  deliver(P::PVP_ATTACK_RESULT,
          {{"attacker_id", 9}, {"hp", 50.0}, {"max_hp", 120.0}, {"damage", 30}});
  EXPECT_DOUBLE_EQ(scene->stats_manager->hp(), 50.0);
  EXPECT_DOUBLE_EQ(scene->stats_manager->max_hp(), 120.0);
  EXPECT_FALSE(scene->_is_dying);
}

TEST_F(PlayerResultsTest, AnAllysHealIsAdoptedAndNamed) {
  scene->stats_manager->set_hp(40);
  deliver(
      P::ALLY_HEAL_RESULT,
      {{"healer_id", 3}, {"healer_name", "Mira"}, {"hp", 70.0}, {"max_hp", 100.0}, {"healed", 30}});
  EXPECT_DOUBLE_EQ(scene->stats_manager->hp(), 70.0);
  EXPECT_EQ(scene->level_up_notification_label()->text(), "Mira healed you for +30 HP!");
  // A result with nothing but hp still builds its notice, from defaults: ? for the missing name
  // and 0 for the missing amount.
  deliver(P::ALLY_HEAL_RESULT, {{"hp", 80.0}});
  EXPECT_EQ(scene->level_up_notification_label()->text(), "? healed you for +0 HP!");
}

// --- movement -----------------------------------------------------------------------------------

TEST_F(PlayerResultsTest, AClickPathIsHandedOverWithoutTheTileStoodOn) {
  // target_loot is a weak pointer. Keeping the bag alive in this local means that an expired
  // target later proves the handler dropped it, not that the bag was destroyed.
  auto bag = std::make_shared<Node>("Bag");
  scene->target_loot = bag;
  auto& indicator = floor->add<ClickIndicator>();
  indicator.hide();
  auto path = std::make_shared<TilePath>(TilePath{{16, 16}, {48, 16}, {80, 16}});
  // The first point is the tile the player already stands on. The handler takes it off the list,
  // passes the last point on as the destination, shows the indicator there and forgets a pending
  // loot target.
  results->_on_path_found(path);
  ASSERT_EQ(walker->paths.size(), 1u);
  EXPECT_EQ(walker->paths[0].first, path); // the overlay's list, walked in place
  EXPECT_EQ(*path, (TilePath{{48, 16}, {80, 16}}));
  EXPECT_EQ(walker->paths[0].second, (Vector2{80, 16}));
  EXPECT_TRUE(scene->is_moving_to_target);
  EXPECT_TRUE(scene->target_loot.expired());
  EXPECT_TRUE(indicator.visible());
  EXPECT_EQ(indicator.global_position(), (Vector2{80, 16}));

  results->_on_path_found(std::make_shared<TilePath>());
  results->_on_path_found(nullptr);
  EXPECT_EQ(walker->paths.size(), 1u);
}

TEST_F(PlayerResultsTest, TheServerRefusingAPathStopsTheWalk) {
  auto& indicator = floor->add<ClickIndicator>();
  indicator.show();
  deliver(P::MOVE_RESULT, {{"position", Vector2{16, 16}}, {"seq", 1}}); // no ok: a success
  EXPECT_EQ(walker->clears, 0);
  EXPECT_TRUE(indicator.visible());
  // A refused move clears the walker's path and hides the indicator, but shows no text. The text
  // belongs to MOVE_UNREACHABLE, which is why its count is checked before that message is
  // delivered.
  deliver(P::MOVE_RESULT, {{"ok", false}, {"reason", "no_path"}});
  EXPECT_EQ(walker->clears, 1);
  EXPECT_FALSE(indicator.visible());
  EXPECT_EQ(floating_texts("There is no way."), 0);
  indicator.show();
  deliver(P::MOVE_UNREACHABLE, {});
  EXPECT_EQ(walker->clears, 2);
  EXPECT_FALSE(indicator.visible());
  EXPECT_EQ(floating_texts("There is no way."), 1);
}

// --- stamina and training -----------------------------------------------------------------------

TEST_F(PlayerResultsHudTest, StaminaFillsTwiceTheMaximumAndIsYellowWhileBonusLasts) {
  // The bar's maximum is fixed at 5040, twice 2520, while its value is stamina plus bonus: 2520 +
  // 180 = 2700. The text is that same sum in hours and minutes, 2700 / 60 = 45, hence 45:00.
  struct Row {
    const char* name;
    double stamina, bonus;
    double value;
    const char* text;
    bool yellow;
  };
  // The order matters for the tint: the second row follows a yellow one, so the bar must go back
  // to white when the bonus is spent. In the last row 59.9 minutes is cut to 59; rounding would
  // show 01:00.
  const Row rows[] = {
      {"full with the new character's bonus", 2520, 180, 2700, "45:00", true},
      {"bonus spent", 2520, 0, 2520, "42:00", false},
      {"cut to whole minutes", 59.9, 0, 59.9, "00:59", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    deliver(P::STAMINA_UPDATE,
            {{"stamina_minutes", row.stamina}, {"bonus_stamina_minutes", row.bonus}});
    EXPECT_DOUBLE_EQ(stamina_bar->max_value(), 5040.0);
    EXPECT_DOUBLE_EQ(stamina_bar->value(), row.value);
    EXPECT_EQ(stamina_label->text(), row.text);
    EXPECT_EQ(stamina_bar->modulate().b, row.yellow ? 0.0f : 1.0f);
  }
}

TEST_F(PlayerResultsHudTest, TrainingTimeShowsOnBothLinesAndTheHudLineOnlyWhileThereIsSome) {
  ASSERT_NE(training_hud(), nullptr);
  // 3599 seconds is 59 minutes and 59 seconds, and the leftover seconds are cut off. 7260 further
  // down is 2 hours and 1 minute.
  deliver(P::TRAINING_UPDATE, {{"training_seconds", 3599}});
  EXPECT_EQ(training_line->text(), "Training Time: 00h 59m");
  EXPECT_EQ(training_hud()->text(), "Training Time: 00h 59m");
  EXPECT_TRUE(training_hud()->visible());
  deliver(P::TRAINING_UPDATE, {{"training_seconds", 7260}});
  EXPECT_EQ(training_line->text(), "Training Time: 02h 01m");
  deliver(P::TRAINING_UPDATE, {{"training_seconds", 0}});
  EXPECT_EQ(training_line->text(), "No training hours.");
  EXPECT_FALSE(training_hud()->visible());
}

// --- own states ---------------------------------------------------------------------------------

TEST_F(PlayerResultsHudTest, StatePushesForAnotherEntityChangeNoOwnIndicator) {
  // The pushes below carry values that would show if they were applied; combat state 4, for one,
  // makes the own skull visible. A push without an id must count as not being about the own
  // character either.
  const std::int64_t other = OWN_ID + 1;
  deliver(P::PLAYER_PZ_STATE, {{"entity_id", other}, {"in_pz", true}});
  deliver(P::PLAYER_LOGIN_PROTECT_STATE, {{"entity_id", other}, {"protected", true}});
  deliver(P::PLAYER_STATE_UPDATE, {{"entity_id", other}, {"combat_state", 4}});
  deliver(P::PLAYER_PARTY_STATE, {{"entity_id", other}, {"in_party", true}});
  deliver(P::PLAYER_GUILD_STATE,
          {{"entity_id", other}, {"in_guild", true}, {"abbreviation", "ABC"}});
  deliver(P::PLAYER_SUPPORTER_STATE, {{"entity_id", other}, {"is_supporter", true}});
  deliver(P::PLAYER_PZ_STATE, {{"in_pz", true}}); // no id at all
  EXPECT_FALSE(scene->own_character().in_pz());
  EXPECT_FALSE(scene->own_character().in_login_protect());
  EXPECT_EQ(scene->own_character().combat_state(), 0);
  EXPECT_FALSE(scene->own_character().is_supporter());
  for (Visual* v : {scene->own_pz_icon, scene->own_login_protect_icon, scene->own_skull_icon,
                    scene->own_party_shield_icon, scene->own_guild_shield_icon})
    EXPECT_FALSE(v->visible()) << v->name();
}

TEST_F(PlayerResultsHudTest, OwnStatePushesDriveTheOwnIndicators) {
  deliver(P::PLAYER_PZ_STATE, {{"entity_id", OWN_ID}, {"in_pz", true}});
  deliver(P::PLAYER_LOGIN_PROTECT_STATE, {{"entity_id", OWN_ID}, {"protected", true}});
  EXPECT_TRUE(scene->own_pz_icon->visible());
  EXPECT_TRUE(scene->own_login_protect_icon->visible());
  deliver(P::PLAYER_LOGIN_PROTECT_STATE, {{"entity_id", OWN_ID}, {"protected", false}});
  EXPECT_FALSE(scene->own_login_protect_icon->visible());

  struct Skull {
    std::int64_t state;
    bool shown;
    Color tint;
  };
  // States 2, 4 and 5 show the skull: untinted, red and dark grey. State 6 comes right after 5, so
  // it also checks that the tint goes back to white and the skull is not merely hidden.
  const Skull skulls[] = {{0, false, {1, 1, 1, 1}},
                          {2, true, {1, 1, 1, 1}},
                          {4, true, {1.0f, 0.25f, 0.25f, 1}},
                          {5, true, {0.25f, 0.25f, 0.25f, 1}},
                          {6, false, {1, 1, 1, 1}}};
  for (const Skull& s : skulls) {
    SCOPED_TRACE(s.state);
    deliver(P::PLAYER_STATE_UPDATE, {{"entity_id", OWN_ID}, {"combat_state", s.state}});
    EXPECT_EQ(scene->own_character().combat_state(), s.state);
    EXPECT_EQ(scene->own_skull_icon->visible(), s.shown);
    EXPECT_EQ(scene->own_skull_icon->self_modulate(), s.tint);
  }

  deliver(P::PLAYER_PARTY_STATE, {{"entity_id", OWN_ID},
                                  {"in_party", true},
                                  {"is_leader", true},
                                  {"shared_exp_enabled", false}});
  auto* shield = dynamic_cast<PartyShieldIndicator*>(scene->own_party_shield_icon);
  EXPECT_TRUE(shield->visible());
  EXPECT_EQ(shield->tint(), PartyShieldIndicator::LEADER);
  // A party push without in_party reads as having left: the missing flag counts as false and the
  // shield goes.
  deliver(P::PLAYER_PARTY_STATE, {{"entity_id", OWN_ID}});
  EXPECT_FALSE(shield->visible());

  deliver(P::PLAYER_GUILD_STATE, {{"entity_id", OWN_ID},
                                  {"in_guild", true},
                                  {"abbreviation", "KSD"},
                                  {"shield_color", Color{0.2f, 0.4f, 1.0f, 1}}});
  auto* tag = dynamic_cast<GuildShieldIndicator*>(scene->own_guild_shield_icon);
  EXPECT_TRUE(tag->visible());
  EXPECT_EQ(tag->text(), "KSD");
  EXPECT_EQ(tag->font_color(), (Color{0.2f, 0.4f, 1.0f, 1}));
}

TEST_F(PlayerResultsTest, LosingSupporterStatusClearsTheDaysAndARegainDoesNotRestoreThem) {
  // Set out of the probe's sight, so that the count of 2 at the end stands for the two pushes
  // alone.
  probe->unseen([&] { scene->own_character().set_supporter(true, 86400); });
  deliver(P::PLAYER_SUPPORTER_STATE, {{"entity_id", OWN_ID}, {"is_supporter", false}});
  EXPECT_FALSE(scene->own_character().is_supporter());
  EXPECT_EQ(scene->own_character().supporter_seconds_left(), 0);
  // This push brings no remaining time. The loss above already set it to 0, and the old 86400 must
  // not come back.
  deliver(P::PLAYER_SUPPORTER_STATE, {{"entity_id", OWN_ID}, {"is_supporter", true}});
  EXPECT_TRUE(scene->own_character().is_supporter());
  EXPECT_EQ(scene->own_character().supporter_seconds_left(), 0);
  // The status line and the name's colour follow each.
  EXPECT_EQ(probe->count(Field::SUPPORTER), 2);
}

// --- economy figures ----------------------------------------------------------------------------

TEST_F(PlayerResultsTest, CoinResultsTakeTheBalanceOnlyWhenOk) {
  struct Row {
    std::string_view type;
  };
  // Three result types share one rule, so each goes through the same pair: a refusal that offers a
  // balance of 1, then an accepted result with 900.
  const Row rows[] = {
      {P::CREATE_GUILD_RESULT}, {P::GUILD_INFO_RESULT}, {P::HUNT_HELPER_PURCHASE_RESULT}};
  std::int64_t coins = 1000;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.type));
    probe->unseen([&] { scene->own_character().set_kasdor_coins(coins); });
    deliver(row.type,
            {{"ok", false}, {"reason", "insufficient_kasdor_coins"}, {"kasdor_coins", 1}});
    EXPECT_EQ(scene->own_character().kasdor_coins(), coins);
    deliver(row.type, {{"ok", true}, {"kasdor_coins", coins - 100}});
    EXPECT_EQ(scene->own_character().kasdor_coins(), coins - 100);
  }
  EXPECT_EQ(probe->count(Field::KASDOR_COINS), 3);
}

TEST_F(PlayerResultsTest, ACoinPurchaseMakesTheCharacterASupporter) {
  // The supporter time arrives as 2592000 seconds, which is 30 days of 86400. The character
  // becomes a supporter although supporter_expires_at is 0 in the same result.
  deliver(P::SHOP_PURCHASE_RESULT, {{"ok", true},
                                    {"package_id", "kc_100"},
                                    {"kasdor_coins", 100},
                                    {"supporter_expires_at", 0},
                                    {"supporter_seconds_left", 2592000}});
  EXPECT_EQ(scene->own_character().kasdor_coins(), 100);
  EXPECT_TRUE(scene->own_character().is_supporter());
  EXPECT_EQ(scene->own_character().supporter_seconds_left(), 2592000);
  EXPECT_EQ(probe->count(Field::SUPPORTER), 1);
  deliver(P::SHOP_PURCHASE_RESULT, {{"ok", false}, {"reason", "invalid_package"}});
  EXPECT_EQ(probe->count(Field::SUPPORTER), 1);
}

TEST_F(PlayerResultsTest, MarketDataReplacesGoldAndBackpackLikeEveryOtherReplacement) {
  Array items{Dictionary{{"name", "Small Health Potion"}, {"quantity", 2}}};
  deliver(P::MARKET_DATA, {{"gold", 640}, {"items", items}, {"offers", Array{}}});
  EXPECT_EQ(scene->own_character().bank_gold(), 640);
  EXPECT_EQ(scene->inventory_manager->items(), items);
  EXPECT_EQ(inventory_changes, 1);
  EXPECT_EQ(probe->count(Field::BANK_GOLD), 1);
}

// --- PK mode ------------------------------------------------------------------------------------

TEST_F(PlayerResultsHudTest, APkPressWhileOneIsPendingSendsNothingAndTheAnswerIsTheState) {
  // The second press comes before an answer, so it must not send: one request for two presses.
  pk_button->pressed.emit();
  pk_button->pressed.emit();
  EXPECT_EQ(sent(P::PK_MODE_TOGGLE_REQUEST).size(), 1u);
  EXPECT_TRUE(results->pk_toggle_pending());
  deliver(P::PK_MODE_TOGGLE_RESULT, {{"ok", true}, {"enabled", true}});
  EXPECT_TRUE(scene->own_character().pk_mode_enabled());
  EXPECT_EQ(pk_button->modulate(), (Color{1.0f, 0.4f, 0.4f, 1}));
  EXPECT_FALSE(results->pk_toggle_pending());

  // This press gets through because the answer above ended the wait. A refusal ends it too but
  // leaves the mode as it was, so the next press also sends: four presses, three requests.
  pk_button->pressed.emit();
  deliver(P::PK_MODE_TOGGLE_RESULT, {{"ok", false}, {"reason", "busy"}});
  EXPECT_TRUE(scene->own_character().pk_mode_enabled());
  pk_button->pressed.emit();
  EXPECT_EQ(sent(P::PK_MODE_TOGGLE_REQUEST).size(), 3u);
  deliver(P::PK_MODE_TOGGLE_RESULT, {{"ok", true}, {"enabled", false}});
  EXPECT_FALSE(scene->own_character().pk_mode_enabled());
  EXPECT_EQ(pk_button->modulate(), (Color{1, 1, 1, 1}));
}

TEST_F(PlayerResultsHudTest, ThePkButtonKeepsTheButtonOpacity) {
  // Copies the tint and changes only alpha; the mode's tint must then replace red, green and blue
  // and leave 0.5 alone.
  Color dim = pk_button->modulate();
  dim.a = 0.5f;
  pk_button->set_modulate(dim);
  scene->own_character().set_pk_mode_enabled(true);
  results->_update_pk_mode_button();
  EXPECT_EQ(pk_button->modulate(), (Color{1.0f, 0.4f, 0.4f, 0.5f}));
}

TEST_F(PlayerResultsHudTest, TheSpawnsStatesReachTheIndicatorsThroughTheRefreshSteps) {
  // The states are written to the session's character and then adopt_spawn() is run, with no
  // server push involved. The icons, the button and the labels must still end up showing them.
  session->own_character->set_in_pz(true);
  session->own_character->set_pk_mode_enabled(true);
  session->own_character->set_combat_state(4);
  session->own_character->set_training_seconds(3600);
  session->own_character->set_stamina(2520, 180);
  scene->adopt_spawn();
  EXPECT_TRUE(scene->own_pz_icon->visible());
  EXPECT_TRUE(scene->own_skull_icon->visible());
  EXPECT_EQ(pk_button->modulate(), (Color{1.0f, 0.4f, 0.4f, 1}));
  EXPECT_EQ(training_line->text(), "Training Time: 01h 00m");
  EXPECT_EQ(stamina_label->text(), "45:00");
}

TEST(PlayerResultsTexts, StaminaAndTrainingReadAsTheHudShowsThem) {
  // The helpers are static, so no scene is built here. Negative input is treated like zero: -5
  // minutes reads 00:00 and -1 second reads as no training.
  EXPECT_EQ(PlayerResultsComponent::stamina_text(2520, 180), "45:00");
  EXPECT_EQ(PlayerResultsComponent::stamina_text(0, 0), "00:00");
  EXPECT_EQ(PlayerResultsComponent::stamina_text(-5, 0), "00:00");
  EXPECT_EQ(PlayerResultsComponent::training_text(3599), "Training Time: 00h 59m");
  EXPECT_EQ(PlayerResultsComponent::training_text(0), "No training hours.");
  EXPECT_EQ(PlayerResultsComponent::training_text(-1), "No training hours.");
}

} // namespace
} // namespace kasdor

namespace kasdor {
namespace {

// With the scene's own state machine and click targeting in place of the fakes.
class PlayerResultsWiredTest : public testing::PlayerResultsTest {
protected:
  // Set in the constructor, which GoogleTest runs before SetUp(), so the choice is made before the
  // fixture prepares anything there.
  PlayerResultsWiredTest() { real_walker = true; }
};

TEST_F(PlayerResultsWiredTest, ATargetingPathReachesTheStateMachineWithOneMoveRequest) {
  // The path starts at the scene's own position, the point that is dropped before the state
  // machine gets the rest.
  auto path = std::make_shared<TilePath>(TilePath{scene->position(), {48, 16}, {80, 16}});
  scene->targeting_manager->path_found.emit(path);
  CombatStateMachine& machine = *scene->combat_state_machine;
  EXPECT_EQ(machine.current_path(), (TilePath{{48, 16}, {80, 16}}));
  EXPECT_EQ(machine.final_destination, (Vector2{80, 16}));
  EXPECT_EQ(machine.current_state(), CombatStateMachine::State::FOLLOW_PATH);
  auto moves = sent(NetworkProtocol::MOVE_REQUEST);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].get("target_position"), Variant(Vector2{80, 16}));

  deliver(NetworkProtocol::MOVE_RESULT, {{"ok", false}, {"reason", "no_path"}});
  EXPECT_TRUE(machine.current_path().empty());
}

TEST_F(PlayerResultsWiredTest, DeathLocksTheStateMachineUntilContinue) {
  deliver(NetworkProtocol::MONSTER_ATTACK_RESULT,
          {{"monster_id", 5}, {"damage", 100}, {"player_hp", 0.0}, {"player_max_hp", 100.0}});
  EXPECT_TRUE(scene->combat_state_machine->is_locked());
  // Time has to pass twice: once between the death and the respawn answer, and again between the
  // press of Continue and the checks, since the lock is expected to be gone after that wait.
  step_seconds(1.6);
  deliver(NetworkProtocol::RESPAWN_RESULT, {{"ok", true}, {"position", Vector2{48, 48}}});
  EXPECT_EQ(scene->position(), (Vector2{48, 48}));
  results->death_screen()->continue_button()->pressed.emit();
  step_seconds(1.6);
  EXPECT_FALSE(scene->combat_state_machine->is_locked());
  EXPECT_FALSE(scene->_is_dying);
}

} // namespace
} // namespace kasdor
