// The windows of the real game screen never trap the player: Escape closes them from the one
// opened last down (what gives Escape a meaning of its own keeps it), a panel never covers the
// HUD button that opens and closes it wherever that button was dragged, the wheel over the
// Config tab scrolls its list and moves no slider that slides under the pointer, the chat opened
// last takes its typing over every window opened before it, and the tooltips of the HUD's
// buttons lie clear of the buttons they explain.

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/ui/hotkeys/hotkey_slot_dialog.hpp"
#include "client/ui/hotkeys/spell_hotkey_bar.hpp"
#include "client/ui/npc/dialogue_panel.hpp"
#include "client/ui/npc/npc_panels.hpp"
#include "client/ui/npc/npc_panels_component.hpp"
#include "client/ui/settings/config_tab.hpp"
#include "engine/option_list.hpp"
#include "engine/scroll_area.hpp"
#include "tests/client/app/game_screen_layout_fixture.hpp"

namespace kasdor::testing {
namespace {

class GameScreenWindowsTest : public GameScreenLayoutTest {
public:
  void escape() {
    screen().press_key(SDLK_ESCAPE);
    f.frames(2);
  }
  // Opens the windows in order; the first control each shows stands for it.
  std::vector<Control*> open(const std::vector<Window>& windows) {
    std::vector<Control*> frames;
    for (const Window& w : windows) {
      Shown shown = w.open(*this);
      EXPECT_FALSE(shown.empty()) << w.name;
      frames.push_back(shown.empty() ? nullptr : shown.front());
    }
    f.frames(2);
    return frames;
  }
  SettingsPanel& settings_panel() { return *part<SettingsPanelComponent>()->panel(); }
  bool reaches(Control& c) {
    Control* hit = screen().control_at(centre_of(c));
    return hit && within(c, *hit);
  }

  // The chat unfolded as a click on its icon does, wherever the player dragged the icon (the
  // icon at its own place lies under the larger windows).
  static Window chat_anywhere() {
    return {"chat", [](GameScreenLayoutTest& t) -> Shown {
              ChatWindowPanel* c = t.social()->chat_panel();
              c->unfold();
              return {&c->panel()};
            }};
  }
  static Window dialogue() {
    return {"dialogue", [](GameScreenLayoutTest& layout) -> Shown {
              auto& t = static_cast<GameScreenWindowsTest&>(layout);
              NpcPanels& npcs = *t.part<NpcPanelsComponent>()->panels();
              t.player()->close_all_ui_panels();
              npcs.open_dialogue(1);
              t.f.frames(2);
              return {npcs.dialogue_panel()};
            }};
  }
};

// Each Escape closes the window opened last: the chat and the party window fold, the backpack
// and the equipment go together, a question stays until it is answered.
struct EscapeRow {
  const char* name;
  std::vector<GameScreenLayoutTest::Window> windows; // in the order opened
  std::vector<std::string> closing;                  // the windows Escape closes, in order
};

TEST_P(GameScreenWindowsTest, EscapeClosesTheWindowOpenedLastThenTheOneBefore) {
  using T = GameScreenLayoutTest;
  const EscapeRow rows[] = {
      {"nothing open", {}, {}},
      {"settings", {T::settings()}, {"settings"}},
      {"chat, then settings", {T::chat(), T::settings()}, {"settings", "chat"}},
      {"settings, then the chat",
       {T::settings(), GameScreenWindowsTest::chat_anywhere()},
       {"chat", "settings"}},
      {"the quest log, then the party window",
       {T::quest_log(), T::party()},
       {"party", "quest-log"}},
      {"the status screen, then the chat", {T::status(), T::chat()}, {"chat", "status"}},
      {"the backpack with the equipment", {T::backpack()}, {"backpack"}},
      {"the trade window", {T::trade()}, {"trade"}},
      {"the market", {T::market()}, {"market"}},
      {"the player popup", {T::player_info()}, {"player-info"}},
      {"an NPC's dialogue", {GameScreenWindowsTest::dialogue()}, {"dialogue"}},
      {"the market, then a guild invitation", {T::market(), T::guild_invitation()}, {"market"}},
  };
  for (const EscapeRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<Control*> frames = open(row.windows);
    auto closed = [&](std::size_t escapes, const std::string& name) {
      for (std::size_t k = 0; k < escapes && k < row.closing.size(); ++k)
        if (row.closing[k] == name)
          return true;
      return false;
    };
    // One more Escape than there are windows: with nothing of the player's open it does nothing.
    for (std::size_t k = 1; k <= row.closing.size() + 1; ++k) {
      escape();
      for (std::size_t i = 0; i < frames.size(); ++i) {
        ASSERT_NE(frames[i], nullptr);
        EXPECT_EQ(frames[i]->visible(), !closed(k, row.windows[i].name))
            << row.windows[i].name << " after " << k << " Escape(s)";
      }
    }
    if (row.windows.size() == 1 && row.windows[0].name == std::string("backpack")) {
      EXPECT_FALSE(part<ItemPanelsComponent>()->equipment_panel()->visible())
          << "the equipment goes with the backpack";
    }
    close_everything();
  }
}

// Where Escape means something of its own, that comes first: a drop-down list closes, a text
// field lets go of the keys, the hotkey dialog's key capture ends; the next Escape closes the
// window.
TEST_P(GameScreenWindowsTest, WhatGivesEscapeAMeaningOfItsOwnKeepsIt) {
  using T = GameScreenLayoutTest;
  open({T::market()});
  MarketWindow* market = part<MarketWindowComponent>()->window();
  auto* types = dynamic_cast<OptionList*>(market->find_child("OfferTypeList", true));
  ASSERT_NE(types, nullptr);
  click(*types);
  ASSERT_TRUE(types->popup_open());
  escape();
  EXPECT_FALSE(types->popup_open());
  EXPECT_TRUE(market->visible()) << "the list closed, not the market";
  escape();
  EXPECT_FALSE(market->visible());

  open({T::chat()});
  ChatWindowPanel& chat = *social()->chat_panel();
  TextField& input = *chat.global_tab().input;
  click(input);
  ASSERT_EQ(screen().focus_owner(), &input);
  escape();
  EXPECT_NE(screen().focus_owner(), &input);
  EXPECT_TRUE(chat.panel().visible()) << "the field let go of the keys; the chat stays";
  escape();
  EXPECT_FALSE(chat.panel().visible());

  open({T::settings()});
  SpellHotkeyBar& bar = *player()->spell_hotkey_bar;
  bar.abrir_configuracao_slot(0);
  f.frames(2);
  ASSERT_NE(bar.dialog(), nullptr);
  const auto& options = bar.dialog()->options();
  Button* key = nullptr;
  for (Button* b : options)
    if (b->text().rfind("Key:", 0) == 0)
      key = b;
  ASSERT_NE(key, nullptr);
  key->pressed.emit();
  f.frames(1);
  ASSERT_EQ(bar.slot_aguardando_tecla(), 0);
  escape();
  EXPECT_EQ(bar.slot_aguardando_tecla(), -1) << "Escape ends the capture and binds nothing";
  EXPECT_EQ(bar.dialog(), nullptr);
  EXPECT_TRUE(settings_panel().is_open()) << "the window under the dialog stays";
  escape();
  EXPECT_FALSE(settings_panel().is_open());
}

// However the player dragged a panel's HUD button, the open panel leaves it reachable: a click
// on it closes the panel again, and so does Escape.
struct ToggleRow {
  const char* name;
  bool quest_log;    // the missions button and its log, else the gear and the settings
  Vector2 drop_rate; // where it is dropped, as a share of the panel's width and height
};

TEST_P(GameScreenWindowsTest, APanelNeverCoversTheButtonThatTogglesIt) {
  const ToggleRow rows[] = {
      {"the gear where it was", false, {-1, -1}},
      {"the gear on the middle of its panel", false, {0.5f, 0.5f}},
      {"the gear on its tab bar", false, {0.1f, 0.08f}},
      {"the gear on the panel's lower right corner", false, {0.95f, 0.95f}},
      {"the missions button on the middle of its log", true, {0.5f, 0.5f}},
  };
  for (const ToggleRow& row : rows) {
    SCOPED_TRACE(row.name);
    Button& button = row.quest_log ? *hud().hud().missions_button : *hud().hud().gear_button;
    QuestLogPanel& log = *part<HudControlsComponent>()->quest_log_panel();
    auto is_open = [&] { return row.quest_log ? log.is_shown() : settings_panel().is_open(); };
    Control& frame = row.quest_log ? static_cast<Control&>(*log.panel())
                                   : static_cast<Control&>(*settings_panel().panel());
    if (row.drop_rate.x >= 0) {
      // Where the panel opens, measured once it is open.
      click(button);
      ASSERT_TRUE(is_open());
      const Rect2 r = frame.global_rect();
      click(button);
      ASSERT_FALSE(is_open());
      const Vector2 to{r.x + r.w * row.drop_rate.x, r.y + r.h * row.drop_rate.y};
      screen().drag(centre_of(button), to, 8);
      f.frames(2);
      ASSERT_FALSE(is_open()) << "a drag is no click";
    }
    click(button);
    ASSERT_TRUE(is_open());
    EXPECT_TRUE(reaches(button)) << "the button lies under its own panel";
    click(button);
    EXPECT_FALSE(is_open()) << "a click on the button closed the panel";
    click(button);
    ASSERT_TRUE(is_open());
    escape();
    EXPECT_FALSE(is_open());
    EXPECT_TRUE(reaches(button)) << "the closed panel gave the button back to the HUD";
  }
}

// The wheel over the Config tab scrolls its list to the end, whatever slides under the pointer,
// and moves no slider; a slider the player pressed takes the wheel.
TEST_P(GameScreenWindowsTest, TheWheelOverTheConfigTabScrollsAndMovesNoSliderUnderThePointer) {
  using T = GameScreenLayoutTest;
  open({T::settings()});
  ConfigTab& config = settings_panel().config_tab();
  std::vector<Slider*> sliders;
  for (ConfigTab::Slider* s :
       {&config.size, &config.sensitivity, &config.hold_time, &config.touchpad_opacity,
        &config.button_opacity, &config.ui_opacity, &config.bar_width})
    sliders.push_back(s->control.slider);
  std::vector<double> before;
  for (Slider* s : sliders)
    before.push_back(s->value());
  auto* area = dynamic_cast<ScrollArea*>(config.minimap->parent()->parent());
  ASSERT_NE(area, nullptr);
  struct Row {
    const char* name;
    Control* over;
  } rows[] = {
      {"over a check box", config.minimap},
      {"over the Size slider", config.size.control.slider},
      {"over a slider's label", config.sensitivity.control.label},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    area->set_scroll({0, 0});
    f.frames(2);
    const Vector2 at = centre_of(*row.over);
    for (int i = 0; i < 12; ++i) {
      screen().wheel(at, -1);
      f.frames(1);
    }
    EXPECT_FLOAT_EQ(area->scroll().y, area->max_scroll().y) << "scrolled to the end";
    for (std::size_t i = 0; i < sliders.size(); ++i) {
      EXPECT_DOUBLE_EQ(sliders[i]->value(), before[i]) << sliders[i]->path();
    }
  }
  area->set_scroll({0, 0});
  f.frames(2);
  Slider& size = *config.size.control.slider;
  click(size);
  const double pressed = size.value();
  screen().wheel(centre_of(size), 1);
  EXPECT_DOUBLE_EQ(size.value(), std::min(size.max_value(), pressed + size.step()))
      << "the pressed slider takes the wheel";
}

// The chat opened after a window lies over it: its input takes the click and the typing.
TEST_P(GameScreenWindowsTest, TheChatOpenedLastTakesItsTypingOverTheWindowsBefore) {
  using T = GameScreenLayoutTest;
  for (const Window& w : {T::trade(), T::market(), T::settings(), T::quest_log(), T::status(),
                          T::player_info(), T::party(), T::backpack()}) {
    SCOPED_TRACE(w.name);
    open({w, GameScreenWindowsTest::chat_anywhere()});
    TextField& input = *social()->chat_panel()->global_tab().input;
    EXPECT_TRUE(reaches(input)) << "the chat's input is under "
                                << describe(screen().control_at(centre_of(input)));
    click(input);
    screen().type_text("hi");
    EXPECT_EQ(input.text(), "hi");
    input.set_text("");
    if (GetParam().size.x >= 1280 && w.name == std::string("trade")) {
      EXPECT_TRUE(screen().save_screenshot(shots / "game_screen_trade_then_chat.png"));
    }
    close_everything();
  }
}

// A HUD button's tooltip lies above it, clear of it and inside the screen.
TEST_P(GameScreenWindowsTest, TheHudButtonsTooltipsLieClearOfTheirButtons) {
  int seen = 0;
  for (Node* n : screen().all_nodes()) {
    auto* b = dynamic_cast<Button*>(n);
    if (!b || b->tooltip_text().empty() || !b->is_visible_in_tree() || !b->layer() ||
        !player()->canvas_layer->is_ancestor_of(*b))
      continue;
    SCOPED_TRACE(b->path());
    screen().mouse_move(centre_of(*b));
    f.frames(45);
    ASSERT_EQ(screen().shown_tooltip(), b->tooltip_text());
    const Rect2 tip = screen().tooltip_rect();
    EXPECT_FALSE(tip.intersects(b->global_rect())) << "over the button it explains";
    EXPECT_GE(tip.x, 0);
    EXPECT_GE(tip.y, 0);
    EXPECT_LE(tip.x + tip.w, screen().canvas_size().x);
    EXPECT_LE(tip.y + tip.h, screen().canvas_size().y);
    if (GetParam().size.x >= 1280 && b->text() == "Bar") {
      EXPECT_TRUE(screen().save_screenshot(shots / "game_screen_tooltip_bar.png"));
    }
    screen().mouse_move({160, 90});
    f.frames(2);
    ++seen;
  }
  EXPECT_GE(seen, 3) << "the lower right buttons explain themselves";
}

INSTANTIATE_TEST_SUITE_P(Pixels, GameScreenWindowsTest,
                         ::testing::Values(Pixels{"large", {1280, 720}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kasdor::testing
