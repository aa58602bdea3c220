#pragma once

#include "client/entities/remote_entity.hpp"

namespace kasdor {

// Stand-in for a monster until the drawn puppet exists: a red square on its tile, in
// "enemies"; it culls and plays its death by going at once.
class RemoteMonster : public RemoteEntity {
public:
  RemoteMonster();
  void setup(const Dictionary& payload) override;
  void move_to(const Dictionary& payload) override;
  void set_hp(double hp, double max_hp) override;
  bool set_culled(bool culled) override;
  bool play_death() override;
  void draw(Painter& p) override;
  double hp = 0, max_hp = 0;
  bool culled = false;

protected:
  void on_enter_tree() override;
};

} // namespace kasdor
