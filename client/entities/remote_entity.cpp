/*
 * Holds what puppets of different kinds can share: reading the spawn payload, taking a new
 * position and drawing a square.
 */
#include "client/entities/remote_entity.hpp"

#include "engine/painter.hpp"
#include "platform/readers.hpp"

namespace kasdor {

RemoteEntity::RemoteEntity(Kind kind, std::string name) : Visual(std::move(name)), _kind(kind) {}

void RemoteEntity::setup(const Dictionary& payload) {
  entity_id = readers::read_int(payload, "entity_id", -1);
  set_position(readers::read_vector2(payload, "position"));
}

// A missing or non-finite position leaves the puppet where it is, whereas setup falls back to the
// origin.
void RemoteEntity::take_position(const Dictionary& payload) {
  if (auto p = readers::opt_finite_vector2(payload, "position"))
    set_position(*p);
}

// Centred on the node: a half of 8 draws a 16 by 16 square.
void RemoteEntity::draw_square(Painter& p, float half, Color c) {
  p.fill_rect({-half, -half, half * 2, half * 2}, c);
  p.rect_outline({-half, -half, half * 2, half * 2}, {0, 0, 0, 0.8f}, 1.0f);
}

} // namespace kasdor
