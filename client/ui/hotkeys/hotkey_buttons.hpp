#pragma once

#include "engine/button.hpp"
#include "engine/visual.hpp"

namespace kasdor {

// A HUD button of a fixed size that draws its text on several lines (name over key) and an icon
// stretched over the whole button.
class HotkeySlotButton : public Button {
public:
  using Button::Button;
  void draw(Painter& p) override;

protected:
  Vector2 content_minimum_size() override { return {0, 0}; }
};

// The HUD buttons the hotkeys live on, on the 320 by 180 canvas: the ten slots in a row along the
// bottom edge with the lock and show/hide buttons at its right end, and the mana potion, Blade
// Storm and inventory buttons above the bottom-right corner. Only the buttons the HUD layer lacks
// are added (a node of the same name anywhere under the scene is kept).
class HotkeyButtons {
public:
  static constexpr Vector2 SLOT_SIZE{16, 16};
  static constexpr float ROW_Y = 160;
  static constexpr float FIRST_SLOT_X = 69;
  static constexpr float SLOT_STEP = 18;
  static constexpr float HALF_GAP = 6; // between L5 and R1

  static void build(Node& scene, Layer& hud_layer);
};

} // namespace kasdor
