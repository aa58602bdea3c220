#include "client/entities/remote_entity.hpp"

#include "platform/readers.hpp"

namespace kasdor {

RemoteEntity::RemoteEntity(Kind kind, std::string name) : Visual(std::move(name)), _kind(kind) {}

void RemoteEntity::setup(const Dictionary& payload) {
  entity_id = readers::read_int(payload, "entity_id", -1);
  set_position(readers::read_vector2(payload, "position"));
}

} // namespace kasdor
