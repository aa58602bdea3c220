#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/variant.hpp"

namespace kasdor {

struct SpellData;

// The hit circles of one wave effect: centres as offsets from the caster, facing east.
struct WaveGeometry {
  std::vector<Vector2> points;
  std::vector<double> radii; // same length as points
};

// Reads the hit shapes of the effect files and tests positions against them. The effect files
// are plain JSON (assets/effects/<name>.json under the resource root), so the server needs no
// graphics library to read the same circles that the client plays.
class SpellWaveGeometry {
public:
  // Radius of a shape kind without a rule of its own.
  static constexpr double OTHER_SHAPE_RADIUS = 16.0;
  // Bounds for a file that is not ours or was damaged.
  static constexpr std::size_t MAX_DEPTH = 32;
  static constexpr std::size_t MAX_ELEMENTS = 4096;
  static constexpr std::size_t MAX_FILE_BYTES = 1 << 20;

  // The file of an effect name such as "client/animations/fire_blast_spell": its last part
  // names the file. Nothing for a name with an empty part or anything but lower-case letters,
  // digits and underscores in a part, so an effect name never leads outside the effects folder.
  static std::optional<std::filesystem::path> effect_file(std::string_view scene_path);

  // Both lists empty when the effect cannot be found or read.
  static WaveGeometry load_wave_geometry(std::string_view scene_path);
  // The same from the text of an effect file; both lists empty when it is not a valid one.
  static WaveGeometry parse_wave_geometry(std::string_view json_text);

  // One of the four unit directions: zero gives east; |x| >= |y| goes east or west (a diagonal
  // resolves horizontally), otherwise south or north. Non-finite input gives east.
  static Vector2 snap_direction(Vector2 raw);
  // An east-facing offset turned to a cardinal direction (y grows downward): south (-y, x),
  // west (-x, -y), north (y, -x). Any other direction leaves it as it is.
  static Vector2 turn(Vector2 offset, Vector2 direction);
  // Index of the first circle of the spell's wave, laid at `caster` facing `direction`, whose
  // rim or inside holds `position`; -1 for none.
  static int find_circle(const SpellData& spell, Vector2 caster, Vector2 direction,
                         Vector2 position);
  // The farthest any circle of the spell's wave reaches from the caster, whatever it faces.
  static double reach(const SpellData& spell);
  static bool covers(const SpellData& spell, Vector2 caster, Vector2 direction, Vector2 position) {
    return find_circle(spell, caster, direction, position) >= 0;
  }
};

} // namespace kasdor
