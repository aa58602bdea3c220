/*
 * Builds the quest window once, hidden, and refills its two lists from the server's answers. A
 * click on the toggle button runs toggle(), which sends a "list" request and shows the panel
 * without waiting. The answer comes back through _on_quest_action_result, which hands the same
 * quest array to fill() once per tab. The widget pointers stay null until build_panel() has run,
 * so the public methods that use the panel check it first. The toggle button's position has its
 * own path, through a settings file.
 */
#include "client/ui/panels/quest_log_panel.hpp"

#include "client/network/network_client.hpp"
#include "client/player/player_scene.hpp"
#include "client/ui/kit/button_theme_utils.hpp"
#include "client/ui/kit/draggable_hud_button.hpp"
#include "client/ui/kit/shared_theme.hpp"
#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/painter.hpp"
#include "engine/panel.hpp"
#include "engine/screen.hpp"
#include "engine/scroll_area.hpp"
#include "engine/tab_container.hpp"
#include "platform/data_dir.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "platform/settings_file.hpp"

namespace kasdor {

namespace {

constexpr const char* FILE_NAME = "quest_log_panel.cfg";
constexpr const char* ROW_NAME = "QuestRow";
constexpr Color TITLE_COLOR{1.0f, 0.85f, 0.2f, 1};
constexpr Color STATE_COLOR{0.85f, 0.78f, 0.6f, 1};
constexpr Color SEPARATOR_COLOR{0.75f, 0.58f, 0.22f, 0.6f};

// A thin horizontal line between two rows.
class RowSeparator : public Control {
public:
  RowSeparator() : Control("Separator") {
    set_custom_minimum_size({0, 3});
    set_mouse_filter(MouseFilter::IGNORE);
  }
  void draw(Painter& p) override {
    p.line({0, size().y / 2}, {size().x, size().y / 2}, SEPARATOR_COLOR, 1.0f);
  }
};

Label& row_line(Control& row, const std::string& text, int font_size, Color color,
                Label::Wrap wrap = Label::Wrap::NONE) {
  auto& l = row.add<Label>(text, "Line");
  l.set_font_size(font_size);
  l.set_font_color(color);
  l.set_wrap(wrap);
  return l;
}

} // namespace

std::filesystem::path QuestLogPanel::default_save_path() { return DataDir::current() / FILE_NAME; }

// The value comes from the network, so a number outside the enum gives "?" instead of failing.
std::string QuestLogPanel::state_text(std::int64_t state) {
  switch (state) {
  case NOT_STARTED:
    return "Not Started";
  case STARTED:
    return "Started";
  case COMPLETED:
    return "Completed";
  case REWARD_COLLECTED:
    return "Reward Collected";
  default:
    return "?";
  }
}

std::string QuestLogPanel::name_line(const std::string& name, bool is_main_quest) {
  return is_main_quest ? name + " [Main Quest]" : name;
}

QuestLogPanel::QuestLogPanel(std::filesystem::path save_path)
    : Control("QuestLogPanel"), _save_path(std::move(save_path)) {
  set_mouse_filter(MouseFilter::IGNORE);
}

// Defaulted here and not in the header, where DraggableHudButton is only declared: the unique_ptr
// needs the complete type to delete it.
QuestLogPanel::~QuestLogPanel() = default;

void QuestLogPanel::on_ready() {
  if (toggle_button) {
    ButtonThemeUtils::apply_to(*toggle_button, BUTTON_FONT_SIZE);
    // A click ends in toggle(), a finished drag in saving the new place.
    _drag = std::make_unique<DraggableHudButton>(
        *toggle_button, [this] { toggle(); }, [this] { save_button_position(); });
    // Must stay inside this branch, because load_button_position() uses toggle_button without a
    // check.
    load_button_position();
  }
  build_panel();
  // The lambda holds a bare this, so the connection is tied to _life, which ends with the panel.
  if (client)
    client->quest_action_result_received.connect(
        LifetimeToken(_life), [this](const Dictionary& r) { _on_quest_action_result(r); });
}

void QuestLogPanel::build_panel() {
  auto& panel = add<Panel>("Panel");
  _panel = &panel;
  panel.set_theme(SharedTheme::load());
  // Opaque, so the world and the HUD behind it do not show through the text.
  StyleBox box = panel.style();
  box.bg.a = 1.0f;
  panel.set_style(box);
  // Centred once, at build time. A 320 by 180 canvas puts the panel at x 50, y 0; without a screen
  // the canvas counts as the panel's own size, which gives 0, 0.
  Vector2 canvas = screen() ? screen()->canvas_size() : PANEL_SIZE;
  panel.set_rect(
      {(canvas.x - PANEL_SIZE.x) / 2, (canvas.y - PANEL_SIZE.y) / 2, PANEL_SIZE.x, PANEL_SIZE.y});
  // toggle() decides by visibility, so a hidden start makes the first click open the panel.
  panel.hide();

  auto& title = panel.add<Label>("Quests", "TitleLabel");
  title.set_rect({0, 3, PANEL_SIZE.x, 11});
  title.set_h_align(HAlign::CENTER);
  title.set_font_size(9);
  title.set_font_color(TITLE_COLOR);

  auto& tabs = panel.add<TabContainer>("Tabs");
  _tabs = &tabs;
  // The tabs end at y 160 (16 + 144), which leaves the strip below them for the close button at y
  // 163.
  tabs.set_rect({6, 16, PANEL_SIZE.x - 12, PANEL_SIZE.y - 16 - 20});
  // Builds page, scroll area and list inside one another and returns the innermost list, the one
  // fill() writes to.
  auto make_tab = [&](const char* name, const char* title_text) {
    // The rows keep a little space from the tab's frame.
    auto& page = tabs.add<Control>(name);
    page.set_mouse_filter(MouseFilter::PASS);
    auto& scroll = page.add<ScrollArea>("Scroll");
    scroll.set_anchors(0, 0, 1, 1);
    scroll.set_offsets(4, 3, -2, -3);
    scroll.set_horizontal_enabled(false);
    scroll.set_vertical_enabled(true);
    // The page was added just above, so it is the last tab.
    tabs.set_tab_title(tabs.tab_count() - 1, title_text);
    auto& list = scroll.add<VBox>("List");
    list.set_separation(1);
    list.set_mouse_filter(MouseFilter::PASS);
    return &list;
  };
  _in_progress = make_tab("InProgress", "In Progress");
  _completed = make_tab("Completed", "Completed");

  auto close_button = ButtonThemeUtils::create_button("Close", BUTTON_FONT_SIZE);
  close_button->set_name("CloseButton");
  close_button->set_rect({PANEL_SIZE.x / 2 - 24, PANEL_SIZE.y - 17, 48, 13});
  close_button->pressed.connect(LifetimeToken(_life), [this] { close(); });
  panel.add_child(close_button);
}

bool QuestLogPanel::is_shown() const { return _panel && _panel->visible(); }

void QuestLogPanel::close() {
  if (_panel)
    _panel->hide();
}

// Changes only the alpha and keeps the tint. A call before the panel is built is dropped, not
// remembered.
void QuestLogPanel::set_ui_opacity(float alpha) {
  if (!_panel)
    return;
  Color m = _panel->modulate();
  m.a = alpha;
  _panel->set_modulate(m);
}

void QuestLogPanel::toggle() {
  if (!_panel)
    return;
  if (_panel->visible()) {
    _panel->hide();
    return;
  }
  // Comes before show(): this panel has a close() of its own, and closing everything afterwards
  // could hide it again.
  if (player)
    player->close_all_ui_panels();
  // Without a client the panel still opens, but nothing refreshes its rows.
  if (client)
    client->send_quest_action_request("", "list");
  // The tabs keep the last answer's rows until the new one arrives.
  _panel->show();
}

// An answer that arrives while the panel is hidden is dropped, since the next opening asks again.
// One without a "quests" array leaves the present rows alone.
void QuestLogPanel::_on_quest_action_result(const Dictionary& result) {
  if (!is_shown())
    return;
  const Variant& quests = result.get("quests");
  if (!quests.is_array())
    return;
  fill(*_in_progress, quests.as_array(), false);
  fill(*_completed, quests.as_array(), true);
}

void QuestLogPanel::fill(VBox& list, const Array& quests, bool completed_tab) {
  // Walks a copy of the child list, because remove_child() changes the original during the loop.
  for (const auto& child : std::vector<std::shared_ptr<Node>>(list.children()))
    list.remove_child(*child);
  for (const Variant& entry : quests) {
    if (!entry.is_dictionary())
      continue;
    const Dictionary& q = entry.as_dictionary();
    // A missing state reads as -1, which belongs to neither tab, so the entry is skipped.
    std::int64_t state = readers::read_int(q, "state", -1);
    // Quests in states 0, 1, 2 and 3 give one row in progress (1) and two completed rows (2 and
    // 3); a quest not started is listed nowhere.
    bool wanted =
        completed_tab ? (state == COMPLETED || state == REWARD_COLLECTED) : state == STARTED;
    if (!wanted)
      continue;
    // The list was emptied above, so a zero count means the first row; each later row gets a line
    // before it. Two rows therefore make three children.
    if (list.child_count() > 0)
      list.add<RowSeparator>();
    auto& row = list.add<VBox>(ROW_NAME);
    row.set_separation(0);
    row.set_mouse_filter(MouseFilter::PASS);
    row_line(
        row,
        name_line(readers::read_string(q, "quest_name"), readers::read_bool(q, "is_main_quest")), 8,
        {1, 1, 1, 1});
    row_line(row, state_text(state), 7, STATE_COLOR);
    row_line(row, readers::read_string(q, "description"), 6, {0.9f, 0.9f, 0.9f, 1},
             Label::Wrap::WORD_SMART);
  }
}

// Compares only the start of the name, so "QuestRow2" would count and "Separator" does not.
std::size_t QuestLogPanel::row_count(const VBox& list) {
  std::size_t n = 0;
  for (const auto& c : list.children())
    if (c->name().rfind(ROW_NAME, 0) == 0 && !c->is_queued_for_deletion())
      ++n;
  return n;
}

// Without a toggle button nothing is written and the result is false.
bool QuestLogPanel::save_button_position() const {
  if (!toggle_button)
    return false;
  SettingsFile f;
  f.set_real(SECTION, "button_x", toggle_button->position().x);
  f.set_real(SECTION, "button_y", toggle_button->position().y);
  if (!f.save(_save_path)) {
    Log::warn("QuestLogPanel: nao foi possivel salvar " + _save_path.string());
    return false;
  }
  return true;
}

void QuestLogPanel::load_button_position() {
  auto f = SettingsFile::load(_save_path);
  if (!f)
    return;
  // Applied as stored, also off the screen: the first drag brings the button back inside.
  Vector2 p = toggle_button->position();
  // The current coordinate is the fallback, so a missing key leaves that axis where it was.
  p.x = static_cast<float>(f->get_real(SECTION, "button_x", p.x));
  p.y = static_cast<float>(f->get_real(SECTION, "button_y", p.y));
  DraggableHudButton::place(*toggle_button, p);
}

} // namespace kasdor
