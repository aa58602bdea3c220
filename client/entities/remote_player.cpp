#include "client/entities/remote_player.hpp"

#include "engine/painter.hpp"
#include "platform/readers.hpp"

namespace kasdor {

RemotePlayer::RemotePlayer() : RemoteEntity(Kind::PLAYER, "RemotePlayer") {}
void RemotePlayer::setup(const Dictionary& payload) {
  RemoteEntity::setup(payload);
  character_name = readers::read_string(payload, "character_name");
  hp = readers::read_real(payload, "hp");
  max_hp = readers::read_real(payload, "max_hp");
}
void RemotePlayer::move_to(const Dictionary& payload) { take_position(payload); }
void RemotePlayer::set_hp(double h, double m) {
  hp = h;
  max_hp = m;
}
void RemotePlayer::on_enter_tree() { add_to_group("pvp_targets"); }
void RemotePlayer::draw(Painter& p) { draw_square(p, 10, {0.25f, 0.45f, 0.95f, 1}); }

} // namespace kasdor
