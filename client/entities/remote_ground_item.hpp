#pragma once

#include "client/entities/remote_entity.hpp"

namespace kasdor {

class ClickArea;

// The puppet of a ground bag: a bag on the floor with a click area. A right press on it asks the
// server to stop the own walk where the player stands and to pick the bag up; the server checks
// the distance.
class RemoteGroundItem : public RemoteEntity {
public:
  static constexpr const char* LOOTBAG_TEXTURE = "Itens/lootbag_NOBG.png";
  // Our bag image is drawn at its size on the floor (32 by 27), so it is not scaled.
  static constexpr Vector2 LOOTBAG_SCALE{1.0f, 1.0f};

  RemoteGroundItem();
  void setup(const Dictionary& payload) override;
  ClickArea& click_area() const { return *_area; }

private:
  void on_area_press(InputEvent& event);

  ClickArea* _area = nullptr;
};

} // namespace kasdor
