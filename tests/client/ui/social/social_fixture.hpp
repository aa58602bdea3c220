#pragma once

// A headless 320 by 180 screen with a HUD layer, a link over a scripted transport (pushes go
// through the real decoder, sent requests are read back) and a session naming the own entity.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "platform/settings_file.hpp"
#include "tests/support/connected_link.hpp"
#include "tests/support/fake_client_transport.hpp"
#include "tests/support/screen_fixture.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor {

class SocialTest : public ScreenTest {
protected:
  static constexpr std::int64_t OWN_ID = 7;

  void SetUp() override {
    ScreenTest::SetUp();
    client = testing::connected_fake_link(net);
    session = std::make_shared<NetworkSession>();
    session->player_entity_id = OWN_ID;
  }
  void TearDown() override {
    session.reset();
    client.reset();
    ScreenTest::TearDown();
  }

  // A push from the server, through the codec and the link's dispatch.
  void push(const std::string& type, const Dictionary& payload) {
    net.last().push(type, payload);
    client->update(0.0);
  }
  std::vector<Dictionary> sent_of(const std::string& type) const {
    return net.wires.back()->sent_payloads(type);
  }
  std::size_t sent_count() const { return net.wires.back()->sent.size(); }
  void clear_sent() { net.last().sent.clear(); }
  std::filesystem::path config(const char* name) const { return store.dir() / name; }
  // The centre of a control on the canvas.
  static Vector2 centre_of(const Control& c) {
    Rect2 r = c.global_rect();
    return {r.x + r.w / 2, r.y + r.h / 2};
  }

  testing::FakeNetwork net;
  std::shared_ptr<NetworkClient> client;
  std::shared_ptr<NetworkSession> session;
  TempStore store;
};

} // namespace kasdor
