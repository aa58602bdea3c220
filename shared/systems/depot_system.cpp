#include "shared/systems/depot_system.hpp"

#include <algorithm>

#include "platform/readers.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/inventory_system.hpp"

namespace kasdor {

namespace {

const Dictionary& as_entry(const Variant& v) {
  static const Dictionary none;
  return v.is_dictionary() ? v.as_dictionary() : none;
}

std::string_view name_of(const Dictionary& entry) {
  const Variant& n = entry.get("name");
  return n.is_string() ? std::string_view(n.as_string()) : std::string_view();
}

// The order of the list: name, then an entry without `slot` first, then uid (missing: 0).
bool comes_before(const Variant& left, const Variant& right) {
  const Dictionary& a = as_entry(left);
  const Dictionary& b = as_entry(right);
  const int by_name = name_of(a).compare(name_of(b));
  if (by_name != 0)
    return by_name < 0;
  const bool a_slot = a.has("slot");
  const bool b_slot = b.has("slot");
  if (a_slot != b_slot)
    return !a_slot;
  return readers::read_int(a, DepotSystem::UID_KEY, 0) <
         readers::read_int(b, DepotSystem::UID_KEY, 0);
}

// The stack of the entry's name that a copy merges into, else end. In list order, the first
// dictionary without `slot` of that name; on a list in the depot's order those stand together
// where such an entry would go.
Array::iterator merge_target(Array& items, std::string_view name, bool known_sorted) {
  auto candidate = [&](const Variant& held) {
    return held.is_dictionary() && !held.as_dictionary().has("slot") &&
           name_of(held.as_dictionary()) == name;
  };
  if (!known_sorted)
    return std::find_if(items.begin(), items.end(), candidate);
  // The entries of this name start where the name would go, those without `slot` first
  // (non-dictionaries read as nameless entries).
  auto it =
      std::lower_bound(items.begin(), items.end(), name, [](const Variant& v, std::string_view n) {
        return name_of(as_entry(v)).compare(n) < 0;
      });
  for (; it != items.end(); ++it) {
    const Dictionary& e = as_entry(*it);
    if (name_of(e) != name || e.has("slot"))
      return items.end();
    if (candidate(*it))
      return it;
  }
  return it;
}

// Merges a copy into the stack of its name, or stores it under a new uid, keeping the order.
void store_copy(DepotState& depot, const Dictionary& entry, bool known_sorted, DepotUndo& undo) {
  undo = DepotUndo{};
  undo.next_uid = depot.next_uid;
  if (!entry.has("slot")) {
    auto held = merge_target(depot.items, name_of(entry), known_sorted);
    std::int64_t sum = 0;
    // A sum past the 64-bit range stands as an entry of its own rather than wrap.
    if (held != depot.items.end() &&
        !__builtin_add_overflow(readers::read_int(held->as_dictionary(), "quantity", 1),
                                readers::read_int(entry, "quantity", 1), &sum)) {
      Dictionary& stack = held->as_dictionary();
      undo.kind = DepotUndo::Kind::MERGED;
      undo.at = static_cast<std::size_t>(held - depot.items.begin());
      if (const Variant* q = stack.find("quantity"))
        undo.previous = *q;
      stack.set("quantity", sum);
      return;
    }
  }
  Dictionary copy = entry;
  copy.set(DepotSystem::UID_KEY, depot.next_uid);
  ++depot.next_uid;
  // A sorted list takes the new entry in place; one that came unsorted is sorted whole.
  if (known_sorted || std::is_sorted(depot.items.begin(), depot.items.end(), comes_before)) {
    Variant added(std::move(copy));
    auto at = std::upper_bound(depot.items.begin(), depot.items.end(), added, comes_before);
    undo.kind = DepotUndo::Kind::INSERTED;
    undo.at = static_cast<std::size_t>(at - depot.items.begin());
    depot.items.insert(at, std::move(added));
  } else {
    // Not taken back in place: the whole list moved. Only the rare unsorted list gets here.
    undo.kind = DepotUndo::Kind::NONE;
    depot.items.push_back(std::move(copy));
    DepotSystem::sort_items(depot.items);
  }
}

void store_copy(DepotState& depot, const Dictionary& entry) {
  DepotUndo ignored;
  store_copy(depot, entry, false, ignored);
}

} // namespace

bool DepotSystem::is_in_order(const Array& items) {
  return std::is_sorted(items.begin(), items.end(), comes_before);
}

void DepotSystem::sort_items(Array& items) {
  std::stable_sort(items.begin(), items.end(), comes_before);
}

Dictionary DepotSystem::deposit_item(DepotState& depot, Array& backpack, std::int64_t index) {
  DepotUndo ignored;
  return deposit_item(depot, backpack, index, false, ignored);
}

Dictionary DepotSystem::deposit_item(DepotState& depot, Array& backpack, std::int64_t index,
                                     bool known_sorted, DepotUndo& undo) {
  undo = DepotUndo{};
  undo.next_uid = depot.next_uid;
  if (index < 0 || index >= static_cast<std::int64_t>(backpack.size()) ||
      !backpack[static_cast<std::size_t>(index)].is_dictionary()) {
    return SuccessResult::refuse("item_not_found");
  }
  if (static_cast<std::int64_t>(depot.items.size()) >= MAX_DEPOT_ITEMS)
    return SuccessResult::refuse("depot_full");
  const auto at = backpack.begin() + static_cast<std::ptrdiff_t>(index);
  store_copy(depot, at->as_dictionary(), known_sorted, undo);
  backpack.erase(at);
  return SuccessResult::ok();
}

void DepotSystem::add_item_direct(DepotState& depot, const Dictionary& entry) {
  store_copy(depot, entry);
}

Dictionary DepotSystem::withdraw_item(DepotState& depot, Array& backpack, std::int64_t capacity,
                                      std::int64_t depot_uid) {
  DepotUndo ignored;
  return withdraw_item(depot, backpack, capacity, depot_uid, ignored);
}

Dictionary DepotSystem::withdraw_item(DepotState& depot, Array& backpack, std::int64_t capacity,
                                      std::int64_t depot_uid, DepotUndo& undo) {
  undo = DepotUndo{};
  undo.next_uid = depot.next_uid;
  auto held = std::find_if(depot.items.begin(), depot.items.end(), [&](const Variant& v) {
    return readers::read_int(as_entry(v), UID_KEY, -1) == depot_uid;
  });
  if (held == depot.items.end() || !held->is_dictionary())
    return SuccessResult::refuse("item_not_found");
  Dictionary taken = held->as_dictionary();
  taken.erase(UID_KEY);
  if (!InventorySystem::add_item(backpack, capacity, taken))
    return SuccessResult::refuse("no_space");
  undo.kind = DepotUndo::Kind::REMOVED;
  undo.at = static_cast<std::size_t>(held - depot.items.begin());
  undo.previous = std::move(*held);
  depot.items.erase(held);
  return SuccessResult::ok();
}

void DepotSystem::take_back(DepotState& depot, DepotUndo&& undo) {
  const auto at = depot.items.begin() + static_cast<std::ptrdiff_t>(undo.at);
  switch (undo.kind) {
  case DepotUndo::Kind::NONE:
    break;
  case DepotUndo::Kind::MERGED:
    if (undo.previous.is_nil())
      at->as_dictionary().erase("quantity");
    else
      at->as_dictionary().set("quantity", std::move(undo.previous));
    break;
  case DepotUndo::Kind::INSERTED:
    depot.items.erase(at);
    break;
  case DepotUndo::Kind::REMOVED:
    depot.items.insert(at, std::move(undo.previous));
    break;
  }
  depot.next_uid = undo.next_uid;
}

} // namespace kasdor
