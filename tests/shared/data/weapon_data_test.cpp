/*
 * Pins down how an item's dictionary becomes a weapon type, a reach in tiles and an attack speed,
 * and holds the equipment catalogue to its form. The three getters accept any Variant, so an empty
 * slot or a malformed item must give usable defaults and not an error. Templates are looked up by
 * name in the same catalogue and handed out as copies, which callers may change.
 */
#include "shared/data/weapon_data.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace kasdor {
namespace {

using WT = WeaponData::WeaponType;

TEST(WeaponData, WeaponTypeReachAndSpeedOfAnyItem) {
  struct Case {
    const char* what;
    Variant item;
    WT type;
    std::int64_t reach;
    double speed;
  };
  // A finite numeric range wins over the type's default. The cases fit 32 units to a tile with
  // rounding to the nearest: 47 is 1.47 and gives 1, 48 is 1.5 and gives 2, 15 gives 0. So a wand
  // with range 160 reaches 5 tiles and not its usual 3.
  const Case cases[] = {
      {"empty slot", Variant(), WT::NONE, 1, 1.0},
      {"not a dictionary", Variant(12), WT::NONE, 1, 1.0},
      {"weapon slot without type", Dictionary{{"slot", "weapon"}}, WT::SWORD, 1, 1.0},
      {"weapon slot with unknown type", Dictionary{{"slot", "weapon"}, {"weapon_type", "spear"}},
       WT::SWORD, 1, 1.0},
      {"melee in any slot", Dictionary{{"slot", "shield"}, {"weapon_type", "melee"}}, WT::SWORD, 1,
       1.0},
      {"potion without slot", Dictionary{{"name", "Small Health Potion"}}, WT::NONE, 1, 1.0},
      {"axe", Dictionary{{"weapon_type", "axe"}}, WT::AXE, 1, 1.0},
      {"club", Dictionary{{"weapon_type", "club"}}, WT::CLUB, 1, 1.0},
      {"distance", Dictionary{{"weapon_type", "distance"}}, WT::DISTANCE, 5, 1.0},
      {"wand", Dictionary{{"weapon_type", "wand"}}, WT::WAND, 3, 1.0},
      {"range 48 rounds up to 2", Dictionary{{"range", 48}}, WT::NONE, 2, 1.0},
      {"range 47", Dictionary{{"range", 47}}, WT::NONE, 1, 1.0},
      {"range 160", Dictionary{{"range", 160.0}, {"weapon_type", "wand"}}, WT::WAND, 5, 1.0},
      {"range 15", Dictionary{{"range", 15}}, WT::NONE, 0, 1.0},
      {"range not a number", Dictionary{{"range", "far"}, {"weapon_type", "distance"}},
       WT::DISTANCE, 5, 1.0},
      {"range not finite", Dictionary{{"range", std::numeric_limits<double>::infinity()}}, WT::NONE,
       1, 1.0},
      {"speed 3.0 clamps", Dictionary{{"attack_speed", 3.0}}, WT::NONE, 1, 2.0},
      {"speed 0.1 clamps", Dictionary{{"attack_speed", 0.1}}, WT::NONE, 1, 0.5},
      {"speed as integer", Dictionary{{"attack_speed", 2}}, WT::NONE, 1, 2.0},
      {"speed NaN", Dictionary{{"attack_speed", std::nan("")}}, WT::NONE, 1, 1.0},
      {"Battle Axe", WeaponData::get_equipment_template("Battle Axe"), WT::AXE, 1, 0.9},
      {"Dagger", WeaponData::get_equipment_template("Dagger"), WT::SWORD, 1, 1.4},
      {"Bow", WeaponData::get_equipment_template("Bow"), WT::DISTANCE, 5, 1.2},
  };
  for (const Case& c : cases) {
    // A known weapon_type decides whatever the slot says. Without one, the weapon slot alone makes
    // the item a SWORD, and anything else is NONE.
    EXPECT_EQ(WeaponData::get_weapon_type(c.item), c.type) << c.what;
    // Text or infinity as range counts as no range, so the type's default applies: 5 for DISTANCE,
    // 3 for WAND, otherwise 1.
    EXPECT_EQ(WeaponData::get_range_tiles(c.item), c.reach) << c.what;
    // Speeds are held between 0.5 and 2.0. NaN would slip through an ordinary clamp, so it has a
    // case of its own and gives 1.0.
    EXPECT_DOUBLE_EQ(WeaponData::get_attack_speed(c.item), c.speed) << c.what;
  }
}

TEST(WeaponData, TemplatesAreExactNameCopies) {
  // The lookup minds upper and lower case: one small letter makes the name unknown, and an unknown
  // name gives an empty dictionary.
  EXPECT_TRUE(WeaponData::get_equipment_template("Black Backpack").empty());
  Dictionary black = WeaponData::get_equipment_template("Black BackPack");
  EXPECT_EQ(black.get("capacity_bonus"), Variant(20));
  Dictionary arrow = WeaponData::get_equipment_template("Arrow");
  EXPECT_EQ(arrow.get("slot"), Variant("ammo"));
  EXPECT_EQ(arrow.get("quantity"), Variant(500));

  Dictionary boots = WeaponData::get_equipment_template("Leather Boots");
  EXPECT_EQ(boots, (Dictionary{{"name", "Leather Boots"},
                               {"slot", "boots"},
                               {"armor", 1},
                               {"speed_bonus", 4.0},
                               {"quantity", 1}}))
      << "only the columns the row fills";
  // Fetched again after the change, the template must still show armor 1.
  boots.set("armor", 99);
  EXPECT_EQ(WeaponData::get_equipment_template("Leather Boots").get("armor"), Variant(1))
      << "changing a copy leaves the catalogue alone";
}

TEST(WeaponData, CatalogueHoldsTwentyFiveUniquelyNamedSlottedRows) {
  const auto& catalog = WeaponData::equipment_catalog();
  // Must hold before front() and back() are used, which are undefined on an empty list.
  ASSERT_EQ(catalog.size(), 25u);
  EXPECT_EQ(catalog.front().get("name"), Variant("Spike Sword"));
  EXPECT_EQ(catalog.back().get("name"), Variant("Arrow"));
  const std::set<std::string> slots{"weapon", "shield", "helmet",   "armor",
                                    "legs",   "boots",  "backpack", "ammo"};
  std::set<std::string> names;
  for (const Dictionary& row : catalog) {
    names.insert(row.get("name").to_string());
    EXPECT_TRUE(slots.count(row.get("slot").to_string())) << to_debug_string(Variant(row));
    EXPECT_TRUE(row.get("quantity").is_int());
    // With no range column, get_range_tiles falls through to the weapon type for every catalogue
    // item, as with the Bow's 5 tiles above.
    EXPECT_FALSE(row.has("range")) << "every weapon reaches its type's default";
    // The column is optional; an item without it attacks at speed 1.0.
    if (row.has("attack_speed")) {
      EXPECT_TRUE(row.get("attack_speed").is_real());
    }
  }
  // A repeated name would be folded by the set and leave it smaller than the catalogue.
  EXPECT_EQ(names.size(), catalog.size());
}

} // namespace
} // namespace kasdor
