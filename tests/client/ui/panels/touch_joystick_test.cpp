/*
 * Checks the on-screen stick from raw touch and mouse events to the strengths of the four move
 * actions. A floating stick tells a tap from a hold by time and appears under the finger, while a
 * fixed one steers from the first touch and can be moved in edit mode. In both modes one finger
 * owns the stick until it lifts or the mode changes, and the stick must then let go of the actions
 * it pressed. Each setter saves the settings, and a later start() in the same test loads them from
 * the same file.
 */
#include "client/ui/panels/touch_joystick.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/settings_file.hpp"
#include "tests/client/ui/panels/panels_fixture.hpp"

namespace kasdor {
namespace {

// Sends events through the screen, as a device would, and reads the result from the input map, so
// the tests cover the whole path between the two.
class TouchJoystickTest : public PanelsTest {
protected:
  // `mobile` decides whether the stick is enabled when no file says so. A test may call this more
  // than once, provided it frees the old stick first; `stick` then points to the newest one, while
  // `taps` keeps counting.
  TouchJoystick& start(bool mobile = true) {
    TouchJoystick::Options o;
    o.save_path = dir / "touch_controls.cfg";
    o.mobile = mobile;
    auto j = std::make_shared<TouchJoystick>(o);
    j->tap_handler = [this] { ++taps; };
    stick = j.get();
    hud->add_child(j);
    screen->step();
    return *stick;
  }
  // The index tells fingers apart, so a press and its lift must use the same one.
  void finger(int index, Vector2 at, bool pressed) {
    InputEvent e;
    e.kind = InputEvent::Kind::TOUCH;
    e.finger = index;
    e.position = at;
    e.pressed = pressed;
    screen->dispatch(e);
  }
  // `relative` is passed on as given and is not derived from `at`, so the caller has to keep the
  // two in agreement.
  void finger_drag(int index, Vector2 at, Vector2 relative) {
    InputEvent e;
    e.kind = InputEvent::Kind::TOUCH_DRAG;
    e.finger = index;
    e.position = at;
    e.relative = relative;
    screen->dispatch(e);
  }
  float strength(const char* action) { return screen->input_map().get_action_strength(action); }
  // Also true for actions held by something other than the stick, such as a key.
  bool any_pressed() {
    for (const char* a : {"move_left", "move_right", "move_up", "move_down"})
      if (screen->input_map().is_action_pressed(a))
        return true;
    return false;
  }
  // Turns time into frames at 60 a second. Around the default hold time of 180 ms, which is 10.8
  // frames, 150 ms gives 9 frames and stays below it, while 200 ms gives 12 and passes it.
  void run_ms(int ms) { screen->step_frames(static_cast<int>(std::lround(ms * 60.0 / 1000.0))); }
  // 45 is half the default size of 90, so this is the centre only while the size factor is 1.
  Vector2 stick_centre() const { return stick->position() + Vector2{45, 45}; }

  TouchJoystick* stick = nullptr;
  int taps = 0;
};

TEST_F(TouchJoystickTest, KnobOffsetsPressTheMoveActionsByStrength) {
  start();
  struct Row {
    // The offset is first cut to a length of 45, and below a length of 6 nothing is pressed. Each
    // axis then gives its share of 45 times the sensitivity, up to 1: 27 / 45 is 0.6, and 22.5 /
    // 45 at sensitivity 2 is full strength. The diagonal (30, -30) is about 42.4 long, so it is
    // not cut and presses both directions with 30 / 45. Negative y is up.
    const char* name;
    float sensitivity;
    Vector2 offset;
    float left, right, up, down;
  } rows[] = {
      {"(27, 0) is 0.6 right", 1.0f, {27, 0}, 0, 0.6f, 0, 0},
      {"length 5 is in the dead zone", 1.0f, {3, 4}, 0, 0, 0, 0},
      {"just under 6 presses nothing", 1.0f, {5.9f, 0}, 0, 0, 0, 0},
      {"6 presses by the strengths", 1.0f, {-6, 0}, 6.0f / 45, 0, 0, 0},
      {"(60, 0) is cut to the ring", 1.0f, {60, 0}, 0, 1.0f, 0, 0},
      {"a diagonal presses two", 1.0f, {30, -30}, 0, 30.0f / 45, 30.0f / 45, 0},
      {"down grows with y", 1.0f, {0, 45}, 0, 0, 0, 1.0f},
      {"sensitivity 0.5 tops out at 0.5", 0.5f, {45, 0}, 0, 0.5f, 0, 0},
      {"sensitivity 2 is full at half way", 2.0f, {-22.5f, 0}, 1.0f, 0, 0, 0},
  };
  // The knob is not centred between rows. Each row checks all four directions, so an action left
  // over from the row before would fail.
  for (const Row& r : rows) {
    stick->set_sensitivity(r.sensitivity);
    stick->set_knob(r.offset);
    EXPECT_NEAR(strength("move_left"), r.left, 1e-4) << r.name;
    EXPECT_NEAR(strength("move_right"), r.right, 1e-4) << r.name;
    EXPECT_NEAR(strength("move_up"), r.up, 1e-4) << r.name;
    EXPECT_NEAR(strength("move_down"), r.down, 1e-4) << r.name;
  }
  stick->set_knob({60, 0});
  // Sensitivity is still 2 from the last row, and the knob is cut to 45 all the same: it changes
  // the strengths, not the travel.
  EXPECT_EQ(stick->knob_offset(), (Vector2{45, 0}));
}

TEST_F(TouchJoystickTest, TheStickReleasesOnlyWhatItHolds) {
  start();
  screen->input_map().action_press("move_left", 1.0f); // the keyboard's
  // The stick presses right while left is already held by another source. Centring it may release
  // right, but clearing all four actions would also stop the keyboard's movement.
  stick->set_knob({30, 0});
  stick->set_knob({0, 0});
  EXPECT_FALSE(screen->input_map().is_action_pressed("move_right"));
  EXPECT_TRUE(screen->input_map().is_action_pressed("move_left"));
}

TEST_F(TouchJoystickTest, OffADesktopWithoutAFileTheStickIsHiddenAndHandlesNothing) {
  start(false);
  EXPECT_FALSE(stick->is_enabled());
  EXPECT_FALSE(stick->visible());
  for (auto mode : {TouchJoystick::Mode::FLOATING, TouchJoystick::Mode::FIXED}) {
    // Choosing a mode must not enable a disabled stick. The first finger stays down for longer
    // than the hold time and the second is a quick tap, so both ways of reacting are tried.
    stick->set_mode(mode);
    finger(0, {60, 110}, true);
    run_ms(300);
    finger(0, {60, 110}, false);
    finger(1, {200, 60}, true);
    finger(1, {200, 60}, false);
  }
  EXPECT_EQ(taps, 0);
  EXPECT_FALSE(any_pressed());
  EXPECT_FALSE(stick->visible());
}

TEST_F(TouchJoystickTest, TheFileDecidesWhetherTheStickWorks) {
  write_text(dir / "touch_controls.cfg", "[geral]\nvisivel = true\nmodo = 0\n");
  // The file wins over the platform in both directions: true enables the stick on a desktop, and
  // false below disables it on mobile. Mode 0 is the fixed one, which is why the stick is visible
  // without a touch.
  EXPECT_TRUE(start(false).is_enabled());
  EXPECT_TRUE(stick->visible());
  // The old stick is freed in the next step; without that, two would be in the HUD at the same
  // time.
  stick->queue_free();
  screen->step();
  write_text(dir / "touch_controls.cfg", "[geral]\nvisivel = false\n");
  EXPECT_FALSE(start(true).is_enabled());
}

TEST_F(TouchJoystickTest, FloatingALiftBeforeTheHoldTimeIsOneTapAndALaterOneIsNone) {
  start();
  ASSERT_EQ(stick->get_mode(), TouchJoystick::Mode::FLOATING);
  EXPECT_FALSE(stick->visible());
  finger(0, {200, 100}, true);
  EXPECT_EQ(stick->state(), TouchJoystick::State::PRESSING);
  // Still under the hold time of 180 ms, so the lift counts as a tap.
  run_ms(150);
  finger(0, {200, 100}, false);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(stick->state(), TouchJoystick::State::IDLE);

  finger(0, {200, 100}, true);
  // Finger movement before the stick shows is not followed.
  finger_drag(0, {230, 100}, {30, 0});
  run_ms(200);
  EXPECT_EQ(stick->state(), TouchJoystick::State::ACTIVE);
  EXPECT_TRUE(stick->visible());
  // The stick appears where the finger went down, not at (230, 100) where it was dragged in the
  // meantime, and that early movement presses nothing.
  EXPECT_EQ(stick_centre(), (Vector2{200, 100}));
  EXPECT_FALSE(any_pressed());
  // The knob follows the finger's position, not the size of this motion: 227 is 27 to the right of
  // the centre at 200, which gives 0.6, although the motion itself goes 3 to the left.
  finger_drag(0, {227, 100}, {-3, 0});
  EXPECT_NEAR(strength("move_right"), 0.6f, 1e-4);
  finger(0, {227, 100}, false);
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(any_pressed());
  EXPECT_FALSE(stick->visible());
}

TEST_F(TouchJoystickTest, FloatingASecondFingerNeitherSteersNorTaps) {
  start();
  finger(0, {200, 100}, true);
  run_ms(200);
  // The first finger has held the stick since before this one came down, so the second must not
  // steer it, take it over or count as a tap.
  finger(1, {100, 50}, true);
  finger_drag(1, {140, 50}, {40, 0});
  finger(1, {140, 50}, false);
  EXPECT_EQ(taps, 0);
  EXPECT_FALSE(any_pressed());
  EXPECT_EQ(stick->touch_index(), 0);
}

TEST_F(TouchJoystickTest, FixedAFingerOffTheStickTapsAtOnceAndOnTheStickSteers) {
  start();
  stick->set_mode(TouchJoystick::Mode::FIXED);
  // With a size of 90 the fixed stick covers x 35 to 125 and y 74 to 164, so the finger at (250,
  // 40) is well outside it.
  ASSERT_EQ(stick->position(), (Vector2{35, 74}));
  finger(0, {250, 40}, true);
  // Counted at the press, since a fixed stick has no hold to wait for.
  EXPECT_EQ(taps, 1);
  finger(0, {250, 40}, false);

  finger(1, stick_centre() + Vector2{27, 0}, true);
  // The touch alone already steers; no drag is needed first.
  EXPECT_NEAR(strength("move_right"), 0.6f, 1e-4);
  finger_drag(1, stick_centre() + Vector2{0, -45}, {-27, -45});
  EXPECT_NEAR(strength("move_up"), 1.0f, 1e-4);
  // The knob moved from right to straight up, so the action it no longer uses must be released
  // during the same touch.
  EXPECT_FALSE(screen->input_map().is_action_pressed("move_right"));
  finger(1, stick_centre(), false);
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(any_pressed());
  EXPECT_EQ(stick->knob_offset(), (Vector2{0, 0}));
}

TEST_F(TouchJoystickTest, FixedTheMouseSteersToo) {
  start();
  stick->set_mode(TouchJoystick::Mode::FIXED);
  screen->mouse_press(stick_centre() + Vector2{-27, 0});
  EXPECT_NEAR(strength("move_left"), 0.6f, 1e-4);
  // 90 is twice the reach of the knob, so the strength stops at 1.
  screen->mouse_move(stick_centre() + Vector2{-90, 0});
  EXPECT_NEAR(strength("move_left"), 1.0f, 1e-4);
  screen->mouse_release(stick_centre() + Vector2{-90, 0});
  EXPECT_FALSE(any_pressed());
}

TEST_F(TouchJoystickTest, EditModeMovesTheStickAndSavesItsPlace) {
  start();
  stick->set_mode(TouchJoystick::Mode::FIXED);
  // A right click toggles edit mode, on here and off again at the end of the test.
  screen->click(stick_centre(), 3);
  ASSERT_TRUE(stick->is_edit_mode());
  // Taps elsewhere do nothing while editing.
  finger(0, {250, 40}, true);
  finger(0, {250, 40}, false);
  EXPECT_EQ(taps, 0);

  finger(1, stick_centre(), true);
  finger_drag(1, stick_centre() + Vector2{40, -20}, {40, -20});
  // A drag of this length would steer outside edit mode; here it moves the stick instead.
  EXPECT_FALSE(any_pressed());
  finger(1, stick_centre(), false);
  // The start at (35, 74) plus the drag of (40, -20).
  EXPECT_EQ(stick->position(), (Vector2{75, 54}));
  EXPECT_EQ(stick->fixed_position(), (Vector2{75, 54}));
  auto f = SettingsFile::load(stick->save_path());
  ASSERT_TRUE(f);
  EXPECT_FLOAT_EQ(f->get_real("geral", "posicao_x", 0), 75);
  EXPECT_FLOAT_EQ(f->get_real("geral", "posicao_y", 0), 54);

  // The mouse drags it too, and the right button leaves edit mode.
  screen->drag(stick_centre(), stick_centre() + Vector2{-10, 0}, 2);
  screen->click(stick_centre(), 3);
  EXPECT_FALSE(stick->is_edit_mode());
  EXPECT_EQ(stick->fixed_position(), (Vector2{65, 54}));
}

TEST_F(TouchJoystickTest, ChangingTheModeWhileSteeringReleasesTheActions) {
  start();
  stick->set_mode(TouchJoystick::Mode::FIXED);
  finger(0, stick_centre() + Vector2{40, 0}, true);
  ASSERT_TRUE(any_pressed());
  // The finger is never lifted, so the mode change itself has to end the touch and release the
  // actions; otherwise the player would keep walking.
  stick->set_mode(TouchJoystick::Mode::FLOATING);
  EXPECT_FALSE(any_pressed());
  EXPECT_EQ(stick->touch_index(), -1);
  EXPECT_FALSE(stick->visible());
}

TEST_F(TouchJoystickTest, SettersClampAndEveryOneWritesAllEightKeys) {
  start();
  // Every value in this block lies outside its range and must end at the nearer limit. For the
  // size that is 1.5 times 90, or 135.
  stick->set_size_factor(3.0f);
  EXPECT_FLOAT_EQ(stick->get_size_factor(), 1.5f);
  EXPECT_EQ(stick->size(), (Vector2{135, 135}));
  stick->set_hold_time_ms(50);
  EXPECT_EQ(stick->get_hold_time_ms(), 100);
  stick->set_opacity(0.0f);
  EXPECT_FLOAT_EQ(stick->get_opacity(), 0.2f);
  stick->set_sensitivity(9.0f);
  EXPECT_FLOAT_EQ(stick->get_sensitivity(), 2.0f);

  using Setter = std::function<void(TouchJoystick&)>;
  const Setter setters[] = {
      [](TouchJoystick& j) { j.set_mode(TouchJoystick::Mode::FIXED); },
      [](TouchJoystick& j) { j.set_size_factor(0.75f); },
      [](TouchJoystick& j) { j.set_sensitivity(1.25f); },
      [](TouchJoystick& j) { j.set_opacity(0.6f); },
      [](TouchJoystick& j) { j.set_hold_time_ms(250); },
  };
  for (const Setter& s : setters) {
    // The file is removed before each setter, so the one found afterwards was written by that
    // setter alone. The order of the keys is compared as well.
    std::filesystem::remove(stick->save_path());
    s(*stick);
    auto f = SettingsFile::load(stick->save_path());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->keys("geral"),
              (std::vector<std::string>{"visivel", "modo", "posicao_x", "posicao_y", "tamanho",
                                        "sensibilidade", "hold_time_ms", "opacidade"}));
  }
}

TEST_F(TouchJoystickTest, EverythingRoundTripsThroughTheFile) {
  start();
  // Each value differs from its default, so a key that was not saved or not read back shows up
  // below.
  stick->set_mode(TouchJoystick::Mode::FIXED);
  stick->set_size_factor(1.25f);
  stick->set_sensitivity(1.5f);
  stick->set_opacity(0.4f);
  stick->set_hold_time_ms(250);
  stick->queue_free();
  screen->step();
  // Started as a desktop, where the stick would be off without a file. It is on because the mobile
  // start above had it enabled and the setters saved that.
  start(false);
  EXPECT_TRUE(stick->is_enabled());
  EXPECT_EQ(stick->get_mode(), TouchJoystick::Mode::FIXED);
  EXPECT_FLOAT_EQ(stick->get_size_factor(), 1.25f);
  EXPECT_FLOAT_EQ(stick->get_sensitivity(), 1.5f);
  EXPECT_FLOAT_EQ(stick->get_opacity(), 0.4f);
  EXPECT_EQ(stick->get_hold_time_ms(), 250);
  EXPECT_EQ(stick->position(), (Vector2{35, 74}));
}

TEST_F(TouchJoystickTest, HostileFilesGiveDefaultsOrClampsAndAValidNextSave) {
  struct Row {
    const char* name;
    const char* text;
    TouchJoystick::Mode mode;
    float size, sensitivity, opacity;
    std::int64_t hold;
  } rows[] = {
      {"wrong types",
       "[geral]\nmodo = \"0\"\ntamanho = true\nsensibilidade = \"x\"\n"
       "hold_time_ms = 1.5\nopacidade = (1.0, 2.0)\n",
       TouchJoystick::Mode::FLOATING, 1.0f, 1.0f, 1.0f, 180},
      {"non-finite", "[geral]\ntamanho = nan\nsensibilidade = inf\nopacidade = -inf\n",
       TouchJoystick::Mode::FLOATING, 1.0f, 1.0f, 1.0f, 180},
      {"out of range",
       "[geral]\nmodo = 7\ntamanho = 9.0\nsensibilidade = 0.01\n"
       "hold_time_ms = 100000\nopacidade = 0.0\n",
       TouchJoystick::Mode::FLOATING, 1.5f, 0.5f, 0.2f, 300},
      {"truncated", "[geral]\ntamanho = 1.2\nsensibilidade = ", TouchJoystick::Mode::FLOATING, 1.0f,
       1.0f, 1.0f, 180},
      {"garbage", "\xff\xfe garbage [[[ = =", TouchJoystick::Mode::FLOATING, 1.0f, 1.0f, 1.0f, 180},
  };
  for (const Row& r : rows) {
    write_text(dir / "touch_controls.cfg", r.text);
    start();
    EXPECT_EQ(stick->get_mode(), r.mode) << r.name;
    EXPECT_FLOAT_EQ(stick->get_size_factor(), r.size) << r.name;
    EXPECT_FLOAT_EQ(stick->get_sensitivity(), r.sensitivity) << r.name;
    EXPECT_FLOAT_EQ(stick->get_opacity(), r.opacity) << r.name;
    EXPECT_EQ(stick->get_hold_time_ms(), r.hold) << r.name;
    // Saving over the bad file must succeed and leave one that loads, so a broken file does not
    // outlast the next change of a setting.
    EXPECT_TRUE(stick->save()) << r.name;
    EXPECT_TRUE(SettingsFile::load(stick->save_path())) << r.name;
    stick->queue_free();
    screen->step();
  }
}

} // namespace
} // namespace kasdor
