#include "client/ui/hud/hud_layout.hpp"

#include "client/ui/kit/button_theme_utils.hpp"
#include "client/ui/kit/shared_theme.hpp"

namespace kasdor {

namespace {

constexpr float MARGIN = 4;
constexpr Color HP_FILL{0.78f, 0.16f, 0.14f, 1};
constexpr Color MANA_FILL{0.2f, 0.38f, 0.9f, 1};
constexpr Color XP_FILL{0.85f, 0.7f, 0.18f, 1};
constexpr Color GOLD{1.0f, 0.85f, 0.2f, 1};

template <typename T> T* child_as(const Node& parent, const char* name) {
  return dynamic_cast<T*>(parent.find_child(name, false));
}

// Places a control at `at` on the canvas by anchors, so the layout also holds for a node the
// scene anchored elsewhere; `right` keeps it at the same distance from the right edge.
void place(Control& c, Rect2 at, bool right = false) {
  float edge = right ? HudLayout::CANVAS.x : 0;
  float a = right ? 1.0f : 0.0f;
  c.set_anchors(a, 0, a, 0);
  c.set_offsets(at.x - edge, at.y, at.x + at.w - edge, at.y + at.h);
  c.set_rect(at);
}

// A HUD line in the layout's place and look, made when the scene has none of that name.
Label& hud_label(Node& parent, const char* name, Rect2 at, int font_size = 7, bool right = false) {
  auto* l = child_as<Label>(parent, name);
  if (!l)
    l = &parent.add<Label>("", name);
  place(*l, at, right);
  l->set_font_size(font_size);
  l->set_outline(1);
  l->set_v_align(VAlign::CENTER);
  l->set_mouse_filter(Control::MouseFilter::IGNORE);
  return *l;
}

// A bar with its summary written over it, centred.
ProgressBar& hud_bar(Node& parent, const char* name, const char* summary, Rect2 at, Color fill) {
  auto* bar = child_as<ProgressBar>(parent, name);
  if (!bar) {
    bar = &parent.add<ProgressBar>(name);
    bar->set_theme(SharedTheme::load());
    place(*bar, at);
    bar->set_fill_color(fill);
  }
  if (!child_as<Label>(*bar, summary)) {
    auto& s = bar->add<Label>("", summary);
    s.set_rect({0, -1, at.w, at.h + 2});
    s.set_font_size(6);
    s.set_outline(1);
    s.set_h_align(HAlign::CENTER);
    s.set_v_align(VAlign::CENTER);
  }
  return *bar;
}

Button& hud_button(Node& parent, const char* name, const char* text, float y) {
  auto* b = child_as<Button>(parent, name);
  if (!b) {
    auto made = std::make_shared<Button>(text, name);
    b = made.get();
    parent.add_child(made);
  }
  ButtonThemeUtils::apply_to(*b, 6);
  place(*b,
        {HudLayout::CANVAS.x - MARGIN - HudLayout::BUTTON_SIZE.x, y, HudLayout::BUTTON_SIZE.x,
         HudLayout::BUTTON_SIZE.y},
        true);
  b->set_focus_mode(Control::FocusMode::NONE);
  return *b;
}

} // namespace

HudLayout::Nodes HudLayout::build(Layer& hud) {
  // The bars start below the party's folded button, which sits in the top left corner.
  const float top = BARS_TOP;
  const float bx = MARGIN + 13;
  hud_label(hud, "HpCaption", {MARGIN, top - 1, 13, 9}, 6).set_text("HP");
  hud_label(hud, "MpCaption", {MARGIN, top + 8, 13, 9}, 6).set_text("MP");
  hud_label(hud, "XpCaption", {MARGIN, top + 17, 13, 9}, 6).set_text("XP");
  hud_bar(hud, "HealthBar", "HpResumo", {bx, top, BAR_SIZE.x, BAR_SIZE.y}, HP_FILL);
  hud_bar(hud, "ManaBar", "MPResumo", {bx, top + 9, BAR_SIZE.x, BAR_SIZE.y}, MANA_FILL);
  hud_bar(hud, "XpBar", "XPResumo", {bx, top + 18, BAR_SIZE.x, BAR_SIZE.y}, XP_FILL);
  // One text line every LINE_STEP, a line's height with its outline, so no two lines touch.
  float y = top + 26;
  hud_label(hud, "LevelLabel", {MARGIN, y, 82, LINE_STEP}, 6);
  hud_label(hud, "VocationLabel", {MARGIN, y += LINE_STEP, 82, LINE_STEP}, 6);
  hud_label(hud, "TrainingHudLabel", {MARGIN, y += LINE_STEP, 100, LINE_STEP}, 6).hide();

  // Between the bars' column and the minimap; two lines at most.
  bool had_notice = child_as<Label>(hud, "LevelUpNotificationLabel") != nullptr;
  auto& notice = hud_label(hud, "LevelUpNotificationLabel", {92, 1, 120, 21}, 8);
  notice.set_h_align(HAlign::CENTER);
  notice.set_v_align(VAlign::TOP);
  notice.set_wrap(Label::Wrap::WORD_SMART);
  notice.set_font_color(GOLD);
  if (!had_notice)
    notice.set_modulate({1, 1, 1, 0});

  // Above the minimap, the frame rate beside its top right corner.
  const float right = CANVAS.x - MARGIN;
  auto& ping = hud_label(hud, "PingLabel", {right - 60, 0, 60, LINE_STEP}, 6, true);
  ping.set_h_align(HAlign::RIGHT);
  auto& fps = hud_label(hud, "FpsLabel", {right - 60, LINE_STEP, 60, LINE_STEP}, 6, true);
  fps.set_h_align(HAlign::RIGHT);
  // Down the left column, under the bars and the gold and experience rates.
  auto& tracker = hud_label(hud, "QuestTrackerLabel", QUEST_TRACKER_RECT, 6);
  tracker.set_v_align(VAlign::TOP);
  tracker.set_wrap(Label::Wrap::WORD_SMART);

  // The column stands under the minimap's default place and clear of the hotkey row below.
  const float step = BUTTON_SIZE.y + 1;
  y = 90;
  hud_button(hud, "GearButton", "Settings", y);
  hud_button(hud, "MissionsButton", "Missions", y += step);
  hud_button(hud, "StatusButton", "Status", y += step);
  hud_button(hud, "ChaseModeButton", "Chase", y += step);
  hud_button(hud, "PkModeButton", "PK", y += step);
  return find(hud);
}

HudLayout::Nodes HudLayout::find(const Layer& hud) {
  Nodes n;
  n.hp_bar = child_as<ProgressBar>(hud, "HealthBar");
  n.mana_bar = child_as<ProgressBar>(hud, "ManaBar");
  n.xp_bar = child_as<ProgressBar>(hud, "XpBar");
  n.hp_resumo = n.hp_bar ? child_as<Label>(*n.hp_bar, "HpResumo") : nullptr;
  n.mp_resumo = n.mana_bar ? child_as<Label>(*n.mana_bar, "MPResumo") : nullptr;
  n.xp_resumo = n.xp_bar ? child_as<Label>(*n.xp_bar, "XPResumo") : nullptr;
  n.level_label = child_as<Label>(hud, "LevelLabel");
  n.vocation_label = child_as<Label>(hud, "VocationLabel");
  n.notice_label = child_as<Label>(hud, "LevelUpNotificationLabel");
  n.ping_label = child_as<Label>(hud, "PingLabel");
  n.fps_label = child_as<Label>(hud, "FpsLabel");
  n.training_hud_label = child_as<Label>(hud, "TrainingHudLabel");
  n.quest_tracker_label = child_as<Label>(hud, "QuestTrackerLabel");
  n.gear_button = child_as<Button>(hud, "GearButton");
  n.missions_button = child_as<Button>(hud, "MissionsButton");
  n.status_button = child_as<Button>(hud, "StatusButton");
  n.chase_button = child_as<Button>(hud, "ChaseModeButton");
  n.pk_button = child_as<Button>(hud, "PkModeButton");
  return n;
}

} // namespace kasdor
