#pragma once

#include "client/entities/remote_entity.hpp"

namespace kasdor {

// Stand-in for a ground bag until the drawn puppet exists: a small brown square, in "loot".
class RemoteGroundItem : public RemoteEntity {
public:
  RemoteGroundItem();
  void draw(Painter& p) override;

protected:
  void on_enter_tree() override;
};

} // namespace kasdor
