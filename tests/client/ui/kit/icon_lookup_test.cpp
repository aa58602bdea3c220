// Icons by name: the spell's dedicated icon first, then its animation image; items; the two
// actions; and no icon (never a path) for a name that could leave its folder.

#include "client/ui/kit/icon_lookup.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/client/ui/hotkeys/hotkey_test_dir.hpp"

namespace kasdor {
namespace {

class IconLookupTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Fire Storm has both a dedicated icon and an animation image, so the order of the lookup
    // shows; Ice Storm has only the second. secret.png lies one level above Itens, where a name
    // such as ../secret would find a real file if it were let through.
    for (const char* f : {"Icon/Fire Storm Icon.png", "Animacao/Fire Storm.png",
                          "Animacao/Ice Storm.png", "Itens/Small Mana Potion.png",
                          "Icon/backpack loot.png", "Icon/target.png", "secret.png"}) {
      std::filesystem::create_directories((dir.dir() / f).parent_path());
      // The content is no real image, so the lookups in this folder rest on the files' names and
      // presence, not on decoding them.
      std::ofstream(dir.dir() / f) << "png";
    }
  }
  HotkeyTestDir dir;
};

struct NameRow {
  const char* name;
  const char* type;
  const char* item_or_spell;
  // Path below the root folder, or empty when no icon may be returned.
  const char* icon;
};

TEST_F(IconLookupTest, ByTypeAndName) {
  const NameRow rows[] = {
      {"dedicated_spell_icon_first", "spell", "Fire Storm", "Icon/Fire Storm Icon.png"},
      {"animation_image_second", "spell", "Ice Storm", "Animacao/Ice Storm.png"},
      {"a_spell_without_images", "spell", "Heal", ""},
      {"an_item", "item", "Small Mana Potion", "Itens/Small Mana Potion.png"},
      {"a_missing_item", "item", "Rope", ""},
      {"autoloot", "action", "autoloot", "Icon/backpack loot.png"},
      {"attack_nearest", "action", "attack_nearest", "Icon/target.png"},
      {"another_action", "action", "dance", ""},
      {"an_empty_name", "item", "", ""},
      {"an_empty_slot", "", "Fire Storm", ""},
      {"parent_folder", "item", "../secret", ""},
      {"dots_inside", "item", "a..b", ""},
      {"a_slash", "item", "x/../../secret", ""},
      {"a_backslash", "item", "..\\secret", ""},
  };
  IconLookup icons(dir.dir());
  for (const NameRow& r : rows)
    EXPECT_EQ(icons.icon_for(r.type, r.item_or_spell), r.icon) << r.name;
  // The length of 19 keeps the zero byte and the x after it in the string; built from the literal
  // alone it would end at the 17 characters of a real item's name and find its icon.
  EXPECT_EQ(icons.item_icon(std::string("Small Mana Potion\0x", 19)), "");
}

TEST_F(IconLookupTest, TheShippedHotkeyIconsExistAndMatchTheirProgram) {
  const std::string source = KASDOR_SOURCE_DIR;
  // std::system gives 0 when the script ends successfully, so a missing python3 fails this test
  // too.
  EXPECT_EQ(std::system(("python3 " + source + "/tools/make_icons.py --check").c_str()), 0)
      << "run python3 tools/make_icons.py";
  IconLookup shipped(std::filesystem::path(KASDOR_SOURCE_DIR) / "assets");
  EXPECT_FALSE(shipped.image("Icon/Cadeado Aberto").empty());
  EXPECT_FALSE(shipped.image("Icon/Cadeado Fechado").empty());
  EXPECT_FALSE(shipped.action_icon("autoloot").empty());
  EXPECT_FALSE(shipped.action_icon("attack_nearest").empty());
  for (const char* spell : {"Blade Storm", "Fire Storm", "Heal Friend", "Ultimate Ice Explosion"})
    EXPECT_FALSE(shipped.spell_icon(spell).empty()) << spell;
}

} // namespace
} // namespace kasdor
