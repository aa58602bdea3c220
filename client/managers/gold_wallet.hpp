#pragma once

#include <cstdint>
#include <string>

#include "engine/node.hpp"
#include "engine/signal.hpp"

namespace kasdor {

class Label;
class Timer;

// The gold and experience gained in this play session, with their hourly figures (a child of
// the player scene). Counts from the moment the node enters the scene; nothing is saved. It
// writes the two rate lines `GoldLabel` and `XPLabel` of the scene's HUD layer (`CanvasLayer`)
// every 5 seconds and after every gain; a line that is missing is skipped.
class GoldWallet : public Node {
public:
  static constexpr double REFRESH_SEC = 5.0;
  // The first second counts as a whole second, so the first pickup gives no infinite figure.
  static constexpr std::int64_t MIN_ELAPSED_MS = 1000;

  GoldWallet();

  // Gold from a ground bag (a pickup of the player's own, a party member's loot, the hunt
  // helper's automatic loot).
  void gain_gold(std::int64_t amount);
  // Experience of the player's own kill; nothing for 0 or less (or not a number).
  void gain_xp_progress(double amount);
  // Writes both lines.
  void update_ui();

  std::int64_t session_gold() const { return _gold; }
  double session_xp() const { return _xp; }
  std::int64_t session_start_msec() const { return _started_ms; }
  // Per hour of the time since the session began (at least a second).
  double gold_per_hour() const;
  double xp_per_hour() const;

  // The value rounded to a whole number (halves away from zero); below 1000 in magnitude that
  // number, else thousands with one decimal (tenths rounded halves away from zero) without a
  // trailing ".0", then "k". "-1.5k", "999", "12.3k", "1000k".
  static std::string format_k(double value);

  // The new session total, after every gain_gold.
  Signal<std::int64_t> gold_changed;
  // After every gain (the figures changed).
  Signal<> figures_changed;

protected:
  void on_ready() override;

private:
  double hours_elapsed() const;
  Label* line(const char* name) const;

  std::int64_t _gold = 0;
  double _xp = 0.0;
  std::int64_t _started_ms = 0;
  Timer* _timer = nullptr;
};

} // namespace kasdor
