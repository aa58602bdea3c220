#pragma once

#include <cstdint>

#include "platform/variant.hpp"

namespace kasdor {

// Backpack rules on the plain list of ItemEntry dictionaries the caller passes in.
class InventorySystem {
public:
  // An entry without `slot`, or with slot "ammo", merges into an entry of its name.
  static bool is_stackable(const Dictionary& item);
  static bool has_space(const Array& items, std::int64_t capacity);
  // `quantity` of the first entry of that name; 0 when there is none.
  static std::int64_t get_item_count(const Array& items, std::string_view name);
  // True when merged or appended (as a copy); false, with nothing changed, when there is no room
  // or the merged quantity would pass the 64-bit range.
  static bool add_item(Array& items, std::int64_t capacity, const Dictionary& item);
  // Lowers the last entry of that name by `amount`, dropping it at 0 or below.
  static bool remove_item(Array& items, const Dictionary& item, std::int64_t amount = 1);
  // Whether every entry of `incoming`, added in order, would be accepted; changes nothing.
  static bool can_add_all(const Array& items, std::int64_t capacity, const Array& incoming);
};

} // namespace kasdor
