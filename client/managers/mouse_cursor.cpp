#include "client/managers/mouse_cursor.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <array>
#include <string>

#include "engine/sprite_frames.hpp"
#include "platform/log.hpp"

namespace kasdor {

const char* to_string(CursorShape shape) {
  switch (shape) {
  case CursorShape::ARROW:
    return "arrow";
  case CursorShape::CROSSHAIR:
    return "crosshair";
  case CursorShape::HELP:
    return "help";
  case CursorShape::POINTING_HAND:
    return "pointing_hand";
  }
  return "arrow";
}

namespace {

// The help cursor is drawn by tools/make_effects.py: an arrow with a question mark, its tip at
// the top-left corner.
constexpr const char* HELP_CURSOR_IMAGE = "Icon/cursor_help.png";

SDL_Cursor* make_help_cursor() {
  const std::string path = SpriteFrames::assets_dir() + "/" + HELP_CURSOR_IMAGE;
  SDL_Surface* image = IMG_Load(path.c_str());
  if (!image) {
    Log::warn(std::string("MouseCursor: cursor de ajuda ausente: ") + path);
    return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  }
  SDL_Cursor* cursor = SDL_CreateColorCursor(image, 1, 1);
  SDL_FreeSurface(image);
  return cursor;
}

} // namespace

void apply_system_cursor(CursorShape shape) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
    return;
  // Made once and kept for the life of the program, as SDL expects of a shown cursor.
  static std::array<SDL_Cursor*, 4> cursors{};
  const auto index = static_cast<std::size_t>(shape);
  if (!cursors[index]) {
    switch (shape) {
    case CursorShape::ARROW:
      cursors[index] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
      break;
    case CursorShape::CROSSHAIR:
      cursors[index] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
      break;
    case CursorShape::POINTING_HAND:
      cursors[index] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
      break;
    case CursorShape::HELP:
      cursors[index] = make_help_cursor();
      break;
    }
  }
  if (cursors[index] && SDL_GetCursor() != cursors[index])
    SDL_SetCursor(cursors[index]);
}

} // namespace kasdor
