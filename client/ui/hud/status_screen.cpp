/*
 * Builds the panel's node tree once, in the constructor, and leaves the panel hidden. Two columns
 * of named rows go into a scroll area: the row helpers add each one to the content control, and
 * the lookup methods find it again by the same name. No character figures are read here, so the
 * names are the contract with the code that fills the rows, and a changed name is not caught at
 * compile time.
 */
#include "client/ui/hud/status_screen.hpp"

#include "client/ui/kit/shared_theme.hpp"
#include "engine/scroll_area.hpp"

namespace kasdor {

namespace {

constexpr float ROW = 10;       // one line of the panel's font
constexpr float COLUMN_W = 112; // each of the two columns
constexpr float RIGHT_X = 116;  // the skills column
constexpr float CAPTION_W = 40;
constexpr Color GOLD{1.0f, 0.85f, 0.2f, 1};
constexpr Color CAPTION{0.85f, 0.78f, 0.6f, 1};

// The caption is what the player reads, while the prefix starts the names of the row's four nodes.
// They differ for "Shielding", whose nodes are DefenseCaption, DefenseLevel, DefenseBarProgress
// and DefenseLevelPrct; DefenseLabel in the left column is a separate figure.
struct SkillRow {
  const char* caption;
  const char* prefix;
  Color fill;
};

} // namespace

StatusScreen::StatusScreen() : Layer(LAYER, NAME) { build(); }

std::shared_ptr<StatusScreen> StatusScreen::make() { return std::make_shared<StatusScreen>(); }

// The cast checks the type, so a name that belongs to another kind of node gives null.
Label* StatusScreen::content_label(std::string_view name) const {
  return dynamic_cast<Label*>(_content->get_node(name));
}

ProgressBar* StatusScreen::content_bar(std::string_view name) const {
  return dynamic_cast<ProgressBar*>(_content->get_node(name));
}

void StatusScreen::build() {
  auto& panel = add<Panel>("Panel");
  _panel = &panel;
  panel.set_theme(SharedTheme::load());
  panel.set_rect({PANEL_POSITION.x, PANEL_POSITION.y, PANEL_SIZE.x, PANEL_SIZE.y});
  panel.hide();

  auto& title = panel.add<Label>("Status", "TitleLabel");
  title.set_rect({0, 3, PANEL_SIZE.x, 10});
  title.set_h_align(HAlign::CENTER);
  title.set_font_size(8);
  title.set_font_color(GOLD);

  auto& scroll = panel.add<ScrollArea>("ScrollContainer");
  scroll.set_rect({6, 16, PANEL_SIZE.x - 10, PANEL_SIZE.y - 20});
  auto& content = scroll.add<Control>("ScrollContent");
  content.set_mouse_filter(Control::MouseFilter::PASS);
  // Has to be set before the first row is made, because row_label and row_bar add to _content.
  _content = &content;

  // Left column: the character's figures, one per line.
  const char* figures[] = {"AttackLabel",    "DefenseLabel",  "SpeedLabel",
                           "XpLabel",        "GoldLabel",     "KasdurCoinsLabel",
                           "SupporterLabel", "PvpKillsLabel", "SkullTimerLabel"};
  float y = 0;
  for (const char* name : figures) {
    row_label(name, {0, y, COLUMN_W, ROW});
    y += ROW;
  }
  float left_bottom = y;

  // Right column: stamina and training time, then the skills.
  y = 0;
  row_label("StaminaCaption", {RIGHT_X, y, CAPTION_W, ROW}, "Stamina").set_font_color(CAPTION);
  // A bar 6 units high that starts 2 units down sits centred in the 10-unit row.
  row_bar("StaminaBarProgress", {RIGHT_X + CAPTION_W, y + 2, 44, 6}, {0.85f, 0.7f, 0.25f, 1});
  // Until the first stamina and training figures arrive, they read as none.
  row_label("StaminaLabel", {RIGHT_X + CAPTION_W + 47, y, 24, ROW}, "00:00");
  y += ROW;
  row_label("TrainingTimeLabel", {RIGHT_X, y, COLUMN_W, ROW}, "No training hours.");
  y += ROW + 4;
  row_label("SkillsCaption", {RIGHT_X, y, COLUMN_W, ROW}, "Skills").set_font_color(GOLD);
  y += ROW;
  const SkillRow skills[] = {{"Melee", "Melee", {0.85f, 0.35f, 0.3f, 1}},
                             {"Magic", "Magic", {0.4f, 0.5f, 1.0f, 1}},
                             {"Distance", "Distance", {0.45f, 0.8f, 0.4f, 1}},
                             {"Shielding", "Defense", {0.75f, 0.75f, 0.8f, 1}}};
  for (const SkillRow& s : skills) {
    std::string prefix = s.prefix;
    row_label(prefix + "Caption", {RIGHT_X, y, CAPTION_W, ROW}, s.caption).set_font_color(CAPTION);
    auto& level = row_label(prefix + "Level", {RIGHT_X + CAPTION_W, y, 14, ROW});
    level.set_h_align(HAlign::RIGHT);
    row_bar(prefix + "BarProgress", {RIGHT_X + CAPTION_W + 17, y + 2, 34, 6}, s.fill);
    row_label(prefix + "LevelPrct", {RIGHT_X + CAPTION_W + 54, y, 20, ROW});
    y += ROW;
  }
  // The taller column sets the scrolled height. Nine rows on the left give 90 and the right column
  // ends at 74, so the content is 90 high and fits the 92 units of the scroll area; a tenth row on
  // the left would make it scroll.
  content.set_custom_minimum_size({PANEL_SIZE.x - 14, std::max(left_bottom, y)});
}

Label& StatusScreen::row_label(std::string name, Rect2 at, std::string text) {
  auto& l = _content->add<Label>(std::move(text), std::move(name));
  l.set_rect(at);
  l.set_v_align(VAlign::CENTER);
  return l;
}

ProgressBar& StatusScreen::row_bar(std::string name, Rect2 at, Color fill) {
  auto& b = _content->add<ProgressBar>(std::move(name));
  b.set_rect(at);
  b.set_fill_color(fill);
  return b;
}

} // namespace kasdor
