#include "client/app/game_keys.hpp"

#include <SDL2/SDL_keycode.h>

#include <cstdint>
#include <utility>

#include "engine/input_map.hpp"

namespace kasdor {

void GameKeys::bind(InputMap& map) {
  // Letter keys are left free for typing, so nothing that acts before the interface (status
  // screen, potions) sits on a letter.
  const std::pair<const char*, std::int32_t> keys[] = {
      {"move_left", SDLK_LEFT},     {"move_right", SDLK_RIGHT},       {"move_up", SDLK_UP},
      {"move_down", SDLK_DOWN},     {"cast_spell_1", SDLK_F1},        {"cast_exori", SDLK_F2},
      {"use_mana_potion", SDLK_F3}, {"ui_character_screen", SDLK_F4}, {"toggle_chase", SDLK_F5},
      {"logout", SDLK_F10},
  };
  for (const auto& [action, key] : keys)
    map.clear_bindings(action);
  for (const auto& [action, key] : keys)
    map.bind_key(action, key);
}

} // namespace kasdor
