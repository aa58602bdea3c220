/*
 * Converts the hotkey bar's settings between a plain struct and a settings file. Loading reads the
 * file and passes it to from_file; saving builds a new file with to_file and writes it. Both
 * directions must use the same sections and keys, or a setting would be written and then not found
 * again. Values that cannot be read fall back to the struct's defaults, and optional positions
 * stay empty.
 */
#include "client/ui/hotkeys/spell_hotkeys_config.hpp"

#include <string_view>

#include "platform/data_dir.hpp"
#include "platform/settings_file.hpp"

namespace kasdor {

namespace {

constexpr std::string_view GERAL = "geral";
constexpr std::string_view SLOTS = "slots";

// Indices start at 0 in the file too: slot_key(0, "type") gives "slot_0_type".
std::string slot_key(int i, const char* field) { return "slot_" + std::to_string(i) + "_" + field; }

// A pair is present only when stored as a pair of finite numbers.
std::optional<Vector2> read_pair(const SettingsFile& f, std::string_view section,
                                 const std::string& key) {
  if (!f.has_key(section, key))
    return std::nullopt;
  // The pair is read twice with different fallbacks, since one read could not tell a stored (1, 1)
  // from a missing value. A stored (1, 1) comes back as (1, 1) both times and is kept; an unusable
  // one comes back as (1, 1) and then (2, 2).
  constexpr Vector2 A{1, 1}, B{2, 2};
  Vector2 a = f.get_vector2(section, key, A);
  Vector2 b = f.get_vector2(section, key, B);
  if (a == A && b == B)
    return std::nullopt;
  return a;
}

} // namespace

std::filesystem::path SpellHotkeysConfig::default_path() { return DataDir::current() / FILE_NAME; }

std::optional<SpellHotkeysConfig> SpellHotkeysConfig::load(const std::filesystem::path& path) {
  std::optional<SettingsFile> file = SettingsFile::load(path);
  if (!file)
    return std::nullopt;
  return from_file(*file);
}

SpellHotkeysConfig SpellHotkeysConfig::from_file(const SettingsFile& f) {
  SpellHotkeysConfig c;
  // The struct's own initial value serves as the fallback, so the general defaults are defined in
  // one place, the header.
  c.hotkeys_visiveis = f.get_bool(GERAL, "hotkeys_visiveis", c.hotkeys_visiveis);
  c.auto_target_spells = f.get_bool(GERAL, "auto_target_spells", c.auto_target_spells);
  c.width_scale = f.get_real(GERAL, "width_scale", c.width_scale);
  c.slots_travados = f.get_bool(GERAL, "slots_travados", c.slots_travados);
  c.lock_btn_pos = read_pair(f, GERAL, "lock_btn_pos");
  for (int i = 0; i < NUM_SLOTS; ++i) {
    Slot& s = c.slots[static_cast<std::size_t>(i)];
    s.type = f.get_string(SLOTS, slot_key(i, "type"), "");
    s.name = f.get_string(SLOTS, slot_key(i, "name"), "");
    s.key = f.get_int(SLOTS, slot_key(i, "key"), 0);
    s.target_name = f.get_string(SLOTS, slot_key(i, "target_name"), "");
    s.pos = read_pair(f, SLOTS, slot_key(i, "pos"));
  }
  return c;
}

SettingsFile SpellHotkeysConfig::to_file() const {
  SettingsFile f;
  f.set_bool(GERAL, "hotkeys_visiveis", hotkeys_visiveis);
  f.set_bool(GERAL, "auto_target_spells", auto_target_spells);
  f.set_real(GERAL, "width_scale", width_scale);
  f.set_bool(GERAL, "slots_travados", slots_travados);
  // An empty position leaves its key out altogether, which read_pair turns back into an empty
  // position on the next load.
  if (lock_btn_pos)
    f.set_vector2(GERAL, "lock_btn_pos", *lock_btn_pos);
  for (int i = 0; i < NUM_SLOTS; ++i) {
    const Slot& s = slots[static_cast<std::size_t>(i)];
    f.set_string(SLOTS, slot_key(i, "type"), s.type);
    f.set_string(SLOTS, slot_key(i, "name"), s.name);
    f.set_int(SLOTS, slot_key(i, "key"), s.key);
    f.set_string(SLOTS, slot_key(i, "target_name"), s.target_name);
    if (s.pos)
      f.set_vector2(SLOTS, slot_key(i, "pos"), *s.pos);
  }
  return f;
}

bool SpellHotkeysConfig::save(const std::filesystem::path& path) const {
  return to_file().save(path);
}

} // namespace kasdor
