#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/variant.hpp"

namespace kasdor {

// A small sectioned key-value file for client preferences:
//
//   [geral]
//   visivel = true
//   modo = 1
//   zoom = 0.15
//   nome = "text with \"escapes\"\n"
//   posicao = (215.0, 16.0)
//   explored = [(1, 2), (-3, 4)]
//
// Values are typed: bool, integer, real, string, pair of reals, list of integer pairs. Reading is
// strict: a line that does not parse makes the whole file unreadable, and the caller keeps its
// defaults. A value of the wrong type, or a non-finite real, counts as missing. Strings are always
// quoted and escaped, so no value can open a key or a section. Saving replaces the file atomically.
class SettingsFile {
public:
  using IntPair = std::pair<std::int64_t, std::int64_t>;

  // Nothing when the text is not a valid settings file.
  static std::optional<SettingsFile> parse(std::string_view text);
  // Nothing when the file is missing, unreadable or not a valid settings file.
  static std::optional<SettingsFile> load(const std::filesystem::path& path);

  std::string to_text() const;
  // Writes a temporary file beside the target, flushes it and renames it over the target, so a
  // crash leaves either the old file or the new one. Creates missing parent folders.
  bool save(const std::filesystem::path& path) const;

  // Section and key names: letters, digits, '_', '-' and '.', not empty.
  static bool is_valid_name(std::string_view name);

  // Setters refuse (false) an invalid section or key name.
  bool set_bool(std::string_view section, std::string_view key, bool value);
  bool set_int(std::string_view section, std::string_view key, std::int64_t value);
  bool set_real(std::string_view section, std::string_view key, double value);
  bool set_string(std::string_view section, std::string_view key, std::string_view value);
  bool set_vector2(std::string_view section, std::string_view key, Vector2 value);
  bool set_int_pairs(std::string_view section, std::string_view key,
                     const std::vector<IntPair>& value);

  bool has_section(std::string_view section) const;
  bool has_key(std::string_view section, std::string_view key) const;
  std::vector<std::string> sections() const;
  std::vector<std::string> keys(std::string_view section) const;
  bool erase_section(std::string_view section);

  // Typed reads with a default for a missing or wrongly typed value.
  bool get_bool(std::string_view section, std::string_view key, bool fallback) const;
  std::int64_t get_int(std::string_view section, std::string_view key, std::int64_t fallback) const;
  // Integers count as reals; non-finite values count as missing.
  double get_real(std::string_view section, std::string_view key, double fallback) const;
  std::string get_string(std::string_view section, std::string_view key,
                         std::string fallback) const;
  // Both components finite.
  Vector2 get_vector2(std::string_view section, std::string_view key, Vector2 fallback) const;
  std::optional<std::vector<IntPair>> get_int_pairs(std::string_view section,
                                                    std::string_view key) const;

private:
  // The stored value (nil when absent): bool, int, real, string, Vector2 or an Array of
  // two-int Arrays.
  const Variant& value(std::string_view section, std::string_view key) const;
  bool set(std::string_view section, std::string_view key, Variant value);
  Dictionary* section_of(std::string_view section);
  const Dictionary* section_of(std::string_view section) const;

  std::vector<std::pair<std::string, Dictionary>> _sections;
};

} // namespace kasdor
