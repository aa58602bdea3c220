#include "client/managers/mouse_cursor.hpp"

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>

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

// A 16 x 16 question mark, '#' black outline, 'o' white fill.
constexpr std::array<const char*, 16> HELP_ART = {
    "   ######       ", "  #oooooo#      ", " #oo####oo#     ", " #o#    #oo#    ",
    "  #     #oo#    ", "       #oo#     ", "      #oo#      ", "     #oo#       ",
    "     #oo#       ", "     #oo#       ", "      ##        ", "     ####       ",
    "     #oo#       ", "     #oo#       ", "     ####       ", "                "};

SDL_Cursor* make_help_cursor() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s)
    return nullptr;
  auto* px = static_cast<std::uint32_t*>(s->pixels);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const char c = HELP_ART[static_cast<std::size_t>(y)][x];
      const std::uint32_t colour = c == '#'   ? SDL_MapRGBA(s->format, 0, 0, 0, 255)
                                   : c == 'o' ? SDL_MapRGBA(s->format, 255, 255, 255, 255)
                                              : SDL_MapRGBA(s->format, 0, 0, 0, 0);
      px[y * (s->pitch / 4) + x] = colour;
    }
  }
  SDL_Cursor* cursor = SDL_CreateColorCursor(s, 7, 1);
  SDL_FreeSurface(s);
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
