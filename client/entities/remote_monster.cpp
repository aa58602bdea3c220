#include "client/entities/remote_monster.hpp"

#include "engine/painter.hpp"
#include "platform/readers.hpp"

namespace kasdor {

RemoteMonster::RemoteMonster() : RemoteEntity(Kind::MONSTER, "RemoteMonster") {}
void RemoteMonster::setup(const Dictionary& payload) {
  RemoteEntity::setup(payload);
  hp = readers::read_real(payload, "hp");
  max_hp = readers::read_real(payload, "max_hp");
}
void RemoteMonster::move_to(const Dictionary& payload) { take_position(payload); }
void RemoteMonster::set_hp(double h, double m) {
  hp = h;
  max_hp = m;
}
bool RemoteMonster::set_culled(bool c) {
  culled = c;
  return true;
}
bool RemoteMonster::play_death() {
  queue_free();
  return true;
}
void RemoteMonster::on_enter_tree() { add_to_group("enemies"); }
void RemoteMonster::draw(Painter& p) { draw_square(p, 10, {0.85f, 0.2f, 0.2f, 1}); }

} // namespace kasdor
