#pragma once

// A player scene on a floor of a headless screen, with the result handlers and the NPC panels
// plugged in, a scripted link, a fake floor switcher and walker, and a probe that records what
// the own character announces.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/managers/inventory_manager.hpp"
#include "client/managers/stats_manager.hpp"
#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "client/player/player_results_component.hpp"
#include "client/player/player_results_ports.hpp"
#include "client/player/player_scene.hpp"
#include "client/ui/hud/hud_bars_component.hpp"
#include "client/ui/hud/player_hud_component.hpp"
#include "client/ui/npc/npc_panels_component.hpp"
#include "engine/label.hpp"
#include "engine/screen.hpp"
#include "engine/shape.hpp"
#include "shared/config/tile_grid_config.hpp"
#include "shared/data/resource_paths.hpp"
#include "shared/events/network_protocol.hpp"
#include "tests/support/connected_link.hpp"
#include "tests/support/fake_client_transport.hpp"

namespace kasdor::testing {

class FakeFloorSwitch : public FloorSwitchPort {
public:
  std::string map_id = "overworld";
  bool idle = true;
  std::vector<std::pair<std::string, Vector2>> transitions;
  Signal<const std::string&> loaded;
  Signal<const std::string&> aborted;

  std::string current_map_id() const override { return map_id; }
  bool is_idle() const override { return idle; }
  void transition_to(const std::string& id, Vector2 at) override {
    transitions.emplace_back(id, at);
  }
  Signal<const std::string&>* map_loaded() override { return &loaded; }
  Signal<const std::string&>* transition_aborted() override { return &aborted; }
};

class FakePlayerWalker : public PlayerWalkerPort {
public:
  std::vector<std::pair<SharedTilePath, Vector2>> paths;
  int clears = 0;
  int locks = 0;
  int unlocks = 0;
  std::vector<Vector2> snaps;

  void take_path(SharedTilePath rest, Vector2 destination) override {
    paths.emplace_back(std::move(rest), destination);
  }
  void clear_path() override { ++clears; }
  void lock_for_death() override { ++locks; }
  void unlock_after_death() override { ++unlocks; }
  void snap_to_position(Vector2 at) override { snaps.push_back(at); }
};

// What the own character announced (what the status screen, the name colour and the tracker
// follow), leaving out what the test itself sets while unseen.
class ChangeProbe : public PlayerSceneComponent {
public:
  using Field = OwnCharacter::Field;
  std::vector<Field> seen;
  void on_start_up(PlayerScene& scene, Step step, NetworkClient*) override {
    if (step == Step::CONNECT_PUSHES)
      scene.own_character().changed.connect(scene.lifetime(), [this](Field f) {
        if (recording)
          seen.push_back(f);
      });
  }
  int count(Field what) const {
    int n = 0;
    for (Field f : seen)
      n += f == what;
    return n;
  }
  // Runs `arrange` without recording what it changes.
  template <typename F> void unseen(F arrange) {
    recording = false;
    arrange();
    recording = true;
  }

private:
  bool recording = true;
};

class PlayerResultsTest : public ::testing::Test {
protected:
  static constexpr std::int64_t OWN_ID = 77;

  void SetUp() override {
    _root_before = ResourcePaths::root();
    ResourcePaths::set_root(KASDOR_SOURCE_DIR);
    Screen::Options o;
    o.pixel_width = 320 * pixels_per_unit;
    o.pixel_height = 180 * pixels_per_unit;
    o.assets_dir = std::string(KASDOR_SOURCE_DIR) + "/assets";
    screen = Screen::create(o);
    ASSERT_NE(screen, nullptr);
    session = std::make_shared<NetworkSession>();
    session->player_entity_id = OWN_ID;
    screen->root().add_child(session);
    client = connected_fake_link(net, NetworkClient::LogHooks{});
    screen->root().add_child(client);

    auto f = std::make_shared<Visual>("Floor");
    floor = f.get();
    screen->change_scene(f);
    screen->step();

    results = std::make_shared<PlayerResultsComponent>(floors, real_walker ? nullptr : walker);
    npc = std::make_shared<NpcPanelsComponent>(floors);
    PlayerScene::Options options;
    options.client = client;
    options.session = session.get();
    if (with_hud) // the game's order: the HUD and its bars first
      options.components = {
          std::make_shared<PlayerHudComponent>(PlayerHudComponent::Options{session.get()}),
          std::make_shared<HudBarsComponent>()};
    for (const std::shared_ptr<PlayerSceneComponent>& c :
         std::initializer_list<std::shared_ptr<PlayerSceneComponent>>{results, npc, probe})
      options.components.push_back(c);
    scene = PlayerScene::create(options);
    before_ready(*scene);
    floor->add_child(scene);
    screen->step();
    probe->seen.clear();
    scene->inventory_manager->inventory_changed.connect([this] { ++inventory_changes; });
  }
  void TearDown() override {
    scene.reset();
    screen.reset();
    session.reset();
    ResourcePaths::set_root(_root_before);
  }

  // HUD nodes that the HUD builds in the game, placed before the scene starts.
  virtual void before_ready(PlayerScene& /*scene*/) {}
  // Screenshots are drawn larger than the canvas; set in a test's constructor.
  int pixels_per_unit = 1;
  // The scene's own state machine walks instead of the fake; set in a test's constructor.
  bool real_walker = false;
  // The game's HUD around the results, as a player sees them; set in a test's constructor.
  bool with_hud = false;

  void deliver(std::string_view type, const Dictionary& payload) {
    net.last().push(type, payload);
    client->update(0.0);
  }
  std::vector<Dictionary> sent(std::string_view type) const {
    return net.wires.back()->sent_payloads(type);
  }
  void step_seconds(double s) {
    int n = static_cast<int>(s * 60.0 + 0.5);
    screen->step_frames(n);
  }
  // A grass floor under the player and a camera over it, so that the panels of a screenshot
  // are seen over a game.
  void lay_grass_floor() {
    constexpr float TILE = TileGridConfig::TILE_SIZE;
    for (int ty = -4; ty < 4; ++ty) {
      for (int tx = -6; tx < 6; ++tx) {
        auto t = std::make_shared<Shape>(Shape::Kind::RECT);
        t->set_rect({tx * TILE, ty * TILE, TILE, TILE});
        bool odd = (tx + ty) % 2 != 0;
        t->set_fill(odd ? Color{0.33f, 0.55f, 0.24f, 1} : Color{0.36f, 0.58f, 0.26f, 1});
        t->set_z_index(-10);
        floor->add_child(t);
      }
    }
    floor->add<Camera>("ShotCamera").make_current();
  }
  // Labels with this text anywhere under the floor (the floating texts live there).
  int floating_texts(const std::string& text) const {
    int n = 0;
    for (Node* node : screen->all_nodes())
      if (auto* l = dynamic_cast<Label*>(node); l && l->text() == text && l->is_visible_in_tree())
        ++n;
    return n;
  }

  std::unique_ptr<Screen> screen;
  std::shared_ptr<NetworkSession> session;
  FakeNetwork net;
  std::shared_ptr<NetworkClient> client;
  Visual* floor = nullptr;
  std::shared_ptr<FakeFloorSwitch> floors = std::make_shared<FakeFloorSwitch>();
  std::shared_ptr<FakePlayerWalker> walker = std::make_shared<FakePlayerWalker>();
  std::shared_ptr<ChangeProbe> probe = std::make_shared<ChangeProbe>();
  std::shared_ptr<PlayerResultsComponent> results;
  std::shared_ptr<NpcPanelsComponent> npc;
  std::shared_ptr<PlayerScene> scene;
  int inventory_changes = 0;

private:
  std::filesystem::path _root_before;
};

} // namespace kasdor::testing
