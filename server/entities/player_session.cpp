/*
 * Builds a session around a fresh player entity; other fields keep their declared defaults.
 */
#include "server/entities/player_session.hpp"

#include <utility>

namespace kasdor {

PlayerSession::PlayerSession(int peer_id_, std::string display_name_)
    : peer_id(peer_id_), display_name(std::move(display_name_)),
      entity(std::make_shared<PlayerEntity>()) {}

} // namespace kasdor
