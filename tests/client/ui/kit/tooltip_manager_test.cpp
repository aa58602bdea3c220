// The item tooltip: its delay, its text, and the ways it goes.

#include <gtest/gtest.h>

#include "client/ui/kit/tooltip_manager.hpp"

#include "engine/button.hpp"
#include "engine/panel.hpp"
#include "engine/rich_text.hpp"
#include "engine/tooltip_placement.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

// The manager sits under a scene node while the slots sit in the HUD, so a tooltip's parent can be
// told from its slot's.
class TooltipTest : public ScreenTest {
protected:
  void SetUp() override {
    ScreenTest::SetUp();
    scene = &screen->root().add<Visual>("Scene");
    tooltips = &scene->add<TooltipManager>();
    slot = &hud->add<Button>("", "Slot");
    slot->set_rect({100, 60, 16, 16});
    other = &hud->add<Button>("", "Other");
    other->set_rect({140, 60, 16, 16});
  }
  // Time passes as frames at 60 a second: 0.2 becomes 12 frames and 0.4 becomes 24. Adding 0.5
  // before the cast rounds to the nearest frame rather than cutting down a product just below a
  // whole number.
  void run(double seconds) { screen->step_frames(static_cast<int>(seconds * 60 + 0.5)); }
  // Empty both when no tooltip is up and when it has no rich text child.
  std::string shown() const {
    Layer* l = tooltips->current_tooltip();
    auto* t = l ? dynamic_cast<RichText*>(l->find_child("TooltipText")) : nullptr;
    return t ? t->plain_text() : "";
  }
  const Dictionary sword{{"name", "Sword"}, {"attack", 12}, {"defense", 3}, {"quantity", 1}};
  Visual* scene = nullptr;
  TooltipManager* tooltips = nullptr;
  Button* slot = nullptr;
  Button* other = nullptr;
};

TEST_F(TooltipTest, LeavingAt0_2sShowsNothingAt0_4sItShowsAndGoesOnLeaving) {
  tooltips->bind_slot(*slot, sword);
  screen->mouse_move({108, 68});
  run(0.2);
  screen->mouse_move({60, 20});
  // Long enough for the tooltip to appear had the timer gone on running, since the second hover
  // shows it after the same 0.4 s.
  run(0.4);
  EXPECT_EQ(tooltips->current_tooltip(), nullptr);

  screen->mouse_move({108, 68});
  run(0.4);
  Layer* l = tooltips->current_tooltip();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->number(), 25);
  EXPECT_EQ(l->parent(), scene);
  auto* panel = dynamic_cast<PanelBox*>(l->find_child("TooltipPanel"));
  ASSERT_NE(panel, nullptr);
  // Above the pointer and clear of the slot it explains; opaque over the rows below it.
  const Vector2 size = panel->minimum_size();
  // Centred on the pointer's x of 108; its lower edge stops GAP above the slot's top at 60.
  EXPECT_FLOAT_EQ(panel->position().x, 108 - size.x / 2);
  EXPECT_FLOAT_EQ(panel->position().y + size.y, 60 - TooltipPlacement::GAP);
  EXPECT_FLOAT_EQ(panel->style().bg.a, 1.0f);
  EXPECT_EQ(shown(), "Sword\nAttack: +12\nDefense: +3");
  screen->mouse_move({60, 20});
  screen->step();
  EXPECT_EQ(tooltips->current_tooltip(), nullptr);
}

TEST_F(TooltipTest, MarkupBoldNameThenBonusLinesInOrder) {
  // The quantity of 1 adds no line, and the rope below, without bonuses, is left with its name
  // alone.
  EXPECT_EQ(TooltipManager::tooltip_markup(sword),
            "[b]Sword[/b]\n[color=#add8e6]Attack: +12[/color]\n[color=orange]Defense: +3[/color]");
  EXPECT_EQ(TooltipManager::tooltip_markup(Dictionary{{"name", "Rope"}}), "[b]Rope[/b]");
  // A server's name never opens a tag.
  EXPECT_EQ(TooltipManager::tooltip_markup(Dictionary{{"name", "[color=red]x"}}),
            "[b][lb]color=red]x[/b]");
}

TEST_F(TooltipTest, AnEmptySlotShowsNothing) {
  tooltips->on_slot_mouse_entered(std::nullopt);
  tooltips->on_slot_mouse_entered(Dictionary{});
  run(0.5);
  EXPECT_EQ(tooltips->current_tooltip(), nullptr);
}

TEST_F(TooltipTest, ANewSlotEntryStopsThePendingTimer) {
  tooltips->on_slot_mouse_entered(sword, slot);
  run(0.2);
  // The empty slot must cancel the sword's timer: 0.2 + 0.3 s makes 0.5 s, past the 0.4 s that is
  // enough to show it.
  tooltips->on_slot_mouse_entered(std::nullopt, other);
  run(0.3);
  EXPECT_EQ(tooltips->current_tooltip(), nullptr);
  EXPECT_FALSE(tooltips->timer_pending());
}

TEST_F(TooltipTest, ATooltipGoesWhenItsSlotHidesOrLeavesTheTree) {
  // The entry is signalled directly and the pointer never moves in this test, so it is the slot's
  // hiding, and later its freeing, that has to take the tooltip away.
  tooltips->on_slot_mouse_entered(sword, slot);
  run(0.4);
  ASSERT_NE(tooltips->current_tooltip(), nullptr);
  slot->hide();
  screen->step();
  EXPECT_EQ(tooltips->current_tooltip(), nullptr);

  tooltips->on_slot_mouse_entered(sword, other);
  run(0.4);
  ASSERT_NE(tooltips->current_tooltip(), nullptr);
  other->queue_free();
  screen->step();
  screen->step();
  EXPECT_EQ(tooltips->current_tooltip(), nullptr);
}

} // namespace
} // namespace kasdor
