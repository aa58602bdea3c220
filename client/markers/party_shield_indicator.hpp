#pragma once

#include <memory>
#include <vector>

#include "engine/label.hpp"

namespace kasdor {

// The party shield over a character: a small five-point shield right of the name, tinted by the
// character's place in its party. Made hidden; callers show and tint it.
class PartyShieldIndicator : public Visual {
public:
  static constexpr float DISPLAY_SIZE = 9.0f;
  static constexpr float GAP_FROM_TEXT = 6.0f;
  static constexpr Color LEADER_COLOR{1.0f, 0.85f, 0.2f, 1};
  static constexpr Color SHARED_EXP_COLOR{0.5f, 0.8f, 1.0f, 1};
  static constexpr Color MEMBER_COLOR{0.3f, 0.55f, 1.0f, 1};
  // The short names some callers use.
  static constexpr Color LEADER = LEADER_COLOR;
  static constexpr Color SHARED_EXP = SHARED_EXP_COLOR;
  static constexpr Color MEMBER = MEMBER_COLOR;

  PartyShieldIndicator() : Visual("PartyShieldIndicator") {}
  // Hidden, at (0, center_y).
  static std::shared_ptr<PartyShieldIndicator> make(float center_y);
  static bool should_show(bool in_party) { return in_party; }
  static Color tint_for(bool is_leader, bool shared_exp_enabled);

  // Stands right of the label's text: half its drawn width + GAP_FROM_TEXT + half the shield,
  // so its left edge is the gap away from the end of a name centred on the character. The text
  // is measured in the label's own font and size, so this holds before the label is shown.
  void follow_label(Label& label);
  void set_tint(Color color) { _tint = color; }
  // The outline around the shield's own position: flat top, point at the bottom (y down).
  static std::vector<Vector2> outline();
  Color tint() const { return _tint; }

  void draw(Painter& p) override;

private:
  Color _tint = MEMBER_COLOR;
};

} // namespace kasdor
