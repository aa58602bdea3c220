/*
 * Dispatches a quest request on its action string and leaves the quest rules to QuestSystem, which
 * works on the session's player entity. Listing is handled first because it needs no quest id.
 * Every other action must name a quest the world defines before its verb is even compared. What
 * this layer adds is the reply's shape and a stats push after a collected reward.
 */
#include "server/managers/quest_manager.hpp"

#include "platform/readers.hpp"
#include "server/entities/player_session.hpp"
#include "server/services/player_state_pushes.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/entities/player_entity.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/quest_system.hpp"

namespace kasdor {

Dictionary QuestManager::handle_action(World& world, ClientConnection& connection,
                                       const Dictionary& payload) {
  if (!connection.session || !connection.session->entity)
    return SuccessResult::refuse("unknown_quest");
  PlayerEntity& player = *connection.session->entity;
  std::string action = readers::read_string(payload, "action");
  if (action == "list") {
    Array quests;
    for (const QuestData& q : world.quest_definitions.all()) {
      quests.push_back(Dictionary{{"quest_id", q.quest_id},
                                  {"quest_name", q.quest_name},
                                  {"description", q.description},
                                  {"is_main_quest", q.is_main_quest},
                                  {"state", QuestSystem::get_quest_state(player, q.quest_id)}});
    }
    Dictionary r = SuccessResult::ok();
    r.set("quests", std::move(quests));
    return r;
  }
  // The quest is looked up before the remaining verbs, so a request with both a bad quest_id and a
  // bad action hears "unknown_quest".
  const QuestData* quest = world.quest_definitions.find(readers::read_string(payload, "quest_id"));
  if (!quest)
    return SuccessResult::refuse("unknown_quest");
  if (action == "accept")
    return QuestSystem::start_quest(player, *quest);
  if (action == "status") {
    Dictionary r = SuccessResult::ok();
    r.set("state", QuestSystem::get_quest_state(player, quest->quest_id));
    r.set("progress", QuestSystem::get_objective_progress(player, quest->quest_id));
    return r;
  }
  if (action == "collect_reward") {
    Dictionary r = QuestSystem::collect_reward(player, *quest);
    // Only a collected reward is followed by a stats push; a refusal goes back as QuestSystem
    // worded it.
    if (r.get("success").to_bool())
      PlayerStatePushes::stats(world, connection);
    return r;
  }
  return SuccessResult::refuse("unknown_action");
}

} // namespace kasdor
