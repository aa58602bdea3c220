#pragma once

#include <string_view>

#include "platform/variant.hpp"

namespace kasdor {

// The reply a request handler returns. `ok` is the flag first, then a `reason` code on failure,
// then the handler's own keys in the order given. Most handlers answer this shape.
class RequestResult {
public:
  static Dictionary ok(Dictionary fields = {});
  static Dictionary refuse(std::string_view reason, Dictionary fields = {});
};

// The same reply with `success` in place of `ok`, answered by the depot, market, NPC and quest
// handlers; a success carries an empty `reason` unless `fields` gives one.
class SuccessResult {
public:
  static Dictionary ok(Dictionary fields = {});
  static Dictionary refuse(std::string_view reason, Dictionary fields = {});
};

} // namespace kasdor
