#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/task.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class Button;
class FloorSwitchPort;
class Label;
class Layer;
class Panel;
class PlayerScene;
class PlayerWalkerPort;

// The death of the local player, from the fatal hit to the fade back into play: the screen
// goes black over everything, the respawn is asked for, the player is put where the server
// says (switching floors when it is another), the loss is told in two or three lines under a
// "Continue" button, and a press fades the game back in. The waits follow the player scene: when
// it leaves the tree (a return to the launcher) the sequence ends there, touching nothing.
class DeathScreen {
public:
  static constexpr int LAYER_NUMBER = 50;
  static constexpr double FADE_IN_SEC = 1.5;
  static constexpr double BLACK_FADE_OUT_SEC = 1.5;
  static constexpr double TEXT_FADE_OUT_SEC = 1.0;
  static constexpr int TEXT_FONT_SIZE = 10;
  static constexpr float TEXT_WIDTH_SHARE = 0.8f;
  static constexpr int BUTTON_FONT_SIZE = 12;
  static constexpr float BUTTON_MIN_WIDTH = 80;
  static constexpr float BUTTON_MIN_HEIGHT = 40;
  static constexpr float BUTTON_GAP = 20;
  // A respawn on another floor gives the switcher this long (frames at 60 a second) to become
  // idle and load the floor; past it, or on an abort, the player is placed on the floor shown,
  // so the screen never stays black.
  static constexpr int FLOOR_SWITCH_LIMIT_FRAMES = 600;

  // The walker is asked for at each use: the scene may get its state machine later.
  DeathScreen(PlayerScene& scene, FloorSwitchPort& floors,
              std::function<PlayerWalkerPort&()> walker);

  // The stats mirror's player_died; ignored while a sequence runs.
  void die();

  // "You Died.", the experience lost, and the levels when the death cost one.
  static std::string text_for(const Dictionary& respawn_result);

  // The parts of the running sequence (null when none is shown).
  Layer* layer() const;
  Panel* black() const;
  Label* text_label() const;
  Button* continue_button() const;

private:
  Task run();
  void add_black_layer();
  void show_text_and_button(const Dictionary& result);
  void apply_respawn(const Dictionary& result);
  void finish();

  PlayerScene& _scene;
  FloorSwitchPort& _floors;
  std::function<PlayerWalkerPort&()> _walker;
  std::weak_ptr<Node> _layer;
  Panel* _black = nullptr;
  Label* _text = nullptr;
  Button* _button = nullptr;
};

} // namespace kasdor
