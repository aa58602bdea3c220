/*
 * Mirrors the server's entities as puppet nodes under one view node. Network messages arrive
 * through signals joined in attach(): spawns and snapshots create puppets, and the other messages
 * look a puppet up by id and change it. The local player has no puppet here, so its id leads to
 * the scene's player or is skipped. During a floor change a gate holds spawns back while the view
 * waits under the session, and opening it replays them. The puppets map and the stored spawn
 * payloads change together, which lets a single puppet be rebuilt.
 */
#include "client/world/world_sync.hpp"

#include <cmath>

#include "client/effects/floor_effects_player.hpp"
#include "client/entities/remote_ground_item.hpp"
#include "client/entities/remote_monster.hpp"
#include "client/entities/remote_npc.hpp"
#include "client/entities/remote_player.hpp"
#include "client/entities/world_ports.hpp"
#include "client/managers/map_manager.hpp"
#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "engine/screen.hpp"
#include "platform/readers.hpp"
#include "shared/data/spell_data.hpp"
#include "shared/systems/spell_system.hpp"

namespace kasdor {

using namespace readers;

namespace {

// The name is stored with the spawn payload and read back by kind_of(), so a new kind needs a
// branch in both.
const char* kind_name(RemoteEntity::Kind k) {
  switch (k) {
  case RemoteEntity::Kind::MONSTER:
    return "monster";
  case RemoteEntity::Kind::NPC:
    return "npc";
  case RemoteEntity::Kind::GROUND_ITEM:
    return "ground_item";
  case RemoteEntity::Kind::PLAYER:
    break;
  }
  return "player";
}

// Unknown names become PLAYER, matching the default of kind_name().
RemoteEntity::Kind kind_of(const std::string& name) {
  if (name == "monster")
    return RemoteEntity::Kind::MONSTER;
  if (name == "npc")
    return RemoteEntity::Kind::NPC;
  if (name == "ground_item")
    return RemoteEntity::Kind::GROUND_ITEM;
  return RemoteEntity::Kind::PLAYER;
}

std::shared_ptr<RemoteEntity> make_puppet(RemoteEntity::Kind k) {
  switch (k) {
  case RemoteEntity::Kind::MONSTER:
    return std::make_shared<RemoteMonster>();
  case RemoteEntity::Kind::NPC:
    return std::make_shared<RemoteNpc>();
  case RemoteEntity::Kind::GROUND_ITEM:
    return std::make_shared<RemoteGroundItem>();
  case RemoteEntity::Kind::PLAYER:
    break;
  }
  return std::make_shared<RemotePlayer>();
}

// A position that is there but not a finite vector would make an undefined tile.
bool has_bad_position(const Dictionary& p) {
  const Variant* v = p.find("position");
  // A missing or nil position passes; only one that is present and unreadable is refused.
  return v && !v->is_nil() && !opt_finite_vector2(p, "position");
}

// A node queued for deletion still has a valid pointer but already counts as gone.
bool live(const Node* n) { return n && !n->is_freed() && !n->is_queued_for_deletion(); }

} // namespace

WorldSync::WorldSync()
    : WorldViewPort("WorldSync"), _factory(make_puppet),
      _floor_effects(std::make_unique<FloorEffectsPlayer>(*this)), _effects(_floor_effects.get()),
      _spells(&SpellSystem::instance()) {
  set_y_sort_enabled(true);
}

// Defined here, where FloorEffectsPlayer is a complete type and can be deleted.
WorldSync::~WorldSync() = default;

// May be called again: the map manager and the client are remembered, so the same one is not
// connected twice and each message is handled once.
void WorldSync::attach(NetworkClient& client) {
  if (auto* session = NetworkSession::instance())
    session->active_world_sync = std::static_pointer_cast<WorldViewPort>(shared());
  // Targets chosen under an earlier attachment do not carry over.
  TargetRegistry::clear();
  auto life = lifetime();
  if (auto* maps = MapManager::instance(); maps && maps != _maps) {
    _maps = maps;
    auto notice = [&](Signal<const std::string&>& sig, void (WorldSync::*fn)(const std::string&)) {
      sig.connect(life, [this, fn](const std::string& id) { (this->*fn)(id); });
    };
    notice(maps->transition_started, &WorldSync::on_transition_started);
    notice(maps->map_unloading, &WorldSync::on_map_unloading);
    notice(maps->map_loaded, &WorldSync::on_map_loaded);
    notice(maps->transition_aborted, &WorldSync::on_transition_aborted);
  }
  if (_client == &client)
    return;
  _client = &client;
  auto bind = [&](Signal<const Dictionary&>& sig, void (WorldSync::*fn)(const Dictionary&)) {
    sig.connect(life, [this, fn](const Dictionary& p) { (this->*fn)(p); });
  };
  bind(client.world_snapshot_received, &WorldSync::on_world_snapshot);
  bind(client.player_spawned, &WorldSync::on_player_spawned);
  bind(client.monster_spawned, &WorldSync::on_monster_spawned);
  bind(client.npc_spawned, &WorldSync::on_npc_spawned);
  bind(client.ground_item_spawned, &WorldSync::on_ground_item_spawned);
  bind(client.entity_moved_received, &WorldSync::on_entity_moved);
  bind(client.entity_damaged_received, &WorldSync::on_entity_damaged);
  bind(client.entity_removed_received, &WorldSync::on_entity_removed);
  bind(client.entity_attack_received, &WorldSync::on_entity_attack);
  bind(client.entity_target_received, &WorldSync::on_entity_target);
  bind(client.entity_projectile_received, &WorldSync::on_entity_projectile);
  bind(client.entity_spell_effect_received, &WorldSync::on_entity_spell_effect);
  bind(client.player_state_update_received, &WorldSync::on_player_state_update);
  bind(client.player_pz_state_received, &WorldSync::on_player_pz_state);
  bind(client.player_login_protect_state_received, &WorldSync::on_player_login_protect_state);
  bind(client.player_died_received, &WorldSync::on_player_died);
  bind(client.player_outfit_update_received, &WorldSync::on_player_outfit_update);
  bind(client.player_party_state_received, &WorldSync::on_player_party_state);
  bind(client.player_guild_state_received, &WorldSync::on_player_guild_state);
  bind(client.player_supporter_state_received, &WorldSync::on_player_supporter_state);
}

// Forgets the spawn payloads too, so rebuild_puppet() fails for these ids until they spawn again.
// Spawns waiting at the gate are kept.
void WorldSync::clear_all_puppets() {
  for (auto& [id, puppet] : puppets) {
    if (live(puppet.get()))
      puppet->queue_free();
  }
  puppets.clear();
  _spawn_payloads.clear();
}

// Null for an unknown id as well as for a puppet already on its way out, so message handlers
// simply skip both.
RemoteEntity* WorldSync::live_puppet(std::int64_t id) const {
  auto it = puppets.find(id);
  if (it == puppets.end() || !live(it->second.get()))
    return nullptr;
  return it->second.get();
}

Node* WorldSync::local_player() const {
  Screen* s = screen();
  if (!s) {
    // Between floors this node may have no screen of its own, so the session's is used.
    if (auto* session = NetworkSession::instance())
      s = session->screen();
  }
  return s ? s->first_in_group("player") : nullptr;
}

// Lets effects start or end at the local player as well as at puppets.
Visual* WorldSync::resolve(std::int64_t id) const {
  auto* session = NetworkSession::instance();
  // -1 stands for a missing id, so two unset ids must not match as the local player.
  if (session && id == session->player_entity_id && id != -1)
    return dynamic_cast<Visual*>(local_player());
  return live_puppet(id);
}

// --- placing --------------------------------------------------------------------------------

void WorldSync::spawn(RemoteEntity::Kind kind, const Dictionary& p) {
  if (!p.has("entity_id") || has_bad_position(p))
    return;
  place(p, _factory ? _factory(kind) : make_puppet(kind));
}

void WorldSync::place(const Dictionary& p, std::shared_ptr<RemoteEntity> puppet) {
  if (!puppet)
    return;
  // While the gate is closed every spawn waits; the duplicate test runs when it opens, against
  // the puppets of the floor then shown, so an old floor's puppet cannot swallow it.
  if (_transitioning) {
    _pending_spawns.emplace_back(p, std::move(puppet));
    return;
  }
  place_now(p, std::move(puppet));
}

void WorldSync::place_now(const Dictionary& p, std::shared_ptr<RemoteEntity> puppet) {
  const std::int64_t id = read_int(p, "entity_id", -1);
  // The first puppet of an id wins and the new one is dropped, so a repeated spawn neither moves
  // nor updates the old one.
  if (puppets.count(id))
    return;
  puppet->set_z_index(puppet->kind() == RemoteEntity::Kind::GROUND_ITEM ? GROUND_ITEM_Z : PUPPET_Z);
  // The payload is applied before add_child, so the puppet enters the tree already set up.
  puppet->setup(p);
  // Read now, because the pointer is moved into the map before the record is written.
  RemoteEntity::Kind kind = puppet->kind();
  // A name of its own: siblings of one name make every later add search for a free one.
  puppet->set_name(puppet->name() + "_" + std::to_string(id));
  // Passes a copy of the pointer: the tree and the map both hold the puppet.
  add_child(puppet);
  puppets[id] = std::move(puppet);
  // Keeps the whole payload for rebuild_puppet(). It is the spawn state, so later moves and damage
  // are not in it.
  _spawn_payloads[id] = SpawnRecord{p, kind_name(kind)};
}

// The gate must be open before this call, or place() puts every spawn back in the queue.
void WorldSync::flush_pending() {
  // Taken out first, so that place() never appends to the list being walked.
  auto pending = std::move(_pending_spawns);
  _pending_spawns.clear();
  for (auto& [payload, puppet] : pending)
    place(payload, std::move(puppet));
}

// Replaces a puppet from its stored payload; false when there is none. True does not mean it is
// visible yet: with the gate closed the new puppet waits in the queue.
bool WorldSync::rebuild_puppet(std::int64_t entity_id) {
  auto it = _spawn_payloads.find(entity_id);
  if (it == _spawn_payloads.end())
    return false;
  // A copy, since the erase below destroys the stored record.
  SpawnRecord record = it->second;
  if (auto old = puppets.find(entity_id); old != puppets.end() && live(old->second.get()))
    old->second->queue_free();
  // Must precede place(), whose duplicate test would otherwise discard the replacement.
  puppets.erase(entity_id);
  _spawn_payloads.erase(entity_id);
  const RemoteEntity::Kind kind = kind_of(record.kind);
  place(record.payload, _factory ? _factory(kind) : make_puppet(kind));
  return true;
}

// --- spawns and snapshot --------------------------------------------------------------------

void WorldSync::on_player_spawned(const Dictionary& p) {
  // Tested here as well as in spawn(), because adopt_own_spawn() sees the payload first.
  if (has_bad_position(p))
    return;
  auto* session = NetworkSession::instance();
  // When the session takes the spawn as its own player, no puppet is made.
  if (session && session->adopt_own_spawn(p))
    return;
  spawn(RemoteEntity::Kind::PLAYER, p);
}
void WorldSync::on_monster_spawned(const Dictionary& p) { spawn(RemoteEntity::Kind::MONSTER, p); }
void WorldSync::on_npc_spawned(const Dictionary& p) { spawn(RemoteEntity::Kind::NPC, p); }
void WorldSync::on_ground_item_spawned(const Dictionary& p) {
  spawn(RemoteEntity::Kind::GROUND_ITEM, p);
}

// Feeds each entry through the normal spawn handlers, so a snapshot only adds: known ids stay as
// they are and absent ones are not removed. Entries that are not dictionaries are skipped.
void WorldSync::on_world_snapshot(const Dictionary& p) {
  auto each = [&](std::string_view key, auto&& fn) {
    for (const Variant& v : read_array(p, key)) {
      if (v.is_dictionary())
        fn(v.as_dictionary());
    }
  };
  each("monsters", [&](const Dictionary& d) { on_monster_spawned(d); });
  each("npcs", [&](const Dictionary& d) { on_npc_spawned(d); });
  each("ground_items", [&](const Dictionary& d) { on_ground_item_spawned(d); });
  each("players", [&](const Dictionary& d) { on_player_spawned(d); });
}

// --- per-entity messages --------------------------------------------------------------------

void WorldSync::on_entity_moved(const Dictionary& p) {
  auto id = opt_int(p, "entity_id");
  if (!id || has_bad_position(p))
    return;
  auto* session = NetworkSession::instance();
  if (session && *id == session->player_entity_id) {
    // The local player is corrected through its motion port instead of being moved as a puppet.
    auto* motion = dynamic_cast<PlayerMotionPort*>(local_player());
    if (!motion)
      return;
    const Vector2 pos = read_vector2(p, "position");
    // A teleport jumps straight to the position; other moves leave the player to reconcile its own
    // position with the server's.
    if (read_bool(p, "teleport"))
      motion->snap_to_position(pos, true);
    else
      motion->reconcile_server_position(pos);
    return;
  }
  if (auto* puppet = live_puppet(*id))
    puppet->move_to(p);
}

void WorldSync::on_entity_damaged(const Dictionary& p) {
  auto id = opt_int(p, "entity_id");
  if (!id)
    return;
  if (auto* puppet = live_puppet(*id))
    puppet->set_hp(read_real(p, "hp"), read_real(p, "max_hp"));
}

void WorldSync::on_entity_removed(const Dictionary& p) {
  auto id = opt_int(p, "entity_id");
  if (!id)
    return;
  auto it = puppets.find(*id);
  if (it == puppets.end())
    return;
  // Taken out of both maps before any death animation, so the id is free for a new spawn while the
  // old puppet still plays.
  std::shared_ptr<RemoteEntity> puppet = std::move(it->second);
  puppets.erase(it);
  _spawn_payloads.erase(*id);
  if (!live(puppet.get()))
    return;
  // An entity that merely left range does not die. Otherwise, if play_death() returns true, the
  // puppet is not freed here and its target is not released here.
  if (!read_bool(p, "out_of_range") && puppet->play_death())
    return;
  TargetRegistry::release_target(*puppet);
  puppet->queue_free();
}

void WorldSync::on_entity_attack(const Dictionary& p) {
  auto id = opt_int(p, "attacker_id");
  if (!id)
    return;
  if (auto* puppet = live_puppet(*id))
    puppet->play_attack();
}

void WorldSync::on_entity_target(const Dictionary& p) {
  auto id = opt_int(p, "entity_id");
  if (!id)
    return;
  // A missing target_id reads as -1 and turns the indicator off; 57 turns it on.
  if (auto* puppet = live_puppet(*id))
    puppet->set_combat_indicator(read_int(p, "target_id", -1) != -1);
}

void WorldSync::on_entity_projectile(const Dictionary& p) {
  auto attacker_id = opt_int(p, "attacker_id");
  auto target_id = opt_int(p, "target_id");
  if (!attacker_id || !target_id || !_effects)
    return;
  Visual* attacker = resolve(*attacker_id);
  Visual* target = resolve(*target_id);
  // A projectile needs both ends, so nothing is drawn if either is unknown or gone.
  if (!attacker || !target)
    return;
  _effects->play_projectile(*attacker, *target, read_string(p, "weapon_type") == "wand");
}

void WorldSync::on_entity_spell_effect(const Dictionary& p) {
  if (!_spells || !_effects)
    return;
  auto spell = _spells->get_spell(read_string(p, "spell_name"));
  // Unknown spells and those without an effect scene show nothing.
  if (!spell || spell->effect_scene_path.empty())
    return;
  // Only single-target effects need both nodes; the others get null for both and have just the
  // payload to place themselves.
  if (spell->placement == SpellData::Placement::SINGLE_TARGET) {
    Visual* caster = resolve(read_int(p, "caster_id", -1));
    Visual* target = resolve(read_int(p, "target_id", -1));
    if (!caster || !target)
      return;
    _effects->play_spell_effect(*spell, p, caster, target);
    return;
  }
  _effects->play_spell_effect(*spell, p, nullptr, nullptr);
}

// Null for the local player's id, so the state handlers below change other players only.
RemoteEntity* WorldSync::state_target(const Dictionary& p) const {
  const std::int64_t id = read_int(p, "entity_id", -1);
  auto* session = NetworkSession::instance();
  if (session && id == session->player_entity_id)
    return nullptr;
  return live_puppet(id);
}

void WorldSync::on_player_state_update(const Dictionary& p) {
  if (auto* t = state_target(p))
    t->set_combat_state(read_int(p, "combat_state", 0));
}
void WorldSync::on_player_pz_state(const Dictionary& p) {
  if (auto* t = state_target(p))
    t->set_pz_state(read_bool(p, "in_pz"));
}
void WorldSync::on_player_login_protect_state(const Dictionary& p) {
  if (auto* t = state_target(p))
    t->set_login_protect_state(read_bool(p, "protected"));
}
// The puppet only plays its animation and stays in the map; on_entity_removed() is what takes it
// out.
void WorldSync::on_player_died(const Dictionary& p) {
  if (auto* t = state_target(p))
    t->play_death_animation();
}
void WorldSync::on_player_outfit_update(const Dictionary& p) {
  // A missing outfit is passed on as -1.
  if (auto* t = state_target(p))
    t->set_outfit(read_int(p, "outfit", -1));
}
void WorldSync::on_player_party_state(const Dictionary& p) {
  if (auto* t = state_target(p))
    t->set_party_state(read_bool(p, "in_party"), read_bool(p, "is_leader"),
                       read_bool(p, "shared_exp_enabled"));
}
void WorldSync::on_player_guild_state(const Dictionary& p) {
  // Without a readable shield colour, opaque white is used.
  if (auto* t = state_target(p))
    t->set_guild_state(read_bool(p, "in_guild"), read_string(p, "abbreviation"),
                       read_color(p, "shield_color", Color{1, 1, 1, 1}));
}
void WorldSync::on_player_supporter_state(const Dictionary& p) {
  if (auto* t = state_target(p))
    t->set_supporter_state(read_bool(p, "is_supporter"));
}

// --- floor changes --------------------------------------------------------------------------

void WorldSync::on_transition_started(const std::string&) { _transitioning = true; }

// Clears the old floor and moves the view under the session, so that it is not destroyed along
// with the scene being unloaded.
void WorldSync::on_map_unloading(const std::string&) {
  // Closed here too, so the gate does not depend on transition_started having come first.
  _transitioning = true;
  hide();
  clear_all_puppets();
  auto* session = NetworkSession::instance();
  if (session && parent() != session)
    reparent(*session);
}

// Attaches the view to the new scene before opening the gate, so waiting spawns are placed on the
// floor they will be seen on.
void WorldSync::on_map_loaded(const std::string&) {
  Screen* s = screen();
  auto* session = NetworkSession::instance();
  if (!s && session)
    s = session->screen();
  if (s && s->current_scene() && parent() != s->current_scene())
    reparent(*s->current_scene());
  // Leaving the old parent may have cleared this link in on_exit_tree(), so it is set again after
  // the move.
  if (session)
    session->active_world_sync = std::static_pointer_cast<WorldViewPort>(shared());
  show();
  // Must come before the flush, or the spawns would only be queued again.
  _transitioning = false;
  flush_pending();
}

// The old floor stays, so waiting spawns join its puppets and those with a known id are dropped.
void WorldSync::on_transition_aborted(const std::string&) {
  _transitioning = false;
  flush_pending();
}

void WorldSync::on_exit_tree() {
  auto* session = NetworkSession::instance();
  // Cleared only if it still points here, so a view registered later is not wiped out.
  if (session && session->active_world_sync.lock().get() == this)
    session->active_world_sync.reset();
}

// --- culling --------------------------------------------------------------------------------

void WorldSync::process(double delta) {
  _cull_check_accum += delta;
  if (_cull_check_accum < CULL_CHECK_INTERVAL_SEC)
    return;
  _cull_check_accum = 0.0;
  cull_pass();
}

void WorldSync::cull_pass() {
  auto* player = dynamic_cast<Visual*>(local_player());
  // Without a local player there is no centre to measure from, and the puppets keep their last
  // culled state.
  if (!player)
    return;
  // Puppets are direct, unscaled children: compare in this node's space.
  const Vector2 at = player->global_position() - global_position();
  for (auto& [id, puppet] : puppets) {
    if (!live(puppet.get()))
      continue;
    const Vector2 d = puppet->position() - at;
    // Set on every pass in both directions, so a puppet coming back into range is shown again. One
    // exactly at CULL_RADIUS is not culled.
    puppet->set_culled(std::hypot(static_cast<double>(d.x), static_cast<double>(d.y)) >
                       CULL_RADIUS);
  }
}

} // namespace kasdor
