/*
 * Sends simulated clicks, keys and mouse moves through a screen and checks who receives them.
 * Early handlers see an event first, then the interface from the higher layer to the lower, and
 * the world gets what is left. An event marked as handled goes no further. The two small nodes
 * below stand at either end of that path and record what reaches them. Further tests cover modal
 * dialogs, keyboard focus, action strengths and tooltips.
 */
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "engine/button.hpp"
#include "engine/modal_dialog.hpp"
#include "engine/text_field.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

// Stands for the world: takes what the interface left.
struct World : Node {
  World() : Node("World") {}
  // Left presses are recorded and marked as handled; key presses are recorded but left unhandled.
  void unhandled_input(InputEvent& e) override {
    if (e.is_left_press()) {
      clicks.push_back(e.position);
      e.handled = true;
    }
    if (e.kind == InputEvent::Kind::KEY && e.pressed)
      keys.push_back(e.keycode);
  }
  std::vector<Vector2> clicks;
  std::vector<std::int32_t> keys;
};

// Looks at everything before the interface, like the player scene's status-screen key.
struct EarlyKeys : Node {
  EarlyKeys() : Node("EarlyKeys") {}
  // Marking the event handled keeps the key from the focused control and from the world.
  void input(InputEvent& e) override {
    if (screen()->input_map().event_is_action_pressed(e, "ui_character_screen")) {
      ++status_toggles;
      e.handled = true;
    }
  }
  int status_toggles = 0;
};

using InputRouting = ScreenTest;

TEST_F(InputRouting, HigherLayerThenLowerLayerThenWorld) {
  auto& world = make<World>(screen->root());
  auto& top = make<Layer>(screen->root(), 20, "Top");
  auto& low_button = make<Button>(*hud, "Low");
  low_button.set_rect({0, 0, 100, 50});
  auto& top_button = make<Button>(top, "Top");
  // The buttons overlap from x 50 to 100, so a click at 75 could go to either and one at 25 only
  // to Low.
  top_button.set_rect({50, 0, 100, 50});
  std::vector<std::string> got;
  low_button.pressed.connect([&] { got.push_back("low"); });
  top_button.pressed.connect([&] { got.push_back("top"); });

  screen->click({75, 25});   // both overlap: the higher layer wins
  screen->click({25, 25});   // only the lower layer
  screen->click({200, 100}); // nothing: the world
  EXPECT_EQ(got, (std::vector<std::string>{"top", "low"}));
  ASSERT_EQ(world.clicks.size(), 1u);
  EXPECT_EQ(world.clicks[0], (Vector2{200, 100}));

  // A hidden layer takes nothing; a control that ignores the mouse lets it through.
  top.set_visible(false);
  screen->click({75, 25});
  low_button.set_mouse_filter(Control::MouseFilter::IGNORE);
  screen->click({25, 25});
  EXPECT_EQ(got, (std::vector<std::string>{"top", "low", "low"}));
  // The second click is the one at (25, 25), which passed through the button that ignores the
  // mouse.
  EXPECT_EQ(world.clicks.size(), 2u);
}

TEST_F(InputRouting, ModalDialogTakesAllPointerInput) {
  auto& world = make<World>(screen->root());
  auto& behind = make<Button>(*hud, "Behind");
  // Fills the whole canvas, so a click that slipped past the dialog anywhere would press it.
  behind.set_rect({0, 0, 320, 180});
  int behind_presses = 0;
  behind.pressed.connect([&] { ++behind_presses; });
  auto& dialogs = make<Layer>(screen->root(), 41, "Dialogs");
  auto& dialog = make<ModalDialog>(dialogs, Vector2{100, 60});
  auto& ok = dialog.panel().add<Button>("OK");
  ok.set_rect({10, 10, 80, 20});
  int ok_presses = 0;
  // Closes the dialog from within its own button's signal, while the click is still being
  // delivered.
  ok.pressed.connect([&] {
    ++ok_presses;
    dialog.close();
  });
  dialog.open();
  screen->step();
  screen->click({5, 5});     // backdrop: swallowed
  screen->click({300, 170}); // backdrop: swallowed
  EXPECT_EQ(behind_presses, 0);
  EXPECT_TRUE(world.clicks.empty());
  // The button's rectangle is relative to the panel, so the click needs its global place.
  Rect2 r = ok.global_rect();
  screen->click({r.x + 5, r.y + 5});
  EXPECT_EQ(ok_presses, 1);
  EXPECT_FALSE(dialog.is_open());
  // The same point that was swallowed before now reaches the button behind, so closing ends the
  // blocking.
  screen->click({5, 5});
  EXPECT_EQ(behind_presses, 1);
}

TEST_F(InputRouting, KeysGoToFocusThenUnhandledAndEarlyHandlersFirst) {
  auto& world = make<World>(screen->root());
  auto& early = make<EarlyKeys>(screen->root());
  screen->input_map().bind_key("ui_character_screen", SDLK_F4);
  auto& field = make<TextField>(*hud);
  field.set_rect({10, 10, 100, 14});
  screen->press_key(SDLK_x);
  EXPECT_EQ(world.keys, (std::vector<std::int32_t>{SDLK_x}));
  screen->click({20, 15});
  EXPECT_TRUE(field.has_focus());
  screen->press_key(SDLK_x);  // the field keeps typing keys
  screen->press_key(SDLK_F1); // a key it does not use falls through
  // SDLK_x appears once, from before the field had the focus; the second press stayed in the
  // field.
  EXPECT_EQ(world.keys, (std::vector<std::int32_t>{SDLK_x, SDLK_F1}));
  screen->press_key(SDLK_F4); // acted on before the interface, even with a field focused
  EXPECT_EQ(early.status_toggles, 1);
  // Still two: the early handler used up F4 before it could reach the world.
  EXPECT_EQ(world.keys.size(), 2u);
  screen->click({200, 150}); // clicking elsewhere drops the focus
  EXPECT_FALSE(field.has_focus());
}

TEST_F(InputRouting, TabMovesFocusThroughAFormOnlyWhileSomethingHasIt) {
  auto& world = make<World>(screen->root());
  auto& user = make<TextField>(*hud, "User");
  user.set_rect({10, 10, 100, 14});
  auto& hidden = make<TextField>(*hud, "Hidden");
  // Stands between the two visible fields, so a Tab that counted it would stop here.
  hidden.hide();
  auto& pass = make<TextField>(*hud, "Pass");
  pass.set_rect({10, 30, 100, 14});
  screen->press_key(SDLK_TAB); // nothing focused: the game's own Tab
  EXPECT_EQ(world.keys, (std::vector<std::int32_t>{SDLK_TAB}));
  screen->click({20, 15});
  screen->press_key(SDLK_TAB);
  EXPECT_TRUE(pass.has_focus()); // the hidden field is skipped
  // From the last field the focus wraps round to the first.
  screen->press_key(SDLK_TAB);
  EXPECT_TRUE(user.has_focus());
  // Only the first Tab got to the world; the form used the other two.
  EXPECT_EQ(world.keys.size(), 1u);
}

TEST_F(InputRouting, ActionsHaveStrengthsAndDirections) {
  InputMap& m = screen->input_map();
  m.bind_key("move_left", SDLK_LEFT);
  m.action_press("move_right", 0.5f);
  m.action_press("move_up", 2.0f); // clamped to 1
  EXPECT_FLOAT_EQ(m.get_action_strength("move_right"), 0.5f);
  Vector2 v = m.get_vector("move_left", "move_right", "move_up", "move_down");
  // The raw vector is (0.5, -1), about 1.118 long, and is shortened to 1. With up released, (0.5,
  // 0) is already short enough and stays as it is.
  EXPECT_NEAR(length(v), 1.0f, 1e-5f);
  EXPECT_LT(v.y, 0);
  m.action_release("move_up");
  EXPECT_EQ(m.get_vector("move_left", "move_right", "move_up", "move_down"), (Vector2{0.5f, 0}));
  m.action_press("move_left", NAN); // not a strength: released
  EXPECT_FALSE(m.is_action_pressed("move_left"));

  screen->key_down(SDLK_LEFT);
  EXPECT_TRUE(screen->is_action_pressed("move_left"));
  EXPECT_TRUE(screen->is_action_just_pressed("move_left"));
  // Just pressed lasts until the next step, while pressed holds until the key goes up.
  screen->step();
  EXPECT_FALSE(screen->is_action_just_pressed("move_left"));
  screen->key_up(SDLK_LEFT);
  EXPECT_FALSE(screen->is_action_pressed("move_left"));
  InputEvent click;
  click.kind = InputEvent::Kind::MOUSE_BUTTON;
  click.button = 1;
  click.pressed = true;
  // This test binds nothing to the click action, yet both a left mouse press and a touch count as
  // it.
  EXPECT_TRUE(m.event_is_action_pressed(click, "click"));
  InputEvent tap;
  tap.kind = InputEvent::Kind::TOUCH;
  tap.pressed = true;
  EXPECT_TRUE(m.event_is_action_pressed(tap, "click"));
}

TEST_F(InputRouting, HoverShowsTooltipAfterDelay) {
  auto& b = make<Button>(*hud, "Tip");
  b.set_rect({10, 10, 40, 12});
  b.set_tooltip_text("Opens the map");
  screen->mouse_move({15, 15});
  // 10 frames are about 0.17 s and too short; after 40, about 0.67 s, the tooltip must show.
  screen->step_frames(10);
  EXPECT_TRUE(screen->shown_tooltip().empty());
  screen->step_frames(30);
  EXPECT_EQ(screen->shown_tooltip(), "Opens the map");
  screen->mouse_move({200, 100});
  // Moving away hides it at once, with no step in between.
  EXPECT_TRUE(screen->shown_tooltip().empty());
}

} // namespace
} // namespace kasdor
