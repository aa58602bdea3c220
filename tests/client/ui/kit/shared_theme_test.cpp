#include "client/ui/kit/shared_theme.hpp"

#include <gtest/gtest.h>

#include "client/ui/kit/button_theme_utils.hpp"
#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/option_list.hpp"
#include "engine/panel.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

// A window of the game (trade, status, the launcher's cards, every built panel), a button and
// an open drop-down list (the launcher's vocations), drawn over bright world text: inside them
// only their own background shows.
TEST_F(ScreenTest, PanelsAndButtonsOfTheSharedThemeHideWhatLiesUnderThem) {
  screen->clear_color = {1, 1, 1, 1};
  auto& world_text = make<Label>(*hud, "WORLD TEXT UNDER THE WINDOW");
  world_text.set_rect({0, 20, 320, 30});
  world_text.set_font_size(16);
  world_text.set_font_color({1, 0, 0, 1});
  auto& panel = make<Panel>(*hud, "Window");
  panel.set_theme(SharedTheme::load());
  panel.set_rect({10, 10, 200, 60});
  auto button = ButtonThemeUtils::create_button("", 6);
  button->set_rect({230, 20, 60, 30});
  hud->add_child(button);
  auto& list = make<OptionList>(*hud, "Vocation");
  ButtonThemeUtils::apply_to(list, 5);
  for (const char* v : {"Knight", "Archer", "Healer", "Sorcerer"})
    list.add_item(v);
  list.set_rect({220, 100, 90, 10});
  screen->step();
  // Opened upward or downward, its rows lie beside the button; one entry's width is probed
  // at its right end, where no text is.
  screen->click({265, 105});
  ASSERT_TRUE(list.popup_open());
  const Rect2 open = list.popup()->global_rect();
  world_text.set_rect({open.x, open.y, open.w, open.h});
  screen->draw();

  const struct {
    const char* what;
    int x, y;
    Color bg;
  } probes[] = {
      {"the panel over the text", 60, 35, SharedTheme::load()->box("panel").bg},
      {"the panel over the clear colour", 100, 60, SharedTheme::load()->box("panel").bg},
      {"the button", 260, 35, SharedTheme::load()->box("button_normal").bg},
      {"the open list", static_cast<int>(open.x + open.w - 4),
       static_cast<int>(open.y + open.h - 3), SharedTheme::load()->box("popup").bg},
  };
  for (const auto& p : probes) {
    Color c = screen->pixel_at(p.x, p.y);
    EXPECT_NEAR(c.r, p.bg.r, 0.01f) << p.what;
    EXPECT_NEAR(c.g, p.bg.g, 0.01f) << p.what;
    EXPECT_NEAR(c.b, p.bg.b, 0.01f) << p.what;
  }
}

} // namespace
} // namespace kasdor
