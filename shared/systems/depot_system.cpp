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

// Merges a copy into the stack of its name, or stores it under a new uid, keeping the order.
void store_copy(DepotState& depot, const Dictionary& entry) {
  if (!entry.has("slot")) {
    const std::string_view name = name_of(entry);
    for (Variant& held : depot.items) {
      if (!held.is_dictionary() || held.as_dictionary().has("slot") ||
          name_of(held.as_dictionary()) != name) {
        continue;
      }
      Dictionary& stack = held.as_dictionary();
      std::int64_t sum = 0;
      // A sum past the 64-bit range stands as an entry of its own rather than wrap.
      if (__builtin_add_overflow(readers::read_int(stack, "quantity", 1),
                                 readers::read_int(entry, "quantity", 1), &sum)) {
        break;
      }
      stack.set("quantity", sum);
      return;
    }
  }
  Dictionary copy = entry;
  copy.set(DepotSystem::UID_KEY, depot.next_uid);
  ++depot.next_uid;
  // A sorted list takes the new entry in place; one that came unsorted is sorted whole.
  if (std::is_sorted(depot.items.begin(), depot.items.end(), comes_before)) {
    Variant added(std::move(copy));
    auto at = std::upper_bound(depot.items.begin(), depot.items.end(), added, comes_before);
    depot.items.insert(at, std::move(added));
  } else {
    depot.items.push_back(std::move(copy));
    DepotSystem::sort_items(depot.items);
  }
}

} // namespace

void DepotSystem::sort_items(Array& items) {
  std::stable_sort(items.begin(), items.end(), comes_before);
}

Dictionary DepotSystem::deposit_item(DepotState& depot, Array& backpack, std::int64_t index) {
  if (index < 0 || index >= static_cast<std::int64_t>(backpack.size()) ||
      !backpack[static_cast<std::size_t>(index)].is_dictionary()) {
    return SuccessResult::refuse("item_not_found");
  }
  if (static_cast<std::int64_t>(depot.items.size()) >= MAX_DEPOT_ITEMS)
    return SuccessResult::refuse("depot_full");
  const auto at = backpack.begin() + static_cast<std::ptrdiff_t>(index);
  store_copy(depot, at->as_dictionary());
  backpack.erase(at);
  return SuccessResult::ok();
}

void DepotSystem::add_item_direct(DepotState& depot, const Dictionary& entry) {
  store_copy(depot, entry);
}

Dictionary DepotSystem::withdraw_item(DepotState& depot, Array& backpack, std::int64_t capacity,
                                      std::int64_t depot_uid) {
  auto held = std::find_if(depot.items.begin(), depot.items.end(), [&](const Variant& v) {
    return readers::read_int(as_entry(v), UID_KEY, -1) == depot_uid;
  });
  if (held == depot.items.end() || !held->is_dictionary())
    return SuccessResult::refuse("item_not_found");
  Dictionary taken = held->as_dictionary();
  taken.erase(UID_KEY);
  if (!InventorySystem::add_item(backpack, capacity, taken))
    return SuccessResult::refuse("no_space");
  depot.items.erase(held);
  return SuccessResult::ok();
}

} // namespace kasdor
