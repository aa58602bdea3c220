#pragma once

#include <cstdint>

#include "platform/variant.hpp"

namespace kasdor {

// A character's depot as the rules see it: the entries, each an ItemEntry with an integer
// `_depot_uid`, and the uid the next new entry gets. Callers build it from the session (or the
// stored record) and write both back once the change is kept.
struct DepotState {
  Array items;
  std::int64_t next_uid = 1;
};

// What one change did to a depot, so that it can be taken back exactly (a request whose save
// failed), without a copy of the whole list.
struct DepotUndo {
  enum class Kind { NONE, MERGED, INSERTED, REMOVED };
  Kind kind = Kind::NONE;
  std::size_t at = 0;
  Variant previous; // MERGED: the old quantity; REMOVED: the entry
  std::int64_t next_uid = 1;
};

// Depot rules. The list stays sorted by name (plain byte order), an entry without `slot` before
// one with it, then by uid. A stack without `slot` exists once per name and every addition
// merges into it, keeping its uid; pieces and ammunition stand alone, each with a new uid.
// Uids are never reused. Refusals change nothing.
class DepotSystem {
public:
  static constexpr std::int64_t MAX_DEPOT_ITEMS = 100000;
  static constexpr std::string_view UID_KEY = "_depot_uid";

  static void sort_items(Array& items);
  static bool is_in_order(const Array& items);
  // Moves the whole backpack entry at index into the depot. "item_not_found", "depot_full"
  // (also for an entry that would merge).
  static Dictionary deposit_item(DepotState& depot, Array& backpack, std::int64_t index);
  // Stores a copy of the entry without a backpack; never refuses, whatever the depot holds.
  static void add_item_direct(DepotState& depot, const Dictionary& entry);
  // Moves the whole entry with that uid into the backpack under its capacity, by the backpack's
  // own stacking rule, without its uid. "item_not_found", "no_space".
  static Dictionary withdraw_item(DepotState& depot, Array& backpack, std::int64_t capacity,
                                  std::int64_t depot_uid);

  // The same two moves in place: `known_sorted` says the list is in the depot's order already
  // (then only the entry's place is looked up), and `undo` learns how to take the change back.
  static Dictionary deposit_item(DepotState& depot, Array& backpack, std::int64_t index,
                                 bool known_sorted, DepotUndo& undo);
  static Dictionary withdraw_item(DepotState& depot, Array& backpack, std::int64_t capacity,
                                  std::int64_t depot_uid, DepotUndo& undo);
  static void take_back(DepotState& depot, DepotUndo&& undo);
};

} // namespace kasdor
