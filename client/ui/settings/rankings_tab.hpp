#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/button.hpp"
#include "engine/panel.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class SettingsPanel;

// The Rankings tab: six category buttons over the rows of the last ranking reply, highest
// first in the chosen category. Switching the category only re-sorts.
class RankingsTab {
public:
  static constexpr std::array<std::pair<const char*, const char*>, 6> RANKING_CATEGORIES = {{
      {"level", "Level"},
      {"melee", "Melee"},
      {"distance", "Distance"},
      {"magic", "Magic"},
      {"shield", "Shield"},
      {"kills", "Kills"},
  }};
  static constexpr const char* NO_DATA = "No data yet.";

  RankingsTab(SettingsPanel& panel, VBox& page);

  void on_ranking_result(const Dictionary& payload);
  void choose_category(const std::string& key);
  void draw_ranking();
  // "%d. %s — %d" per row, sorted by the category (stable among equal values).
  static std::vector<std::string> lines(const Array& players, const std::string& category);

  std::string _ranking_category = "level";
  Array _ranking_players;
  std::map<std::string, Button*> _ranking_buttons;
  VBox* _ranking_list = nullptr;

private:
  SettingsPanel& _panel;
};

} // namespace kasdor
