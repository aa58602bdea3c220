#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"

namespace kasdor {

class FramePicture;
class SettingsPanel;

// The Outfit tab: the own vocation's look ("Default") or any vocation's sprite set. A press
// sends the choice at once and shows it as current without waiting for the reply.
class OutfitTab {
public:
  static constexpr std::int64_t OUTFIT_DEFAULT = -1;
  static constexpr const char* IDLE_CLIP = "idle_down";
  static constexpr Color SELECTED_TINT{1, 1, 0.55f, 1};
  static constexpr Color NEUTRAL_TINT{1, 1, 1, 1};

  OutfitTab(SettingsPanel& panel, VBox& page);

  // The sprite set a look wears; the Knight's for an id without one.
  static std::string sprite_frames_for(std::int64_t look);
  void press(std::int64_t outfit);
  void _refresh_outfit_preview(std::int64_t outfit_id);

  std::map<std::int64_t, Button*> _outfit_buttons;
  FramePicture* _outfit_preview = nullptr;
  Label* _outfit_current_label = nullptr;

private:
  SettingsPanel& _panel;
};

} // namespace kasdor
