#pragma once

// A character in the world: the all-in-one host of ClientHostFixture and a game client put
// together by the game's own GameScreen::install (the keys, the map manager, the session with
// its world view, health monitor and held chat, and the player scene the game builds), with a
// stand-in for the launcher that counts. The steps the host tests share: enter a prepared
// character as the launcher does, find a puppet, click an NPC.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/app/game_screen.hpp"
#include "client/app/player_scene_setup.hpp"
#include "client/entities/remote_npc.hpp"
#include "client/managers/map_manager.hpp"
#include "client/network/network_session.hpp"
#include "client/player/player_scene.hpp"
#include "client/ui/npc/npc_panels_component.hpp"
#include "client/world/world_sync.hpp"
#include "engine/screen.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/world.hpp"
#include "shared/data/npc_data.hpp"
#include "tests/support/client_host_fixture.hpp"

namespace kasdor::testing {

class GameClient {
public:
  using Components = std::vector<PlayerSceneSetup::ComponentFactory>;

  // `components` replaces the game's list of the player scene's components when not empty.
  // `pixels`: the size of the picture the canvas is scaled to.
  explicit GameClient(TransportFactory transport = &ClientHostFixture::waiting_transport,
                      Components components = {}, Vector2 pixels = {320, 180}) {
    Screen::Options o;
    o.pixel_width = static_cast<int>(pixels.x);
    o.pixel_height = static_cast<int>(pixels.y);
    // The checkout's images, whatever folder the test runs in.
    o.assets_dir = std::string(KASDOR_SOURCE_DIR) + "/assets";
    screen = Screen::create(o);
    if (!screen)
      return;
    GameScreen::Options g;
    g.launcher.make_transport = std::move(transport);
    g.make_launcher = [this](const Launcher::Options&) {
      ++launchers_built;
      return std::make_shared<Node>("Launcher");
    };
    g.player_scene_components = std::move(components);
    game = GameScreen::install(*screen, std::move(g));
    maps = &game->maps();
    session = &game->session();
    // The first launcher, shown at the start, is not counted.
    launchers_built = 0;
  }
  ~GameClient() {
    game.reset();
    Node::flush_queued_frees();
    screen.reset();
  }
  GameClient(const GameClient&) = delete;
  GameClient& operator=(const GameClient&) = delete;

  void step() { screen->step(); }
  WorldSync* world_view() const {
    return dynamic_cast<WorldSync*>(session->active_world_sync.lock().get());
  }
  PlayerScene* player() const {
    return dynamic_cast<PlayerScene*>(screen->first_in_group("player"));
  }
  // The first puppet of that kind that `match` accepts (any, without one); null when none.
  template <typename T> T* puppet(const std::function<bool(T&)>& match = {}) const {
    WorldSync* view = world_view();
    if (!view)
      return nullptr;
    for (const auto& [id, p] : view->puppets)
      if (auto* t = dynamic_cast<T*>(p.get()); t && (!match || match(*t)))
        return t;
    return nullptr;
  }

  // Signs the character in with its hand-off token and shows its floor, as the launcher does;
  // done once the player scene stands on that floor.
  ::testing::AssertionResult enter_with_token(ClientHostFixture& host, const std::string& character,
                                              const std::string& token) {
    session->selected_character_name = character;
    BoolTask attempt = session->connect_and_authenticate("127.0.0.1", host.game_port(), token);
    if (!host.until([&] { return attempt.done(); }))
      return ::testing::AssertionFailure() << character << ": no answer to the sign-in";
    if (!attempt.value())
      return ::testing::AssertionFailure()
             << character << ": sign-in refused (" << session->last_auth_failure_reason << ")";
    const OwnCharacter& own = *session->own_character;
    maps->transition_to(own.local_spawn_map_id, own.local_spawn_position);
    if (!host.until([&] { return player() != nullptr && !maps->current_map_id.empty(); }))
      return ::testing::AssertionFailure() << character << ": no player scene on a floor";
    return ::testing::AssertionSuccess();
  }

  // A new account (by default "acc_<name>") with the character, changed by `prepare` and
  // placed at `at` on the default floor before it enters.
  ::testing::AssertionResult enter(ClientHostFixture& host, const std::string& name,
                                   const std::function<void(PlayerEntity&)>& prepare = {},
                                   std::optional<Vector2> at = std::nullopt,
                                   std::string account = {}) {
    if (account.empty())
      account = "acc_" + name;
    const std::string token = host.hand_off_token(account, "password-" + account, name);
    if (token.empty())
      return ::testing::AssertionFailure() << name << ": no hand-off token";
    if (prepare) {
      Loaded<std::shared_ptr<PlayerEntity>> stored = PersistenceService::load_player(name);
      if (!stored.found())
        return ::testing::AssertionFailure() << name << ": not stored";
      PlayerEntity p = *stored.value;
      prepare(p);
      if (!PersistenceService::save_player(p, name))
        return ::testing::AssertionFailure() << name << ": not saved";
    }
    if (at)
      PersistenceService::save_player_location(name, World::DEFAULT_FLOOR_ID, *at);
    return enter_with_token(host, name, token);
  }

  // Waits for the first NPC of that kind and selects it as a click on it does.
  ::testing::AssertionResult click_npc(ClientHostFixture& host, NpcData::NpcType type) {
    RemoteNpc* npc = nullptr;
    host.until([&] {
      npc = puppet<RemoteNpc>(
          [type](RemoteNpc& n) { return n.npc_type == static_cast<std::int64_t>(type); });
      return npc != nullptr;
    });
    if (!npc)
      return ::testing::AssertionFailure() << "no NPC of that kind in sight";
    auto* panels = player() ? player()->find_component<NpcPanelsComponent>() : nullptr;
    if (!panels || !panels->panels())
      return ::testing::AssertionFailure() << "the player scene has no NPC panels";
    panels->panels()->on_npc_selected(npc);
    host.frames(2);
    return ::testing::AssertionSuccess();
  }

  std::unique_ptr<Screen> screen;
  std::unique_ptr<GameScreen> game;
  MapManager* maps = nullptr;
  NetworkSession* session = nullptr;
  // Launchers built after the first one (a logout or a lost link brings one back).
  int launchers_built = 0;
};

// The fixture of a host test with one game client: the host loop steps the client every frame.
class CharacterInWorld : public ::testing::Test {
protected:
  explicit CharacterInWorld(TransportFactory transport = &ClientHostFixture::waiting_transport,
                            GameClient::Components components = {}, Vector2 pixels = {320, 180})
      : world(std::move(transport), std::move(components), pixels) {
    f.each_frame = [this] { world.step(); };
  }
  void SetUp() override {
    ASSERT_TRUE(f.started());
    ASSERT_NE(world.screen, nullptr);
  }

  ::testing::AssertionResult enter(const std::string& name,
                                   const std::function<void(PlayerEntity&)>& prepare = {},
                                   std::optional<Vector2> at = std::nullopt,
                                   const std::string& account = {}) {
    return world.enter(f, name, prepare, at, account);
  }
  PlayerScene* player() const { return world.player(); }
  template <typename T> T* puppet(const std::function<bool(T&)>& match = {}) const {
    return world.puppet<T>(match);
  }
  ::testing::AssertionResult click_npc(NpcData::NpcType type) { return world.click_npc(f, type); }

  ClientHostFixture f;
  GameClient world;
};

} // namespace kasdor::testing
