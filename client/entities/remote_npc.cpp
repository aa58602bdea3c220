/*
 * Builds an NPC puppet from the server's payload and chooses between its image and a plain square.
 * setup() creates the children, and on_ready() corrects the choice and the label's height once the
 * image's size can be read. Both ways of failing to get an image end in use_square(), and draw()
 * paints something only while the square is chosen.
 */
#include "client/entities/remote_npc.hpp"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "client/scenes/click_layer.hpp"
#include "engine/click_area.hpp"
#include "engine/label.hpp"
#include "engine/painter.hpp"
#include "engine/sprite.hpp"
#include "platform/readers.hpp"
#include "shared/data/resource_paths.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {

using namespace readers;

namespace {
constexpr float NAME_WIDTH = 160, NAME_HEIGHT = 16, NAME_GAP = 12;

bool has_image_extension(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  // Lower-casing first lets "Guard.PNG" pass. The unsigned char parameter matters because
  // std::tolower is undefined for negative char values.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".webp" || ext == ".bmp";
}
} // namespace

RemoteNpc::RemoteNpc() : RemoteEntity(Kind::NPC, "RemoteNpc") {}

std::optional<std::filesystem::path> RemoteNpc::image_file(const std::string& sprite_path) {
  if (sprite_path.empty() || !has_image_extension(sprite_path))
    return std::nullopt;
  std::optional<std::filesystem::path> file = ResourcePaths::resolve(sprite_path);
  std::error_code ec;
  // The error_code form returns false when the file system reports an error instead of throwing,
  // so a bad path ends in the square.
  if (!file || !std::filesystem::is_regular_file(*file, ec))
    return std::nullopt;
  return file;
}

void RemoteNpc::setup(const Dictionary& payload) {
  entity_id = read_int(payload, "entity_id", -1);
  npc_type = read_int(payload, "npc_type", -1);
  set_position(MovementSystem::snap_to_tile_center(read_vector2(payload, "position")));
  add_to_group("npcs");

  _name = &add<Label>(read_string(payload, "npc_name"), "NameLabel");
  _name->set_size({NAME_WIDTH, NAME_HEIGHT});
  _name->set_h_align(HAlign::CENTER);
  _name->set_font_color({0, 1, 0, 1});
  _name->set_outline(4, {0, 0, 0, 1});
  _name->set_font_size(8);

  if (auto file = image_file(read_string(payload, "sprite_path"))) {
    float k = static_cast<float>(read_real(payload, "sprite_scale", 1.0));
    _image = &add<Sprite>(file->string(), "Sprite");
    _image->set_scale({k, k});
    // The label was added first, so the image is moved ahead of it in the child order.
    move_child(*_image, 0);
    _square = false;
    // The label's place needs the image's height, known once it loads in the scene.
    _name->set_position({-NAME_WIDTH / 2, -8 - NAME_GAP});
  } else {
    use_square();
  }

  auto& area = add<ClickArea>("ClickArea");
  area.set_collision_layer(CLICK_LAYER);
  area.set_collision_mask(0);
  area.set_owner(*this);
  area.set_rect({-16, -16, 32, 32});
}

void RemoteNpc::use_square() {
  _square = true;
  // The image stays a child and is only hidden, so image() still returns it after the fallback.
  if (_image)
    _image->hide();
  // The label's top is 12 above the square's top (-8).
  _name->set_position({-NAME_WIDTH / 2, -SQUARE_SIZE / 2 - NAME_GAP});
}

void RemoteNpc::on_ready() {
  if (_square || !_image)
    return;
  Vector2 size = _image->frame_size();
  if (size.y <= 0) {
    use_square(); // an image that does not load: never an invisible clickable NPC
    return;
  }
  // The image is centred on the puppet, so its top lies half its scaled height above: a frame 64
  // high at scale 0.5 gives -16, and the label goes to -28.
  float top = -size.y / 2 * _image->scale().y;
  _name->set_position({-NAME_WIDTH / 2, top - NAME_GAP});
}

void RemoteNpc::draw(Painter& p) {
  if (_square)
    p.fill_rect({-SQUARE_SIZE / 2, -SQUARE_SIZE / 2, SQUARE_SIZE, SQUARE_SIZE}, SQUARE_COLOR);
}

} // namespace kasdor
