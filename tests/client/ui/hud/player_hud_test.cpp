// The HUD on the player scene: what it builds and where, one panel at a time and the common
// opacity, the status screen and its texts, the scene's own keys, the nearest enemy, the
// selections from click targeting, loot nearby, and the ping and frame-rate lines.

#include "client/ui/hud/player_hud_component.hpp"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "client/managers/stats_manager.hpp"
#include "client/markers/guild_shield_indicator.hpp"
#include "client/markers/party_shield_indicator.hpp"
#include "client/ui/hud/status_screen.hpp"
#include "client/ui/kit/hud_panel.hpp"
#include "engine/panel.hpp"
#include "engine/screen.hpp"
#include "shared/systems/player_state_system.hpp"
#include "tests/client/ui/hud/player_hud_fixture.hpp"

namespace kasdor {
namespace {

// A panel built in code, as the quest log or the trade panel.
struct FakeHudPanel : Control, HudPanel {
  int closes = 0;
  float opacity = -1;
  void close() override { ++closes; }
  void set_ui_opacity(float alpha) override { opacity = alpha; }
};

Label* status_label(PlayerHudComponent& hud, const char* name) {
  return hud.status_screen() ? hud.status_screen()->content_label(name) : nullptr;
}

TEST_F(PlayerHudTest, BuildsTheCanvasNodesTheLayersAndTheOwnMarks) {
  start();
  const char* canvas_nodes[] = {"HealthBar",         "ManaBar",       "XpBar",
                                "LevelLabel",        "PingLabel",     "FpsLabel",
                                "StatusButton",      "GearButton",    "MissionsButton",
                                "ChaseModeButton",   "PkModeButton",  "TrainingHudLabel",
                                "QuestTrackerLabel", "VocationLabel", "LevelUpNotificationLabel"};
  for (const char* name : canvas_nodes)
    EXPECT_NE(scene->canvas_layer->find_child(name, false), nullptr) << name;
  EXPECT_NE(scene->get_node("CanvasLayer/HealthBar/HpResumo"), nullptr);

  // Every HUD control lies inside the 320 by 180 canvas.
  for (const auto& child : scene->canvas_layer->children()) {
    auto* c = dynamic_cast<Control*>(child.get());
    if (!c || !c->visible())
      continue;
    Rect2 r = c->rect();
    EXPECT_GE(r.x, 0) << c->name();
    EXPECT_GE(r.y, 0) << c->name();
    EXPECT_LE(r.x + r.w, 320) << c->name();
    EXPECT_LE(r.y + r.h, 180) << c->name();
  }

  // The status screen and the top layer both draw at 20, over the HUD layer.
  ASSERT_NE(hud->status_screen(), nullptr);
  EXPECT_EQ(hud->status_screen()->name(), "StatusScreen");
  EXPECT_EQ(hud->status_screen()->parent(), scene.get());
  EXPECT_EQ(hud->status_screen()->number(), 20);
  EXPECT_FALSE(hud->status_visible());
  ASSERT_NE(hud->top_ui_layer(), nullptr);
  EXPECT_EQ(hud->top_ui_layer()->number(), 20);
  EXPECT_EQ(hud->top_ui_layer()->parent(), scene.get());

  // The name over the character, with the level of the adopted spawn.
  Label* name = hud->overhead_name_label();
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->parent(), scene.get());
  EXPECT_EQ(name->text(), "Aria [Lv 7]");
  // The box (-20, -55, 40 by 12), grown evenly when the text is wider: centred on the body.
  screen->step();
  Rect2 box = name->rect();
  EXPECT_FLOAT_EQ(box.x + box.w / 2, 0);
  EXPECT_FLOAT_EQ(box.y + box.h / 2, -49);
  EXPECT_GE(box.w, 40);
  EXPECT_GE(box.h, 12);

  // The own indicators, hidden, in their row.
  ASSERT_NE(scene->own_skull_icon, nullptr);
  EXPECT_EQ(scene->own_skull_icon->position(), (Vector2{-27, -44}));
  EXPECT_EQ(scene->own_pz_icon->position(), (Vector2{-44.5f, -44}));
  EXPECT_EQ(scene->own_login_protect_icon->position(), (Vector2{-59.5f, -44}));
  EXPECT_FLOAT_EQ(scene->own_party_shield_icon->position().y, -44);
  for (Visual* v : {scene->own_skull_icon, scene->own_pz_icon, scene->own_login_protect_icon,
                    scene->own_party_shield_icon, scene->own_guild_shield_icon}) {
    EXPECT_EQ(v->parent(), scene.get());
    EXPECT_FALSE(v->visible());
  }
  auto* guild = dynamic_cast<GuildShieldIndicator*>(scene->own_guild_shield_icon);
  ASSERT_NE(guild, nullptr);
  EXPECT_FLOAT_EQ(guild->position().y + GuildShieldIndicator::HEIGHT / 2, -67);
}

TEST_F(PlayerHudTest, NameFollowsTheLevelAndTheSupporterColour) {
  start();
  Label* name = hud->overhead_name_label();
  auto* shield = dynamic_cast<PartyShieldIndicator*>(scene->own_party_shield_icon);
  ASSERT_NE(shield, nullptr);
  const float short_x = shield->position().x;
  scene->stats_manager->apply_authoritative_stats(Dictionary{{"level", 12}});
  EXPECT_EQ(name->text(), "Aria [Lv 12]");
  // The shield stands right of the name's end: a longer text pushes it out.
  session->selected_character_name = "Aria the Bold";
  scene->stats_manager->apply_authoritative_stats(Dictionary{});
  EXPECT_EQ(name->text(), "Aria the Bold [Lv 12]");
  EXPECT_GT(shield->position().x, short_x);

  scene->own_character().set_supporter(true, scene->own_character().supporter_seconds_left());
  hud->_update_overhead_name_color();
  EXPECT_EQ(name->font_color(), (Color{1.0f, 0.85f, 0.2f, 1}));
  scene->own_character().set_supporter(false, scene->own_character().supporter_seconds_left());
  hud->_update_overhead_name_color();
  EXPECT_EQ(name->font_color(), (Color{1, 1, 1, 1}));
}

TEST_F(PlayerHudTest, OnePanelAtATime) {
  start();
  auto& bank = scene->canvas_layer->add<Panel>("BankPanel");
  auto& inventory = scene->canvas_layer->add<Panel>("InventoryPanel");
  auto& quest_log = hud->top_ui_layer()->add<FakeHudPanel>();
  auto& trade = hud->top_ui_layer()->add<FakeHudPanel>();
  auto& settings = hud->top_ui_layer()->add<FakeHudPanel>();
  for (Control* panel :
       std::initializer_list<Control*>{&bank, &inventory, &quest_log, &trade, &settings})
    scene->add_ui_panel(*panel);
  // The chat and party panels are not closable panels.
  auto& chat = scene->canvas_layer->add<Panel>("ChatWindow");
  auto& party = hud->top_ui_layer()->add<Panel>("PartyPanel");

  // Opening the status screen closes the others; the chat and party panels stay.
  hud->_toggle_status_panel();
  EXPECT_TRUE(hud->status_visible());
  EXPECT_FALSE(bank.visible());
  EXPECT_FALSE(inventory.visible());
  EXPECT_EQ(quest_log.closes, 1);
  EXPECT_EQ(trade.closes, 1);
  EXPECT_EQ(settings.closes, 1);
  EXPECT_TRUE(chat.visible());
  EXPECT_TRUE(party.visible());

  // Closing it opens nothing and closes nothing else.
  bank.show();
  hud->_toggle_status_panel();
  EXPECT_FALSE(hud->status_visible());
  EXPECT_TRUE(bank.visible());
  EXPECT_EQ(quest_log.closes, 1);

  // Another panel opening closes the status screen.
  hud->_toggle_status_panel();
  scene->close_all_ui_panels();
  EXPECT_FALSE(hud->status_visible());

  // The StatusButton and the status key toggle it too.
  scene->status_button()->pressed.emit();
  EXPECT_TRUE(hud->status_visible());
  screen->press_key(SDLK_F4);
  EXPECT_FALSE(hud->status_visible());
}

TEST_F(PlayerHudTest, OpacityReachesEveryPanelButTheChat) {
  start();
  auto& bank = scene->canvas_layer->add<Panel>("BankPanel");
  auto& chat = scene->canvas_layer->add<Panel>("ChatWindow");
  auto& market = hud->top_ui_layer()->add<FakeHudPanel>();
  auto& player_info = hud->top_ui_layer()->add<FakeHudPanel>();
  for (Control* panel : std::initializer_list<Control*>{&bank, &market, &player_info})
    scene->add_ui_panel(*panel);
  scene->apply_ui_panels_opacity(0.4f);
  EXPECT_FLOAT_EQ(bank.modulate().a, 0.4f);
  EXPECT_FLOAT_EQ(hud->status_screen()->panel().modulate().a, 0.4f);
  EXPECT_FLOAT_EQ(market.opacity, 0.4f);
  EXPECT_FLOAT_EQ(player_info.opacity, 0.4f);
  EXPECT_FLOAT_EQ(chat.modulate().a, 1.0f);
  // The HUD's own buttons and bars are not panels.
  EXPECT_FLOAT_EQ(hud->hud().hp_bar->modulate().a, 1.0f);
}

TEST_F(PlayerHudTest, StatusScreenTexts) {
  start();
  scene->stats_manager->apply_authoritative_stats(Dictionary{{"level", 9},
                                                             {"attack", 14},
                                                             {"defense", 6},
                                                             {"speed", 32.0},
                                                             {"xp", 150.7},
                                                             {"max_xp", 300.0},
                                                             {"pvp_kill_count", 3},
                                                             {"skull_seconds", 5 * 3600 + 7 * 60}});
  scene->own_character().set_combat_state(PlayerStateSystem::PK_RED);
  scene->own_character().set_bank_gold(1500);
  scene->own_character().set_kasdor_coins(2000);
  scene->own_character().set_supporter(true, 86400);
  hud->_refresh_status_kasdor_coins_label();
  hud->_refresh_status_supporter_label();
  hud->_toggle_status_panel();
  struct Row {
    const char* label;
    const char* text;
  } rows[] = {
      {"AttackLabel", "Attack: 14"},
      {"DefenseLabel", "Defense: 6"},
      {"SpeedLabel", "Speed: 32.0"},
      {"XpLabel", "XP: 150 / 300"},
      {"PvpKillsLabel", "Kills PVP: 3 / 10"},
      {"SkullTimerLabel", "Skull: 5h07m remaining"},
      {"GoldLabel", "Gold: 1.5k"},
      {"KasdurCoinsLabel", "Kasdor Coins: 2k"},
      {"SupporterLabel", "Supporter: 1 day left"},
  };
  for (const Row& r : rows) {
    Label* l = status_label(*hud, r.label);
    ASSERT_NE(l, nullptr) << r.label;
    EXPECT_EQ(l->text(), r.text) << r.label;
  }
  EXPECT_EQ(hud->hud().level_label->text(), "Level: 9");
  EXPECT_EQ(status_label(*hud, "SupporterLabel")->font_color(), (Color{1.0f, 0.85f, 0.2f, 1}));

  // While it is open, any input refreshes it.
  scene->stats_manager->entity.attack_damage = 20;
  screen->mouse_move({5, 170});
  EXPECT_EQ(status_label(*hud, "AttackLabel")->text(), "Attack: 20");
  // Closed, it is left as it was.
  hud->_toggle_status_panel();
  scene->stats_manager->entity.attack_damage = 25;
  screen->mouse_move({6, 170});
  EXPECT_EQ(status_label(*hud, "AttackLabel")->text(), "Attack: 20");
}

TEST_F(PlayerHudTest, SupporterLineFollowsTheFields) {
  start();
  struct Case {
    const char* name;
    bool supporter;
    std::int64_t seconds;
    const char* text;
  } cases[] = {
      {"just under a day", true, 86399, "Supporter: 0 days left"},
      {"one day", true, 86400, "Supporter: 1 day left"},
      {"two days", true, 172800, "Supporter: 2 days left"},
      {"lapsed", false, 172800, "Supporter: not active"},
  };
  for (const Case& c : cases) {
    scene->own_character().set_supporter(c.supporter, c.seconds);
    EXPECT_EQ(status_label(*hud, "SupporterLabel")->text(), c.text) << c.name;
  }
  EXPECT_EQ(status_label(*hud, "SupporterLabel")->font_color(), (Color{1.0f, 0.3f, 0.3f, 1}));
}

TEST_F(PlayerHudTest, NearestEnemyTakesPlayersOnlyInPkMode) {
  start();
  auto& monster = puppet<RemoteMonster>(1, AT + Vector2{64, 0});
  auto& far_monster = puppet<RemoteMonster>(2, AT + Vector2{0, 96});
  auto& other = puppet<RemotePlayer>(3, AT + Vector2{-32, 0}, {{"character_name", "Bren"}});
  (void)far_monster;
  EXPECT_EQ(hud->find_nearest_enemy(), &monster);
  scene->own_character().set_pk_mode_enabled(true);
  EXPECT_EQ(hud->find_nearest_enemy(), &other);
  // A puppet on its way out counts no more.
  other.queue_free();
  EXPECT_EQ(hud->find_nearest_enemy(), &monster);
  screen->step();
  EXPECT_EQ(hud->find_nearest_enemy(), &monster);
}

TEST_F(PlayerHudTest, NoEnemyNoTarget) {
  start();
  EXPECT_EQ(hud->find_nearest_enemy(), nullptr);
  hud->_tentar_atacar_mais_proximo();
  EXPECT_EQ(scene->target_mob.lock(), nullptr);
}

TEST_F(PlayerHudTest, TargetSelectionTogglesAndAttackNearestKeepsTheTarget) {
  start();
  auto& monster = puppet<RemoteMonster>(1, AT + Vector2{32, 0});
  auto& bag = puppet<RemoteGroundItem>(9, AT + Vector2{0, 32});
  hud->_on_loot_selected(bag);
  EXPECT_EQ(scene->target_loot.lock().get(), &bag);

  hud->_on_target_selected(monster);
  EXPECT_EQ(scene->target_mob.lock().get(), &monster);
  EXPECT_EQ(TargetRegistry::current(), &monster);
  EXPECT_EQ(scene->target_loot.lock(), nullptr);

  // Attack nearest on the current target does not release it.
  hud->_tentar_atacar_mais_proximo();
  EXPECT_EQ(scene->target_mob.lock().get(), &monster);
  EXPECT_EQ(TargetRegistry::current(), &monster);

  // Clicking the target again releases it.
  hud->_on_target_selected(monster);
  EXPECT_EQ(scene->target_mob.lock(), nullptr);
  EXPECT_EQ(TargetRegistry::current(), nullptr);

  // Attack nearest with nothing targeted takes it.
  hud->_tentar_atacar_mais_proximo();
  EXPECT_EQ(scene->target_mob.lock().get(), &monster);
}

TEST_F(PlayerHudTest, LootNearbyStopsOnceAndPicksUpWhatIsInReach) {
  start();
  puppet<RemoteGroundItem>(21, AT + Vector2{30, 0});
  puppet<RemoteGroundItem>(22, AT + Vector2{0, 50});
  puppet<RemoteGroundItem>(-1, AT + Vector2{0, 10}); // a bag the server never named
  hud->_tentar_coletar_loot();
  ASSERT_EQ(sent_of("move_request").size(), 1u);
  EXPECT_EQ(sent_of("move_request")[0].get("target_position").as_vector2(), AT);
  auto pickups = sent_of("pickup_request");
  ASSERT_EQ(pickups.size(), 1u);
  EXPECT_EQ(pickups[0].get("drop_id").as_int(), 21);
  ASSERT_EQ(wire().sent_types(), (std::vector<std::string>{"move_request", "pickup_request"}));

  // The loot key does the same; with nothing in reach it sends nothing.
  wire().sent.clear();
  screen->press_key(SDLK_RETURN);
  EXPECT_EQ(sent_of("pickup_request").size(), 1u);
  wire().sent.clear();
  scene->set_position(AT + Vector2{320, 320});
  screen->press_key(SDLK_TAB);
  EXPECT_TRUE(wire().sent.empty());
}

TEST_F(PlayerHudTest, TwoBagsInReachOneStop) {
  start();
  puppet<RemoteGroundItem>(31, AT + Vector2{20, 0});
  puppet<RemoteGroundItem>(32, AT + Vector2{-40, 0});
  hud->_tentar_coletar_loot();
  EXPECT_EQ(wire().sent_types(),
            (std::vector<std::string>{"move_request", "pickup_request", "pickup_request"}));
}

TEST_F(PlayerHudTest, SpellKeyArmsAndDisarmsFireStorm) {
  start();
  screen->press_key(SDLK_F1);
  EXPECT_EQ(scene->armed_spell_name, "Fire Storm");
  screen->press_key(SDLK_F1);
  EXPECT_EQ(scene->armed_spell_name, "");
}

TEST_F(PlayerHudTest, PingAndFrameRateLines) {
  start();
  client->ping_result_received.emit(23);
  EXPECT_EQ(hud->hud().ping_label->text(), "Ping: 23 ms");
  screen->step_frames(60);
  EXPECT_EQ(hud->hud().fps_label->text(), "FPS: " + std::to_string(screen->frames_per_second()));
  EXPECT_GT(screen->frames_per_second(), 0);
}

TEST_F(PlayerHudTest, TheLinkOutlivesTheScene) {
  start();
  scene->queue_free();
  screen->step();
  scene.reset();
  // The components are still held here; the link's next messages reach nothing.
  client->ping_result_received.emit(40);
  wire().push("use_item_result", Dictionary{{"ok", true}, {"hp", 90.0}});
  client->update(0.0);
  SUCCEED();
}

} // namespace
} // namespace kasdor
