/*
 * Answers the combat code from public fields that a test sets directly, and keeps what that code
 * does in lists the test reads afterwards. Construction brings a fake link up and empties its
 * wire, so requests found later were sent after that point. They pass through a real NetworkClient
 * as encoded bytes and are decoded again when sent() is called, while sounds and spell casts go
 * straight into vectors.
 */
#pragma once

// A small stand-in for the local player scene: the fields the combat state machine and click
// targeting read, a sprite with the walk, idle and death clips, a click indicator, a world view
// of puppets, a recorded sound log and a link whose sent requests the test reads back.

#include <memory>
#include <string>
#include <vector>

#include "client/entities/remote_entity.hpp"
#include "client/markers/click_indicator.hpp"
#include "client/markers/sqm_selecionado.hpp"
#include "client/network/network_client.hpp"
#include "client/player/combat_body.hpp"
#include "client/player/combat_state_machine.hpp"
#include "client/world/world_sync.hpp"
#include "engine/sprite.hpp"
#include "shared/events/network_protocol.hpp"
#include "tests/support/connected_link.hpp"
#include "tests/support/fake_client_transport.hpp"

namespace kasdor::testing {

class FakeCombatBody : public Visual, public CombatBody {
public:
  explicit FakeCombatBody(bool with_sprite = true) : Visual("Player") {
    if (with_sprite) {
      auto s = std::make_shared<AnimatedSprite>("", "Texture");
      for (const char* c : {"walk_right", "walk_left", "walk_down", "walk_up", "idle_right",
                            "idle_left", "idle_down", "idle_up", "die"})
        s->add_clip(c, AnimatedSprite::Clip{{0}, 8, true});
      // Borrowed pointer: the child list keeps the sprite alive once the local shared_ptr goes.
      // Without a sprite it stays null, and sprite() answers null.
      _sprite = s.get();
      add_child(s);
    }
    client = connected_fake_link(net);
    view = std::make_shared<WorldSync>();
  }

  // --- CombatBody
  Visual& body() override { return *this; }
  // Null once the target node has been destroyed, since only a weak reference is held; the
  // returned pointer does not keep the node alive.
  Node* target_mob() const override { return target.lock().get(); }
  void set_target_mob(Node* t) override {
    target = t ? t->weak_from_this() : std::weak_ptr<Node>();
  }
  bool chase_mode() const override { return chase; }
  double speed() const override { return walk_speed; }
  double attack_speed() const override { return attacks_per_second; }
  Variant equipped_item(std::string_view slot) const override { return equipment.get(slot); }
  AnimatedSprite* sprite() override { return _sprite; }
  Visual* click_indicator() override { return indicator.get(); }
  SQMSelecionado* tile_highlight() override { return highlight.get(); }
  bool is_dead() const override { return dead; }
  void start_footsteps() override { sounds.emplace_back("footsteps on"); }
  void stop_footsteps() override { sounds.emplace_back("footsteps off"); }
  void play_attack_sound() override { sounds.emplace_back("attack"); }
  const std::string& armed_spell_name() const override { return armed; }
  // Arming the name that is already armed disarms it: "a" then "a" leaves "", while "a" then "b"
  // leaves "b".
  void set_armed_spell(const std::string& name) override { armed = armed == name ? "" : name; }
  void cast_spell(const std::string& name, Vector2 at, const std::string&) override {
    casts.push_back({name, at});
  }
  bool pk_mode_enabled() const override { return pk_mode; }
  CombatStateMachine* combat_state_machine() override { return machine; }
  bool text_input_has_focus() const override { return text_focus; }
  NetworkClient* network_client() const override { return client.get(); }
  // Clearing has_view hides the view but keeps its puppets, so setting it again brings them back.
  const WorldSync* world_view() const override { return has_view ? view.get() : nullptr; }

  // --- what the test reads
  std::vector<Dictionary> sent(std::string_view type) const {
    // Reads the newest wire only: after another connection attempt, requests on the earlier wire
    // no longer count. back() needs a wire to exist, which the constructor sees to.
    return net.wires.back()->sent_payloads(type);
  }
  std::vector<Vector2> move_targets() const {
    std::vector<Vector2> out;
    for (const Dictionary& p : sent(NetworkProtocol::MOVE_REQUEST))
      out.push_back(p.get("target_position").as_vector2());
    return out;
  }
  std::size_t attack_count() const { return sent(NetworkProtocol::ATTACK_REQUEST).size(); }
  void clear_sent() { net.wires.back()->sent.clear(); }

  // A puppet of the world view, in the floor at a position.
  std::shared_ptr<RemoteEntity> add_puppet(Node& floor, RemoteEntity::Kind kind, std::int64_t id,
                                           Vector2 at) {
    auto p = std::make_shared<RemoteEntity>(kind, "Puppet");
    p->entity_id = id;
    p->set_position(at);
    floor.add_child(p);
    // A second puppet under the same id takes over this entry, while the first stays in the floor.
    view->puppets[id] = p;
    return p;
  }

  struct Cast {
    std::string name;
    Vector2 at;
  };

  // Declared before client because the link's transport factory captures this object's address;
  // members are destroyed in reverse order, so client lets go of the link first.
  FakeNetwork net;
  std::shared_ptr<NetworkClient> client;
  std::shared_ptr<WorldSync> view;
  bool has_view = true;
  std::weak_ptr<Node> target;
  bool chase = false;
  double walk_speed = 32.0;
  double attacks_per_second = 1.0;
  Dictionary equipment;
  std::shared_ptr<ClickIndicator> indicator;
  std::shared_ptr<SQMSelecionado> highlight;
  bool dead = false;
  std::vector<std::string> sounds;
  std::string armed;
  std::vector<Cast> casts;
  bool pk_mode = false;
  CombatStateMachine* machine = nullptr;
  bool text_focus = false;

private:
  AnimatedSprite* _sprite = nullptr;
};

} // namespace kasdor::testing
