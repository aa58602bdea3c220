#pragma once

#include <memory>
#include <string>

#include "engine/label.hpp"

namespace kasdor {

// The guild tag over a character: the guild's abbreviation in its shield colour, shown only
// while the character is in a guild. Its state may be set before it enters the scene.
class GuildShieldIndicator : public Label {
public:
  static constexpr float WIDTH = 22.0f;
  static constexpr float HEIGHT = 11.0f;
  static constexpr int FONT_SIZE = 8;
  static constexpr int OUTLINE = 2;

  GuildShieldIndicator();
  // Hidden, centred at (0, center_y).
  static std::shared_ptr<GuildShieldIndicator> make(float center_y);
  static bool should_show(bool in_guild) { return in_guild; }
  // The colour comes from other players' guild records: each channel is held to 0..1, and a
  // channel that is not a number reads as full (white, opaque).
  void set_state(bool in_guild, const std::string& abbreviation, Color shield_color);
  static Color drawable_color(Color c);
};

} // namespace kasdor
