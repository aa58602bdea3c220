// The HUD bars and lines that follow the stats mirror, the skill rows, the level and skill
// notices with the level-up burst, and the potions.

#include "client/ui/hud/hud_bars_component.hpp"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "client/managers/inventory_manager.hpp"
#include "client/managers/stats_manager.hpp"
#include "client/ui/hud/status_screen.hpp"
#include "engine/particles.hpp"
#include "platform/log.hpp"
#include "tests/client/ui/hud/player_hud_fixture.hpp"

namespace kasdor {
namespace {

// Checks the HUD in three ways: the text helpers alone, the component inside a started player HUD,
// and the component with empty widgets and recording ports. In the started HUD, values enter
// through the stats manager, a backpack signal or a pushed server message, and the tests then read
// labels, bars, logs or sent requests. Spawn data has to be set before start, while later changes
// come after it. The ports group needs no scene and hands use-item results straight to the
// component.
TEST(HudBarsTexts, SummariesAndPercentages) {
  struct Case {
    const char* name;
    std::string got;
    const char* want;
  } cases[] = {
      {"health cuts both", HudBarsComponent::health_summary(87.9, 100), "87 / 100"},
      {"health of a fraction of a point", HudBarsComponent::health_summary(0.4, 100.9), "0 / 100"},
      {"experience rounds up at a half", HudBarsComponent::xp_summary(49.5, 100), "50%"},
      {"experience rounds down", HudBarsComponent::xp_summary(49.4, 100), "49%"},
      {"experience without a maximum", HudBarsComponent::xp_summary(10, 0), "0%"},
      {"skill cuts", HudBarsComponent::skill_percent(33, 50), "66%"},
      {"skill without a maximum", HudBarsComponent::skill_percent(33, 0), "0%"},
      {"skill notice capitalised", HudBarsComponent::skill_notice("sword", 11),
       "Sword skill advanced to level 11!"},
      {"level notice", HudBarsComponent::level_up_notice(9), "Level Up! You are now level 9!"},
  };
  // Fractions are treated differently: health 87.9 is cut to 87, while experience 49.5 of 100
  // rounds to 50%. A maximum of 0 gives 0% instead of a division by zero.
  for (const Case& c : cases)
    EXPECT_EQ(c.got, c.want) << c.name;
}

class HudBarsTest : public PlayerHudTest {
protected:
  Label* notice() const { return scene->level_up_notification_label(); }
  StatsManager& stats() const { return *scene->stats_manager; }
  Label* row(const char* name) const { return hud->status_screen()->content_label(name); }
  ProgressBar* row_bar(const char* name) const { return hud->status_screen()->content_bar(name); }
  // Looks only at direct children of the floor. Each successful cast adds 1 and each failed one
  // adds 0.
  int bursts() const {
    int n = 0;
    for (const auto& c : floor->children())
      n += dynamic_cast<Particles*>(c.get()) != nullptr;
    return n;
  }
};

TEST_F(HudBarsTest, BarsFollowTheMirror) {
  start();
  stats().apply_authoritative_stats(Dictionary{{"hp", 87.9},
                                               {"max_hp", 100.0},
                                               {"mana", 20.0},
                                               {"max_mana", 30.0},
                                               {"xp", 49.5},
                                               {"max_xp", 100.0},
                                               {"level", 7}});
  const HudLayout::Nodes& n = hud->hud();
  EXPECT_EQ(n.hp_resumo->text(), "87 / 100");
  EXPECT_DOUBLE_EQ(n.hp_bar->max_value(), 100);
  // The bar keeps the fraction that the summary text cuts off.
  EXPECT_DOUBLE_EQ(n.hp_bar->value(), 87.9);
  EXPECT_EQ(n.mp_resumo->text(), "20 / 30");
  EXPECT_DOUBLE_EQ(n.mana_bar->value(), 20);
  EXPECT_EQ(n.xp_resumo->text(), "50%");
  EXPECT_DOUBLE_EQ(n.xp_bar->max_value(), 100);
  EXPECT_EQ(n.level_label->text(), "Level: 7");

  // A hit that changes the maximum: the summary shows it at once, the bar's maximum waits for
  // the next stats update.
  stats().apply_authoritative_damage(50, 120, 37);
  EXPECT_EQ(n.hp_resumo->text(), "50 / 120");
  EXPECT_DOUBLE_EQ(n.hp_bar->max_value(), 100);
  EXPECT_DOUBLE_EQ(n.hp_bar->value(), 50);
  // An empty dictionary changes no stat but still counts as a stats update, which is what moves
  // the bar's maximum from 100 to 120.
  stats().apply_authoritative_stats(Dictionary{});
  EXPECT_DOUBLE_EQ(n.hp_bar->max_value(), 120);

  // Mana below zero is held at 0, and the maximum of 30 stays.
  stats().apply_authoritative_mana(-5);
  EXPECT_EQ(n.mp_resumo->text(), "0 / 30");
  // 80 of 200 gives 40%. Unlike the health bar after a hit, the experience bar takes its new
  // maximum at once.
  stats().apply_authoritative_xp(80, 200, 7, false);
  EXPECT_EQ(n.xp_resumo->text(), "40%");
  EXPECT_DOUBLE_EQ(n.xp_bar->max_value(), 200);
}

TEST_F(HudBarsTest, SkillRowsOnTheStatusScreen) {
  start();
  stats().apply_authoritative_skills(Dictionary{
      {"skills",
       Dictionary{{"sword", Dictionary{{"level", 12}, {"exp", 33.0}, {"exp_to_next", 50.0}}},
                  {"axe", Dictionary{{"level", 30}, {"exp", 1.0}, {"exp_to_next", 2.0}}},
                  {"magic", Dictionary{{"level", 3}, {"exp", 0.0}, {"exp_to_next", 0.0}}}}}});
  EXPECT_EQ(row("MeleeLevel")->text(), "12");
  EXPECT_EQ(row("MeleeLevelPrct")->text(), "66%");
  // The bar runs from the skill's exp to its exp_to_next, here 33 of 50, which is the 66% in the
  // label beside it.
  EXPECT_DOUBLE_EQ(row_bar("MeleeBarProgress")->max_value(), 50);
  EXPECT_DOUBLE_EQ(row_bar("MeleeBarProgress")->value(), 33);
  EXPECT_EQ(row("MagicLevel")->text(), "3");
  // An exp_to_next of 0 shows 0% and must not divide.
  EXPECT_EQ(row("MagicLevelPrct")->text(), "0%");
  // "axe" has no row: nothing else changed.
  EXPECT_EQ(row("DistanceLevel")->text(), "");
  EXPECT_EQ(row("DefenseLevel")->text(), "");
}

TEST_F(HudBarsTest, EnteringTheWorldAnnouncesNoRises) {
  // These must be in place before start, which takes them as the first known values. Level 8 and
  // sword 15 are then a baseline and not a rise.
  session->own_character->local_spawn_stats =
      Dictionary{{"level", 8}, {"xp", 10.0}, {"max_xp", 900.0}};
  session->own_character->local_spawn_skills =
      Dictionary{{"sword", Dictionary{{"level", 15}, {"exp", 1.0}, {"exp_to_next", 90.0}}}};
  start();
  // A few frames pass so that a notice or burst raised late would be caught too.
  screen->step_frames(5);
  EXPECT_EQ(notice()->text(), "");
  EXPECT_EQ(bursts(), 0);
  EXPECT_EQ(hud->hud().level_label->text(), "Level: 8");
  EXPECT_EQ(row("MeleeLevel")->text(), "15");

  // Afterwards a new level is announced with one burst at the player.
  stats().apply_authoritative_stats(Dictionary{{"level", 9}});
  // Level 9 is compared with the 8 from the spawn data, so the baseline was stored even though it
  // was not announced.
  EXPECT_EQ(notice()->text(), "Level Up! You are now level 9!");
  ASSERT_EQ(bursts(), 1);
  for (const auto& c : floor->children()) {
    if (auto* p = dynamic_cast<Particles*>(c.get())) {
      EXPECT_EQ(p->global_position(), scene->global_position());
    }
  }
  stats().apply_authoritative_skills(Dictionary{
      {"skills",
       Dictionary{{"sword", Dictionary{{"level", 16}, {"exp", 0.0}, {"exp_to_next", 95.0}}}}}});
  // Sword goes from 15 to 16, and its notice replaces the level-up text in the same label.
  EXPECT_EQ(notice()->text(), "Sword skill advanced to level 16!");
}

TEST_F(HudBarsTest, PotionsFromTheBackpackAskOnlyWhenUseful) {
  start();
  stats().apply_authoritative_stats(
      Dictionary{{"hp", 100.0}, {"max_hp", 100.0}, {"mana", 10.0}, {"max_mana", 30.0}});
  struct Case {
    const char* name;
    const char* item;
    bool sent;
    const char* log;
  } cases[] = {
      {"health potion at full health", "Small Health Potion", false, "Sua vida já está cheia."},
      {"mana potion with mana missing", "Small Mana Potion", true, nullptr},
      {"an item that is no potion", "Dagger", false, "O item 'Dagger' não pode ser usado."},
  };
  for (const Case& c : cases) {
    // Drops whatever start or the previous case sent, so the count below belongs to this case
    // alone.
    wire().sent.clear();
    // The capture lives for one pass of the loop, so a line logged by an earlier case cannot
    // satisfy a later one.
    ScopedLogCapture logs;
    scene->inventory_manager->consumable_used.emit(Dictionary{{"name", c.item}});
    auto sent = sent_of("use_item_request");
    EXPECT_EQ(sent.size(), c.sent ? 1u : 0u) << c.name;
    if (c.sent && !sent.empty()) {
      EXPECT_EQ(sent[0].get("item_name").to_string(), c.item) << c.name;
    }
    if (c.log) {
      EXPECT_TRUE(logs.contains(c.log)) << c.name;
    }
  }
  // Mana is now 30 of 30, so the same potion that was requested in the loop is refused locally and
  // no request leaves the client.
  stats().apply_authoritative_mana(30);
  wire().sent.clear();
  scene->inventory_manager->consumable_used.emit(Dictionary{{"name", "Small Mana Potion"}});
  EXPECT_TRUE(wire().sent.empty());
}

TEST_F(HudBarsTest, ManaPotionHotkeyNeedsMissingManaAndAPotion) {
  start();
  stats().apply_authoritative_stats(Dictionary{{"mana", 30.0}, {"max_mana", 30.0}});
  {
    ScopedLogCapture logs;
    // The backpack holds no potion here either, yet the log speaks of full mana, so the mana check
    // comes before the search for a potion.
    bars->on_mana_potion_hotkey_used();
    EXPECT_TRUE(logs.contains("Sua mana já está cheia."));
  }
  stats().apply_authoritative_mana(5);
  {
    ScopedLogCapture logs;
    bars->on_mana_potion_hotkey_used();
    EXPECT_TRUE(logs.contains("Você não tem Mana Potion na mochila!"));
  }
  // Covers both refusals above, since nothing was cleared between them.
  EXPECT_TRUE(wire().sent.empty());
  scene->inventory_manager->set_items(
      Array{Dictionary{{"name", "Small Mana Potion"}, {"quantity", 3}}});
  bars->on_mana_potion_hotkey_used();
  auto sent = sent_of("use_item_request");
  ASSERT_EQ(sent.size(), 1u);
  // The request names the item found in the backpack, not the shorter "Mana Potion" of the log
  // line.
  EXPECT_EQ(sent[0].get("item_name").to_string(), "Small Mana Potion");
}

TEST_F(HudBarsTest, SuccessfulPotionHealsOnceAndReplacesTheBackpack) {
  start();
  stats().apply_authoritative_stats(Dictionary{{"hp", 40.0}, {"max_hp", 100.0}});
  int changed = 0;
  // Connected after start, so only changes caused by the result are counted.
  scene->inventory_manager->inventory_changed.connect([&] { ++changed; });
  Array after{Dictionary{{"name", "Small Health Potion"}, {"quantity", 1}}};
  wire().push("use_item_result", Dictionary{{"ok", true},
                                            {"item_name", "Small Health Potion"},
                                            {"hp", 90.0},
                                            {"items", after}});
  // The pushed message is handled during this update, so the checks have to come after it.
  client->update(0.0);
  EXPECT_DOUBLE_EQ(stats().hp(), 90);
  // The text shows the gain, 90 minus 40. Exactly one may appear, or the heal was applied or shown
  // twice.
  EXPECT_EQ(floating("+50").size(), 1u);
  EXPECT_EQ(hud->hud().hp_resumo->text(), "90 / 100");
  EXPECT_EQ(scene->inventory_manager->items(), after);
  // Replacing the whole backpack raises one signal, not one for each item.
  EXPECT_EQ(changed, 1);
}

// The potion results as the ports see them: notices, sounds, the slot's cooldown.
class HudBarsPorts : public ::testing::Test {
protected:
  void SetUp() override {
    HudBarsComponent::Ports p;
    p.show_notice = [this](const std::string& t) { notices.push_back(t); };
    p.play_potion_sound = [this] { sounds.push_back("potion"); };
    p.play_failure_sound = [this] { sounds.push_back("fail"); };
    p.start_item_cooldown = [this](const std::string& n) { cooldowns.push_back(n); };
    p.replace_backpack = [this](const Array& items) { backpacks.push_back(items); };
    // The widgets are left empty, so the component has to work without labels or bars when the
    // stats below are applied.
    bars = std::make_unique<HudBarsComponent>(stats, HudBarsComponent::Widgets{}, p);
    stats.apply_authoritative_stats(
        Dictionary{{"hp", 50.0}, {"max_hp", 100.0}, {"mana", 10.0}, {"max_mana", 30.0}});
  }
  // Declared before the component that is built on it, so it is destroyed after it.
  StatsManager stats;
  std::unique_ptr<HudBarsComponent> bars;
  std::vector<std::string> notices, sounds, cooldowns;
  std::vector<Array> backpacks;
};

TEST_F(HudBarsPorts, RefusalsShowTheirNotice) {
  struct Case {
    const char* reason;
    const char* notice; // null: none
    bool fail_sound;
  } cases[] = {
      {"item_not_found", "You don't have that potion!", false},
      {"mana_full", "Your mana is already full.", false},
      {"hp_full", "Your health is already full.", false},
      {"item_on_cooldown", "Wait to use another potion.", true},
      {"not_consumable", nullptr, false},
  };
  for (const Case& c : cases) {
    notices.clear();
    sounds.clear();
    // The reply carries an hp of 99 although it is a refusal. The value must be ignored, which the
    // check for 50 at the end of the loop proves.
    bars->on_use_item_result(Dictionary{{"ok", false}, {"reason", c.reason}, {"hp", 99.0}});
    // A null notice expects an empty list, so an unlisted reason must stay silent instead of
    // showing some general text.
    EXPECT_EQ(notices, c.notice ? std::vector<std::string>{c.notice} : std::vector<std::string>{})
        << c.reason;
    EXPECT_EQ(sounds, c.fail_sound ? std::vector<std::string>{"fail"} : std::vector<std::string>{})
        << c.reason;
    EXPECT_DOUBLE_EQ(stats.hp(), 50) << c.reason;
  }
  // Without a reason nothing is shown either.
  notices.clear();
  // A reply without "ok" is handled as a refusal.
  bars->on_use_item_result(Dictionary{});
  EXPECT_TRUE(notices.empty());
  // The list is never cleared in this test, so this covers every refusal in the loop as well.
  EXPECT_TRUE(cooldowns.empty());
}

TEST_F(HudBarsPorts, SuccessAdoptsPlaysAndStartsTheCooldown) {
  bars->on_use_item_result(
      Dictionary{{"ok", true}, {"item_name", "Small Mana Potion"}, {"mana", 25.0}});
  EXPECT_DOUBLE_EQ(stats.mp(), 25);
  EXPECT_DOUBLE_EQ(stats.hp(), 50); // absent: the current value
  EXPECT_EQ(sounds, std::vector<std::string>{"potion"});
  EXPECT_EQ(cooldowns, std::vector<std::string>{"Small Mana Potion"});
  EXPECT_TRUE(backpacks.empty()); // no "items": the backpack stays
  // A value that is no number counts as absent.
  bars->on_use_item_result(Dictionary{{"ok", true}, {"mana", "lots"}, {"items", Array{}}});
  // "lots" is not read as 0, which would have emptied the mana. The 25 from the first result
  // stays.
  EXPECT_DOUBLE_EQ(stats.mp(), 25);
  EXPECT_EQ(cooldowns.back(), "");
  // An empty "items" array still replaces the backpack, because it is present. Only a missing key
  // leaves the backpack as it was.
  EXPECT_EQ(backpacks.size(), 1u);
}

} // namespace
} // namespace kasdor
