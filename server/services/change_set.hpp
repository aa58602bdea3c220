#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "server/services/character_lookup_service.hpp"
#include "server/services/database_service.hpp"
#include "shared/entities/player_entity.hpp"
#include "shared/systems/depot_system.hpp"

namespace kasdor {

class World;
struct ClientConnection;

// The records that one request (or one scan, one sweep) changes together. The characters it
// changes, and their depots, are staged as copies and every other record it writes is collected;
// commit() writes all of them as one group, and only then do the live sessions take the copies
// and the notices go out. A refusal before commit(), or a group the store could not write,
// leaves the world and the store as they were: nothing is ever half done, lost or duplicated.
// The world's one thread, within one request.
class ChangeSet {
public:
  // Queued to a connected character once the group is committed.
  using Notice = std::function<void(World&, const ClientConnection&)>;

  // One character of the change.
  struct Character {
    // Where it is; `found.key` names its records.
    FoundCharacter found;
    // The copy. A character without a save has only the defaults and no record is written.
    PlayerEntity entity;
    bool entity_changed = false;
    // Read by ChangeSet::depot() (or lend_depot()).
    DepotState depot;
    bool depot_changed = false;
    // The copy already holds what its open trade gives and takes (the swap itself): its record
    // is written as it is, without the trade's offer laid back onto it.
    bool settles_trade = false;

    bool online() const { return found.where == FoundCharacter::Where::ONLINE; }
    bool in_world() const { return found.in_world(); }

  private:
    friend class ChangeSet;
    bool _depot_read = false;
    bool _depot_lent = false;
    std::vector<Notice> _notices;
  };

  explicit ChangeSet(World& world) : _world(world) {}
  // A depot still lent goes back to its session.
  ~ChangeSet();
  ChangeSet(const ChangeSet&) = delete;
  ChangeSet& operator=(const ChangeSet&) = delete;

  // A character in the world by its connection (the requester's own, or one the caller holds
  // for the whole request).
  Character& connected(ClientConnection& connection);
  // A character found by CharacterLookupService (never UNREADABLE); the one staged already when
  // it is the same character.
  Character& stage(FoundCharacter found);
  // By name, as CharacterLookupService::find finds it; null when its save cannot be read. A name
  // without any save gives a character whose depot can still be written, under that name.
  Character* find(std::string_view name);

  // The character's depot, read once (the session's, else the stored one); false when the
  // stored record cannot be read.
  bool depot(Character& character);
  // The connected character's own depot list moved in, not copied (a large depot changed in
  // place). After a refusal, or a commit that failed, give_back_depot() hands it back to the
  // session as it then stands.
  DepotState& lend_depot(Character& character);
  void give_back_depot(Character& character);

  // Another record of the group, written after the characters' own.
  void write(RecordWrite record);
  // Sent to the character once committed, while it is connected (not a ghost); the notices go
  // character by character in the order the characters were staged.
  void notify(Character& character, Notice notice);

  // Writes the group, once: each changed depot, each changed character, then the other records.
  // False: nothing was written and nothing live changed (a lent depot is back in the change,
  // as the commit was given it). True: `then` runs first (the caller's own state, held in the
  // other records), the characters in the world take their copies, the notices are queued.
  bool commit(const std::function<void()>& then = {});

private:
  Character& add(FoundCharacter found);

  World& _world;
  std::vector<std::unique_ptr<Character>> _characters;
  std::vector<RecordWrite> _records;
};

} // namespace kasdor
