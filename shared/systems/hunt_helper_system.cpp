/*
 * Reduces a client's hunt helper settings to a fixed set of keys and works out when the helper
 * runs out. sanitize_config builds its result from nothing, passing each switch through
 * truth_value and each percentage through sanitize_percent, so no sent value is stored with an
 * unexpected type or range. The time methods share one rule, that the helper runs while
 * "expires_at" lies after now, and build_state_payload joins their answers with the record. No
 * state is kept here; callers pass in the record and the clock.
 */
#include "shared/systems/hunt_helper_system.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/readers.hpp"
#include "platform/text.hpp"
#include "shared/config/whole_numbers.hpp"

namespace kasdor {

namespace {

// Other clients send switches as 0 and 1; a number is true when it is not zero. Anything else
// that is no boolean (missing included) is false.
bool truth_value(const Dictionary& d, std::string_view key) {
  const Variant& v = d.get(key);
  if (v.is_bool())
    return v.as_bool();
  if (v.is_int())
    return v.as_int() != 0;
  // NaN compares unequal to zero, so without the second test it would count as true.
  if (v.is_real())
    return v.as_real() != 0.0 && !std::isnan(v.as_real());
  return false;
}

// A section of the client's settings; anything but a dictionary counts as empty.
Dictionary clean_section(const Dictionary& config, std::string_view section,
                         std::string_view percent_key, std::int64_t default_percent) {
  const Dictionary& sent = readers::read_dictionary(config, section);
  Dictionary out{{"enabled", truth_value(sent, "enabled")}};
  // A null pointer means the key was not sent; the empty Variant used in its place matches no
  // branch of sanitize_percent and so yields default_percent.
  const Variant* percent = sent.find(percent_key);
  out.set(percent_key,
          HuntHelperSystem::sanitize_percent(percent ? *percent : Variant{}, default_percent));
  return out;
}

} // namespace

// The end second itself no longer counts: with "expires_at" equal to now this is false, in step
// with seconds_left giving 0.
bool HuntHelperSystem::is_active(const Dictionary& record, std::int64_t now) {
  return readers::read_int(record, "expires_at", 0) > now;
}

std::int64_t HuntHelperSystem::seconds_left(const Dictionary& record, std::int64_t now) {
  return std::max<std::int64_t>(
      whole_numbers::subtract(readers::read_int(record, "expires_at", 0), now), 0);
}

Dictionary HuntHelperSystem::build_state_payload(const Dictionary& record, std::int64_t now) {
  return Dictionary{{"expires_at", readers::read_int(record, "expires_at", 0)},
                    {"seconds_left", seconds_left(record, now)},
                    {"is_active", is_active(record, now)},
                    {"config", record}};
}

std::int64_t HuntHelperSystem::grant(std::int64_t expires_at, std::int64_t now) {
  // Time still left is kept. With now 400 and an end of 1000 the new end is 2593000; with now 5000
  // that same end has lapsed, and the result is 2597000.
  return whole_numbers::add(expires_at > now ? expires_at : now, DURATION_SECONDS);
}

std::int64_t HuntHelperSystem::sanitize_percent(const Variant& value, std::int64_t fallback) {
  std::int64_t whole = fallback;
  if (value.is_int()) {
    whole = value.as_int();
  } else if (value.is_real() && !std::isnan(value.as_real())) {
    whole = whole_numbers::truncate(value.as_real());
  } else if (value.is_string()) {
    // A number written as text ("80", "80.7"), the whole text and nothing else.
    const std::string_view text = text::trim_whitespace(value.as_string());
    double parsed = 0.0;
    // Parsing stops at the first character that does not fit, so end must reach the end of the
    // text: "80%" falls back. A number too large for a double sets error, and the text "nan"
    // parses without one, hence the separate NaN test.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (!text.empty() && error == std::errc() && end == text.data() + text.size() &&
        !std::isnan(parsed)) {
      whole = whole_numbers::truncate(parsed);
    }
  }
  return std::clamp(whole, MIN_PERCENT, MAX_PERCENT);
}

Dictionary HuntHelperSystem::sanitize_config(const Dictionary& config,
                                             const Dictionary& known_item_names) {
  Dictionary out{{"enabled", truth_value(config, "enabled")}};
  out.set("heal", clean_section(config, "heal", "hp_percent", 50));
  out.set("health_potion", clean_section(config, "health_potion", "hp_percent", 30));
  out.set("mana_potion", clean_section(config, "mana_potion", "mana_percent", 30));

  // Built by hand because clean_section knows only a switch and a percentage, while this section
  // also holds a name.
  const Dictionary& friend_sent = readers::read_dictionary(config, "heal_friend");
  std::string target = readers::read_string(friend_sent, "target_name");
  // Kept as sent otherwise; an overlong text would be stored again with every save.
  if (target.size() > MAX_TARGET_NAME_LENGTH)
    target.clear();
  const Variant* friend_percent = friend_sent.find("hp_percent");
  out.set("heal_friend",
          Dictionary{
              {"enabled", truth_value(friend_sent, "enabled")},
              {"target_name", std::move(target)},
              {"hp_percent", sanitize_percent(friend_percent ? *friend_percent : Variant{}, 50)}});

  const Dictionary& loot_sent = readers::read_dictionary(config, "auto_loot");
  Array names;
  for (const Variant& v : readers::read_array(loot_sent, "item_names")) {
    if (!v.is_string() || !known_item_names.has(v.as_string()))
      continue;
    // The first mention of a name wins and keeps its place. As repeats and unknown names are
    // dropped, the list cannot grow beyond the number of known items, whatever the client sends.
    if (std::find(names.begin(), names.end(), v) == names.end())
      names.push_back(v);
  }
  out.set("auto_loot", Dictionary{{"enabled", truth_value(loot_sent, "enabled")},
                                  {"item_names", std::move(names)}});
  return out;
}

} // namespace kasdor
