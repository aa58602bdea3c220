#pragma once

// A launcher on a headless screen with the session in the root; every link it makes gets a
// scripted wire of its own (the ping's first, then the login link's), and the game links too.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/network/network_session.hpp"
#include "client/ui/launcher/launcher.hpp"
#include "engine/screen.hpp"
#include "engine/text_field.hpp"
#include "tests/support/fake_client_transport.hpp"
#include "tests/support/launcher_driver.hpp"

namespace kasdor::testing {

inline Dictionary summary(const std::string& name, Variant level, Variant vocation) {
  Dictionary d;
  d.set("name", name);
  if (!level.is_nil())
    d.set("level", level);
  if (!vocation.is_nil())
    d.set("vocation", vocation);
  return d;
}

class LauncherTest : public ::testing::Test {
protected:
  void SetUp() override { make(960, 540); }
  void TearDown() override { destroy(); }
  void destroy() {
    if (launcher)
      launcher->queue_free();
    if (session)
      session->queue_free();
    Node::flush_queued_frees();
    driver.reset();
    launcher.reset();
    session.reset();
    screen.reset();
    wires.clear();
    game_wires.clear();
    log.clear();
  }

  // A fresh screen, session and launcher (the old ones go first).
  void make(int w, int h, Launcher::Options o = {},
            const std::function<void(NetworkSession&)>& before_launcher = {}) {
    destroy();
    Screen::Options so;
    so.pixel_width = w;
    so.pixel_height = h;
    so.assets_dir = std::string(KASDOR_SOURCE_DIR) + "/assets";
    screen = Screen::create(so);
    ASSERT_NE(screen, nullptr);
    NetworkSession::Parts parts;
    parts.make_transport = [this]() -> std::unique_ptr<ClientTransport> {
      game_wires.push_back(std::make_shared<FakeWire>());
      return std::make_unique<FakeClientTransport>(game_wires.back());
    };
    session = std::make_shared<NetworkSession>(std::move(parts));
    session->log_emitted.connect([this](const std::string& m) { log.push_back(m); });
    screen->root().add_child(session);
    if (before_launcher)
      before_launcher(*session);
    o.make_transport = [this]() -> std::unique_ptr<ClientTransport> {
      wires.push_back(std::make_shared<FakeWire>());
      return std::make_unique<FakeClientTransport>(wires.back());
    };
    o.open_url = [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
    launcher = std::make_shared<Launcher>(std::move(o));
    screen->change_scene(launcher);
    screen->step();
    driver = std::make_unique<LauncherDriver>(*screen, *launcher);
  }

  bool logged(const std::string& line) const {
    for (const std::string& l : log)
      if (l == line)
        return true;
    return false;
  }

  // Brings the login link up and answers its first request with `reply`.
  void sign_in_with(const Dictionary& reply) {
    driver->type_into(launcher->username_field(), "arin_player");
    driver->type_into(launcher->password_field(), "secret-pass");
    ASSERT_TRUE(driver->click("Login"));
    screen->step();
    ASSERT_TRUE(launcher->login_client);
    std::shared_ptr<FakeWire> wire = wires.back();
    wire->on_next_poll = FakeWire::Status::CONNECTED;
    screen->step_frames(3);
    wire->push("login_result", reply);
    screen->step_frames(2);
  }

  // A fresh launcher on `world` signs in, enters "Arin Vale" and gets through the game link's
  // sign-in up to the own spawn; the link's transport reports `own_peer_id` as its own id.
  void enter_the_world(LauncherWorldPort& world, std::int64_t own_peer_id = 0) {
    Launcher::Options o;
    o.world = &world;
    make(960, 540, std::move(o));
    Dictionary reply;
    reply.set("ok", true);
    reply.set("characters", Array{summary("Arin Vale", 3, 1)});
    ASSERT_TRUE(driver->click("CONNECT"));
    sign_in_with(reply);
    ASSERT_TRUE(driver->click("Arin Vale (Lvl 3 Archer)"));
    screen->step();
    Dictionary accepted;
    accepted.set("ok", true);
    accepted.set("token", "handoff-token");
    wires.back()->push("select_character_result", accepted);
    screen->step_frames(2);
    ASSERT_EQ(game_wires.size(), 1u);
    game_wires[0]->own_peer_id = own_peer_id;
    game_wires[0]->on_next_poll = FakeWire::Status::CONNECTED;
    screen->step_frames(3);
    Dictionary ok;
    ok.set("ok", true);
    game_wires[0]->push("auth_result", ok);
    screen->step_frames(2);
    session->player_entity_id = 7; // the own spawn, as the world view stores it
    screen->step_frames(3);
  }

  void shoot(const std::string& name) {
    screen->step_frames(2);
    std::filesystem::path png = std::filesystem::path(KASDOR_BINARY_DIR) / "screenshots" / name;
    ASSERT_TRUE(screen->save_screenshot(png)) << name;
  }

  std::unique_ptr<Screen> screen;
  std::shared_ptr<NetworkSession> session;
  std::shared_ptr<Launcher> launcher;
  std::unique_ptr<LauncherDriver> driver;
  std::vector<std::shared_ptr<FakeWire>> wires;      // login server links
  std::vector<std::shared_ptr<FakeWire>> game_wires; // game server links
  std::vector<std::string> opened;
  std::vector<std::string> log;
};

} // namespace kasdor::testing
