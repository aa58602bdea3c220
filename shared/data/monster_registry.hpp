#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/variant.hpp"
#include "shared/data/monster_data.hpp"

namespace kasdor {

// The game's monster species, filled when first used and read-only afterwards.
class MonsterRegistry {
public:
  static MonsterRegistry& instance();

  // A later row of the same species replaces the earlier one.
  void register_species(MonsterData data);
  // The row of that species; the "slime" row for a species that is not registered.
  const MonsterData& get_data(std::string_view species) const;
  bool has_species(std::string_view species) const;
  // Species in registration order.
  std::vector<std::string> all_species() const;
  // Every item name of every drop table, once each: item name -> true.
  Dictionary get_all_drop_table_item_names() const;

private:
  MonsterRegistry();
  std::vector<std::string> _order;
  std::unordered_map<std::string, MonsterData> _rows;
};

} // namespace kasdor
