/*
 * Builds handler replies through one helper, so the flag key and its value are the main difference
 * between the two reply classes. Both `refuse` methods turn their reason into a string that
 * outlives the call to `make`.
 */
#include "shared/events/request_result.hpp"

#include <string>
#include <utility>

namespace kasdor {

namespace {
Dictionary make(std::string_view flag, bool value, const std::string* reason, Dictionary fields) {
  Dictionary out{{std::string(flag), value}};
  // A null pointer leaves the key out altogether, which is how `RequestResult::ok` answers without
  // a `reason`.
  if (reason)
    out.set("reason", *reason);
  for (std::size_t i = 0; i < fields.size(); ++i)
    out.set(fields.key_at(i), std::move(fields.value_at(i)));
  return out;
}
} // namespace

Dictionary RequestResult::ok(Dictionary fields) {
  return make("ok", true, nullptr, std::move(fields));
}

Dictionary RequestResult::refuse(std::string_view reason, Dictionary fields) {
  const std::string code(reason);
  return make("ok", false, &code, std::move(fields));
}

Dictionary SuccessResult::ok(Dictionary fields) {
  const std::string empty;
  return make("success", true, fields.has("reason") ? nullptr : &empty, std::move(fields));
}

Dictionary SuccessResult::refuse(std::string_view reason, Dictionary fields) {
  const std::string code(reason);
  return make("success", false, &code, std::move(fields));
}

} // namespace kasdor
