#include "client/entities/remote_ground_item.hpp"

#include "engine/painter.hpp"

namespace kasdor {

RemoteGroundItem::RemoteGroundItem() : RemoteEntity(Kind::GROUND_ITEM, "RemoteGroundItem") {}
void RemoteGroundItem::on_enter_tree() { add_to_group("loot"); }
void RemoteGroundItem::draw(Painter& p) { draw_square(p, 6, {0.6f, 0.4f, 0.2f, 1}); }

} // namespace kasdor
