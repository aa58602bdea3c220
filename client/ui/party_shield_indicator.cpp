/*
 * Draws a small shield, coloured by party role, that follow_label() keeps beside a text.
 */
#include "client/ui/party_shield_indicator.hpp"

#include "engine/painter.hpp"

namespace kasdor {

std::shared_ptr<PartyShieldIndicator> PartyShieldIndicator::make(float center_y) {
  auto s = std::make_shared<PartyShieldIndicator>();
  s->set_position({0, center_y});
  s->hide();
  return s;
}

// Leadership wins: a leader's colour ignores experience sharing.
Color PartyShieldIndicator::tint_for(bool is_leader, bool shared_exp_enabled) {
  if (is_leader)
    return LEADER;
  return shared_exp_enabled ? SHARED_EXP : MEMBER;
}

// Measures from x 0 as the text's middle; the height set by make() stays.
void PartyShieldIndicator::follow_label(Label& label) {
  float half_text = label.text_size().x / 2;
  set_position({half_text + GAP + SIZE / 2, position().y});
}

void PartyShieldIndicator::draw(Painter& p) {
  const float h = SIZE / 2;
  // Flat top with shoulders, sides narrowing to a point below.
  std::vector<Vector2> shield{{-h, -h}, {h, -h}, {h, 0.1f * SIZE}, {0, h}, {-h, 0.1f * SIZE}};
  p.polygon(shield, _tint);
  // Repeats the first corner so the outline closes.
  shield.push_back(shield.front());
  p.polyline(shield, {0, 0, 0, 1}, 1.0f);
}

} // namespace kasdor
