#pragma once

// A player scene with the HUD's two components on a headless floor, a link over a scripted
// transport whose sent requests the test reads back, and a session that names the character.

#include <memory>
#include <string>
#include <vector>

#include "client/app/game_keys.hpp"
#include "client/entities/remote_ground_item.hpp"
#include "client/entities/remote_monster.hpp"
#include "client/entities/remote_player.hpp"
#include "client/entities/target_registry.hpp"
#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "client/player/player_scene.hpp"
#include "client/ui/hud/hud_bars_component.hpp"
#include "client/ui/hud/player_hud_component.hpp"
#include "tests/support/connected_link.hpp"
#include "tests/support/fake_client_transport.hpp"
#include "tests/support/puppet_fixture.hpp"

namespace kasdor {

class PlayerHudTest : public PuppetTest {
protected:
  static constexpr Vector2 AT{112, 80}; // a tile centre

  void SetUp() override {
    PuppetTest::SetUp();
    GameKeys::bind(screen->input_map());
    client = testing::connected_fake_link(net);
    session = std::make_shared<NetworkSession>();
    session->selected_character_name = "Aria";
    session->own_character->local_spawn_stats = Dictionary{{"level", 7}};
  }
  void TearDown() override {
    TargetRegistry::clear();
    scene.reset();
    session.reset();
    client.reset();
    PuppetTest::TearDown();
  }

  // Builds and starts the scene (its start-up runs when it enters the floor).
  void start(std::vector<std::shared_ptr<PlayerSceneComponent>> extra = {}) {
    hud = std::make_shared<PlayerHudComponent>(PlayerHudComponent::Options{session.get()});
    bars = std::make_shared<HudBarsComponent>();
    PlayerScene::Options o;
    o.client = client;
    o.session = session.get();
    o.components = {hud, bars};
    for (auto& c : extra)
      o.components.push_back(c);
    scene = PlayerScene::create(o);
    scene->set_position(AT);
    floor->add_child(scene);
    screen->step();
    wire().sent.clear();
  }

  testing::FakeWire& wire() { return net.last(); }
  std::vector<Dictionary> sent_of(const std::string& type) const {
    return net.wires.back()->sent_payloads(type);
  }

  template <typename T> T& puppet(std::int64_t id, Vector2 at, Dictionary extra = {}) {
    Dictionary payload{{"entity_id", id}, {"position", at}};
    for (std::size_t i = 0; i < extra.size(); ++i)
      payload.set(extra.key_at(i), extra.value_at(i));
    T& p = place<T>(payload);
    p.set_position(at); // exact, also off the tile centres
    return p;
  }

  testing::FakeNetwork net;
  std::shared_ptr<NetworkClient> client;
  std::shared_ptr<NetworkSession> session;
  std::shared_ptr<PlayerHudComponent> hud;
  std::shared_ptr<HudBarsComponent> bars;
  std::shared_ptr<PlayerScene> scene;
};

} // namespace kasdor
