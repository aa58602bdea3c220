#pragma once

#include <functional>
#include <initializer_list>

#include "platform/enet_client.hpp"
#include "platform/enet_server.hpp"

namespace kasdor::testing {

// Runs `step` until `done` holds, waiting on the sockets between rounds (no fixed sleeps).
// Gives up after about `budget_ms` of waiting; the result says whether `done` held.
inline bool pump_until(const std::function<void()>& step, const std::function<bool()>& done,
                       int budget_ms = 5000) {
  for (int i = 0; i < budget_ms; ++i) {
    step();
    if (done())
      return true;
  }
  step();
  return done();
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
