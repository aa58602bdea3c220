/*
 * Writes the fields shared by fighting things to a dictionary and reads them back under the same
 * keys. Both methods are virtual, so a derived type can add its own fields around these.
 */
#include "shared/entities/entity.hpp"

#include "shared/entities/record_fields.hpp"

namespace kasdor {

Dictionary Entity::to_dict() const {
  Dictionary d;
  d.set("hp", hp);
  d.set("max_hp", max_hp);
  d.set("mana", mana);
  d.set("max_mana", max_mana);
  d.set("level", level);
  d.set("xp", xp);
  d.set("max_xp", max_xp);
  d.set("speed", speed);
  d.set("defense", defense);
  d.set("armor", armor);
  d.set("skills", skills);
  d.set("capacity", capacity);
  d.set("equipment", equipment);
  d.set("states", states);
  return d;
}

// A partial dictionary changes just the fields it names. Values are taken as given, with no check
// between them, such as hp against max_hp.
void Entity::apply_dict(const Dictionary& d) {
  using namespace record_fields;
  take(d, "hp", hp);
  take(d, "max_hp", max_hp);
  take(d, "mana", mana);
  take(d, "max_mana", max_mana);
  take(d, "level", level);
  take(d, "xp", xp);
  take(d, "max_xp", max_xp);
  take(d, "speed", speed);
  take(d, "defense", defense);
  take(d, "armor", armor);
  take(d, "skills", skills);
  take(d, "capacity", capacity);
  take(d, "equipment", equipment);
  take(d, "states", states);
}

} // namespace kasdor
