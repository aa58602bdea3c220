/*
 * Supplies the default lookups of the combat body from the session singleton and the screen,
 * answering false or null when the source is absent.
 */
#include "client/player/combat_body.hpp"

#include "client/network/network_session.hpp"
#include "client/world/world_sync.hpp"
#include "engine/screen.hpp"
#include "engine/text_field.hpp"

namespace kasdor {

bool CombatBody::text_input_has_focus() const {
  const Screen* screen = const_cast<CombatBody*>(this)->body().screen();
  return screen && dynamic_cast<const TextField*>(screen->focus_owner()) != nullptr;
}

NetworkClient* CombatBody::network_client() const {
  NetworkSession* session = NetworkSession::instance();
  return session ? session->client.get() : nullptr;
}

const WorldSync* CombatBody::world_view() const {
  NetworkSession* session = NetworkSession::instance();
  if (!session)
    return nullptr;
  // A view that has expired, or is of another type, also answers null.
  return dynamic_cast<const WorldSync*>(session->active_world_sync.lock().get());
}

} // namespace kasdor
