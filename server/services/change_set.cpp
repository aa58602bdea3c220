/*
 * Stages characters and depots as copies, saves them as one group and then moves them into the
 * live sessions. Callers stage a character, change its copy, set entity_changed or depot_changed,
 * and call commit(); a change without its flag is not written. The depot is loaded separately,
 * through depot() as a copy or lend_depot() as a move, before it is edited. Until the save
 * succeeds only a lent depot touches a session, and the destructor returns it if nothing else did.
 */
#include "server/services/change_set.hpp"

#include <cassert>
#include <utility>

#include "platform/readers.hpp"
#include "server/entities/player_session.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"

namespace kasdor {

namespace {

// A character in the world is matched by its connection, so it never equals one staged from a
// save, which has none. Two characters outside the world are matched by the exact key.
bool same_character(const FoundCharacter& a, const FoundCharacter& b) {
  if (a.in_world() || b.in_world())
    return a.connection.get() == b.connection.get();
  return a.key == b.key;
}

} // namespace

ChangeSet::~ChangeSet() {
  // A lent depot never stays away from its session, whatever became of the change.
  for (const auto& c : _characters) {
    if (c->_depot_lent)
      give_back_depot(*c);
  }
}

ChangeSet::Character& ChangeSet::connected(ClientConnection& connection) {
  FoundCharacter found;
  found.where =
      connection.session->is_ghost ? FoundCharacter::Where::GHOST : FoundCharacter::Where::ONLINE;
  // Not owned: the caller holds the connection for as long as the change lives.
  found.connection =
      std::shared_ptr<ClientConnection>(std::shared_ptr<ClientConnection>(), &connection);
  found.key = connection.session->display_name;
  return stage(std::move(found));
}

ChangeSet::Character& ChangeSet::stage(FoundCharacter found) {
  assert(found.where != FoundCharacter::Where::UNREADABLE && "an unreadable save is not staged");
  // Staging the same character twice gives the same copy, so two edits in one request add up
  // instead of the later write replacing the earlier.
  for (const auto& c : _characters) {
    if (same_character(c->found, found))
      return *c;
  }
  return add(std::move(found));
}

ChangeSet::Character* ChangeSet::find(std::string_view name) {
  FoundCharacter found = CharacterLookupService::find(_world, name);
  if (found.where == FoundCharacter::Where::UNREADABLE)
    return nullptr;
  if (found.where == FoundCharacter::Where::MISSING)
    found.key = std::string(name);
  return &stage(std::move(found));
}

ChangeSet::Character& ChangeSet::add(FoundCharacter found) {
  auto c = std::make_unique<Character>();
  // The entity is copied before found is moved from. Each Character has its own heap allocation,
  // so references handed out earlier stay valid when the vector grows.
  if (PlayerEntity* entity = found.entity())
    c->entity = *entity;
  c->found = std::move(found);
  _characters.push_back(std::move(c));
  return *_characters.back();
}

bool ChangeSet::depot(Character& c) {
  if (c._depot_read)
    return true;
  if (c.in_world()) {
    const PlayerSession& session = *c.found.connection->session;
    c.depot = DepotState{session.depot_items, session.depot_next_uid};
  } else {
    Loaded<Dictionary> stored = PersistenceService::load_player_depot(c.found.key);
    // Only an unreadable record refuses. A depot that was never stored passes, and its uids start
    // at 1.
    if (stored.unreadable())
      return false;
    c.depot = DepotState{readers::read_array(stored.value, "items"),
                         readers::read_int(stored.value, "next_uid", 1)};
  }
  c._depot_read = true;
  return true;
}

// Until the depot is given back or committed, the session's own list is moved from and must not be
// used. Marking it as read makes a later depot() call keep this list instead of copying the
// emptied one.
DepotState& ChangeSet::lend_depot(Character& c) {
  assert(c.in_world() && !c._depot_read && "a session's own depot, lent once");
  PlayerSession& session = *c.found.connection->session;
  c.depot = DepotState{std::move(session.depot_items), session.depot_next_uid};
  c._depot_read = true;
  c._depot_lent = true;
  return c.depot;
}

// Clearing the flag makes a second call do nothing, so the destructor can follow an explicit
// return.
void ChangeSet::give_back_depot(Character& c) {
  if (!c._depot_lent)
    return;
  c.found.connection->session->depot_items = std::move(c.depot.items);
  c._depot_lent = false;
}

void ChangeSet::write(RecordWrite record) { _records.push_back(std::move(record)); }

void ChangeSet::notify(Character& c, Notice notice) { c._notices.push_back(std::move(notice)); }

bool ChangeSet::commit(const std::function<void()>& then) {
  std::vector<RecordWrite> writes;
  writes.reserve(_characters.size() * 2 + _records.size());
  // The depot lists are moved into their writes and taken back out after the save: a large
  // depot is never copied for it.
  std::vector<Character*> depots;
  // Depots go first so that writes[i] belongs to depots[i]. If A changed both depot and entity and
  // B only its depot, the writes are depot A, depot B, player A, and the loop after the save takes
  // back indexes 0 and 1.
  for (const auto& c : _characters) {
    if (!c->depot_changed)
      continue;
    writes.push_back(PersistenceService::depot_write(c->found.key, std::move(c->depot.items),
                                                     c->depot.next_uid));
    depots.push_back(c.get());
  }
  for (const auto& c : _characters) {
    if (!c->entity_changed || c->found.where == FoundCharacter::Where::MISSING)
      continue;
    // A live character's save holds what a running trade has taken out of it.
    const bool owned = c->in_world() && !c->settles_trade;
    writes.push_back(PersistenceService::player_write(
        owned ? _world.owned_character(c->found.connection->session->entity_id, c->entity)
              : c->entity,
        c->found.key));
  }
  for (RecordWrite& r : _records)
    writes.push_back(std::move(r));
  _records.clear();

  const bool written = DatabaseService::save_group(writes);
  // This runs before the result is checked, because the lists must return to the change after a
  // failed save too.
  for (std::size_t i = 0; i < depots.size(); ++i)
    depots[i]->depot.items = PersistenceService::depot_items_of(std::move(writes[i]));
  if (!written)
    return false;

  // The callback still sees the sessions as they were before this change.
  if (then)
    then();
  for (const auto& c : _characters) {
    if (!c->in_world())
      continue;
    PlayerSession& session = *c->found.connection->session;
    if (c->entity_changed)
      *session.entity = std::move(c->entity);
    // A lent depot goes back even when unchanged, since the session's list was moved out.
    if (c->depot_changed || c->_depot_lent) {
      session.depot_items = std::move(c->depot.items);
      session.depot_next_uid = c->depot.next_uid;
      session.depot_order_known = false;
      c->_depot_lent = false;
    }
  }
  // Notices wait for a second pass, so the first one already finds every session of the change
  // updated.
  for (const auto& c : _characters) {
    if (!c->online())
      continue;
    for (const Notice& notice : c->_notices)
      notice(_world, *c->found.connection);
  }
  return true;
}

} // namespace kasdor
