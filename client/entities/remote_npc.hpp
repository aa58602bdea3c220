#pragma once

#include "client/entities/remote_entity.hpp"

namespace kasdor {

// Stand-in for an NPC until the drawn puppet exists: a yellow square, in "npcs".
class RemoteNpc : public RemoteEntity {
public:
  RemoteNpc();
  void draw(Painter& p) override;

protected:
  void on_enter_tree() override;
};

} // namespace kasdor
