#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/geometry.hpp"

namespace kasdor {

class SettingsFile;

// The spell hotkey bar's settings file, spell_hotkeys.cfg: section "geral" with the bar's
// switches and the lock button's position, section "slots" with each slot's content, key,
// target name and button position. Values are taken as stored (no range checks); a value of the
// wrong type or a non-finite number counts as missing and keeps its default.
struct SpellHotkeysConfig {
  static constexpr int NUM_SLOTS = 10;
  static constexpr const char* FILE_NAME = "spell_hotkeys.cfg";

  struct Slot {
    std::string type;
    std::string name;
    std::int64_t key = 0;
    std::string target_name;
    std::optional<Vector2> pos; // written only for slots whose button exists
    bool operator==(const Slot&) const = default;
  };

  bool hotkeys_visiveis = true;
  bool auto_target_spells = false;
  double width_scale = 1.0;
  bool slots_travados = false;
  std::optional<Vector2> lock_btn_pos; // written only while a lock button exists
  std::array<Slot, NUM_SLOTS> slots;

  bool operator==(const SpellHotkeysConfig&) const = default;

  // The file in the client's data folder.
  static std::filesystem::path default_path();
  // Nothing when the file is missing or unreadable (the caller keeps every default).
  static std::optional<SpellHotkeysConfig> load(const std::filesystem::path& path);
  static SpellHotkeysConfig from_file(const SettingsFile& file);
  SettingsFile to_file() const;
  // A fresh file with every key, replacing the old one atomically.
  bool save(const std::filesystem::path& path) const;
};

} // namespace kasdor
