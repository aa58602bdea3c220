/*
 * Answers an NPC interaction by looking up the requested action in a table and running the
 * function found there. The entry point makes the shared checks first: a character, an NPC on the
 * same floor, a known action and a fitting NPC kind. The action functions rely on these and use
 * the session and its entity unchecked. The game rules sit in the NPC, quest and training systems;
 * some actions add a stats push, a save or a move on top.
 */
#include "server/managers/npc_manager.hpp"

#include <string>
#include <unordered_map>

#include "platform/readers.hpp"
#include "server/diagnostics/performance_profiler.hpp"
#include "server/entities/player_session.hpp"
#include "server/entities/server_npc.hpp"
#include "server/managers/presence_manager.hpp"
#include "server/services/persistence_service.hpp"
#include "server/services/player_state_pushes.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/entities/player_entity.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/npc_system.hpp"
#include "shared/systems/quest_system.hpp"
#include "shared/systems/training_system.hpp"

namespace kasdor {

namespace {

using NpcType = NpcData::NpcType;
using Action = Dictionary (*)(World&, ClientConnection&, const ServerNpc&, const Dictionary&);

Dictionary dialogue(World& world, ClientConnection& c, const ServerNpc& npc, const Dictionary&) {
  PlayerEntity& player = *c.session->entity;
  // Talking is itself quest progress: one TALK event under the NPC's name, reported first so that
  // the resulting events travel in the same reply.
  Array events = QuestSystem::report_event(player, world.quest_definitions, QuestData::TALK,
                                           npc.data.npc_name, 1);
  Dictionary r = SuccessResult::ok();
  r.set("lines", NpcSystem::get_dialogue(npc.data));
  r.set("npc_name", npc.data.npc_name);
  r.set("quest_events", std::move(events));
  return r;
}

Dictionary topic(World&, ClientConnection&, const ServerNpc& npc, const Dictionary& p) {
  Array lines = NpcSystem::get_dialogue_topic(npc.data, readers::read_string(p, "topic"));
  // An empty list means that this NPC has nothing to say on the topic.
  if (lines.empty())
    return SuccessResult::refuse("unknown_topic");
  Dictionary r = SuccessResult::ok();
  r.set("lines", std::move(lines));
  return r;
}

Dictionary mission(World& world, ClientConnection& c, const ServerNpc& npc, const Dictionary&) {
  return NpcSystem::get_mission_status(npc.data, *c.session->entity, world.quest_definitions);
}

Dictionary shop(World&, ClientConnection&, const ServerNpc& npc, const Dictionary&) {
  return NpcSystem::get_shop_catalog(npc.data);
}

Dictionary buy(World&, ClientConnection& c, const ServerNpc& npc, const Dictionary& p) {
  return NpcSystem::buy_item(*c.session->entity, npc.data, readers::read_string(p, "item_name"));
}

Dictionary sell(World&, ClientConnection& c, const ServerNpc& npc, const Dictionary& p) {
  // A missing index reads as -1 rather than 0, so it cannot pass for the first item.
  return NpcSystem::sell_item(*c.session->entity, npc.data, readers::read_int(p, "item_index", -1));
}

Dictionary train(World& world, ClientConnection& c, const ServerNpc& npc, const Dictionary& p) {
  Dictionary r = NpcSystem::change_vocation(*c.session->entity, npc.data,
                                            readers::read_int(p, "vocation", -1));
  // Only a successful change alters the stats, so a refusal is answered without a push.
  if (r.get("success").to_bool())
    PlayerStatePushes::stats(world, c);
  return r;
}

Dictionary deposit(World&, ClientConnection& c, const ServerNpc&, const Dictionary& p) {
  // A missing amount reads as 0 and is left to deposit_gold to judge, as withdraw does with its
  // own call.
  return NpcSystem::deposit_gold(*c.session->entity, readers::read_int(p, "amount", 0));
}

Dictionary withdraw(World&, ClientConnection& c, const ServerNpc&, const Dictionary& p) {
  return NpcSystem::withdraw_gold(*c.session->entity, readers::read_int(p, "amount", 0));
}

Dictionary buy_training(World& world, ClientConnection& c, const ServerNpc&, const Dictionary& p) {
  Dictionary r = TrainingSystem::buy_hours(*c.session->entity, readers::read_int(p, "hours", 0));
  // Paid time must survive a crash: it is saved at once, unlike other NPC actions.
  if (r.get("success").to_bool())
    PersistenceService::save_character(world, *c.session);
  return r;
}

Dictionary travel(World& world, ClientConnection& c, const ServerNpc& npc, const Dictionary& p) {
  std::optional<Vector2> to =
      NpcSystem::get_travel_destination(npc.data, readers::read_string(p, "destination"));
  if (!to)
    return SuccessResult::refuse("unknown_destination");
  // Travel stays on the character's current floor; only the position changes.
  PresenceManager::move_player_to_floor(world, c, c.session->map_id, *to);
  Dictionary r = SuccessResult::ok();
  // Read from the session after the move, so the reply tells where the character now stands rather
  // than what was asked for.
  r.set("position", c.session->position);
  return r;
}

Dictionary quest(World& world, ClientConnection& c, const ServerNpc& npc, const Dictionary&) {
  // An NPC without quests is refused here, so a successful reply with an empty list would mean
  // something else: quests exist but none came back as an offer.
  if (npc.data.quest_ids.empty())
    return SuccessResult::refuse("no_quest_offered");
  Dictionary r = SuccessResult::ok();
  r.set("quests", NpcSystem::quest_offers(npc.data, *c.session->entity, world.quest_definitions));
  return r;
}

struct ActionRow {
  Action run;
  // Actions that change the character are served only by NPCs of their kind; talking, reading
  // offers and buying training time work at any NPC.
  std::optional<NpcType> needs_type;
};

const std::unordered_map<std::string, ActionRow>& actions() {
  // Built on the first call and shared from then on. A new action needs a row here, and nullopt
  // turns off the check of the NPC's kind for it.
  static const std::unordered_map<std::string, ActionRow> table = {
      {"dialogue", {dialogue, std::nullopt}},
      {"topic", {topic, std::nullopt}},
      {"mission", {mission, std::nullopt}},
      {"quest", {quest, std::nullopt}},
      {"shop", {shop, std::nullopt}},
      {"buy", {buy, NpcType::TRADE}},
      {"sell", {sell, NpcType::TRADE}},
      {"train", {train, NpcType::TRAINER}},
      {"deposit", {deposit, NpcType::BANK}},
      {"withdraw", {withdraw, NpcType::BANK}},
      {"buy_training", {buy_training, std::nullopt}},
      {"travel", {travel, NpcType::TRAVEL}},
  };
  return table;
}

} // namespace

Dictionary NpcManager::handle_interact(World& world, ClientConnection& connection,
                                       const Dictionary& payload) {
  if (!connection.session || !connection.session->entity)
    return SuccessResult::refuse("npc_not_found");
  std::shared_ptr<ServerNpc> npc = world.get_npc(readers::read_int(payload, "npc_id", -1));
  // An NPC on another floor gets the same refusal as one that does not exist.
  if (!npc || npc->map_id != connection.session->map_id)
    return SuccessResult::refuse("npc_not_found");
  auto it = actions().find(readers::read_string(payload, "action"));
  if (it == actions().end())
    return SuccessResult::refuse("unknown_action");
  // For example, "buy" at a BANK NPC is refused here, while "shop" has no needed kind and goes
  // through.
  if (it->second.needs_type && npc->data.type != *it->second.needs_type) {
    return SuccessResult::refuse("action_not_offered");
  }
  // The scope lasts until the action returns, so the action's run falls under "NPC" and the
  // refusals above do not.
  ProfileScope scope("NPC");
  return it->second.run(world, connection, *npc, payload);
}

} // namespace kasdor
