// Every item the game hands out has its image among the client's item images, and the images
// are what their program draws.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/readers.hpp"
#include "shared/data/monster_registry.hpp"
#include "shared/data/weapon_data.hpp"

namespace kasdor {
namespace {

TEST(ItemIcons, EveryItemNameHasItsImage) {
  std::set<std::string> names{"Small Health Potion", "Small Mana Potion", "Gold Coin"};
  for (const Dictionary& row : WeaponData::equipment_catalog())
    names.insert(readers::read_string(row, "name"));
  const Dictionary drops = MonsterRegistry::instance().get_all_drop_table_item_names();
  for (std::size_t i = 0; i < drops.size(); ++i)
    names.insert(drops.key_at(i));
  EXPECT_EQ(names.size(), 30u);
  const std::filesystem::path dir = std::filesystem::path(KASDOR_SOURCE_DIR) / "assets" / "Itens";
  for (const std::string& name : names)
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / (name + ".png"))) << name;
}

TEST(ItemIcons, RegeneratingThemChangesNothing) {
  std::string dir = KASDOR_SOURCE_DIR;
  EXPECT_EQ(std::system(("python3 " + dir + "/tools/make_item_icons.py --check").c_str()), 0)
      << "assets/Itens differs from tools/make_item_icons.py: run it";
}

} // namespace
} // namespace kasdor
