/*
 * Checks the look that ButtonThemeUtils gives to buttons and the opacity it applies to them.
 * Styling belongs to each button, on top of one theme object shared through SharedTheme::load(),
 * while opacity is one global value that new buttons take on creation and that a walk over a tree
 * writes into buttons already there. Because that value outlives a test, the fixture puts it back
 * after each one.
 */
#include "client/ui/kit/button_theme_utils.hpp"

#include <gtest/gtest.h>

#include "client/ui/kit/shared_theme.hpp"
#include "engine/color_picker.hpp"
#include "engine/option_list.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

class ButtonTheme : public ScreenTest {
protected:
  void TearDown() override {
    // Left at 0.8 by the opacity test, the value would make the compact style test fail its alpha
    // check of 1.0 if it ran later in the same process.
    ButtonThemeUtils::set_global_opacity(1.0f);
    ScreenTest::TearDown();
  }
};

TEST_F(ButtonTheme, CompactStyleOfItsOwnPerButton) {
  auto a = ButtonThemeUtils::create_button("A");
  auto b = ButtonThemeUtils::create_button("B", 6);
  EXPECT_EQ(a->font_size_override(), ButtonThemeUtils::DEFAULT_FONT_SIZE);
  EXPECT_EQ(b->font_size_override(), 6);
  EXPECT_EQ(a->own_theme(), SharedTheme::load());
  for (Button::State s : {Button::State::NORMAL, Button::State::HOVER, Button::State::PRESSED}) {
    StyleBox box = a->style(s);
    EXPECT_EQ(box.margin_left, 3);
    EXPECT_EQ(box.margin_right, 3);
    EXPECT_EQ(box.margin_top, 1);
    EXPECT_EQ(box.margin_bottom, 1);
  }
  // Changing one button's box leaves the other's and the theme's alone.
  StyleBox changed = a->style(Button::State::NORMAL);
  changed.bg = {1, 0, 0, 1};
  a->set_style(Button::State::NORMAL, changed);
  EXPECT_NE(b->style(Button::State::NORMAL), changed);
  EXPECT_NE(SharedTheme::load()->box("button_normal").bg, changed.bg);
  EXPECT_EQ(a->modulate().a, 1.0f);
}

TEST_F(ButtonTheme, OpacityReachesExistingAndLaterButtons) {
  auto& existing = hud->add<Button>("Gear");
  auto& check = hud->add<CheckBox>("Minimap");
  auto& option = hud->add<OptionList>();
  auto& colour = hud->add<ColorPickerButton>();
  auto& not_a_button = hud->add<Control>("Plain");
  ButtonThemeUtils::apply_opacity_to_tree(hud, 0.5f);
  // Check box, option list and colour picker are buttons by inheritance, so the walk must reach
  // them too; the plain Control beside them keeps its alpha.
  for (Button* b : std::vector<Button*>{&existing, &check, &option, &colour}) {
    EXPECT_FLOAT_EQ(b->modulate().a, 0.5f) << b->name();
  }
  EXPECT_FLOAT_EQ(not_a_button.modulate().a, 1.0f);
  EXPECT_FLOAT_EQ(ButtonThemeUtils::global_opacity(), 0.5f);
  EXPECT_FLOAT_EQ(ButtonThemeUtils::create_button("Later")->modulate().a, 0.5f);
  // Without a root only the stored value changes.
  ButtonThemeUtils::apply_opacity_to_tree(nullptr, 0.8f);
  EXPECT_FLOAT_EQ(existing.modulate().a, 0.5f);
  EXPECT_FLOAT_EQ(ButtonThemeUtils::create_button("Later")->modulate().a, 0.8f);
}

} // namespace
} // namespace kasdor
