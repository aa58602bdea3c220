/*
 * Decides whether a player may log out now, later or not at all, and runs the countdown for the
 * middle case. The session holds the state: `pending_logout_id` names the scheduled task, with -1
 * for none, and `logout_granted` records the permission. The countdown ends either in the
 * scheduled callback or in a cancel, and both reset the id.
 */
#include "server/managers/logout_manager.hpp"

#include <memory>

#include "platform/clock.hpp"
#include "server/entities/player_session.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/scheduler.hpp"
#include "server/world/world.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/player_state_system.hpp"

namespace kasdor {

namespace {

Dictionary pending_answer() {
  return Dictionary{
      {"ok", false}, {"reason", "pending_logout"}, {"delay_sec", LogoutManager::LOGOUT_DELAY_SEC}};
}

} // namespace

Dictionary LogoutManager::handle_request(World& world, ClientConnection& connection,
                                         Scheduler* scheduler) {
  const std::shared_ptr<PlayerSession> session = connection.session;
  if (!session)
    return RequestResult::refuse("not_authenticated");
  // A session without a character is judged by a blank one, which must outlive the reference
  // below.
  const PlayerEntity empty_entity;
  const PlayerEntity& entity = session->entity ? *session->entity : empty_entity;
  if (!PlayerStateSystem::can_logout(entity, *session, Clock::now_ms())) {
    return RequestResult::refuse("pz_block_pvp");
  }
  if (session->is_in_pz || scheduler == nullptr) {
    session->logout_granted = true;
    return RequestResult::ok();
  }
  // A repeated request neither restarts nor doubles the countdown. The answer carries the full
  // delay, not the time left.
  if (session->pending_logout_id != -1)
    return pending_answer();
  const int peer_id = connection.peer_id;
  const std::weak_ptr<PlayerSession> weak_session = session;
  World* world_ptr = &world;
  // The task holds the session weakly and finds the connection again by peer id, since either may
  // be gone when it fires.
  session->pending_logout_id = scheduler->schedule_once(LOGOUT_DELAY_SEC, [=]() {
    const std::shared_ptr<PlayerSession> owner = weak_session.lock();
    if (!owner)
      return;
    owner->pending_logout_id = -1;
    // Only to the connection that asked, and only while it is still that player's.
    const auto* current = world_ptr->connections.find(peer_id);
    // A peer id alone proves too little: the connection found under it must still hold this very
    // session.
    if (current == nullptr || !*current || (*current)->session != owner)
      return;
    owner->logout_granted = true;
    world_ptr->push_to(peer_id, NetworkProtocol::LOGOUT_READY, Dictionary{});
  });
  return pending_answer();
}

void LogoutManager::cancel_pending_on_damage(World& world, ClientConnection& connection,
                                             Scheduler* scheduler) {
  // Only a hit that really ends a countdown sends the message; later hits find the id at -1 and
  // stay silent.
  if (cancel_on_disconnect(connection, scheduler))
    world.push_to(connection.peer_id, NetworkProtocol::LOGOUT_CANCELLED, Dictionary{});
}

bool LogoutManager::cancel_on_disconnect(ClientConnection& connection, Scheduler* scheduler) {
  const std::shared_ptr<PlayerSession> session = connection.session;
  if (!session || session->pending_logout_id == -1)
    return false;
  if (scheduler != nullptr)
    scheduler->cancel(session->pending_logout_id);
  // Cleared even without a scheduler, so that a later request can start a new countdown.
  session->pending_logout_id = -1;
  return true;
}

} // namespace kasdor
