#pragma once

#include <cstdint>
#include <string>

#include "engine/node.hpp"
#include "engine/signal.hpp"

namespace kasdor {

// The gold and experience gained in this play session, with their hourly figures (a child of
// the player scene). Counts from the moment the node is made; nothing is saved.
class GoldWallet : public Node {
public:
  GoldWallet();

  void gain_gold(std::int64_t amount);
  // Nothing for 0 or less.
  void gain_xp_progress(double amount);

  std::int64_t session_gold() const { return _gold; }
  double session_xp() const { return _xp; }
  // Per hour of the time since the session began (at least a minute).
  double gold_per_hour() const;
  double xp_per_hour() const;
  // Restarts the session's count.
  void reset();

  // The value rounded; below 1000 in absolute value the plain number, else thousands with one
  // decimal without a trailing ".0", then "k".
  static std::string format_k(double value);

  // The figures changed (the wallet's view redraws).
  Signal<> figures_changed;

private:
  double hours_elapsed() const;

  std::int64_t _gold = 0;
  double _xp = 0.0;
  std::int64_t _started_ms = 0;
};

} // namespace kasdor
