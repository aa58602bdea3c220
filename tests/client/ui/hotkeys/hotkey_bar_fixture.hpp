/*
 * SetUp builds the scene, the slot buttons and the backpack and stats nodes and hands them to the
 * owner, but makes no bar. A test may fill those nodes first and then calls start(), which writes
 * the settings file if one is given, adds the bar with the owner and the file's path, and steps
 * one frame. What the bar asks for is read back from the owner's vectors and counters, and what it
 * stored from saved(). Until start() runs, bar is null, so button() must not be called before it.
 */
#pragma once

// A spell hotkey bar on a headless screen, with the game's slot buttons on a HUD layer, a real
// backpack and stats mirror, the shipped spell table, a settings file of the test's own and an
// owner that records what the bar asks of the player scene.

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include <memory>
#include <string>
#include <vector>

#include "client/managers/inventory_manager.hpp"
#include "client/managers/stats_manager.hpp"
#include "client/ui/hotkeys/hotkey_bar_owner.hpp"
#include "client/ui/hotkeys/hotkey_buttons.hpp"
#include "client/ui/hotkeys/spell_hotkey_bar.hpp"
#include "tests/client/ui/hotkeys/hotkey_test_dir.hpp"
#include "tests/support/screen_fixture.hpp"
#include "tests/support/spell_effects.hpp"

namespace kasdor {

class FakeHotkeyOwner : public HotkeyBarOwner {
public:
  struct Cast {
    std::string name;
    Vector2 pos;
    std::string target_name;
  };

  Node* scene_root() override { return root; }
  const std::string& armed_spell_name() const override { return armed; }
  Signal<>& armed_spell_changed() override { return changed; }
  void cast_spell(const std::string& n, Vector2 p, const std::string& t) override {
    casts.push_back({n, p, t});
  }
  void set_armed_spell(const std::string& n) override {
    // Naming the spell that is already armed disarms it: with "Fire Storm" armed, a second call
    // with "Fire Storm" leaves an empty name. The signal goes out in both cases.
    armed = armed == n ? std::string() : n;
    changed.emit();
  }
  Visual* target_mob() override { return target; }
  Visual* find_nearest_enemy() override { return nearest; }
  void select_target(Visual& v) override {
    selected.push_back(&v);
    // The choice also becomes the current target, so a later target_mob() returns it.
    target = &v;
  }
  void collect_nearby_loot() override { ++loot_calls; }
  void attack_nearest() override { ++attack_calls; }
  Vector2 own_position() override { return own; }
  Vector2 pointer_world_position() override { return pointer; }
  InventoryManager* inventory() override { return inv; }
  StatsManager* stats() override { return stats_mirror; }

  Node* root = nullptr;
  std::string armed;
  Signal<> changed;
  std::vector<Cast> casts;
  Visual* target = nullptr;
  Visual* nearest = nullptr;
  std::vector<Visual*> selected;
  int loot_calls = 0;
  int attack_calls = 0;
  Vector2 own{100, 100};
  Vector2 pointer{200, 40};
  InventoryManager* inv = nullptr;
  StatsManager* stats_mirror = nullptr;
};

class HotkeyBarTest : public ScreenTest {
protected:
  void SetUp() override {
    ScreenTest::SetUp();
    spell_table_from_source_tree();
    auto floor = std::make_shared<Visual>("Floor");
    screen->change_scene(floor);
    screen->step();
    scene = &floor->add<Visual>("Scene");
    layer = &scene->add<Layer>(1, "CanvasLayer");
    HotkeyButtons::build(*scene, *layer);
    inventory = &scene->add<InventoryManager>();
    stats = &scene->add<StatsManager>();
    owner.root = scene;
    owner.inv = inventory;
    owner.stats_mirror = stats;
  }
  void TearDown() override {
    // Members of this class are destroyed before those of the base, so a screen left to the base
    // would outlive owner, which the bar was given by reference. Dropping it here takes the bar
    // down first.
    screen.reset();
    ScreenTest::TearDown();
  }

  std::filesystem::path cfg() const { return dir.dir() / "spell_hotkeys.cfg"; }
  // Starts the bar with the file as given (none: no file).
  SpellHotkeyBar& start(const std::optional<SpellHotkeysConfig>& file = std::nullopt) {
    if (file) {
      EXPECT_TRUE(file->save(cfg()));
    }
    bar = &scene->add<SpellHotkeyBar>(owner, cfg());
    bar->start();
    screen->step();
    return *bar;
  }
  // Slots that are not listed keep their defaults, and the last pair wins if an index comes twice.
  // The index is not checked against the number of slots.
  static SpellHotkeysConfig slots_file(std::vector<std::pair<int, SpellHotkeysConfig::Slot>> s) {
    SpellHotkeysConfig c;
    for (auto& [i, slot] : s)
      c.slots[static_cast<std::size_t>(i)] = slot;
    return c;
  }
  // A key of 0 means that no key is bound; the dialog then reads "Key: none".
  static SpellHotkeysConfig::Slot spell(const char* name, std::int64_t key = 0) {
    return {"spell", name, key, "", std::nullopt};
  }
  Button& button(int i) const { return *bar->slots()[static_cast<std::size_t>(i)].button(); }
  Vector2 centre(const Control& c) const {
    Rect2 r = c.global_rect();
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  std::optional<SpellHotkeysConfig> saved() const { return SpellHotkeysConfig::load(cfg()); }

  HotkeyTestDir dir;
  FakeHotkeyOwner owner;
  Visual* scene = nullptr;
  Layer* layer = nullptr;
  InventoryManager* inventory = nullptr;
  StatsManager* stats = nullptr;
  SpellHotkeyBar* bar = nullptr;
};

} // namespace kasdor
