#pragma once

#include <cstdint>
#include <string>

#include "client/entities/target_registry.hpp"
#include "engine/visual.hpp"
#include "platform/variant.hpp"

namespace kasdor {

// A puppet: the scene object of one other entity, built from its spawn payload and driven by
// the world view only through these operations. Every operation but setup is optional: the
// defaults do nothing, and those whose absence changes what the world view does report it.
class RemoteEntity : public Visual, public TargetIndicator {
public:
  enum class Kind { MONSTER, PLAYER, NPC, GROUND_ITEM };

  RemoteEntity(Kind kind, std::string name);
  Kind kind() const { return _kind; }
  std::int64_t entity_id = -1;

  // Reads the id and the position (the origin when missing).
  virtual void setup(const Dictionary& payload);
  virtual void move_to(const Dictionary& /*payload*/) {}
  virtual void set_hp(double /*hp*/, double /*max_hp*/) {}
  // False when the puppet does not cull (only monsters do).
  virtual bool set_culled(bool /*culled*/) { return false; }
  virtual void play_attack() {}
  virtual void set_combat_indicator(bool /*active*/) {}
  // False when the puppet has no death to play: it is then removed at once.
  virtual bool play_death() { return false; }
  virtual void play_death_animation() {}
  virtual void set_combat_state(std::int64_t /*state*/) {}
  virtual void set_pz_state(bool /*in_pz*/) {}
  virtual void set_login_protect_state(bool /*is_protected*/) {}
  virtual void set_party_state(bool /*in_party*/, bool /*is_leader*/, bool /*shared_exp*/) {}
  virtual void set_guild_state(bool /*in_guild*/, const std::string& /*abbreviation*/,
                               Color /*shield_color*/) {}
  virtual void set_supporter_state(bool /*is_supporter*/) {}
  virtual void set_outfit(std::int64_t /*outfit*/) {}
  void mark_target_indicator() override {}
  void clear_target_indicator() override {}

private:
  Kind _kind;
};

} // namespace kasdor
