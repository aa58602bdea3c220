/*
 * Adds, counts and removes backpack entries in a list that the caller owns. Entries are matched by
 * exact name, and a missing quantity counts as 1 throughout. add_item tries to merge before it
 * asks for a free slot, and can_add_all runs that same method on a copy, so the forecast and the
 * real addition follow one set of rules.
 */
#include "shared/systems/inventory_system.hpp"

#include "platform/readers.hpp"
#include "shared/config/whole_numbers.hpp"
#include "shared/systems/capacity_system.hpp"

namespace kasdor {

namespace {
// The view points into the entry's own string, so it must not be used after that entry is changed
// or erased.
std::string_view name_of(const Variant& entry) {
  if (!entry.is_dictionary())
    return {};
  const Variant& n = entry.as_dictionary().get("name");
  return n.is_string() ? std::string_view(n.as_string()) : std::string_view();
}
} // namespace

bool InventorySystem::is_stackable(const Dictionary& item) {
  const Variant& slot = item.get("slot");
  return !item.has("slot") || (slot.is_string() && slot.as_string() == "ammo");
}

bool InventorySystem::has_space(const Array& items, std::int64_t capacity) {
  return CapacitySystem::has_space(static_cast<std::int64_t>(items.size()), capacity);
}

std::int64_t InventorySystem::get_item_count(const Array& items, std::string_view name) {
  for (const Variant& e : items) {
    // name_of gives "" for an entry that is no dictionary, which would match an empty name; the
    // second test keeps as_dictionary from being called on it.
    if (name_of(e) == name && e.is_dictionary()) {
      return readers::read_int(e.as_dictionary(), "quantity", 1);
    }
  }
  return 0;
}

bool InventorySystem::add_item(Array& items, std::int64_t capacity, const Dictionary& item) {
  std::string name = readers::read_string(item, "name");
  if (is_stackable(item)) {
    std::int64_t added = readers::read_int(item, "quantity", 1);
    for (Variant& e : items) {
      // Merging takes no new slot, so a full backpack still accepts more of a stackable item it
      // already holds.
      if (e.is_dictionary() && name_of(e) == name) {
        Dictionary& entry = e.as_dictionary();
        std::int64_t merged = 0;
        // A sum past the 64-bit range finds no room rather than wrapping.
        if (__builtin_add_overflow(readers::read_int(entry, "quantity", 1), added, &merged))
          return false;
        entry.set("quantity", merged);
        return true;
      }
    }
  }
  if (!has_space(items, capacity))
    return false;
  items.push_back(item);
  return true;
}

bool InventorySystem::remove_item(Array& items, const Dictionary& item, std::int64_t amount) {
  std::string name = readers::read_string(item, "name");
  // Walks from the back and stops after one match, so erasing cannot upset the index. Only that
  // entry is touched: taking 5 from an entry of 3 drops it and returns true.
  for (std::size_t i = items.size(); i-- > 0;) {
    if (!items[i].is_dictionary() || name_of(items[i]) != name)
      continue;
    Dictionary& entry = items[i].as_dictionary();
    const std::int64_t left =
        whole_numbers::subtract(readers::read_int(entry, "quantity", 1), amount);
    if (left <= 0) {
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      entry.set("quantity", left);
    }
    return true;
  }
  return false;
}

bool InventorySystem::can_add_all(const Array& items, std::int64_t capacity,
                                  const Array& incoming) {
  // Trying the entries on one growing copy lets earlier ones use up room: two new swords do not
  // both fit into a single free slot.
  Array trial = items;
  for (const Variant& e : incoming) {
    if (!e.is_dictionary() || !add_item(trial, capacity, e.as_dictionary()))
      return false;
  }
  return true;
}

} // namespace kasdor
