/*
 * Sells, configures and runs the automation that heals, drinks potions and loots for a player.
 * Purchase and settings both rewrite the character's `hunt_helper` record and save it. The tick
 * reads that record afresh and calls the spell, inventory and loot handlers with payloads shaped
 * like client requests. A session flag set by a purchase lets the tick announce the lapse once,
 * and a second session field spaces out the loot checks. Refusals met during a tick are dropped
 * without a message.
 */
#include "server/managers/hunt_helper_manager.hpp"

#include <string>
#include <utility>

#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "server/entities/player_session.hpp"
#include "server/managers/loot_manager.hpp"
#include "server/managers/server_inventory_manager.hpp"
#include "server/managers/spell_manager.hpp"
#include "server/services/persistence_service.hpp"
#include "server/services/player_state_pushes.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/map_instance.hpp"
#include "server/world/world.hpp"
#include "shared/data/monster_registry.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/hunt_helper_system.hpp"

namespace kasdor {

namespace {

using P = NetworkProtocol;
using HH = HuntHelperSystem;

// Both halves are needed, because callers dereference the session and then its character without a
// further check.
bool signed_in(const ClientConnection& c) { return c.session && c.session->entity; }

// A maximum of zero or less gives 0 instead of a division by zero; 45 of 150 gives 30.
double percent_of(double value, double max) { return max > 0.0 ? value / max * 100.0 : 0.0; }

// A section of the record and whether the value stands at or below its threshold.
bool due(const Dictionary& record, std::string_view section, std::string_view percent_key,
         double default_percent, double value, double max) {
  // A section without "enabled" counts as off, and a missing threshold falls back to the caller's
  // default. The comparison includes the threshold itself: 60 of 200 hit points is 30 percent and
  // is due at 30, while 61 is not.
  const Dictionary& s = readers::read_dictionary(record, section);
  return readers::read_bool(s, "enabled", false) &&
         percent_of(value, max) <= readers::read_real(s, percent_key, default_percent);
}

// Every name auto loot may be set to take, computed afresh for each configuration.
Dictionary known_item_names() {
  // Names are dictionary keys, so an item found in several sources appears once.
  Dictionary names = MonsterRegistry::instance().get_all_drop_table_item_names();
  for (const auto& potion : ServerInventoryManager::CONSUMABLE_POTIONS)
    names.set(potion.item_name, true);
  // Gold lies in a bag as an amount, not as an entry, so it needs a name of its own here;
  // LootManager::handle_auto_pickup looks for this same name before it touches a bag's gold.
  names.set(HH::GOLD_COIN_NAME, true);
  return names;
}

// Extras are set last, so an extra with the same key as a state field replaces it.
Dictionary state_with(const Dictionary& record, std::int64_t now, Dictionary extra = {}) {
  Dictionary out = RequestResult::ok(HH::build_state_payload(record, now));
  for (std::size_t i = 0; i < extra.size(); ++i)
    out.set(extra.key_at(i), extra.value_at(i));
  return out;
}

// Refusals end here in silence. The tick repeats its attempts as long as a condition holds, so
// passing on each refusal would flood the client.
void push_if_ok(World& world, const ClientConnection& c, std::string_view type, Dictionary result) {
  if (result.get("ok").to_bool())
    world.push_to(c.peer_id, type, std::move(result));
}

} // namespace

// The charge and the new end are applied to the live character first, because the save takes its
// data from the session; a failed save therefore has to be rolled back by hand.
Dictionary HuntHelperManager::handle_purchase(World& world, ClientConnection& connection,
                                              const Dictionary&) {
  if (!signed_in(connection))
    return RequestResult::refuse("player_not_found");
  PlayerSession& session = *connection.session;
  PlayerEntity& player = *session.entity;
  if (player.kasdor_coins < HH::COST_KASDOR_COINS)
    return RequestResult::refuse("insufficient_kasdor_coins");

  const std::int64_t now = Clock::unix_seconds_int();
  const std::int64_t coins_before = player.kasdor_coins;
  // Kept as a raw value so that a missing end (nil) can be told from a stored 0 if the purchase is
  // undone.
  const Variant expires_before = player.hunt_helper.get("expires_at");
  player.kasdor_coins -= HH::COST_KASDOR_COINS;
  player.hunt_helper.set("expires_at",
                         HH::grant(readers::read_int(player.hunt_helper, "expires_at", 0), now));
  if (!PersistenceService::save_character_record(world, session)) {
    // Paid but not written would be lost at the next restart: undo it all.
    player.kasdor_coins = coins_before;
    // Erasing the key brings back a record that never had an end, instead of leaving a nil entry
    // behind.
    if (expires_before.is_nil())
      player.hunt_helper.erase("expires_at");
    else
      player.hunt_helper.set("expires_at", expires_before);
    Log::error("HuntHelperManager: purchase not saved for " + session.display_name);
    return RequestResult::refuse("storage_error");
  }
  // Arms the lapse notice: tick sends it when it finds this flag set and the helper no longer
  // active.
  session.hunt_helper_broadcast_active = true;
  return state_with(player.hunt_helper, now, {{"kasdor_coins", player.kasdor_coins}});
}

Dictionary HuntHelperManager::handle_config_request(World& world, ClientConnection& connection,
                                                    const Dictionary& payload) {
  if (!signed_in(connection))
    return RequestResult::refuse("player_not_found");
  PlayerSession& session = *connection.session;
  PlayerEntity& player = *session.entity;
  // The end only ever comes from the stored record, never from the client.
  Dictionary record{{"expires_at", readers::read_int(player.hunt_helper, "expires_at", 0)}};
  // The new record is built from the stored end and the cleaned settings alone, so an old setting
  // that the cleaned result lacks does not survive.
  const Dictionary clean = HH::sanitize_config(payload, known_item_names());
  for (std::size_t i = 0; i < clean.size(); ++i)
    record.set(clean.key_at(i), clean.value_at(i));
  // The settings take effect before the save. If the save fails, that is logged, the session goes
  // on with the new settings and the answer is still ok.
  player.hunt_helper = std::move(record);
  if (!PersistenceService::save_character_record(world, session))
    Log::error("HuntHelperManager: settings not saved for " + session.display_name);
  return state_with(player.hunt_helper, Clock::unix_seconds_int());
}

void HuntHelperManager::tick(World& world, ClientConnection& connection, MapInstance& instance,
                             std::int64_t now_ms, std::int64_t now_unix, Scheduler& scheduler) {
  if (!signed_in(connection))
    return;
  PlayerSession& session = *connection.session;
  PlayerEntity& player = *session.entity;
  const Dictionary& record = player.hunt_helper;
  // The end is compared in unix seconds, while the loot interval further down runs on now_ms; the
  // two clocks must not be swapped.
  const bool active = HH::is_active(record, now_unix);
  // Clearing the flag before the push limits the notice to one per lapse. This stands ahead of the
  // early return below, so a dead character's client hears of the lapse too.
  if (session.hunt_helper_broadcast_active && !active) {
    session.hunt_helper_broadcast_active = false;
    PlayerStatePushes::hunt_helper_state(world, connection);
  }
  // A corpse is not healed, fed potions or sent looting before its respawn.
  if (!active || player.is_dead())
    return;

  if (due(record, "heal", "hp_percent", 50, player.hp, player.max_hp)) {
    push_if_ok(
        world, connection, P::SPELL_RESULT,
        SpellManager::handle_cast_spell(world, connection, {{"spell_name", "Heal"}}, scheduler));
  }

  // The friend is looked up by name on each tick, so the setting simply rests while that player is
  // offline and works again on return.
  const Dictionary& heal_friend = readers::read_dictionary(record, "heal_friend");
  const std::string target_name = readers::read_string(heal_friend, "target_name");
  if (readers::read_bool(heal_friend, "enabled", false) && !target_name.empty()) {
    const std::shared_ptr<ClientConnection> target =
        world.find_player_connection_by_name(target_name);
    // The friend must be on the floor being ticked, alive and at or below the threshold. Testing
    // this first avoids attempting a cast on every tick for a healthy friend.
    if (target && signed_in(*target) && target->session->map_id == instance.floor_id &&
        !target->session->entity->is_dead() &&
        percent_of(target->session->entity->hp, target->session->entity->max_hp) <=
            readers::read_real(heal_friend, "hp_percent", 50)) {
      push_if_ok(world, connection, P::SPELL_RESULT,
                 SpellManager::handle_cast_spell(
                     world, connection,
                     {{"spell_name", "Heal Friend"}, {"target_name", target_name}}, scheduler));
    }
  }

  // Hit points are read again here, after the spells. If a heal has just lifted the character from
  // 25 to 60 of 100, a threshold of 30 is no longer met and the potion is kept.
  if (due(record, "health_potion", "hp_percent", 30, player.hp, player.max_hp)) {
    push_if_ok(world, connection, P::USE_ITEM_RESULT,
               ServerInventoryManager::handle_use_item(world, connection,
                                                       {{"item_name", "Small Health Potion"}}));
  }
  if (due(record, "mana_potion", "mana_percent", 30, player.mana, player.max_mana)) {
    push_if_ok(world, connection, P::USE_ITEM_RESULT,
               ServerInventoryManager::handle_use_item(world, connection,
                                                       {{"item_name", "Small Mana Potion"}}));
  }

  const Dictionary& auto_loot = readers::read_dictionary(record, "auto_loot");
  if (readers::read_bool(auto_loot, "enabled", false) &&
      now_ms >= session.next_hunt_helper_loot_check_ms) {
    // The next check is set before the pickup and whatever its result, so a refusal also waits out
    // the interval. After a check at 10000 ms, a tick at 10450 skips looting and one at 10500
    // tries again.
    session.next_hunt_helper_loot_check_ms = now_ms + AUTO_LOOT_CHECK_INTERVAL_MS;
    push_if_ok(world, connection, P::PICKUP_RESULT,
               LootManager::handle_auto_pickup(world, connection,
                                               readers::read_array(auto_loot, "item_names")));
  }
}

} // namespace kasdor
