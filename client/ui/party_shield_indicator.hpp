#pragma once

#include <memory>

#include "engine/label.hpp"

namespace kasdor {

// The party shield over a character: a small five-point shield right of the name, tinted by the
// character's place in its party. Made hidden; callers show and tint it.
class PartyShieldIndicator : public Visual {
public:
  static constexpr float SIZE = 9.0f;
  static constexpr float GAP = 6.0f;
  static constexpr Color LEADER{1.0f, 0.85f, 0.2f, 1};
  static constexpr Color SHARED_EXP{0.5f, 0.8f, 1.0f, 1};
  static constexpr Color MEMBER{0.3f, 0.55f, 1.0f, 1};

  PartyShieldIndicator() : Visual("PartyShieldIndicator") {}
  // Hidden, at (0, center_y).
  static std::shared_ptr<PartyShieldIndicator> make(float center_y);
  static bool should_show(bool in_party) { return in_party; }
  static Color tint_for(bool is_leader, bool shared_exp_enabled);

  // Stands right of the label's text: half its drawn width + GAP + half the shield. The text is
  // measured in the label's own font and size, so this holds before the label is shown.
  void follow_label(Label& label);
  void set_tint(Color color) { _tint = color; }
  Color tint() const { return _tint; }

  void draw(Painter& p) override;

private:
  Color _tint = MEMBER;
};

} // namespace kasdor
