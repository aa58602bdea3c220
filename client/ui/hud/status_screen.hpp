#pragma once

#include <memory>
#include <string_view>

#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/slider.hpp"
#include "engine/visual.hpp"

namespace kasdor {

// The status screen: a screen layer whose panel lists the character's figures, stamina,
// training time and the four skill rows. The panel is what opens and closes; the rows are
// found by name under CONTENT_PATH, so the handlers that fill them need nothing but the names.
class StatusScreen : public Layer {
public:
  static constexpr const char* NAME = "StatusScreen";
  static constexpr const char* CONTENT_PATH = "Panel/ScrollContainer/ScrollContent";
  static constexpr int LAYER = 20;
  static constexpr Vector2 PANEL_SIZE{240, 112};
  // Below the HUD's bars and lines, left of its buttons.
  static constexpr Vector2 PANEL_POSITION{40, 52};

  StatusScreen();
  static std::shared_ptr<StatusScreen> make();

  // The panel that is shown and hidden.
  Panel& panel() const { return *_panel; }
  Control& content() const { return *_content; }
  Label* content_label(std::string_view name) const;
  ProgressBar* content_bar(std::string_view name) const;

private:
  void build();
  Label& row_label(std::string name, Rect2 at, std::string text = {});
  ProgressBar& row_bar(std::string name, Rect2 at, Color fill);

  Panel* _panel = nullptr;
  Control* _content = nullptr;
};

} // namespace kasdor
