#pragma once

// A real all-in-one host on 127.0.0.1 (free ports, a temporary data folder) and a headless
// client, run by one loop: each frame moves the shared fake clock by a sixtieth of a second,
// then runs one host frame and one client frame. The sign-in goes through the real login
// server with LoginClient, the game through NetworkSession over ENet.
//
// Two kinds of wait: `until` runs frames while it waits for real work (a round trip, a password
// hash, a floor loading) and gives up only after a wall-clock budget; `frames_until` bounds a
// wait by game time (frames of the fake clock), for what the game itself times. A host frame
// also waits for the password hashes it started, so a hash costs the same frames on a loaded
// machine as on an idle one.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/network/login_client.hpp"
#include "client/network/network_session.hpp"
#include "platform/clock.hpp"
#include "server/network/game_server.hpp"
#include "server/network/login_server.hpp"
#include "server/runtime/server_program.hpp"
#include "tests/support/headless_client.hpp"
#include "tests/support/real_time.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor::testing {

class ClientHostFixture {
public:
  ClientHostFixture()
      : host(ServerProgram::Program::HOST, options(store)), client(&waiting_transport) {
    host.start();
  }

  // ENet's transport, waiting up to a millisecond for traffic at each poll (an I/O wait, so
  // that replies are there in the next frame without sleeping).
  class WaitingTransport : public EnetClientTransport {
  public:
    void poll() override {
      wait(1);
      EnetClientTransport::poll();
    }
  };
  static std::unique_ptr<ClientTransport> waiting_transport() {
    return std::make_unique<WaitingTransport>();
  }
  ~ClientHostFixture() { host.shutdown(); }

  static ProgramOptions options(const TempStore& store) {
    ProgramOptions o;
    o.data_dir = store.dir();
    o.login_port = 0;
    o.game_port = 0;
    return o;
  }

  bool started() const {
    return host.login_server() != nullptr && host.login_server()->is_started() &&
           host.game_server() != nullptr && host.game_server()->is_listening();
  }
  int login_port() const { return host.login_server()->port(); }
  int game_port() const { return host.game_server()->port(); }

  // One frame of both sides on the shared clock.
  void frame() {
    // 1000 ms over 60 frames: 16 or 17 ms, so that 60 frames are one second.
    ++_frames;
    Clock::advance_both_ms(_frames * 1000 / 60 - (_frames - 1) * 1000 / 60);
    if (host_running) {
      host.frame(Screen::FRAME_SECONDS);
      if (LoginServer* login = host.login_server(); login && login->worker_pool())
        login->worker_pool()->wait_until_worked(REAL_TIME_BUDGET);
    }
    if (each_frame)
      each_frame();
    client.step();
    for (HeadlessClient* other : others)
      other->step();
  }
  // Stops the host as its stop signal does: everyone saved, the servers closed at once.
  void stop_host() {
    host.shutdown();
    host_running = false;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i)
      frame();
  }
  // Frames until `done` holds; false when it did not within max_frames (game time).
  bool frames_until(const std::function<bool()>& done, int max_frames) {
    for (int i = 0; i < max_frames && !done(); ++i)
      frame();
    return done();
  }
  // Frames until `done` holds; false when it did not within the wall-clock budget.
  bool until(const std::function<bool()>& done,
             std::chrono::milliseconds budget = REAL_TIME_BUDGET) {
    return testing::until([this] { frame(); }, done, budget);
  }

  // The login server's answer to one request, read through a LoginClient.
  std::optional<Dictionary> ask_login(LoginClient& link,
                                      Signal<const Dictionary&> LoginClient::*reply,
                                      const std::function<void()>& send) {
    auto answer = std::make_shared<std::optional<Dictionary>>();
    (link.*reply).connect_once([answer](const Dictionary& d) { *answer = d; });
    send();
    until([&] { return answer->has_value(); });
    return *answer;
  }

  // Register, log in, create the character and select it, as the launcher does; the hand-off
  // token, or empty when a step was refused.
  std::string hand_off_token(const std::string& account, const std::string& password,
                             const std::string& character) {
    auto link = std::make_shared<LoginClient>(&waiting_transport);
    client.screen->root().add_child(link);
    std::string token;
    if (link->connect_to_server("127.0.0.1", login_port()) &&
        until([&] { return link->is_connected_to_server(); })) {
      ask_login(*link, &LoginClient::register_result_received,
                [&] { link->send_register_request(account, password); });
      auto login = ask_login(*link, &LoginClient::login_result_received,
                             [&] { link->send_login_request(account, password); });
      if (login && login->get("ok") == Variant(true)) {
        ask_login(*link, &LoginClient::create_character_result_received,
                  [&] { link->send_create_character_request(account, password, character); });
        auto selected = ask_login(*link, &LoginClient::select_character_result_received, [&] {
          link->send_select_character_request(account, password, character);
        });
        if (selected && selected->get("ok") == Variant(true))
          token = selected->get("token").to_string();
      }
    }
    link->disconnect_from_server();
    link->queue_free();
    return token;
  }

  // connect_and_authenticate to the host's game server, run to its end.
  std::optional<bool> enter(const std::string& character, const std::string& token,
                            HeadlessClient* who = nullptr) {
    HeadlessClient& c = who != nullptr ? *who : client;
    c.session->selected_character_name = character;
    BoolTask attempt = c.session->connect_and_authenticate("127.0.0.1", game_port(), token);
    until([&] { return attempt.done(); });
    if (!attempt.done())
      return std::nullopt;
    return attempt.value();
  }

  ScopedFakeClock clock{0, 1'700'000'000.0};
  TempStore store;
  ServerProgram host;
  HeadlessClient client;
  bool host_running = true;
  // More clients run by the same loop, and anything else that must run every frame.
  std::vector<HeadlessClient*> others;
  std::function<void()> each_frame;

private:
  long _frames = 0;
};

} // namespace kasdor::testing
