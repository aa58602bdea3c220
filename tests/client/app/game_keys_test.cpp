// The game's own keys: each action on its default key, bound once however often the game binds
// them, beside the interface actions the engine binds on the same keys.
#include "client/app/game_keys.hpp"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/input_map.hpp"

namespace kasdor {
namespace {

struct KeyRow {
  const char* action;
  std::int32_t key;
};

// The expected keys, shared by the first and last tests; a changed default key or a new action has
// to be entered here as well.
constexpr KeyRow GAME_KEYS[] = {
    {"move_left", SDLK_LEFT},     {"move_right", SDLK_RIGHT},       {"move_up", SDLK_UP},
    {"move_down", SDLK_DOWN},     {"cast_spell_1", SDLK_F1},        {"cast_exori", SDLK_F2},
    {"use_mana_potion", SDLK_F3}, {"ui_character_screen", SDLK_F4}, {"toggle_chase", SDLK_F5},
    {"logout", SDLK_F10},
};

InputEvent key_press(std::int32_t key) {
  InputEvent e;
  e.kind = InputEvent::Kind::KEY;
  e.keycode = key;
  e.pressed = true;
  return e;
}

TEST(GameKeys, EachActionHasExactlyItsKeyAfterAnyNumberOfBinds) {
  InputMap map;
  GameKeys::bind(map);
  // The repeat is the point of the test: a bind that appended would leave two bindings per action
  // and fail the size check.
  GameKeys::bind(map);
  for (const KeyRow& r : GAME_KEYS) {
    std::vector<InputMap::Binding> b = map.bindings(r.action);
    // An assertion rather than an expectation, because the lines below index the first element.
    ASSERT_EQ(b.size(), 1u) << r.action;
    EXPECT_EQ(b[0].kind, InputMap::Binding::Kind::KEY) << r.action;
    EXPECT_EQ(b[0].code, r.key) << r.action;
    // Goes beyond the stored code and checks that a press of the key is matched to the action.
    EXPECT_TRUE(map.event_is_action_pressed(key_press(r.key), r.action)) << r.action;
  }
}

// The left arrow has to trigger both actions, so binding the game's keys must not take them from
// the interface.
TEST(GameKeys, TheInterfaceActionsOnTheSameKeysStay) {
  InputMap map;
  GameKeys::bind(map);
  EXPECT_TRUE(map.event_is_action_pressed(key_press(SDLK_LEFT), "ui_left"));
  EXPECT_TRUE(map.event_is_action_pressed(key_press(SDLK_LEFT), "move_left"));
  EXPECT_TRUE(map.event_is_action_pressed(key_press(SDLK_RETURN), "ui_accept"));
}

// Without a bind the actions must be absent, which shows that the other tests see the work of
// GameKeys::bind and not defaults of the map.
TEST(GameKeys, AFreshInputMapHoldsNoneOfTheGamesActions) {
  InputMap map;
  for (const KeyRow& r : GAME_KEYS)
    EXPECT_FALSE(map.has_action(r.action)) << r.action;
}

} // namespace
} // namespace kasdor
