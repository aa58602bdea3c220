// The spell hotkey bar's slot dialog: what a slot may hold (the spells of the vocation, the
// backpack's consumables, the actions), the ally's name for a spell cast on an ally, and the
// capture of the slot's key.
#include <algorithm>
#include <cstdio>

#include "client/managers/inventory_manager.hpp"
#include "client/managers/stats_manager.hpp"
#include "client/ui/hotkeys/hotkey_bar_owner.hpp"
#include "client/ui/hotkeys/hotkey_slot_dialog.hpp"
#include "client/ui/hotkeys/spell_hotkey_bar.hpp"
#include "client/ui/kit/icon_lookup.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/screen.hpp"
#include "platform/readers.hpp"
#include "shared/data/spell_data.hpp"
#include "shared/systems/spell_system.hpp"

namespace kasdor {

// The wrapper tests the bar's life token when it is called, not when it is built, so an option
// chosen after the bar's destruction does nothing.
std::function<void()> SpellHotkeyBar::guarded(std::function<void()> fn) const {
  // The dialog lives in the floor scene and may outlast the bar for a frame.
  return [life = LifetimeToken(_life), fn = std::move(fn)] {
    if (!life.expired())
      fn();
  };
}

std::string SpellHotkeyBar::spell_option_text(const std::string& spell_name,
                                              std::int64_t min_level) {
  // Only the displayed text is shortened. The option's callback captures the full spell name,
  // which is what the slot gets. A name outside this table is shown unchanged.
  static constexpr std::pair<const char*, const char*> SHORT[] = {
      {"Ultimate Fire Explosion", "Ult. Fire Explosion"},
      {"Ultimate Energy Explosion", "Ult. Energy Explosion"},
      {"Ultimate Earth Explosion", "Ult. Earth Explosion"},
      {"Ultimate Ice Explosion", "Ult. Ice Explosion"}};
  std::string text = spell_name;
  for (const auto& [from, to] : SHORT)
    if (spell_name == from)
      text = to;
  return text + " (Lv " + std::to_string(min_level) + ")";
}

// While the ally prompt is up the dialog still exists underneath, but this reports null. Code that
// must know whether the dialog node exists tests live(_dialogo) instead.
HotkeySlotDialog* SpellHotkeyBar::dialog() const {
  if (live(_prompt))
    return nullptr;
  return dynamic_cast<HotkeySlotDialog*>(live(_dialogo));
}

HotkeyAllyPrompt* SpellHotkeyBar::ally_prompt() const {
  return dynamic_cast<HotkeyAllyPrompt*>(live(_prompt));
}

void SpellHotkeyBar::abrir_configuracao_slot(int i) {
  // Testing _dialogo directly also refuses a second dialog while the ally prompt covers the first,
  // a case in which dialog() would return null.
  if (i < 0 || i >= NUM_SLOTS || live(_dialogo) || !screen())
    return;
  std::vector<HotkeySlotDialog::Entry> entries;
  IconLookup icons = IconLookup::of(screen());
  StatsManager* stats = _owner.stats();

  entries.push_back({"Spells:", true, {}, {}, {}});
  for (const std::string& spell_name : SpellSystem::instance().get_all_spell_names()) {
    std::shared_ptr<const SpellData> spell = SpellSystem::instance().get_spell(spell_name);
    // Without a stats manager no spell is filtered by vocation, and the level tint below is
    // skipped as well.
    if (!spell || (stats && !spell->can_be_used_by(stats->current_vocation())))
      continue;
    HotkeySlotDialog::Entry e;
    e.text = spell_option_text(spell_name, spell->min_level);
    e.icon = icons.spell_icon(spell_name);
    // The tint only marks a spell above the player's level. Its option keeps its callback and can
    // still be chosen.
    if (stats && stats->level() < spell->min_level)
      e.tint = LOCKED_OUT_TINT;
    const bool ally = spell->placement == SpellData::Placement::ALLY_TARGET;
    // The callback runs long after this loop, so it captures copies of the index and name. A spell
    // cast on an ally needs a target name first and goes through the prompt; other spells are
    // stored at once with an empty target.
    e.on_choose = guarded([this, i, spell_name, ally] {
      if (ally)
        open_ally_prompt(i, spell_name);
      else
        set_slot(i, "spell", spell_name, "");
    });
    entries.push_back(std::move(e));
  }

  if (InventoryManager* inv = _owner.inventory()) {
    std::vector<std::string> names;
    for (const Variant& v : inv->items()) {
      // Entries with a "slot" key are left out. The rest are listed once per name in order of
      // first appearance: items A, B, A give two rows, A and B.
      if (!v.is_dictionary() || v.as_dictionary().has("slot"))
        continue;
      std::string n = readers::read_string(v.as_dictionary(), "name");
      if (std::find(names.begin(), names.end(), n) == names.end())
        names.push_back(n);
    }
    if (!names.empty()) {
      entries.push_back({"Potions:", true, {}, {}, {}});
      for (const std::string& n : names) {
        // snprintf cuts a text that would overflow the buffer. The callback holds the name itself,
        // so a cut row still stores the whole name.
        char text[300];
        std::snprintf(text, sizeof text, "%s (x%lld)", n.c_str(),
                      static_cast<long long>(inv->get_item_count(n)));
        entries.push_back({text, false, icons.item_icon(n), {}, guarded([this, i, n] {
                             set_slot(i, "item", n, "");
                           })});
      }
    }
  }

  entries.push_back({"Actions:", true, {}, {}, {}});
  for (const Action& a : ACOES_DISPONIVEIS) {
    std::string id = a.id;
    entries.push_back({a.label, false, icons.action_icon(id), {}, guarded([this, i, id] {
                         set_slot(i, "action", id, "");
                       })});
  }
  entries.push_back({"None", false, {}, {}, guarded([this, i] { set_slot(i, "", "", ""); })});
  const std::int64_t key = _slots[static_cast<std::size_t>(i)].keycode;
  // start_key_capture finds this row by counting back from the end, so it must stay directly above
  // "Close".
  entries.push_back({"Key: " + (key != 0 ? key_text(key) : std::string("none")),
                     false,
                     {},
                     {},
                     guarded([this, i] { start_key_capture(i); })});
  entries.push_back({"Close", false, {}, {}, guarded([this] { close_dialog(); })});

  // Slots count from 0 in the code and from 1 in the title: index 0 is shown as "Atalho 1".
  auto d = std::make_shared<HotkeySlotDialog>(canvas(), "Atalho " + std::to_string(i + 1),
                                              std::move(entries));
  Node* parent = screen()->current_scene() ? screen()->current_scene() : &screen()->root();
  parent->add_child(d);
  // The bar keeps only a weak reference, so a dialog that goes away with its scene reads as closed
  // and does not block the next one.
  _dialogo = d;
  // Escape closes it like any window; while a key is awaited, the capture takes Escape first.
  _owner.add_window(d->panel(), guarded([this] { close_dialog(); }));
}

void SpellHotkeyBar::start_key_capture(int i) {
  // This index arms the capture: unhandled_input gives the next key to this slot, saves and closes
  // the dialog. The text change below is only feedback and is skipped when dialog() is null.
  _slot_aguardando_tecla = i;
  if (HotkeySlotDialog* d = dialog())
    if (!d->options().empty()) {
      // The key option sits second to last, above "Close".
      const auto& opts = d->options();
      // The sizes are unsigned, so with fewer than two options the subtraction would wrap to a
      // huge index.
      if (opts.size() >= 2)
        opts[opts.size() - 2]->set_text("Press a key... (ESC cancels)");
    }
}

void SpellHotkeyBar::close_dialog() {
  if (Node* p = live(_prompt))
    p->queue_free();
  // Dropping the reference here makes ally_prompt() report null at once, whenever the queued node
  // is really destroyed. The same holds for the dialog below.
  _prompt.reset();
  if (Node* d = live(_dialogo))
    d->queue_free();
  _dialogo.reset();
  // Closing the dialog, in any way, ends a key capture, so no later key binds a slot unseen.
  _slot_aguardando_tecla = -1;
}

void SpellHotkeyBar::open_ally_prompt(int i, const std::string& spell_name) {
  if (!screen() || live(_prompt))
    return;
  // The prompt receives the slot's current target name. The slot itself changes only when the
  // callback delivers a name.
  auto p = std::make_shared<HotkeyAllyPrompt>(canvas(), spell_name,
                                              _slots[static_cast<std::size_t>(i)].target_name,
                                              [this, i, spell_name](const std::string& name) {
                                                if (Node* prompt = live(_prompt))
                                                  prompt->queue_free();
                                                // The prompt is forgotten before the slot is set, so
                                                // set_slot already runs with no prompt in the way of
                                                // dialog().
                                                _prompt.reset();
                                                set_slot(i, "spell", spell_name, name);
                                              });
  Node* parent = screen()->current_scene() ? screen()->current_scene() : &screen()->root();
  parent->add_child(p);
  _prompt = p;
}

} // namespace kasdor
