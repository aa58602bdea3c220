/*
 * Runs the death sequence as one coroutine that waits on tweens, the respawn answer, the floor
 * switch and the button. die() starts it, with the scene's _is_dying flag keeping out a second
 * start, and finish() takes everything down and clears the flag. The scene owns the layer while
 * this class keeps a weak pointer plus raw pointers to the layer's children, so a child is reached
 * from outside through layer() first. The walker stays locked from the start of the sequence until
 * finish().
 */
#include "client/player/death_screen.hpp"

#include <cstdio>

#include "client/managers/stats_manager.hpp"
#include "client/network/network_client.hpp"
#include "client/player/player_results_ports.hpp"
#include "client/player/player_scene.hpp"
#include "client/player/player_scene_relay.hpp"
#include "client/ui/kit/button_theme_utils.hpp"
#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/screen.hpp"
#include "engine/tween.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"

namespace kasdor {

using namespace readers;

namespace {

void set_alpha(Visual& v, float a) {
  Color c = v.modulate();
  c.a = a;
  v.set_modulate(c);
}

} // namespace

DeathScreen::DeathScreen(PlayerScene& scene, FloorSwitchPort& floors,
                         std::function<PlayerWalkerPort&()> walker)
    : _scene(scene), _floors(floors), _walker(std::move(walker)) {}

Layer* DeathScreen::layer() const {
  auto l = _layer.lock();
  return l ? static_cast<Layer*>(l.get()) : nullptr;
}
// The raw pointer counts only while the weak layer pointer still locks; once the layer is gone
// this returns null instead of a dangling address. The two getters below follow the same rule.
Panel* DeathScreen::black() const { return layer() ? _black : nullptr; }
Label* DeathScreen::text_label() const { return layer() ? _text : nullptr; }
Button* DeathScreen::continue_button() const { return layer() ? _button : nullptr; }

// With xp_lost 120, de_leveled true, old_level 8 and new_level 7 the result has three lines: "You
// Died.", the loss of 120 and the downgrade from 8 to 7. Without de_leveled it has two, and an
// empty answer reports a loss of 0.
std::string DeathScreen::text_for(const Dictionary& result) {
  char line[160];
  std::snprintf(line, sizeof line, "Due to that you lose %lld experience.",
                static_cast<long long>(read_int(result, "xp_lost", 0)));
  std::string text = std::string("You Died.\n") + line;
  if (read_bool(result, "de_leveled", false)) {
    std::snprintf(line, sizeof line, "You downgraded from level %lld to level %lld.",
                  static_cast<long long>(read_int(result, "old_level", 0)),
                  static_cast<long long>(read_int(result, "new_level", 0)));
    text += std::string("\n") + line;
  }
  return text;
}

void DeathScreen::die() {
  if (_scene._is_dying)
    return;
  _scene._is_dying = true;
  run();
}

void DeathScreen::add_black_layer() {
  auto layer = std::make_shared<Layer>(LAYER_NUMBER, "DeathLayer");
  auto& black = layer->add<Panel>("Black");
  StyleBox box;
  box.bg = {0, 0, 0, 1};
  black.set_style(box);
  black.set_anchors_preset(Control::Preset::FULL_RECT, false);
  // Over the HUD, nothing below takes a click while the screen is black.
  black.set_mouse_filter(Control::MouseFilter::STOP);
  // Starts transparent; the fade in run() raises the alpha to 1.
  set_alpha(black, 0);
  _black = &black;
  _text = nullptr;
  _button = nullptr;
  _layer = layer;
  _scene.add_child(layer);
}

Task DeathScreen::run() {
  PlayerScene& scene = _scene;
  // 2: no bag pickup and no walking while dead.
  scene.target_loot.reset();
  _walker().lock_for_death();
  // 3
  Log::info("--- VOCÊ MORREU! ---");

  // 4
  add_black_layer();
  Screen* screen = scene.screen();
  if (!screen)
    co_return;
  {
    Tween& fade = screen->create_tween(_black->lifetime());
    Panel* black = _black;
    fade.tween_float(0, 1, FADE_IN_SEC, [black](float a) { set_alpha(*black, a); });
    co_await next(scene, fade.finished);
  }

  // 5
  Dictionary result;
  // Without a client the result stays empty, and the defaults below then carry the sequence: the
  // same map, the scene's initial position and the current stats.
  if (NetworkClient* client = scene.network_client()) {
    client->send_respawn_request();
    auto [reply] = co_await next(scene, client->respawn_result_received);
    result = reply;
  }

  // 6
  const std::string shown = _floors.current_map_id();
  const std::string map_id = read_string(result, "map_id", shown);
  const Vector2 position = opt_finite_vector2(result, "position").value_or(scene.initial_position);
  if (map_id != shown && _floors.map_loaded()) {
    // One budget covers both waits. If the switcher needs 200 frames to become idle, 400 of the
    // 600 are left for loading the floor.
    int frames_left = FLOOR_SWITCH_LIMIT_FRAMES;
    while (!_floors.is_idle() && frames_left > 0) {
      co_await frames(scene);
      --frames_left;
    }
    // Held by shared pointer because the handlers are tied to the scene's lifetime, not to this
    // coroutine's frame. The first signal decides; a later one finds a value other than 0 and
    // changes nothing.
    auto outcome = std::make_shared<int>(0); // 1 loaded, 2 aborted
    std::uint64_t on_loaded = 0, on_aborted = 0;
    Signal<const std::string&>* loaded = _floors.map_loaded();
    Signal<const std::string&>* aborted = _floors.transition_aborted();
    if (frames_left > 0 && loaded) {
      // Connected before transition_to(), so a signal sent during that call is not missed.
      on_loaded = loaded->connect_once(scene.lifetime(), [outcome](const std::string&) {
        if (*outcome == 0)
          *outcome = 1;
      });
      if (aborted)
        on_aborted = aborted->connect_once(scene.lifetime(), [outcome](const std::string&) {
          if (*outcome == 0)
            *outcome = 2;
        });
      _floors.transition_to(map_id, position);
      while (*outcome == 0 && frames_left > 0) {
        co_await frames(scene);
        --frames_left;
      }
    }
    // Either may still be connected; the switcher outlives this wait.
    if (Signal<const std::string&>* l = _floors.map_loaded())
      l->disconnect(on_loaded);
    if (Signal<const std::string&>* a = _floors.transition_aborted())
      a->disconnect(on_aborted);
    // Covers an abort, a timeout, and a switcher that never became idle. After a load there is no
    // snap here, since the position already went along with transition_to().
    if (*outcome != 1) {
      Log::warn("[Death] floor switch to '" + map_id + "' did not finish; respawning on '" + shown +
                "'");
      _walker().snap_to_position(position);
    }
  } else {
    _walker().snap_to_position(position);
  }

  // 7, 8
  apply_respawn(result);

  // 9, 10
  show_text_and_button(result);
  if (!_button) { // the layer went away under the sequence: nothing left to wait for
    finish();
    co_return;
  }
  // No time limit here: the player stays locked under the black layer until the press.
  co_await next(scene, _button->pressed);

  // 11
  {
    Tween& fade = screen->create_tween(_black->lifetime());
    Panel* black = _black;
    Label* text = _text;
    Button* button = _button;
    fade.tween_float(1, 0, BLACK_FADE_OUT_SEC, [black](float a) { set_alpha(*black, a); });
    fade.tween_float(1, 0, TEXT_FADE_OUT_SEC, [text, button](float a) {
      set_alpha(*text, a);
      set_alpha(*button, a);
    });
    co_await next(scene, fade.finished);
  }

  // 12
  finish();
}

void DeathScreen::apply_respawn(const Dictionary& result) {
  if (StatsManager* stats = _scene.stats_manager) {
    // Each figure falls back to the current one, so a partial or empty answer leaves the stats at
    // their values.
    stats->apply_authoritative_respawn(
        read_real(result, "new_xp", stats->xp()), read_real(result, "new_max_xp", stats->max_xp()),
        read_int(result, "new_level", stats->level()), read_bool(result, "de_leveled", false));
  }
  if (const Variant* items = result.find("items"); items && items->is_array())
    PlayerSceneRelay::replace_backpack(_scene, items->as_array());
}

void DeathScreen::show_text_and_button(const Dictionary& result) {
  Layer* l = layer();
  Screen* screen = _scene.screen();
  if (!l || !screen)
    return;
  const Vector2 view = screen->canvas_size();
  auto& text = l->add<Label>(text_for(result), "DeathText");
  text.set_font_size(TEXT_FONT_SIZE);
  text.set_wrap(Label::Wrap::WORD);
  text.set_h_align(HAlign::CENTER);
  text.set_font_color({1, 1, 1, 1});
  // The width is fixed before the height is asked for, because the height of wrapped text depends
  // on it. On a 400 by 300 canvas the width is 320; if the minimum size comes back as 320 by 36,
  // the text sits at x 40, y 132 and the button starts at y 132 + 36 + 20 = 188.
  const float width = view.x * TEXT_WIDTH_SHARE;
  text.set_custom_minimum_size({width, 0});
  text.set_size({width, 0});
  const Vector2 size = text.minimum_size();
  text.set_rect({(view.x - size.x) / 2, (view.y - size.y) / 2, size.x, size.y});
  _text = &text;

  std::shared_ptr<Button> button = ButtonThemeUtils::create_button("Continue", BUTTON_FONT_SIZE);
  button->set_name("ContinueButton");
  button->set_custom_minimum_size({BUTTON_MIN_WIDTH, BUTTON_MIN_HEIGHT});
  const Vector2 bsize = button->minimum_size();
  button->set_rect({(view.x - bsize.x) / 2, text.rect().y + size.y + BUTTON_GAP, bsize.x, bsize.y});
  _button = button.get();
  l->add_child(button);
}

// Also works when the layer is already gone. The pointers are dropped and the walker unlocked
// before _is_dying is cleared, so a new die() starts from a clean slate.
void DeathScreen::finish() {
  if (auto l = _layer.lock())
    l->queue_free();
  _layer.reset();
  _black = nullptr;
  _text = nullptr;
  _button = nullptr;
  _walker().unlock_after_death();
  _scene._is_dying = false;
}

} // namespace kasdor
