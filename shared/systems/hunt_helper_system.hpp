#pragma once

#include "platform/variant.hpp"

namespace kasdor {

class HuntHelperSystem {
 public:
  // The HuntHelperRecord of a character that never bought or configured the hunt helper.
  static Dictionary default_config();
};

}  // namespace kasdor
