/*
 * Shows a guild's abbreviation in its colour as a small outlined label, hidden until a state with
 * a guild is set.
 */
#include "client/markers/guild_shield_indicator.hpp"

#include <algorithm>
#include <cmath>

namespace kasdor {

GuildShieldIndicator::GuildShieldIndicator() : Label("", "GuildShieldIndicator") {
  set_size({WIDTH, HEIGHT});
  set_font_size(FONT_SIZE);
  set_outline(OUTLINE, {0, 0, 0, 1});
  set_h_align(HAlign::CENTER);
  set_v_align(VAlign::CENTER);
}

std::shared_ptr<GuildShieldIndicator> GuildShieldIndicator::make(float center_y) {
  auto g = std::make_shared<GuildShieldIndicator>();
  // Half the width to the left centres the box on the parent's origin.
  g->set_position({-WIDTH / 2, center_y - HEIGHT / 2});
  g->hide();
  return g;
}

void GuildShieldIndicator::set_state(bool in_guild, const std::string& abbreviation,
                                     Color shield_color) {
  set_visible(in_guild);
  // Without a guild the old text and colour stay, unseen.
  if (!in_guild)
    return;
  set_text(abbreviation);
  set_font_color(drawable_color(shield_color));
}

Color GuildShieldIndicator::drawable_color(Color c) {
  // NaN is tested first because clamp would let it through; it becomes 1, while 1.7 becomes 1 and
  // -0.2 becomes 0.
  auto channel = [](float v) { return std::isnan(v) ? 1.0f : std::clamp(v, 0.0f, 1.0f); };
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

} // namespace kasdor
