/*
 * Adds up the gold and experience of a session and turns them into hourly rates for two HUD
 * labels. Each gain changes a total, redraws the labels and then emits its signals, so listeners
 * read figures that already include it. The timer redraws between gains because the rates fall as
 * time passes.
 */
#include "client/managers/gold_wallet.hpp"

#include <algorithm>
#include <cmath>

#include "engine/label.hpp"
#include "engine/timer.hpp"
#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "shared/config/whole_numbers.hpp"

namespace kasdor {

namespace {
constexpr double MS_PER_HOUR = 3600.0 * 1000.0;
} // namespace

GoldWallet::GoldWallet() : Node("GoldWallet"), _started_ms(Clock::now_ms()) {
  _timer = &add<Timer>(REFRESH_SEC, false, "RefreshTimer");
  _timer->timeout.connect(lifetime(), [this] { update_ui(); });
}

void GoldWallet::on_ready() {
  // Starts the clock again, so time between construction and entering the scene does not lower the
  // rates.
  _started_ms = Clock::now_ms();
  _timer->start();
  update_ui();
}

void GoldWallet::gain_gold(std::int64_t amount) {
  _gold = whole_numbers::add(_gold, amount);
  Log::info("Você recolheu " + std::to_string(amount) +
            " de gold! Total no bolso: " + std::to_string(_gold));
  update_ui();
  gold_changed.emit(_gold);
  figures_changed.emit();
}

void GoldWallet::gain_xp_progress(double amount) {
  // The negated test also turns away NaN, and one infinite amount would spoil the total for the
  // rest of the session.
  if (!(amount > 0) || !std::isfinite(amount))
    return;
  _xp += amount;
  update_ui();
  figures_changed.emit();
}

double GoldWallet::hours_elapsed() const {
  // With 500 gold after 200 ms the divisor is 1000 ms, which gives 1800000 per hour, shown as
  // "1800k/h".
  const std::int64_t elapsed = std::max(MIN_ELAPSED_MS, Clock::now_ms() - _started_ms);
  return static_cast<double>(elapsed) / MS_PER_HOUR;
}

double GoldWallet::gold_per_hour() const { return static_cast<double>(_gold) / hours_elapsed(); }

double GoldWallet::xp_per_hour() const { return _xp / hours_elapsed(); }

Label* GoldWallet::line(const char* name) const {
  // Looked up at every write instead of kept, so no pointer to a removed label is left behind.
  Node* scene = parent();
  return scene ? scene->get_node_as<Label>(std::string("CanvasLayer/") + name) : nullptr;
}

void GoldWallet::update_ui() {
  if (Label* gold = line("GoldLabel"))
    gold->set_text(format_k(gold_per_hour()) + "/h");
  if (Label* xp = line("XPLabel"))
    xp->set_text(format_k(xp_per_hour()) + "/h");
}

std::string GoldWallet::format_k(double value) {
  const std::int64_t n = whole_numbers::round_half_away(value);
  // The magnitude unsigned, so the most negative number has one too.
  const std::uint64_t magnitude =
      n < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  if (magnitude < 1000)
    return std::to_string(n);
  // Tenths of a thousand, the half rounded away from zero; done in integers so that 1250 gives
  // 1.3 and not what the binary fraction of 1.25 would round to.
  const std::uint64_t tenths = magnitude / 100 + (magnitude % 100 >= 50 ? 1 : 0);
  std::string text = (n < 0 ? "-" : "") + std::to_string(tenths / 10);
  if (tenths % 10 != 0)
    text += "." + std::to_string(tenths % 10);
  return text + "k";
}

} // namespace kasdor
