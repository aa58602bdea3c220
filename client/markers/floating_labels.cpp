/*
 * Shows short-lived texts on the floor and recycles their labels. A spawn takes a label from the
 * pool, puts it in the current scene, sets its look and starts a tween; when the tween finishes,
 * the label is hidden and goes back to the pool. Damage and message labels have separate pools, so
 * their different styles do not mix. The pools hold weak references only, so they never keep a
 * label alive.
 */
#include "client/markers/floating_labels.hpp"

#include <filesystem>

#include "client/ui/kit/shared_theme.hpp"
#include "engine/screen.hpp"
#include "engine/texture_cache.hpp"
#include "engine/tween.hpp"

namespace kasdor {

// Searches from the most recently released label and discards dead entries on the way. The label
// returned has left the pool, so it cannot be handed out twice while in use. The scene is called
// only when no usable label is left.
std::shared_ptr<Label> FloatingLabelPool::take(const LabelScene& scene) {
  while (!_pool.empty()) {
    std::shared_ptr<Label> l = _pool.back().lock();
    _pool.pop_back();
    if (l && !l->is_freed() && !l->is_queued_for_deletion())
      return l;
  }
  return scene();
}

// The label is hidden but not removed from its parent, which keeps it alive for reuse. It must be
// owned by a shared_ptr.
void FloatingLabelPool::release(Label& label) {
  label.hide();
  _pool.push_back(std::static_pointer_cast<Label>(label.shared()));
}

std::size_t FloatingLabelPool::available() const {
  std::size_t n = 0;
  for (const auto& w : _pool) {
    auto l = w.lock();
    if (l && !l->is_freed())
      ++n;
  }
  return n;
}

namespace {

// Where floating texts live: the current (floor) scene, else the top of the tree.
Node* floor_of(Node& anchor) {
  Screen* s = anchor.screen();
  if (!s)
    return nullptr;
  return s->current_scene() ? s->current_scene() : &s->root();
}

// Runs `fn` once the label is in the tree (now, or when it enters).
void when_in_tree(Label& label, std::function<void()> fn) {
  if (label.is_inside_tree()) {
    fn();
    return;
  }
  // Connected once, so a label that enters a tree again later does not replay an old text.
  label.tree_entered.connect_once(label.lifetime(), std::move(fn));
}

// Puts a pooled or new label into the floor scene.
std::shared_ptr<Label> place(Node& anchor, FloatingLabelPool& pool, const LabelScene& scene) {
  Node* floor = floor_of(anchor);
  if (!floor)
    return nullptr;
  std::shared_ptr<Label> label = pool.take(scene);
  if (!label)
    return nullptr;
  // A reused label may still be a child of this floor, as release does not detach it, and must not
  // be added twice.
  if (label->parent() != floor)
    floor->add_child(label);
  label->set_process_mode(Node::ProcessMode::ALWAYS);
  label->set_z_index(FloatingLabelPool::Z_INDEX);
  label->show();
  return label;
}

} // namespace

std::shared_ptr<Label> DamageLabels::make_label() {
  auto l = std::make_shared<Label>("", "damage_label");
  l->set_theme(SharedTheme::load());
  l->set_font_size(FONT_SIZE);
  l->set_outline(OUTLINE, {0, 0, 0, 1});
  l->set_h_align(HAlign::CENTER);
  l->set_size({BOX_WIDTH, 0});
  return l;
}

FloatingLabelPool& DamageLabels::pool() {
  static FloatingLabelPool p;
  return p;
}

void DamageLabels::spawn(Node* anchor, int amount, Color color, Vector2 world_pos,
                         const LabelScene& scene) {
  spawn_text(anchor, amount <= 0 ? "Miss" : std::to_string(amount), color, world_pos, scene);
}

void DamageLabels::spawn_text(Node* anchor, const std::string& text, Color color, Vector2 world_pos,
                              const LabelScene& scene) {
  if (!anchor || !anchor->is_inside_tree() || anchor->is_freed())
    return;
  // An empty scene function falls back to the standard damage label.
  std::shared_ptr<Label> label = place(*anchor, pool(), scene ? scene : LabelScene(make_label));
  if (!label)
    return;
  Label* raw = label.get();
  when_in_tree(*raw, [raw, text, color, world_pos] {
    Screen* screen = raw->screen();
    // Done here and not in make_label because the assets folder and the fonts are reached through
    // the screen, which a label has only inside a tree. A reused label that already has its font
    // skips the lookup.
    if (raw->font().empty()) {
      // The damage font when the assets hold one that opens; the theme's font otherwise.
      std::string font =
          (std::filesystem::path(screen->textures().assets_dir()) / DAMAGE_FONT).string();
      if (screen->fonts().can_open(font))
        raw->set_font(font);
    }
    raw->set_text(text);
    raw->set_modulate(color);
    // The box is centred on the point; the text is centred in the box.
    Vector2 start{world_pos.x - raw->size().x / 2, world_pos.y};
    raw->set_position(start);
    // Bound to the label's lifetime, because the callbacks hold only a raw pointer to it.
    Tween& t = screen->create_tween(raw->lifetime());
    t.set_process_always(true);
    // Only y moves: a start of 100 ends at 75 after one second.
    t.tween_float(
        start.y, start.y - RISE, 1.0,
        [raw](float y) {
          raw->set_position({raw->position().x, y});
        },
        Ease::QUAD_OUT);
    // Waits 0.5 s and lasts 0.5 s, so it ends together with the rise. It starts from the colour's
    // own alpha, so a translucent text does not flash opaque.
    t.tween_float(
        color.a, 0.0f, 0.5,
        [raw](float a) {
          Color m = raw->modulate();
          m.a = a;
          raw->set_modulate(m);
        },
        Ease::LINEAR, 0.5);
    t.finished.connect(raw->lifetime(), [raw] { DamageLabels::release(*raw); });
  });
}

void DamageLabels::release(Label& label) { pool().release(label); }

std::shared_ptr<Label> MessageLabels::make_label() {
  auto l = std::make_shared<Label>("", "message_label");
  l->set_theme(SharedTheme::load());
  l->set_font_size(FONT_SIZE);
  l->set_outline(OUTLINE, {0, 0, 0, 1});
  l->set_h_align(HAlign::CENTER);
  l->set_v_align(VAlign::BOTTOM);
  l->set_wrap(Label::Wrap::WORD_SMART);
  l->set_custom_minimum_size({BOX_WIDTH, 0});
  l->set_size({BOX_WIDTH, 0});
  return l;
}

FloatingLabelPool& MessageLabels::pool() {
  static FloatingLabelPool p;
  return p;
}

void MessageLabels::spawn_text(Node* anchor, const std::string& text, Color color,
                               Vector2 world_pos) {
  if (!anchor || !anchor->is_inside_tree() || anchor->is_freed())
    return;
  std::shared_ptr<Label> label = place(*anchor, pool(), make_label);
  if (!label)
    return;
  Label* raw = label.get();
  when_in_tree(*raw, [raw, text, color, world_pos] {
    raw->set_text(text);
    // The caller's alpha is replaced by 1, where the fade begins; this also undoes the zero alpha
    // a reused label kept from its last fade.
    raw->set_modulate(with_alpha(color, 1.0f));
    // The width is set first so that the text wraps at it before its height is measured. The box
    // is then lifted by that height: for the point (200, 100) and a height of 24 it sits at (130,
    // 76), its bottom centre on the point.
    raw->set_size({BOX_WIDTH, 0});
    float h = raw->text_size().y;
    raw->set_size({BOX_WIDTH, h});
    raw->set_position({world_pos.x - BOX_WIDTH / 2, world_pos.y - h});
    Tween& t = raw->screen()->create_tween(raw->lifetime());
    t.set_process_always(true);
    // The hold is the tween's delay, so the label returns to the pool after 3.8 s.
    t.tween_float(
        1.0f, 0.0f, FADE_SECONDS,
        [raw](float a) {
          Color m = raw->modulate();
          m.a = a;
          raw->set_modulate(m);
        },
        Ease::LINEAR, HOLD_SECONDS);
    t.finished.connect(raw->lifetime(), [raw] { MessageLabels::release(*raw); });
  });
}

void MessageLabels::release(Label& label) { pool().release(label); }

} // namespace kasdor
