/*
 * Shows the last ranking reply as numbered rows under a grid of category buttons. The reply is
 * kept unsorted in _ranking_players, and both a new reply and a category press end in
 * draw_ranking, which sorts afresh through lines() and rebuilds the list. Nothing here requests
 * rankings from the server.
 */
#include "client/ui/settings/rankings_tab.hpp"

#include <algorithm>

#include "client/ui/settings/settings_controls.hpp"
#include "client/ui/settings/settings_panel.hpp"
#include "platform/readers.hpp"

namespace kasdor {

namespace {
constexpr Color SELECTED_TINT{1, 1, 0.55f, 1};
constexpr Color NEUTRAL_TINT{1, 1, 1, 1};
} // namespace

// draw_ranking comes last because it uses the list pointer and the buttons set up above; it puts
// up the placeholder text until a reply arrives.
RankingsTab::RankingsTab(SettingsPanel& panel, VBox& page) : _panel(panel) {
  page.set_separation(2);
  auto grid = std::make_shared<GridBox>(3, "Categories");
  grid->set_separation(2, 2);
  for (const auto& [key, text] : RANKING_CATEGORIES) {
    auto button = SettingsControls::_criar_botao(text);
    button->set_size_flags_horizontal(Control::FILL | Control::EXPAND);
    std::string k = key;
    button->pressed.connect(button->lifetime(), [this, k] { choose_category(k); });
    _ranking_buttons[key] = button.get();
    grid->add_child(button);
  }
  page.add_child(grid);
  _ranking_list = &SettingsControls::scroll_list(page, 1);
  draw_ranking();
}

// Replaces the stored players and keeps the chosen category.
void RankingsTab::on_ranking_result(const Dictionary& payload) {
  _ranking_players = readers::read_array(payload, "players");
  draw_ranking();
}

void RankingsTab::choose_category(const std::string& key) {
  _ranking_category = key;
  draw_ranking();
}

// The category is used directly as the key of each player's value. For level, A with 5 and B with
// 9 give "1. B — 9" and "2. A — 5". An entry that is not a dictionary still gets a row, with "?"
// and 0.
std::vector<std::string> RankingsTab::lines(const Array& players, const std::string& category) {
  struct Row {
    std::int64_t value;
    std::string name;
  };
  std::vector<Row> rows;
  rows.reserve(players.size());
  for (const Variant& p : players) {
    static const Dictionary none;
    const Dictionary& d = p.is_dictionary() ? p.as_dictionary() : none;
    rows.push_back({readers::read_int(d, category, 0), readers::read_string(d, "name", "?")});
  }
  // Equal values keep the order of the reply but still get consecutive numbers.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.value > b.value; });
  std::vector<std::string> out;
  out.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    out.push_back(std::to_string(i + 1) + ". " + rows[i].name + " \u2014 " +
                  std::to_string(rows[i].value));
  return out;
}

// Tints the buttons, then rebuilds all rows; clearing first also removes the placeholder of an
// earlier draw.
void RankingsTab::draw_ranking() {
  for (auto& [key, button] : _ranking_buttons)
    SettingsControls::tint(*button, key == _ranking_category ? SELECTED_TINT : NEUTRAL_TINT);
  SettingsControls::clear(*_ranking_list);
  std::vector<std::string> rows = lines(_ranking_players, _ranking_category);
  if (rows.empty()) {
    _ranking_list->add_child(SettingsControls::label(NO_DATA));
    return;
  }
  // Distinct names up front: a repeated name would make each addition search for a free one.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Separators go between rows only, so three rows get two.
    if (i > 0) {
      auto separator = SettingsControls::separator();
      separator->set_name("Separator" + std::to_string(i));
      _ranking_list->add_child(separator);
    }
    auto line = SettingsControls::label(rows[i]);
    line->set_name("Row" + std::to_string(i + 1));
    line->set_clip_contents(true);
    _ranking_list->add_child(line);
  }
}

} // namespace kasdor
