/*
 * Maps names to PNG paths under the assets folder, looking at the disk on each lookup and caching
 * nothing. icon_for picks the lookup by slot type, and the paths built there pass through
 * existing(), which returns a path only when a regular file is there.
 */
#include "client/ui/kit/icon_lookup.hpp"

#include <system_error>

#include "engine/screen.hpp"
#include "engine/texture_cache.hpp"

namespace kasdor {

IconLookup::IconLookup(std::filesystem::path assets_dir) : _assets_dir(std::move(assets_dir)) {}

IconLookup IconLookup::of(Screen* screen) {
  if (!screen)
    return IconLookup({});
  return IconLookup(screen->textures().assets_dir());
}

bool IconLookup::is_safe_name(std::string_view name) {
  if (name.empty())
    return false;
  // The dots are searched as a substring, so a name like "a..b" is refused too.
  return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string IconLookup::existing(const std::string& relative) const {
  // Without this check the relative path would be resolved against the working directory.
  if (_assets_dir.empty())
    return {};
  // With an error_code a failed lookup counts as "no file" instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(_assets_dir / relative, ec) ? relative : std::string();
}

std::string IconLookup::spell_icon(std::string_view spell_name) const {
  if (!is_safe_name(spell_name))
    return {};
  // For "Fire" this tries "Icon/Fire Icon.png" first and then "Animacao/Fire.png".
  std::string alt =
      existing(std::string(SPELL_ICONS_PATH_ALT) + std::string(spell_name) + " Icon.png");
  if (!alt.empty())
    return alt;
  return existing(std::string(SPELL_ICONS_PATH) + std::string(spell_name) + ".png");
}

std::string IconLookup::item_icon(std::string_view item_name) const {
  if (!is_safe_name(item_name))
    return {};
  return existing(std::string(ITEM_ICONS_PATH) + std::string(item_name) + ".png");
}

std::string IconLookup::action_icon(std::string_view action_id) const {
  if (action_id == "autoloot")
    return image(AUTOLOOT_ICON);
  if (action_id == "attack_nearest")
    return image(ATTACK_NEAREST_ICON);
  return {};
}

std::string IconLookup::icon_for(std::string_view type, std::string_view name) const {
  if (type == "spell")
    return spell_icon(name);
  if (type == "item")
    return item_icon(name);
  if (type == "action")
    return action_icon(name);
  return {};
}

std::string IconLookup::image(std::string_view path_without_extension) const {
  return existing(std::string(path_without_extension) + ".png");
}

} // namespace kasdor
