#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/enet_client.hpp"
#include "platform/rng.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/systems/movement_system.hpp"
#include "tests/support/stored_character.hpp"

namespace kasdor {

// Players already in the world for a load benchmark: each has a stored character and a hand-off
// token (so the host hashes no password for them), signs in, then pings and takes a step to a
// nearby tile every 50 ms. Their pings are what the benchmark measures.
class BenchWalkers {
public:
  static constexpr double STEP_MS = 50.0;

  struct Ping {
    double sent_ms;
    double rtt_ms;
  };

  // Stores the characters and their tokens in the store that is open now.
  explicit BenchWalkers(int count) {
    for (int i = 0; i < count; ++i) {
      auto w = std::make_unique<Walker>();
      const std::string letters{static_cast<char>('a' + i % 26), static_cast<char>('k' + i % 10)};
      w->token = testing::store_character_and_issue_token("walker_" + std::to_string(i),
                                                          "Walker" + letters);
      _walkers.push_back(std::move(w));
    }
  }

  void connect(std::uint16_t game_port) {
    for (auto& w : _walkers)
      w->link.connect("127.0.0.1", game_port);
  }

  // One round: answers read, sign-ins sent, and (once walking) a ping and a step when due.
  void round(double now_ms, bool walking, std::vector<Ping>& pings) {
    using P = NetworkProtocol;
    for (auto& wp : _walkers) {
      Walker& w = *wp;
      w.link.poll();
      while (auto bytes = w.link.take_packet()) {
        Dictionary env = P::decode(*bytes);
        const std::string type = env.get("type").as_string();
        const Dictionary& payload = env.get("payload").as_dictionary();
        if (type == P::AUTH_RESULT) {
          w.in_game = payload.get("ok") == Variant(true);
        } else if (type == P::PING_RESULT && walking) {
          const double sent = payload.get("client_time_ms").as_real();
          pings.push_back({sent, now_ms - sent});
        }
      }
      if (w.link.is_connected() && !w.signed_in) {
        w.link.send(P::encode(P::AUTH_REQUEST, Dictionary{{"token", w.token}}));
        w.signed_in = true;
      } else if (w.in_game && walking && now_ms >= w.next_step_ms) {
        w.link.send(P::encode(P::PING_REQUEST, Dictionary{{"client_time_ms", now_ms}}));
        const Vector2i tile{static_cast<int>(Rng::randi_range(-3, 3)),
                            static_cast<int>(Rng::randi_range(-3, 3))};
        w.link.send(
            P::encode(P::MOVE_REQUEST,
                      Dictionary{{"target_position", MovementSystem::tile_to_world_center(tile)},
                                 {"seq", 0}}));
        w.next_step_ms = std::max(w.next_step_ms + STEP_MS, now_ms);
      }
      w.link.flush();
    }
  }

  bool all_in_game() const {
    return std::all_of(_walkers.begin(), _walkers.end(),
                       [](const std::unique_ptr<Walker>& w) { return w->in_game; });
  }

  void start_walking(double now_ms) {
    for (auto& w : _walkers)
      w->next_step_ms = now_ms;
  }

  void close() {
    for (auto& w : _walkers)
      w->link.close();
  }

private:
  struct Walker {
    EnetClient link;
    std::string token;
    bool signed_in = false;
    bool in_game = false;
    double next_step_ms = 0.0;
  };
  std::vector<std::unique_ptr<Walker>> _walkers;
};

} // namespace kasdor
