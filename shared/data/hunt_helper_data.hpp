#pragma once

#include "platform/variant.hpp"

namespace kasdor {

// The hunt helper's record (HuntHelperRecord, a character's `hunt_helper`) as every new
// character starts it. Its rules are in HuntHelperSystem.
class HuntHelperData {
public:
  // The record of a character that never bought or configured the hunt helper.
  static Dictionary default_config();
};

} // namespace kasdor
