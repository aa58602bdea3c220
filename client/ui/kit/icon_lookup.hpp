#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kasdor {

class Screen;

// Finds the PNG image of a spell, an item or a hotkey action by its name, in the assets folder.
// A spell takes "Icon/<name> Icon" when it exists, else "Animacao/<name>"; an item
// "Itens/<name>"; the actions "autoloot" and "attack_nearest" their own two icons. The result is
// a path relative to the assets folder, empty when there is no image. Item names come from the
// server, so a name holding '/', '\', ".." or a NUL never becomes a path: it gets no icon.
class IconLookup {
public:
  static constexpr const char* SPELL_ICONS_PATH_ALT = "Icon/";
  static constexpr const char* SPELL_ICONS_PATH = "Animacao/";
  static constexpr const char* ITEM_ICONS_PATH = "Itens/";
  static constexpr const char* AUTOLOOT_ICON = "Icon/backpack loot";
  static constexpr const char* ATTACK_NEAREST_ICON = "Icon/target";

  explicit IconLookup(std::filesystem::path assets_dir);
  // The assets folder of the screen's image cache (none without a screen: no icons).
  static IconLookup of(Screen* screen);

  static bool is_safe_name(std::string_view name);

  std::string spell_icon(std::string_view spell_name) const;
  std::string item_icon(std::string_view item_name) const;
  std::string action_icon(std::string_view action_id) const;
  // By a hotkey slot's type ("spell", "item", "action") and name.
  std::string icon_for(std::string_view type, std::string_view name) const;
  // An image of the game's own, named without its ".png" ("Icon/Cadeado Aberto").
  std::string image(std::string_view path_without_extension) const;

private:
  std::string existing(const std::string& relative) const;

  std::filesystem::path _assets_dir;
};

} // namespace kasdor
