/*
 * Removes expired token records in small batches, with a key list and a cursor that survive
 * between calls.
 */
#include "server/services/token_sweep.hpp"

#include <algorithm>

#include "platform/clock.hpp"
#include "server/services/database_service.hpp"
#include "server/services/token_service.hpp"

namespace kasdor {

int TokenSweep::step(std::int64_t now_ms) {
  if (remaining() == 0) {
    if (now_ms < _next_pass_ms)
      return 0;
    _keys = DatabaseService::list_keys(TokenService::SESSIONS_TABLE);
    _next = 0;
    // The interval runs from the listing. A pass over 70 keys takes three steps: 32, 32, then 6.
    _next_pass_ms = now_ms + INTERVAL_MS;
  }
  const double now_unix = Clock::unix_seconds();
  const std::size_t end = std::min(_keys.size(), _next + RECORDS_PER_STEP);
  int removed = 0;
  for (; _next < end; ++_next)
    removed += TokenService::sweep_record(_keys[_next], now_unix) ? 1 : 0;
  if (remaining() == 0) {
    _keys.clear();
    _next = 0;
  }
  return removed;
}

} // namespace kasdor
