#pragma once

#include <cstdint>

#include "platform/variant.hpp"

namespace kasdor {

class HuntHelperSystem {
public:
  // The HuntHelperRecord of a character that never bought or configured the hunt helper.
  static Dictionary default_config();
  // The record's "expires_at" (0 when absent) lies after now (whole Unix seconds).
  static bool is_active(const Dictionary& record, std::int64_t now);
  // {expires_at, seconds_left (never below 0), is_active, config: the record}.
  static Dictionary build_state_payload(const Dictionary& record, std::int64_t now);
};

} // namespace kasdor
