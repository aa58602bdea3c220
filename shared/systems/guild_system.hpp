#pragma once

#include <cstdint>

#include "platform/variant.hpp"

namespace kasdor {

class GuildSystem {
 public:
  // The GuildEntry with that id; empty for id 0 or none. Until the guild rules are built no
  // guild is ever found.
  static Dictionary find_guild(const Dictionary& state, std::int64_t guild_id);
};

}  // namespace kasdor
