#pragma once

#include <string>

#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/text_field.hpp"

namespace kasdor {

// The frame the NPC panels share: a themed box holding one column named "VBox", and the makers
// of its rows. It stands at the left edge, a little below the middle, so the character in the
// centre and the HUD's lines at the top left stay in sight. The panels start hidden.
class NpcPanelView : public PanelBox {
public:
  static constexpr float WIDTH = 150;
  static constexpr float LEFT_MARGIN = 6;
  // Of the panel's centre below the canvas middle.
  static constexpr float CENTRE_BELOW_MIDDLE = 14;
  static constexpr int TEXT_SIZE = 6;
  static constexpr Color TEXT_COLOR{0.92f, 0.9f, 0.86f, 1};
  // Confirmations (and money) in gold, refusals in red.
  static constexpr Color GOLD{1.0f, 0.85f, 0.2f, 1};

  explicit NpcPanelView(std::string name);

  VBox& box() { return *_box; }

protected:
  Label& add_label(Node& parent, const std::string& name, const std::string& text = {});
  // A message line that wraps inside the panel's width.
  Label& add_message(Node& parent, const std::string& name);
  Button& add_button(Node& parent, const std::string& name, const std::string& caption);
  TextField& add_field(Node& parent, const std::string& name, const std::string& placeholder);
  HBox& add_row(const std::string& name);

private:
  VBox* _box = nullptr;
};

} // namespace kasdor
