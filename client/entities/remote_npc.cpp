#include "client/entities/remote_npc.hpp"

#include "engine/painter.hpp"

namespace kasdor {

RemoteNpc::RemoteNpc() : RemoteEntity(Kind::NPC, "RemoteNpc") {}
void RemoteNpc::on_enter_tree() { add_to_group("npcs"); }
void RemoteNpc::draw(Painter& p) { draw_square(p, 10, {0.95f, 0.85f, 0.3f, 1}); }

} // namespace kasdor
