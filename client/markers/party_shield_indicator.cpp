/*
 * Places, tints and draws the party shield. The offset from the name is worked out only when
 * follow_label is called, so a caller repeats that call after the name's text changes.
 */
#include "client/markers/party_shield_indicator.hpp"

#include "engine/painter.hpp"

namespace kasdor {

std::shared_ptr<PartyShieldIndicator> PartyShieldIndicator::make(float center_y) {
  auto s = std::make_shared<PartyShieldIndicator>();
  s->set_position({0, center_y});
  s->hide();
  return s;
}

Color PartyShieldIndicator::tint_for(bool is_leader, bool shared_exp_enabled) {
  // Leadership wins over shared experience: a leader keeps the leader colour whether sharing is on
  // or off.
  if (is_leader)
    return LEADER_COLOR;
  return shared_exp_enabled ? SHARED_EXP_COLOR : MEMBER_COLOR;
}

void PartyShieldIndicator::follow_label(Label& label) {
  // A text 40 wide gives x = 20 + 6 + 4.5 = 30.5, which puts the shield's left edge at 26.
  float half_text = label.text_size().x / 2;
  set_position({half_text + GAP_FROM_TEXT + DISPLAY_SIZE / 2, position().y});
}

std::vector<Vector2> PartyShieldIndicator::outline() {
  const float h = DISPLAY_SIZE / 2;
  return {{-h, -h}, {h, -h}, {h, 0}, {0, h}, {-h, 0}};
}

void PartyShieldIndicator::draw(Painter& p) {
  std::vector<Vector2> shield = outline();
  p.polygon(shield, _tint);
  // The first point is repeated to draw the closing edge.
  shield.push_back(shield.front());
  p.polyline(shield, {0, 0, 0, 1}, 1.0f);
}

} // namespace kasdor
