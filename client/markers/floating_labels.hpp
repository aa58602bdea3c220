#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/label.hpp"

namespace kasdor {

// Makes a new floating label (the label "scene" a pool instantiates when it has none to reuse).
using LabelScene = std::function<std::shared_ptr<Label>()>;

// A pool of released floating labels shared by every caller. Labels live in the current floor
// scene; those freed with an old floor expire and are dropped when met.
class FloatingLabelPool {
public:
  // Over the bodies (29) and the spell effects (30) they are about: a number that lands on a
  // character is read, not hidden behind it.
  static constexpr int Z_INDEX = 40;

  // A released label that still exists, else a new one from `scene`.
  std::shared_ptr<Label> take(const LabelScene& scene);
  void release(Label& label);
  // Released labels that still exist.
  std::size_t available() const;

private:
  std::vector<std::weak_ptr<Label>> _pool;
};

// Floating combat numbers over characters: a text that rises 25 units over a second, slowing
// down, and fades out in its second half.
class DamageLabels {
public:
  static constexpr const char* DAMAGE_LABEL_SCENE = "client/ui/damage_label";
  static constexpr const char* DAMAGE_FONT = "Fonts/Macondo-Regular.ttf";
  static constexpr int FONT_SIZE = 12;
  static constexpr int OUTLINE = 4;
  static constexpr float BOX_WIDTH = 80;
  static constexpr float RISE = 25;

  // The damage label scene: centred, the damage font when it loads (else the theme's), size 12,
  // black outline of 4.
  static std::shared_ptr<Label> make_label();

  // "Miss" for 0 or less, else the whole number.
  static void spawn(Node* anchor, int amount, Color color, Vector2 world_pos,
                    const LabelScene& scene = {});
  // Does nothing unless `anchor` is in a scene tree.
  static void spawn_text(Node* anchor, const std::string& text, Color color, Vector2 world_pos,
                         const LabelScene& scene = {});
  static void release(Label& label);
  static FloatingLabelPool& pool();
};

// Floating overhead messages: a wrapped text box whose bottom centre sits at the given point,
// fully shown for 3 s and then faded out over 0.8 s.
class MessageLabels {
public:
  static constexpr const char* MESSAGE_LABEL_SCENE = "client/ui/message_label";
  static constexpr double HOLD_SECONDS = 3.0;
  static constexpr double FADE_SECONDS = 0.8;
  static constexpr float BOX_WIDTH = 140.0f;
  static constexpr int FONT_SIZE = 8;
  static constexpr int OUTLINE = 3;

  static std::shared_ptr<Label> make_label();
  static void spawn_text(Node* anchor, const std::string& text, Color color, Vector2 world_pos);
  static void release(Label& label);
  static FloatingLabelPool& pool();
};

} // namespace kasdor
