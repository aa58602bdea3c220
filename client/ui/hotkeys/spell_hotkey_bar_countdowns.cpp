// The spell hotkey bar's countdowns: after a successful cast or use, every slot of that spell or
// item counts the milliseconds down on the frame clock.
#include <cmath>

#include "client/ui/hotkeys/spell_hotkey_bar.hpp"
#include "engine/label.hpp"
#include "platform/clock.hpp"

namespace kasdor {

namespace {
constexpr const char* COOLDOWN_LABEL = "CooldownLabel";
}

// Null when the slot has no button, or when no label of that name has been laid on it yet. The
// index is not checked here, so callers must pass one from 0 to NUM_SLOTS - 1.
Label* SpellHotkeyBar::cooldown_label(int i) const {
  Button* b = _slots[static_cast<std::size_t>(i)].button();
  return b ? dynamic_cast<Label*>(b->find_child(COOLDOWN_LABEL, false)) : nullptr;
}

void SpellHotkeyBar::end_countdown(int i) {
  _cooldowns_ativos.erase(i);
  if (Label* l = cooldown_label(i))
    l->hide();
}

void SpellHotkeyBar::start_countdown(const std::string& type, const std::string& name,
                                     double seconds) {
  // Written as a negated comparison so that NaN is refused too. An infinite duration stops here as
  // well, before the cast to an integer below.
  if (name.empty() || !(seconds > 0) || !std::isfinite(seconds))
    return;
  const auto ms = static_cast<std::int64_t>(seconds * 1000.0);
  const std::int64_t end = Clock::now_ms() + ms;
  for (int i = 0; i < NUM_SLOTS; ++i) {
    const HotkeySlot& s = _slots[static_cast<std::size_t>(i)];
    if (s.type != type || s.name != name)
      continue;
    // The stored value is an end time, so a new start replaces a running countdown instead of
    // adding to it. Slots with the same content share one end time and run out together.
    _cooldowns_ativos[i] = end;
    if (Button* b = s.button()) {
      Label& l = overlay_label(*b, COOLDOWN_LABEL);
      l.set_h_align(HAlign::CENTER);
      l.set_v_align(VAlign::CENTER);
      l.set_font_size(6);
      l.set_font_color(WHITE);
      l.set_outline(3, BLACK);
      l.set_text(std::to_string(ms));
      l.show();
    }
  }
  if (!_cooldowns_ativos.empty())
    _processing = true;
}

void SpellHotkeyBar::iniciar_cooldown_spell(const std::string& spell_name, double duracao_seg) {
  start_countdown("spell", spell_name, duracao_seg);
}

void SpellHotkeyBar::iniciar_cooldown_item(const std::string& item_name) {
  start_countdown("item", item_name, POTION_COOLDOWN_SEC);
}

void SpellHotkeyBar::process(double) {
  if (!_processing)
    return;
  if (_cooldowns_ativos.empty()) {
    _processing = false;
    return;
  }
  const std::int64_t now = Clock::now_ms();
  // Erasing hands back the next entry, so the iterator moves forward by hand only for slots still
  // counting.
  for (auto it = _cooldowns_ativos.begin(); it != _cooldowns_ativos.end();) {
    const int i = it->first;
    // With an end of 5000 and a clock of 4250, 0.75 s are left and the label reads "750".
    const double left = static_cast<double>(it->second - now) / 1000.0;
    if (left <= 0) {
      it = _cooldowns_ativos.erase(it);
      if (Label* l = cooldown_label(i))
        l->hide();
      continue;
    }
    if (Label* l = cooldown_label(i))
      l->set_text(std::to_string(std::llround(left * 1000.0)));
    ++it;
  }
}

} // namespace kasdor
