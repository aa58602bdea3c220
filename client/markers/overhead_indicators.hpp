#pragma once

#include <memory>

#include "engine/sprite.hpp"

namespace kasdor {

// The overhead state widgets in a row left of a character's name (whose box starts 20 units
// left of the origin): the skull centred at x -27, the protection-zone dot at -44.5 and the
// login-protection dot at -59.5. Each is made hidden; callers show and tint them.

// The skull of a character's player-versus-player state.
class SkullIndicator {
public:
  static constexpr const char* SKULL_ICON_TEXTURE = "Icon/Pk Skull Icon.png";
  static constexpr float DISPLAY_SIZE = 14.0f;
  static constexpr float CENTER_X = -27.0f;

  // A hidden sprite of the icon scaled evenly to 14 units wide, centred at (-27, center_y).
  static std::shared_ptr<Sprite> make(float center_y);
  // With `state` a combat state: shown for a PvP block and the white, red and black skulls.
  static bool should_show(int state);
  static Color tint_for(int state);
};

// A filled disc with a white ring, drawn around the node's origin.
class StateDot : public Visual {
public:
  StateDot(Color color, std::string name) : Visual(std::move(name)), _color(color) {}
  Color color() const { return _color; }
  void draw(Painter& p) override;

private:
  Color _color;
};

class PZIndicator {
public:
  static constexpr float DISPLAY_SIZE = 9.0f;
  static constexpr Color COLOR{0.3f, 0.55f, 1.0f, 1.0f};
  static constexpr float CENTER_X = -44.5f;
  static std::shared_ptr<StateDot> make(float center_y);
};

class LoginProtectIndicator {
public:
  static constexpr float DISPLAY_SIZE = 9.0f;
  static constexpr Color COLOR{1.0f, 0.85f, 0.2f, 1.0f};
  static constexpr float CENTER_X = -59.5f;
  static std::shared_ptr<StateDot> make(float center_y);
};

// The colour of a name: gold for a supporter.
class SupporterIndicator {
public:
  static constexpr Color GOLD{1.0f, 0.85f, 0.2f, 1.0f};
  static constexpr Color NORMAL{1.0f, 1.0f, 1.0f, 1.0f};
  static Color name_color(bool is_supporter) { return is_supporter ? GOLD : NORMAL; }
};

} // namespace kasdor
