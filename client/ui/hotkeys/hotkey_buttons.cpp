/*
 * Adds the hotkey buttons to the HUD and draws their faces. `build` works out the positions and
 * creates the buttons under names that other hotkey code looks up, so it has to run before
 * `HotkeyManager::start`. At draw time a button shows its icon if the texture is available, and
 * otherwise its text split at line breaks.
 */
#include "client/ui/hotkeys/hotkey_buttons.hpp"

#include <vector>

#include "client/ui/hotkeys/hotkey_manager.hpp"
#include "client/ui/hotkeys/spell_hotkey_bar.hpp"
#include "client/ui/kit/button_theme_utils.hpp"
#include "client/ui/kit/icon_lookup.hpp"
#include "engine/label.hpp"
#include "engine/painter.hpp"
#include "engine/screen.hpp"
#include "engine/texture_cache.hpp"

namespace kasdor {

namespace {

constexpr int FONT = 6;

// Returns null when the name is already taken, so the callers' tooltips, icons and labels go to
// new buttons and leave an existing one as it was.
template <typename T = HotkeySlotButton>
Button* add_button(Node& scene, Layer& hud, const char* name, const char* text, Rect2 at) {
  if (scene.find_child(name, true))
    return nullptr;
  auto b = std::make_shared<T>(text, name);
  ButtonThemeUtils::apply_to(*b, FONT);
  b->set_rect(at);
  Button* raw = b.get();
  hud.add_child(b);
  return raw;
}

} // namespace

void HotkeySlotButton::draw(Painter& p) {
  StyleBox box = style(draw_state());
  const Rect2 r{0, 0, size().x, size().y};
  box.draw(p, r);
  // An icon replaces the text altogether. If its texture can't be had, drawing falls through to
  // the text, so the button doesn't end up blank.
  if (!icon().empty() && screen()) {
    if (const Texture* t = screen()->textures().get(icon())) {
      p.texture(*t, {}, r);
      return;
    }
  }
  TextStyle s = text_style();
  Fonts& f = p.fonts();
  // Starts with one empty line, so `lines.back()` is valid from the first character on. A trailing
  // break counts: "MP\n" gives "MP" and an empty second line, which selects the name-over-key
  // layout below.
  std::vector<std::string> lines(1);
  for (char c : text()) {
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back() += c;
  }
  const float lh = f.line_height(s);
  const Rect2 c = box.content_rect(r);
  if (lines.size() == 2) {
    // Name on top, key in the bottom-left corner: the bottom-right one is the item count's.
    p.text({c.x + (c.w - f.measure(s, lines[0]).x) / 2, c.y}, s, lines[0], font_color());
    p.text({c.x, c.y + c.h - lh}, s, lines[1], font_color());
    return;
  }
  // Centres the block of lines: two spare pixels of height put one above and one below. A block
  // taller than the content starts above it by half the excess.
  float y = c.y + (c.h - lh * static_cast<float>(lines.size())) / 2;
  for (const std::string& line : lines) {
    const float w = f.measure(s, line).x;
    p.text({c.x + (c.w - w) / 2, y}, s, line, font_color());
    y += lh;
  }
}

void HotkeyButtons::build(Node& scene, Layer& hud) {
  for (int i = 0; i < SpellHotkeyBar::NUM_SLOTS; ++i) {
    // Slot 4 starts at 69 + 72 = 141 and slot 5 at 69 + 90 + 6 = 165, a step of 24 instead of 18
    // that parts the two halves.
    float x = FIRST_SLOT_X + SLOT_STEP * static_cast<float>(i) + (i >= 5 ? HALF_GAP : 0);
    add_button(scene, hud, SpellHotkeyBar::SLOT_NAMES[i], "", {x, ROW_Y, SLOT_SIZE.x, SLOT_SIZE.y});
  }
  // At the row's right end: the folded chat icon owns the bottom-left corner.
  const float row_end = FIRST_SLOT_X + SLOT_STEP * SpellHotkeyBar::NUM_SLOTS + HALF_GAP;
  // With ten slots the row ends at 69 + 180 + 6 = 255, so the lock button starts there and the
  // toggle at 273, still within the canvas width of 320.
  add_button(scene, hud, SpellHotkeyBar::LOCK_BUTTON, "Lock",
             {row_end, ROW_Y, SLOT_SIZE.x, SLOT_SIZE.y});
  if (Button* t = add_button(scene, hud, SpellHotkeyBar::TOGGLE_BUTTON, "Bar",
                             {row_end + SLOT_STEP, ROW_Y + 4, SLOT_SIZE.x, 12}))
    t->set_tooltip_text("Show or hide the spell bar");

  // 160 - 16 - 2 = 142: the second row ends at 158, two pixels above the slots.
  const float y = ROW_Y - SLOT_SIZE.y - 2;
  if (Button* mana = add_button(scene, hud, HotkeyManager::MANA_BUTTON, "MP\n",
                                {262, y, SLOT_SIZE.x, SLOT_SIZE.y})) {
    mana->set_tooltip_text("Mana potion");
    // The label covers the whole button and sets its text in the bottom-right corner.
    // `HotkeyManager` finds it by this name to write the count.
    auto& count = mana->add<Label>("x0", HotkeyManager::POTION_COUNT_LABEL);
    count.set_anchors(0, 0, 1, 1);
    count.set_offsets(0, 0, -1, 0);
    count.set_h_align(HAlign::RIGHT);
    count.set_v_align(VAlign::BOTTOM);
    count.set_font_size(4);
    count.set_outline(2, {0, 0, 0, 1});
    // Lying over the button, the label would otherwise take the clicks meant for it.
    count.set_mouse_filter(Control::MouseFilter::IGNORE);
  }
  if (Button* exori = add_button(scene, hud, HotkeyManager::EXORI_BUTTON, "BS",
                                 {280, y, SLOT_SIZE.x, SLOT_SIZE.y})) {
    exori->set_tooltip_text("Blade Storm");
    // Without an icon for the spell the button keeps its "BS" text.
    if (std::string icon = IconLookup::of(hud.screen()).spell_icon("Blade Storm"); !icon.empty())
      exori->set_icon(icon);
  }
  if (Button* bag =
          add_button(scene, hud, "InventoryButton", "Bag", {298, y, SLOT_SIZE.x, SLOT_SIZE.y}))
    bag->set_tooltip_text("Backpack and equipment");
}

} // namespace kasdor
