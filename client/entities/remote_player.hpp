#pragma once

#include <string>

#include "client/entities/remote_entity.hpp"

namespace kasdor {

// Stand-in for another player until the drawn puppet exists: a blue square, in "pvp_targets".
class RemotePlayer : public RemoteEntity {
public:
  RemotePlayer();
  void setup(const Dictionary& payload) override;
  void move_to(const Dictionary& payload) override;
  void set_hp(double hp, double max_hp) override;
  void set_combat_state(std::int64_t state) override { combat_state = state; }
  void set_pz_state(bool v) override { in_pz = v; }
  void draw(Painter& p) override;
  std::string character_name;
  double hp = 0, max_hp = 0;
  std::int64_t combat_state = 0;
  bool in_pz = false;

protected:
  void on_enter_tree() override;
};

} // namespace kasdor
