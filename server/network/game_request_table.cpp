#include "server/network/game_request_table.hpp"

#include <string>
#include <unordered_map>

#include "server/managers/map_transition_manager.hpp"
#include "server/managers/movement_manager.hpp"
#include "server/managers/respawn_manager.hpp"
#include "shared/events/network_protocol.hpp"

namespace kasdor {

namespace {

using P = NetworkProtocol;

// Most handlers take no scheduler.
template <Dictionary (*F)(World&, ClientConnection&, const Dictionary&)>
GameRequestRoute::Handler plain() {
  return [](World& w, ClientConnection& c, const Dictionary& p, Scheduler*) { return F(w, c, p); };
}

std::unordered_map<std::string, GameRequestRoute> build_routes() {
  std::unordered_map<std::string, GameRequestRoute> r;
  r[std::string(P::MOVE_REQUEST)] = {plain<&MovementManager::handle_move>(), P::MOVE_RESULT};
  r[std::string(P::MAP_TRANSITION_REQUEST)] = {plain<&MapTransitionManager::handle_transition>(),
                                               P::MAP_TRANSITION_RESULT, {}, false, true};
  r[std::string(P::RESPAWN_REQUEST)] = {
      [](World& w, ClientConnection& c, const Dictionary& p, Scheduler* s) {
        return RespawnManager::handle_respawn(w, c, p, s);
      },
      P::RESPAWN_RESULT, {}, false, true};
  return r;
}

}  // namespace

const GameRequestRoute* GameRequestTable::find(std::string_view type) {
  static const std::unordered_map<std::string, GameRequestRoute> routes = build_routes();
  auto it = routes.find(std::string(type));
  return it == routes.end() ? nullptr : &it->second;
}

}  // namespace kasdor
