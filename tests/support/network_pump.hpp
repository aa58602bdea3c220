#pragma once

#include <functional>
#include <initializer_list>

#include "platform/enet_client.hpp"
#include "platform/enet_server.hpp"
#include "tests/support/real_time.hpp"

namespace kasdor::testing {

// Runs `step` until `done` holds, waiting on the sockets between rounds (no fixed sleeps).
// Gives up when the wall-clock budget is spent; the result says whether `done` held.
inline bool pump_until(const std::function<void()>& step, const std::function<bool()>& done,
                       int budget_ms = REAL_TIME_BUDGET_MS) {
  return until(step, done, std::chrono::milliseconds(budget_ms));
}

// One round over a server and its clients, each waiting at most 1 ms for traffic.
inline void pump_once(EnetServer* server, std::initializer_list<EnetClient*> clients) {
  if (server != nullptr) {
    server->poll();
    server->wait(1);
  }
  for (EnetClient* c : clients)
    c->poll();
}

} // namespace kasdor::testing
