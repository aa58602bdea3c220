// The spell hotkey bar: slot gestures, firing by placement, keys and their capture, the slot
// dialog and the ally prompt, countdowns, counts, pulse, width, visibility and resets.

#include <gtest/gtest.h>

#include "client/ui/hotkeys/hotkey_slot_dialog.hpp"
#include "engine/label.hpp"
#include "engine/text_field.hpp"
#include "platform/clock.hpp"
#include "tests/client/ui/hotkeys/hotkey_bar_fixture.hpp"
#include "tests/client/ui/hotkeys/physical_keys.hpp"

namespace kasdor {
namespace {

// One press, sideways move and release on slot 0, followed by the three outcomes that can be told
// apart: a cast, a changed position and an open dialog. The travel is in canvas units.
struct GestureRow {
  const char* name;
  bool locked;
  int button; // 1 left, 3 right
  float travel;
  bool fires;
  bool moves;
  bool opens_dialog;
};

class SlotGestures : public HotkeyBarTest, public ::testing::WithParamInterface<GestureRow> {};

TEST_P(SlotGestures, PressTravelRelease) {
  const GestureRow& row = GetParam();
  SpellHotkeysConfig c = slots_file({{0, spell("Heal")}});
  c.slots_travados = row.locked;
  start(c);
  Button& b = button(0);
  // Taken before the gesture, because both the expected position and the release point are
  // measured from where the button started.
  const Vector2 before = b.position();
  const Vector2 at = centre(b);
  screen->mouse_press(at, row.button);
  screen->mouse_move(at + Vector2{row.travel, 0});
  screen->mouse_release(at + Vector2{row.travel, 0}, row.button);
  screen->step();

  EXPECT_EQ(owner.casts.size(), row.fires ? 1u : 0u);
  EXPECT_EQ(!(b.position() == before), row.moves);
  if (row.moves) {
    // The button follows the whole travel, not just the part beyond the drag threshold: a travel
    // of 4.1 moves it by 4.1.
    EXPECT_FLOAT_EQ(b.position().x, before.x + row.travel);
  }
  EXPECT_EQ(bar->dialog() != nullptr, row.opens_dialog);
  if (row.button == 1 && !row.locked) {
    // The release writes the layout, after a click as after a drag.
    ASSERT_TRUE(saved());
    EXPECT_EQ(saved()->slots[0].pos, b.position());
  }
}

// A travel of exactly 4 still counts as a click and 4.1 is a drag, so the limit itself belongs to
// the click. With the slots locked there is no drag at all, and even a travel of 5 fires. The
// right button opens the dialog whether locked or not.
INSTANTIATE_TEST_SUITE_P(
    Rows, SlotGestures,
    ::testing::Values(
        GestureRow{"travel_4_0_fires", false, 1, 4.0f, true, false, false},
        GestureRow{"travel_4_1_moves_and_saves", false, 1, 4.1f, false, true, false},
        GestureRow{"locked_starts_no_drag_and_fires", true, 1, 5.0f, true, false, false},
        GestureRow{"right_click_opens_the_dialog", false, 3, 0.0f, false, false, true},
        GestureRow{"right_click_while_locked_opens_it", true, 3, 0.0f, false, false, true}),
    [](const ::testing::TestParamInfo<GestureRow>& i) { return std::string(i.param.name); });

// The release that ends a drag must not cast, but the drag must not leave the slot deaf either:
// one click and one key press afterwards make two casts.
TEST_F(HotkeyBarTest, AMovedSlotFiresOnItsNextClickAndByItsKey) {
  start(slots_file({{0, spell("Heal", SDL_SCANCODE_F6)}}));
  Button& b = button(0);
  screen->drag(centre(b), centre(b) + Vector2{-30, -50}, 5);
  screen->step();
  EXPECT_TRUE(owner.casts.empty());
  // The centre is worked out again, since the button is no longer where the drag began.
  screen->click(centre(b));
  press_physical(*screen, SDL_SCANCODE_F6, SDLK_F6);
  EXPECT_EQ(owner.casts.size(), 2u);
}

TEST_F(HotkeyBarTest, ADragStopsAtTheScreenEdge) {
  start(slots_file({{0, spell("Heal")}}));
  Button& b = button(0);
  // The goal lies left of and below the 320 by 180 canvas, so the button stops at x 0 and with its
  // lower edge at 180.
  screen->drag(centre(b), {-200, 400}, 6);
  EXPECT_FLOAT_EQ(b.position().x, 0);
  EXPECT_FLOAT_EQ(b.position().y, 180 - b.size().y);
}

// The slots start locked, and the lock button can be dragged all the same. The drag must leave the
// lock state alone, while the click after it opens the lock, swaps icon and tooltip and writes the
// file.
TEST_F(HotkeyBarTest, TheLockButtonDragsWithoutTogglingAndClicksToggle) {
  SpellHotkeysConfig c;
  c.slots_travados = true;
  start(c);
  Button* lock = dynamic_cast<Button*>(scene->find_child(SpellHotkeyBar::LOCK_BUTTON));
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(lock->icon(), "Icon/Cadeado Fechado.png");
  screen->drag(centre(*lock), centre(*lock) + Vector2{-20, -20}, 4);
  EXPECT_TRUE(bar->slots_travados());
  screen->click(centre(*lock));
  EXPECT_FALSE(bar->slots_travados());
  EXPECT_EQ(lock->icon(), "Icon/Cadeado Aberto.png");
  EXPECT_EQ(lock->tooltip_text(), "Spell positions unlocked (drag to move)");
  ASSERT_TRUE(saved());
  EXPECT_FALSE(saved()->slots_travados);
  // The file holds the place the button was dragged to, so the layout survives a restart.
  EXPECT_EQ(saved()->lock_btn_pos, lock->position());
}

// A row sets up one slot's spell, the auto-target option and which enemies exist, then gives the
// number of presses and what the owner must have recorded. The aim names the point that the first
// cast has to carry.
struct PlacementRow {
  const char* name;
  const char* spell;
  std::string target_name;
  bool auto_target;
  bool has_target, has_nearest;
  int presses;
  // Expected
  std::size_t casts;
  const char* armed_after;
  bool nearest_selected;
  enum class Aim { NONE, OWN, POINTER, TARGET, NEAREST } aim;
};

class FiringByPlacement : public HotkeyBarTest,
                          public ::testing::WithParamInterface<PlacementRow> {};

TEST_P(FiringByPlacement, OneSlotPress) {
  const PlacementRow& r = GetParam();
  SpellHotkeysConfig c = slots_file({{0, {"spell", r.spell, 0, r.target_name, std::nullopt}}});
  c.auto_target_spells = r.auto_target;
  start(c);
  // The target at (300, 300) and the nearest enemy at (400, 20) differ from the owner's own (100,
  // 100) and pointer (200, 40), so the position of a cast tells which of the four was used.
  Visual& target = scene->add<Visual>("Target");
  target.set_position({300, 300});
  Visual& nearest = scene->add<Visual>("Nearest");
  nearest.set_position({400, 20});
  // Set after start(), because the bar asks its owner for enemies when a slot fires. Null stands
  // for having none.
  owner.target = r.has_target ? &target : nullptr;
  owner.nearest = r.has_nearest ? &nearest : nullptr;
  // Emits the button's signal directly, so these rows test only what a firing slot does and leave
  // out the mouse handling of the gesture tests.
  for (int i = 0; i < r.presses; ++i)
    button(0).pressed.emit();

  ASSERT_EQ(owner.casts.size(), r.casts);
  // The fake owner toggles the armed name, so two presses of a ground spell end with an empty one
  // and a single press leaves "Fire Storm".
  EXPECT_EQ(owner.armed, r.armed_after);
  // Only select_target() fills this list, so it stays empty when the bar keeps a target the player
  // already had.
  EXPECT_EQ(!owner.selected.empty(), r.nearest_selected);
  if (r.casts == 0)
    return;
  const FakeHotkeyOwner::Cast& cast = owner.casts.front();
  EXPECT_EQ(cast.name, r.spell);
  EXPECT_EQ(cast.target_name, r.target_name);
  switch (r.aim) {
  case PlacementRow::Aim::OWN:
    EXPECT_EQ(cast.pos, owner.own);
    break;
  case PlacementRow::Aim::POINTER:
    EXPECT_EQ(cast.pos, owner.pointer);
    break;
  case PlacementRow::Aim::TARGET:
    EXPECT_EQ(cast.pos, target.global_position());
    break;
  case PlacementRow::Aim::NEAREST:
    EXPECT_EQ(cast.pos, nearest.global_position());
    break;
  default:
    break;
  }
}

using Aim = PlacementRow::Aim;
// Without auto-target a ground spell is only armed. With it, the spell goes to the current target,
// else to the nearest enemy, and with neither it is armed after all. A single-target spell selects
// the nearest enemy only if there is no target, and its cast carries the pointer position either
// way. An ally spell needs a stored name, and a name the spell table does not know is still passed
// on to the owner.
INSTANTIATE_TEST_SUITE_P(
    Rows, FiringByPlacement,
    ::testing::Values(PlacementRow{"ally_without_a_name_sends_nothing", "Heal Friend", "", false,
                                   false, false, 1, 0, "", false, Aim::NONE},
                      PlacementRow{"ally_with_a_name_casts_at_self", "Heal Friend", "Bren", false,
                                   false, false, 1, 1, "", false, Aim::OWN},
                      PlacementRow{"target_position_arms_then_disarms", "Fire Storm", "", false,
                                   true, true, 2, 0, "", false, Aim::NONE},
                      PlacementRow{"target_position_armed_by_one_press", "Fire Storm", "", false,
                                   false, false, 1, 0, "Fire Storm", false, Aim::NONE},
                      PlacementRow{"target_position_auto_aims_at_the_target", "Fire Storm", "",
                                   true, true, true, 1, 1, "", false, Aim::TARGET},
                      PlacementRow{"target_position_auto_aims_at_the_nearest", "Fire Storm", "",
                                   true, false, true, 1, 1, "", false, Aim::NEAREST},
                      PlacementRow{"target_position_auto_without_enemy_arms", "Fire Storm", "",
                                   true, false, false, 1, 0, "Fire Storm", false, Aim::NONE},
                      PlacementRow{"single_target_auto_picks_the_nearest", "Throwing Weapon", "",
                                   true, false, true, 1, 1, "", true, Aim::POINTER},
                      PlacementRow{"single_target_keeps_a_current_target", "Throwing Weapon", "",
                                   true, true, true, 1, 1, "", false, Aim::POINTER},
                      PlacementRow{"single_target_without_auto_target", "Throwing Weapon", "",
                                   false, false, true, 1, 1, "", false, Aim::POINTER},
                      PlacementRow{"self_casts_at_the_pointer", "Blade Storm", "", false, false,
                                   false, 1, 1, "", false, Aim::POINTER},
                      PlacementRow{"a_name_no_longer_a_spell_still_asks", "Forgotten Spell", "",
                                   true, false, false, 1, 1, "", false, Aim::POINTER}),
    [](const ::testing::TestParamInfo<PlacementRow>& i) { return std::string(i.param.name); });

TEST_F(HotkeyBarTest, TwoSlotsOnOneKeyBothFireLowerIndexFirst) {
  // The slots are listed as 6, 2, 4 so that the order of the list cannot explain the result: slot
  // 2's Blade Storm comes first, then slot 6's Heal. Slot 4 is on F8 and stays quiet.
  start(slots_file({{6, spell("Heal", SDL_SCANCODE_F7)},
                    {2, spell("Blade Storm", SDL_SCANCODE_F7)},
                    {4, spell("Strong Heal", SDL_SCANCODE_F8)}}));
  press_physical(*screen, SDL_SCANCODE_F7, SDLK_F7);
  ASSERT_EQ(owner.casts.size(), 2u);
  EXPECT_EQ(owner.casts[0].name, "Blade Storm");
  EXPECT_EQ(owner.casts[1].name, "Heal");
}

TEST_F(HotkeyBarTest, KeyRepeatsAndReleasesFireNothing) {
  start(slots_file({{0, spell("Heal", SDL_SCANCODE_F7)}}));
  InputEvent e;
  e.kind = InputEvent::Kind::KEY;
  e.scancode = SDL_SCANCODE_F7;
  e.keycode = SDLK_F7;
  e.pressed = true;
  // An echo is the keyboard repeating a held key. It arrives as a press, so the bar has to look at
  // this flag to tell it from a new one.
  e.echo = true;
  screen->dispatch(e);
  e.pressed = false;
  e.echo = false;
  screen->dispatch(e);
  EXPECT_TRUE(owner.casts.empty());
}

TEST_F(HotkeyBarTest, TheBindingIsThePhysicalKeyWhateverTheLayoutCallsIt) {
  start(slots_file({{0, spell("Heal")}}));
  bar->abrir_configuracao_slot(0);
  // Emitting this option starts the capture, and the next key press is taken as the binding
  // instead of firing a slot.
  bar->dialog()->option("Key: none")->pressed.emit();
  press_physical(*screen, SDL_SCANCODE_Q, SDLK_a); // a French keyboard's A sits on Q
  EXPECT_EQ(bar->slots()[0].keycode, SDL_SCANCODE_Q);
  // Here the layout's name is q but the physical key is W. A bar that compared key names would
  // cast now, while one that compares physical codes waits for the next press.
  press_physical(*screen, SDL_SCANCODE_W, SDLK_q);
  EXPECT_TRUE(owner.casts.empty());
  press_physical(*screen, SDL_SCANCODE_Q, SDLK_a);
  EXPECT_EQ(owner.casts.size(), 1u);
}

TEST_F(HotkeyBarTest, KeyCaptureBindsThePhysicalKeyAndClosesTheDialog) {
  start(slots_file({{1, spell("Heal", SDL_SCANCODE_F7)}}));
  bar->abrir_configuracao_slot(1);
  ASSERT_NE(bar->dialog(), nullptr);
  Button* key = bar->dialog()->option("Key: F7");
  ASSERT_NE(key, nullptr);
  key->pressed.emit();
  EXPECT_EQ(key->text(), "Press a key... (ESC cancels)");
  // Shift is held during the capture, yet only the physical code ends up in the slot and in the
  // file.
  press_physical(*screen, SDL_SCANCODE_F9, SDLK_F9, KMOD_LSHIFT);
  // The dialog is gone only after a frame, so the checks on it wait for this step.
  screen->step();
  EXPECT_EQ(bar->slots()[1].keycode, SDL_SCANCODE_F9);
  EXPECT_EQ(bar->dialog(), nullptr);
  EXPECT_TRUE(owner.casts.empty()); // the bound key press fired nothing
  EXPECT_EQ(saved()->slots[1].key, SDL_SCANCODE_F9);
  // The tooltip is built from the slot's content, with the new key in square brackets.
  EXPECT_EQ(button(1).tooltip_text(), "Heal [F9] (right-click to configure)");
}

TEST_F(HotkeyBarTest, EscapeInACaptureKeepsTheKeyClosesTheDialogAndFiresNothing) {
  // The slot is bound to Escape itself, the hardest case: the same press could cancel the capture,
  // bind the key again or fire the slot, and it may only cancel.
  start(slots_file({{1, spell("Heal", SDL_SCANCODE_ESCAPE)}}));
  bar->abrir_configuracao_slot(1);
  bar->dialog()->option("Key: Escape")->pressed.emit();
  press_physical(*screen, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  screen->step();
  EXPECT_EQ(bar->slots()[1].keycode, SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(bar->dialog(), nullptr);
  // -1 means that no slot is waiting for a key.
  EXPECT_EQ(bar->slot_aguardando_tecla(), -1);
  EXPECT_TRUE(owner.casts.empty());
}

// A capture left running after "Close" would swallow the next key press and bind it without
// anything on the screen to show for it, so F9 must leave the slot on F7.
TEST_F(HotkeyBarTest, ClosingTheDialogEndsAKeyCapture) {
  start(slots_file({{1, spell("Heal", SDL_SCANCODE_F7)}}));
  bar->abrir_configuracao_slot(1);
  bar->dialog()->option("Key: F7")->pressed.emit();
  bar->dialog()->option("Close")->pressed.emit();
  screen->step();
  EXPECT_EQ(bar->slot_aguardando_tecla(), -1);
  press_physical(*screen, SDL_SCANCODE_F9, SDLK_F9);
  EXPECT_EQ(bar->slots()[1].keycode, SDL_SCANCODE_F7);
}

TEST_F(HotkeyBarTest, NoneKeepsTheKeyAndThatKeyThenOpensTheDialog) {
  start(slots_file({{3, spell("Heal", SDL_SCANCODE_F7)}}));
  bar->abrir_configuracao_slot(3);
  // "None" empties the slot and hides its button but leaves the key bound. This gives a hidden
  // slot a way back: its key opens the dialog for it instead of casting.
  bar->dialog()->option("None")->pressed.emit();
  screen->step();
  EXPECT_TRUE(bar->slots()[3].empty());
  EXPECT_FALSE(button(3).visible());
  EXPECT_EQ(bar->slots()[3].keycode, SDL_SCANCODE_F7);
  press_physical(*screen, SDL_SCANCODE_F7, SDLK_F7);
  ASSERT_NE(bar->dialog(), nullptr);
  // Slot index 3 is shown as number 4.
  EXPECT_EQ(bar->dialog()->title().text(), "Atalho 4");
  EXPECT_TRUE(owner.casts.empty());
}

TEST_F(HotkeyBarTest, TheDialogOffersTheVocationsSpellsTheBackpackAndTheActions) {
  stats->entity.vocation = 3; // sorcerer
  stats->entity.level = 30;
  // The potion comes in stacks of 4 and 2 with a weapon between them. The dialog lists it once,
  // with the first stack's count, and leaves the sword out because it is equipment.
  inventory->set_items(Array{Dictionary{{"name", "Small Mana Potion"}, {"quantity", 4}},
                             Dictionary{{"name", "Sword"}, {"slot", "weapon"}, {"quantity", 1}},
                             Dictionary{{"name", "Small Mana Potion"}, {"quantity", 2}}});
  start();
  bar->abrir_configuracao_slot(0);
  HotkeySlotDialog* d = bar->dialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->number(), 40);
  std::vector<std::string> texts;
  for (Button* b : d->options())
    texts.push_back(b->text());
  // The order is part of the check: the vocation's spells, then backpack items, then actions, then
  // the three fixed entries. Spells above level 30 are listed too, and the slot's lack of a key
  // shows as "Key: none".
  const std::vector<std::string> expected = {"Fire Storm (Lv 1)",
                                             "Fire Blast (Lv 25)",
                                             "Ult. Fire Explosion (Lv 100)",
                                             "Energy Beam (Lv 50)",
                                             "Energy Blast (Lv 90)",
                                             "Ult. Energy Explosion (Lv 100)",
                                             "Heal (Lv 1)",
                                             "Strong Heal (Lv 20)",
                                             "Small Mana Potion (x4)",
                                             "Collect Nearby Loot",
                                             "Attack Nearest",
                                             "None",
                                             "Key: none",
                                             "Close"};
  EXPECT_EQ(texts, expected);
  // Out of reach by level: grey, and still offered.
  EXPECT_FLOAT_EQ(d->option("Energy Beam (Lv 50)")->modulate().r, 0.6f);
  EXPECT_FLOAT_EQ(d->option("Fire Blast (Lv 25)")->modulate().r, 1.0f);
  // A second dialog does not open over the first.
  bar->abrir_configuracao_slot(1);
  EXPECT_EQ(bar->dialog(), d);

  // Choosing an entry fills the slot, gives it a count and closes the dialog. The count is 4, from
  // the first stack, and not the 6 of both together.
  d->option("Small Mana Potion (x4)")->pressed.emit();
  screen->step();
  EXPECT_EQ(bar->slots()[0].type, "item");
  EXPECT_EQ(bar->slots()[0].name, "Small Mana Potion");
  ASSERT_NE(bar->quantity_label(0), nullptr);
  EXPECT_EQ(bar->quantity_label(0)->text(), "4");
  EXPECT_EQ(bar->dialog(), nullptr);
}

TEST_F(HotkeyBarTest, TheAllyPromptKeepsAnEmptyNameAndStoresATrimmedOne) {
  stats->entity.vocation = 2; // druid
  start();
  bar->abrir_configuracao_slot(2);
  // The slot is not complete yet at this point: the spell and the ally's name are checked only
  // after the prompt has been confirmed.
  bar->dialog()->option("Heal Friend (Lv 1)")->pressed.emit();
  HotkeyAllyPrompt* p = bar->ally_prompt();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->number(), 41);
  EXPECT_EQ(p->title().text(), "Heal who? (Heal Friend)");
  EXPECT_EQ(bar->dialog(), nullptr); // beneath the prompt, it does not count as open
  screen->step();
  EXPECT_TRUE(p->field().has_focus());
  // With the field empty, confirming does nothing and the prompt stays open, so no ally spell is
  // stored without a name.
  p->confirm_button().pressed.emit();
  EXPECT_NE(bar->ally_prompt(), nullptr);
  // The blanks at both ends go, the one inside the name stays, and the letter outside ASCII must
  // come through the field, the slot and the file unchanged.
  screen->type_text("  Bren Ço ");
  // Return confirms like the button does, and closes both the prompt and the dialog beneath it.
  press_physical(*screen, SDL_SCANCODE_RETURN, SDLK_RETURN);
  screen->step();
  EXPECT_EQ(bar->ally_prompt(), nullptr);
  EXPECT_EQ(bar->dialog(), nullptr);
  EXPECT_EQ(bar->slots()[2].type, "spell");
  EXPECT_EQ(bar->slots()[2].name, "Heal Friend");
  EXPECT_EQ(bar->slots()[2].target_name, "Bren Ço");
  EXPECT_EQ(saved()->slots[2].target_name, "Bren Ço");
  EXPECT_EQ(button(2).tooltip_text(), "Heal Friend -> Bren Ço (right-click to configure)");
}

TEST_F(HotkeyBarTest, ACountdownReadsMillisecondsAndEndsAtItsTime) {
  ScopedFakeClock clock(10'000);
  // Two slots hold the spell that is cast and one holds another, so the countdown must show on 0
  // and 5 and leave slot 1 alone.
  start(slots_file({{0, spell("Fire Storm")}, {5, spell("Fire Storm")}, {1, spell("Heal")}}));
  bar->iniciar_cooldown_spell("Fire Storm", 1.5);
  ASSERT_NE(bar->cooldown_label(0), nullptr);
  EXPECT_EQ(bar->cooldown_label(0)->text(), "1500");
  EXPECT_EQ(bar->cooldown_label(5)->text(), "1500");
  // Null, not merely hidden: a slot that has had no countdown has no label for one.
  EXPECT_EQ(bar->cooldown_label(1), nullptr);
  // 1500 less 400 leaves 1100, and the 1100 ms advanced further down bring it to exactly zero,
  // where the label hides.
  Clock::advance_ms(400);
  screen->step();
  EXPECT_EQ(bar->cooldown_label(0)->text(), "1100");
  EXPECT_TRUE(bar->cooldown_label(0)->visible());
  Clock::advance_ms(1100);
  screen->step();
  EXPECT_FALSE(bar->cooldown_label(0)->visible());
  EXPECT_FALSE(bar->countdown_running(5));
}

TEST_F(HotkeyBarTest, ItemCountdownsLastOneSecondAndSettingASlotEndsOne) {
  // Starting at time 0 makes sure that a clock reading of zero is not mistaken for "no countdown".
  ScopedFakeClock clock(0);
  start(slots_file({{0, {"item", "Small Mana Potion", 0, "", std::nullopt}},
                    {1, {"item", "Small Mana Potion", 0, "", std::nullopt}}}));
  bar->iniciar_cooldown_item("Small Mana Potion");
  EXPECT_EQ(bar->cooldown_label(0)->text(), "1000");
  // Neither an empty item name nor a duration of zero may disturb what is running: slot 0 still
  // ends at its full 1000 ms.
  bar->iniciar_cooldown_item("");
  bar->iniciar_cooldown_spell("Heal", 0);
  bar->abrir_configuracao_slot(1);
  // Giving slot 1 new content ends its countdown at once, while slot 0 with the same potion goes
  // on counting.
  bar->dialog()->option("Attack Nearest")->pressed.emit();
  EXPECT_FALSE(bar->countdown_running(1));
  EXPECT_FALSE(bar->cooldown_label(1)->visible());
  // One millisecond short of the end slot 0 still runs; the next one ends it, so the end time
  // itself is no longer part of the countdown.
  Clock::advance_ms(999);
  screen->step();
  EXPECT_TRUE(bar->countdown_running(0));
  Clock::advance_ms(1);
  screen->step();
  EXPECT_FALSE(bar->countdown_running(0));
}

TEST_F(HotkeyBarTest, AnItemSlotUsesTheFirstEntryOrOnlyComplains) {
  // The sword comes first so that the slot has to search by name rather than take the first entry.
  inventory->set_items(Array{Dictionary{{"name", "Sword"}, {"slot", "weapon"}},
                             Dictionary{{"name", "Small Mana Potion"}, {"quantity", 3}}});
  std::vector<Dictionary> used;
  inventory->consumable_used.connect([&](const Dictionary& d) { used.push_back(d); });
  start(slots_file({{0, {"item", "Small Mana Potion", 0, "", std::nullopt}},
                    {1, {"item", "Small Health Potion", 0, "", std::nullopt}}}));
  button(0).pressed.emit();
  // Slot 1 names a potion the backpack does not hold, so this press must not reach
  // consumable_used.
  button(1).pressed.emit();
  ASSERT_EQ(used.size(), 1u);
  EXPECT_EQ(used[0].get("name").to_string(), "Small Mana Potion");
  // The signal carries the whole backpack entry, with the quantity as it was at the press.
  EXPECT_EQ(used[0].get("quantity").to_int(), 3);
  inventory->set_items(Array{Dictionary{{"name", "Small Mana Potion"}, {"quantity", 2}}});
  // The test emits the signal itself after replacing the items; the count on the slot then follows
  // to 2.
  inventory->inventory_changed.emit();
  EXPECT_EQ(bar->quantity_label(0)->text(), "2");
}

TEST_F(HotkeyBarTest, ActionsRunTheOwnersHandlers) {
  start(slots_file({{0, {"action", "autoloot", 0, "", std::nullopt}},
                    {1, {"action", "attack_nearest", 0, "", std::nullopt}},
                    {2, {"action", "dance", 0, "", std::nullopt}}}));
  // The third slot's action is unknown to the bar. Pressing it must run neither handler, so both
  // counters stay at one.
  for (int i = 0; i < 3; ++i)
    button(i).pressed.emit();
  EXPECT_EQ(owner.loot_calls, 1);
  EXPECT_EQ(owner.attack_calls, 1);
  EXPECT_EQ(button(0).icon(), "Icon/backpack loot.png");
  EXPECT_EQ(button(1).icon(), "Icon/target.png");
  // With no icon the button falls back to the first four letters and a line for the key, which is
  // empty here because no key is bound.
  EXPECT_EQ(button(2).text(), "danc\n");
}

TEST_F(HotkeyBarTest, ButtonsShowIconsOrShortNamesAndEmptySlotsHide) {
  // Slot 0 has a spell icon, slot 1 an item without one, and slot 2 a name made of path parts,
  // which must not turn into an icon path. Slot 3 is left empty.
  start(slots_file({{0, spell("Fire Storm", SDL_SCANCODE_F1)},
                    {1, {"item", "Ração de Viagem", SDL_SCANCODE_F2, "", std::nullopt}},
                    {2, {"item", "../../etc/passwd", 0, "", std::nullopt}}}));
  EXPECT_EQ(button(0).icon(), "Icon/Fire Storm Icon.png");
  EXPECT_EQ(button(0).text(), "");
  EXPECT_EQ(button(1).icon(), "");
  // The short name is cut by characters, not bytes: "Raçã" takes six bytes in UTF-8, and a cut
  // after four bytes would lose the last letter.
  EXPECT_EQ(button(1).text(), "Raçã\nF2");
  EXPECT_EQ(button(2).icon(), "");
  EXPECT_TRUE(button(0).visible());
  EXPECT_FALSE(button(3).visible());
  Button* toggle = dynamic_cast<Button*>(scene->find_child(SpellHotkeyBar::TOGGLE_BUTTON));
  ASSERT_NE(toggle, nullptr);
  // The toggle hides filled slots as well, dims itself to 0.55 and writes the choice to the file.
  toggle->pressed.emit();
  EXPECT_FALSE(button(0).visible());
  EXPECT_FLOAT_EQ(toggle->modulate().r, 0.55f);
  EXPECT_FALSE(saved()->hotkeys_visiveis);
}

TEST_F(HotkeyBarTest, WidthScaleClampsWhenSetAndAppliesAsStored) {
  SpellHotkeysConfig c = slots_file({{0, spell("Heal")}});
  // A stored 3.0 is applied as it is, although set_width_scale() would limit it. The same number
  // passed to the setter comes out as 2.5, and 0.5 as 1.0, so the setter's range is 1.0 to 2.5.
  c.width_scale = 3.0;
  start(c);
  const float base = HotkeyButtons::SLOT_SIZE.x;
  EXPECT_FLOAT_EQ(button(0).size().x, base * 3);
  bar->set_width_scale(3.0);
  EXPECT_DOUBLE_EQ(bar->get_width_scale(), 2.5);
  EXPECT_FLOAT_EQ(button(0).size().x, base * 2.5f);
  // The scale widens the slots only; their height stays the same.
  EXPECT_FLOAT_EQ(button(0).size().y, HotkeyButtons::SLOT_SIZE.y);
  bar->set_width_scale(0.5);
  EXPECT_DOUBLE_EQ(bar->get_width_scale(), 1.0);
  EXPECT_DOUBLE_EQ(saved()->width_scale, 1.0);
}

TEST_F(HotkeyBarTest, StoredPositionsApplyOffScreenAndTheLockIsKeptOnIt) {
  SpellHotkeysConfig c = slots_file({{0, spell("Heal")}});
  // A slot goes exactly where the file says, even off the canvas, while the lock button is pulled
  // back onto it: x 900 becomes 320 less its width, and y -30 becomes 0.
  c.slots[0].pos = Vector2{-50, 500};
  c.lock_btn_pos = Vector2{900, -30};
  start(c);
  EXPECT_EQ(button(0).position(), (Vector2{-50, 500}));
  Button* lock = dynamic_cast<Button*>(scene->find_child(SpellHotkeyBar::LOCK_BUTTON));
  EXPECT_EQ(lock->position(), (Vector2{320 - lock->size().x, 0}));
  // Brings a slot that lies off the screen back to its place at the start of the row.
  bar->reset_hotkey_positions();
  EXPECT_EQ(button(0).position(), (Vector2{HotkeyButtons::FIRST_SLOT_X, HotkeyButtons::ROW_Y}));
}

TEST_F(HotkeyBarTest, AnAbsurdStoredWidthCountsAsMissingAndDrawsSafely) {
  SpellHotkeysConfig c = slots_file({{0, spell("Fire Storm")}});
  // Such a width is not clamped to 2.5 but replaced by the default of 1.0, unlike the 3.0 of the
  // test above, which is kept.
  c.width_scale = 1e30;
  c.slots[0].pos = Vector2{1e30f, -1e30f};
  start(c);
  EXPECT_DOUBLE_EQ(bar->get_width_scale(), 1.0);
  // Nothing is compared here; the draw only has to finish with a slot at an extreme position.
  screen->draw();
}

TEST_F(HotkeyBarTest, ResetEmptiesEverySlotAndKeepsTheLayout) {
  SpellHotkeysConfig c = slots_file({{0, spell("Heal", SDL_SCANCODE_F7)}});
  c.slots[0].pos = Vector2{30, 40};
  start(c);
  // Goes further than "None" in the dialog, since the key is cleared too, but leaves the position
  // alone, which only reset_hotkey_positions() puts back.
  bar->reset_all_hotkeys();
  EXPECT_TRUE(bar->slots()[0].empty());
  EXPECT_EQ(bar->slots()[0].keycode, 0);
  EXPECT_FALSE(button(0).visible());
  EXPECT_EQ(button(0).position(), (Vector2{30, 40}));
}

TEST_F(HotkeyBarTest, TheFirstSlotOfTheArmedSpellPulsesUntilDisarmed) {
  // Both slots hold the armed spell, and only the one with the lower index may pulse.
  start(slots_file({{2, spell("Fire Storm")}, {4, spell("Fire Storm")}}));
  owner.set_armed_spell("Fire Storm");
  EXPECT_TRUE(bar->pulsing());
  screen->step_frames(12); // 0.2 s: half way to the pulse colour
  // White has a blue of 1.0, so a value under 0.9 shows that the tint is on its way; slot 4 stays
  // at full white.
  EXPECT_LT(button(2).modulate().b, 0.9f);
  EXPECT_FLOAT_EQ(button(4).modulate().b, 1.0f);
  // Another full second shows that the pulse repeats and does not stop after one swing.
  screen->step_frames(60);
  EXPECT_TRUE(bar->pulsing());
  // The fake owner toggles, so the same name given again disarms the spell. The pulse ends at
  // once, and the check after ten more frames makes sure no tint is left on the button.
  owner.set_armed_spell("Fire Storm");
  EXPECT_FALSE(bar->pulsing());
  screen->step_frames(10);
  EXPECT_FLOAT_EQ(button(2).modulate().b, 1.0f);
}

} // namespace
} // namespace kasdor
