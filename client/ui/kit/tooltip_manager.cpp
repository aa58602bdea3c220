/*
 * Shows a delayed tooltip for the item slot under the pointer. bind_slot ties a slot's signals to
 * the entry and exit handlers; an entry cancels the pending timer, watches the new slot and
 * schedules show_tooltip, which builds a layer beside this node, under the same parent. The tree
 * owns that layer and this node holds it only weakly, so it is looked up through current_tooltip
 * before use.
 */
#include "client/ui/kit/tooltip_manager.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/fonts.hpp"
#include "engine/panel.hpp"
#include "engine/rich_text.hpp"
#include "engine/tooltip_placement.hpp"
#include "engine/visual.hpp"
#include "platform/readers.hpp"

namespace kasdor {

namespace {

constexpr float MIN_TEXT_WIDTH = 80;
constexpr int FONT_SIZE = 8;

// A whole number prints without a fraction ("12"); others with what they need ("1.5").
std::string number_text(const Variant& v) {
  if (v.is_int())
    return std::to_string(v.as_int());
  if (v.is_real()) {
    const double d = v.as_real();
    if (!std::isfinite(d))
      return "?";
    // Below 1e15 the cast is in range and exact. Larger whole values fall through to "%g", so 1e15
    // itself prints as "1e+15".
    if (d == std::floor(d) && std::fabs(d) < 1e15)
      return std::to_string(static_cast<long long>(d));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
  }
  // A value that is no number is escaped like the name, so it cannot open a tag.
  return RichText::escape(v.to_string());
}

std::vector<std::string> split_lines(const std::string& text) {
  // Starts with one empty line, so out.back() is valid from the first character and an empty text
  // still gives one line.
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == '\n')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

} // namespace

TooltipManager::TooltipManager() : Node("TooltipManager") {}

TooltipManager::~TooltipManager() {
  // The timer belongs to the screen and the layer to the parent, so neither would go away with
  // this node by itself.
  stop_timer();
  hide_tooltip();
}

std::string TooltipManager::tooltip_markup(const Dictionary& item) {
  struct Row {
    const char* key;
    const char* label;
    const char* color;
  };
  // Light blue, orange and light green.
  static constexpr Row ROWS[] = {{"attack", "Attack: +", "#add8e6"},
                                 {"defense", "Defense: +", "orange"},
                                 {"armor", "Armor: +", "orange"},
                                 {"speed_bonus", "Speed: +", "#90ee90"},
                                 {"capacity_bonus", "Capacity: +", "#90ee90"}};
  // The name comes from the server: escaped, so it can never open a tag.
  std::string text = "[b]" + RichText::escape(readers::read_string(item, "name")) + "[/b]";
  for (const Row& r : ROWS) {
    // A missing key gives no line, but a key present with 0 does: "Speed: +0".
    const Variant* v = item.find(r.key);
    if (!v)
      continue;
    text += "\n[color=" + std::string(r.color) + "]" + r.label + number_text(*v) + "[/color]";
  }
  return text;
}

Layer* TooltipManager::current_tooltip() const {
  // The lock can succeed on a layer that is already freed or waiting for deletion, so both states
  // count as no tooltip. The static cast holds because _current is only ever given a Layer.
  auto n = _current.lock();
  return n && !n->is_freed() && !n->is_queued_for_deletion() ? static_cast<Layer*>(n.get())
                                                             : nullptr;
}

void TooltipManager::stop_timer() {
  if (_timer && screen())
    screen()->cancel_timer(*_timer);
  _timer.reset();
}

void TooltipManager::watch(Control* slot) {
  _slot_watch = std::make_shared<const int>(0);
  _slot.reset();
  if (!slot)
    return;
  _slot = slot->shared();
  LifetimeToken token = _slot_watch;
  auto gone = [this] {
    stop_timer();
    hide_tooltip();
  };
  slot->visibility_changed.connect(token, [this, gone] {
    // The signal does not say which way visibility went, so it is read again here, parents
    // included. A slot that can no longer be locked counts as hidden.
    auto s = _slot.lock();
    if (auto* v = dynamic_cast<Visual*>(s.get()); !v || !v->is_visible_in_tree())
      gone();
  });
  slot->tree_exiting.connect(token, gone);
}

void TooltipManager::on_slot_mouse_entered(const std::optional<Dictionary>& item_data,
                                           Control* slot) {
  stop_timer();
  watch(slot);
  // An empty slot is watched but starts no timer.
  if (!item_data || item_data->empty() || !screen())
    return;
  Dictionary item = *item_data;
  _timer = screen()->after(DELAY_SEC, _life, [this, item] {
    // The timer has fired, so its id is dropped first; timer_pending is then false and stop_timer
    // has nothing to cancel.
    _timer.reset();
    show_tooltip(item);
  });
}

void TooltipManager::on_slot_mouse_exited() {
  stop_timer();
  // Dropping the token ends the watch, so the slot hiding later has no effect here.
  _slot_watch.reset();
  _slot.reset();
  hide_tooltip();
}

void TooltipManager::bind_slot(Control& slot, std::optional<Dictionary> item_data) {
  Control* s = &slot;
  slot.mouse_entered.connect(
      _life, [this, s, item = std::move(item_data)] { on_slot_mouse_entered(item, s); });
  slot.mouse_exited.connect(_life, [this] { on_slot_mouse_exited(); });
}

void TooltipManager::hide_tooltip() {
  if (Layer* l = current_tooltip())
    l->queue_free();
  _current.reset();
}

void TooltipManager::show_tooltip(const Dictionary& item) {
  // Runs before the checks below, so at most one tooltip is current even when no new one can be
  // shown.
  hide_tooltip();
  Node* owner = parent();
  if (!owner || !screen())
    return;
  auto layer = std::make_shared<Layer>(LAYER, "ItemTooltip");
  auto& panel = layer->add<PanelBox>("TooltipPanel");
  StyleBox box;
  box.bg = BACKGROUND;
  box.border = GOLD;
  box.border_left = 1;
  box.margin_left = box.margin_right = 4;
  box.margin_top = box.margin_bottom = 2;
  panel.set_style(box);
  // The panel and its text ignore the mouse; otherwise they could take the pointer from the slot,
  // whose exit would remove the tooltip.
  panel.set_mouse_filter(Control::MouseFilter::IGNORE);
  auto& text = panel.add<RichText>("TooltipText");
  text.set_font_size(FONT_SIZE);
  text.set_fit_content(true);
  text.set_mouse_filter(Control::MouseFilter::IGNORE);
  text.append_markup(tooltip_markup(item));
  // At least 80 wide, wider for a longer line, so no line wraps.
  float width = MIN_TEXT_WIDTH;
  TextStyle style;
  style.size = FONT_SIZE;
  // Measured on the plain text, so markup tags add no width.
  const std::vector<std::string> lines = split_lines(text.plain_text());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    style.bold = i == 0; // the name
    // A line measuring 95 makes the width 96, while one of 60 leaves it at 80.
    width = std::max(width, screen()->fonts().measure(style, lines[i]).x + 1);
  }
  text.set_custom_minimum_size({width, 0});
  owner->add_child(layer);
  // Above the pointer and clear of the slot it explains, inside the screen.
  Rect2 slot_rect;
  // Without a watched slot the rectangle keeps its default value.
  if (auto* slot = dynamic_cast<Control*>(_slot.lock().get()))
    slot_rect = slot->global_rect();
  const Rect2 at = TooltipPlacement::place(panel.minimum_size(), screen()->pointer_position(),
                                           slot_rect, screen()->canvas_size());
  panel.set_position({at.x, at.y});
  _current = layer;
}

} // namespace kasdor
