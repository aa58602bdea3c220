#include "client/entities/remote_entity.hpp"

#include "engine/painter.hpp"
#include "platform/readers.hpp"

namespace kasdor {

namespace {

void move_from(RemoteEntity& e, const Dictionary& payload) {
  if (auto p = readers::opt_finite_vector2(payload, "position"))
    e.set_position(*p);
}

void square(Painter& p, float half, Color c) {
  p.fill_rect({-half, -half, half * 2, half * 2}, c);
  p.rect_outline({-half, -half, half * 2, half * 2}, {0, 0, 0, 0.8f}, 1.0f);
}

} // namespace

RemoteEntity::RemoteEntity(Kind kind, std::string name) : Visual(std::move(name)), _kind(kind) {}

void RemoteEntity::setup(const Dictionary& payload) {
  entity_id = readers::read_int(payload, "entity_id", -1);
  set_position(readers::read_vector2(payload, "position"));
}

RemoteMonster::RemoteMonster() : RemoteEntity(Kind::MONSTER, "RemoteMonster") {}
void RemoteMonster::setup(const Dictionary& payload) {
  RemoteEntity::setup(payload);
  hp = readers::read_real(payload, "hp");
  max_hp = readers::read_real(payload, "max_hp");
}
void RemoteMonster::move_to(const Dictionary& payload) { move_from(*this, payload); }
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
void RemoteMonster::draw(Painter& p) { square(p, 10, {0.85f, 0.2f, 0.2f, 1}); }

RemotePlayer::RemotePlayer() : RemoteEntity(Kind::PLAYER, "RemotePlayer") {}
void RemotePlayer::setup(const Dictionary& payload) {
  RemoteEntity::setup(payload);
  character_name = readers::read_string(payload, "character_name");
  hp = readers::read_real(payload, "hp");
  max_hp = readers::read_real(payload, "max_hp");
}
void RemotePlayer::move_to(const Dictionary& payload) { move_from(*this, payload); }
void RemotePlayer::set_hp(double h, double m) {
  hp = h;
  max_hp = m;
}
void RemotePlayer::on_enter_tree() { add_to_group("pvp_targets"); }
void RemotePlayer::draw(Painter& p) { square(p, 10, {0.25f, 0.45f, 0.95f, 1}); }

RemoteNpc::RemoteNpc() : RemoteEntity(Kind::NPC, "RemoteNpc") {}
void RemoteNpc::on_enter_tree() { add_to_group("npcs"); }
void RemoteNpc::draw(Painter& p) { square(p, 10, {0.95f, 0.85f, 0.3f, 1}); }

RemoteGroundItem::RemoteGroundItem() : RemoteEntity(Kind::GROUND_ITEM, "RemoteGroundItem") {}
void RemoteGroundItem::on_enter_tree() { add_to_group("loot"); }
void RemoteGroundItem::draw(Painter& p) { square(p, 6, {0.6f, 0.4f, 0.2f, 1}); }

} // namespace kasdor
