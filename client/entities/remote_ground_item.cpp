/*
 * Puts a bag on the centre of its tile, in the "loot" group, and turns a right press on it into
 * two requests to the server. The bag is not removed or changed here; the press only sends.
 */
#include "client/entities/remote_ground_item.hpp"

#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "client/scenes/click_layer.hpp"
#include "engine/click_area.hpp"
#include "engine/screen.hpp"
#include "engine/sprite.hpp"
#include "platform/readers.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {

using namespace readers;

RemoteGroundItem::RemoteGroundItem() : RemoteEntity(Kind::GROUND_ITEM, "RemoteGroundItem") {}

void RemoteGroundItem::setup(const Dictionary& payload) {
  entity_id = read_int(payload, "entity_id", -1);
  set_position(MovementSystem::snap_to_tile_center(read_vector2(payload, "position")));
  add_to_group("loot");
  auto& bag = add<Sprite>(LOOTBAG_TEXTURE, "Sprite");
  bag.set_scale(LOOTBAG_SCALE);
  _area = &add<ClickArea>("ClickArea");
  _area->set_collision_layer(CLICK_LAYER);
  _area->set_collision_mask(0);
  // Set here and not in the constructor, because the puppet must already be shared when it becomes
  // an owner.
  _area->set_owner(*this);
  _area->set_rect({-16, -16, 32, 32});
  _area->input_event.connect(lifetime(), [this](InputEvent& e) { on_area_press(e); });
}

void RemoteGroundItem::on_area_press(InputEvent& event) {
  if (event.button != 3 || !event.pressed || !screen())
    return;
  auto* player = dynamic_cast<Visual*>(screen()->first_in_group("player"));
  NetworkSession* session = NetworkSession::instance();
  if (!player || !session || !session->client)
    return;
  // Names the spot where the player already stands, which ends the walk, and goes out before the
  // pickup request.
  session->client->send_move_request(player->global_position());
  session->client->send_pickup_request(entity_id);
  // Marked only once both requests are sent; the returns above leave the press unhandled when
  // there is no player or no client.
  event.handled = true;
}

} // namespace kasdor
