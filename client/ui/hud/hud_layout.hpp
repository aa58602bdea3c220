#pragma once

#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/slider.hpp"
#include "engine/visual.hpp"

namespace kasdor {

// The game screen's own HUD nodes on the 320 by 180 canvas, added to the player scene's HUD
// layer under the names the handlers look up: the three bars with their summaries top left
// (below the party's folded button), the level, vocation and training lines under them, then
// the gold and experience rates and the quest tracker; ping and frame rate top right, above and
// beside the minimap; the notice line near the top centre; and the Gear, Missions, Status, Chase
// and PK buttons in a column on the right edge. The spell bar, the chat window and the minimap
// come with their own panels and keep the bottom and the top right corner free.
class HudLayout {
public:
  static constexpr Vector2 CANVAS{320, 180};
  static constexpr Vector2 BAR_SIZE{72, 7};
  static constexpr Vector2 BUTTON_SIZE{34, 9};
  static constexpr float BARS_TOP = 22;
  // The height of a line of size 6 with its outline.
  static constexpr float LINE_STEP = 9;
  // The gold and experience rate lines follow the level, vocation and training lines.
  static constexpr float RATE_LINES_TOP = BARS_TOP + 26 + 3 * LINE_STEP;
  static constexpr Rect2 QUEST_TRACKER_RECT{4, RATE_LINES_TOP + 2 * LINE_STEP + 1, 110, 36};

  struct Nodes {
    ProgressBar* hp_bar = nullptr;
    ProgressBar* mana_bar = nullptr;
    ProgressBar* xp_bar = nullptr;
    Label* hp_resumo = nullptr;
    Label* mp_resumo = nullptr;
    Label* xp_resumo = nullptr;
    Label* level_label = nullptr;
    Label* vocation_label = nullptr;
    Label* notice_label = nullptr;
    Label* ping_label = nullptr;
    Label* fps_label = nullptr;
    Label* training_hud_label = nullptr;
    Label* quest_tracker_label = nullptr;
    Button* gear_button = nullptr;
    Button* missions_button = nullptr;
    Button* status_button = nullptr;
    Button* chase_button = nullptr;
    Button* pk_button = nullptr;
  };

  // Adds every node that `hud_layer` lacks (a node of the same name already there is kept)
  // and returns them all.
  static Nodes build(Layer& hud_layer);
  // The nodes of `hud_layer` by their names, null where absent.
  static Nodes find(const Layer& hud_layer);
};

} // namespace kasdor
