// Drawing: the world through the camera (z order, then y-sort), the layers above it, tooltips.
#include "engine/screen.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/control.hpp"
#include "engine/painter.hpp"
#include "engine/tooltip_placement.hpp"
#include "engine/visual.hpp"

namespace kasdor {

// Paints a frame in three passes. World nodes are first flattened into a list whose items carry
// finished transforms, tints and sort keys, so they can be drawn in an order unlike the tree's.
// Layers are then walked recursively, each parent before its children, and the tooltip comes last.
// The camera enters just the world's base transform, which keeps layers fixed on the canvas. The
// order of the layers is shared with control_at, so pointer picking agrees with what is seen on
// top.
Camera* Screen::current_camera() const {
  for (Node* n : all_nodes()) {
    auto* c = dynamic_cast<Camera*>(n);
    // The first current camera in tree order wins; one inside a layer does not count.
    if (c && c->current() && !c->layer())
      return c;
  }
  return nullptr;
}

namespace {
Transform2 camera_transform(const Camera* cam, Vector2 canvas) {
  if (!cam)
    return {};
  Vector2 p = cam->global_position();
  float z = cam->zoom();
  // Puts the camera's position at the canvas centre. On a 320x180 canvas, a camera at (100, 50)
  // with zoom 2 gives origin (-40, -10), so world (100, 50) lands on 100 * 2 - 40 = 160 and 50 * 2
  // - 10 = 90.
  return {{canvas.x / 2 - p.x * z, canvas.y / 2 - p.y * z}, {z, z}};
}
} // namespace

Vector2 Screen::world_to_canvas(Vector2 world) const {
  return camera_transform(current_camera(), canvas_size()).apply(world);
}

Vector2 Screen::canvas_to_world(Vector2 canvas) const {
  return camera_transform(current_camera(), canvas_size()).inverse(canvas);
}

namespace {
// One visual ready to draw: z is the sum down the tree, and sort_y counts only when sorted is set.
// The node pointer is not owning, so a list must not outlive a change to the tree.
struct WorldItem {
  int z;
  bool sorted;
  float sort_y;
  std::size_t seq;
  Visual* node;
  Transform2 transform;
  Color modulate;
};

// Transform, tint, z and sort key are passed by value, so siblings cannot affect each other. A
// node under a y-sorting parent takes its own y as key, and its subtree inherits that key and
// moves with it, unless a visual further down sorts its own children.
void collect_world(Node& n, const Transform2& t, Color m, int z, bool sorted, float sort_y,
                   bool parent_sorts, std::vector<WorldItem>& out) {
  if (dynamic_cast<Layer*>(&n))
    return;
  Transform2 tt = t;
  Color mm = m;
  auto* v = dynamic_cast<Visual*>(&n);
  bool sorts_children = parent_sorts;
  if (v) {
    // Leaving here hides the whole subtree, not just this node.
    if (!v->visible())
      return;
    tt = t.then(v->position(), v->scale());
    mm = m * v->modulate();
    z += v->z_index();
    if (parent_sorts) {
      sorted = true;
      // Measured in the units of the base transform: pixels for draw_world, world units for
      // world_draw_order.
      sort_y = tt.origin.y;
    }
    out.push_back({z, sorted, sort_y, out.size(), v, tt, mm});
    // A node that is not a Visual never gets here and passes its parent's flag on, so plain
    // grouping nodes do not interrupt y-sorting.
    sorts_children = v->y_sort_enabled();
  }
  for (const auto& c : n.children())
    collect_world(*c, tt, mm, z, sorted, sort_y, sorts_children, out);
}
} // namespace

namespace {
std::vector<WorldItem> sorted_world(Node& root, const Transform2& base) {
  std::vector<WorldItem> items;
  collect_world(root, base, Color{}, 0, false, 0, false, items);
  std::stable_sort(items.begin(), items.end(), [](const WorldItem& a, const WorldItem& b) {
    if (a.z != b.z)
      return a.z < b.z;
    // Items without a key sort as minus infinity, behind the keyed ones of the same z: a floor
    // without a key comes before characters at y 40 and y 60. Full ties keep visiting order, so a
    // parent stays behind its children.
    float ay = a.sorted ? a.sort_y : -std::numeric_limits<float>::infinity();
    float by = b.sorted ? b.sort_y : -std::numeric_limits<float>::infinity();
    if (ay != by)
      return ay < by;
    return a.seq < b.seq;
  });
  return items;
}
} // namespace

std::vector<Layer*> Screen::layers_back_to_front() const {
  std::vector<Layer*> layers;
  for (Node* n : all_nodes()) {
    if (auto* l = dynamic_cast<Layer*>(n))
      layers.push_back(l);
  }
  // The stable sort keeps tree order among equal numbers. Hidden layers stay in the list, so
  // callers test visible() themselves.
  std::stable_sort(layers.begin(), layers.end(),
                   [](Layer* a, Layer* b) { return a->number() < b->number(); });
  return layers;
}

std::vector<Visual*> Screen::world_draw_order() const {
  std::vector<Visual*> out;
  for (const WorldItem& it : sorted_world(*_root, {}))
    out.push_back(it.node);
  return out;
}

void Screen::draw_world() {
  Transform2 px = canvas_transform();
  Transform2 cam = camera_transform(current_camera(), canvas_size());
  // Camera first, then canvas to pixels. With a canvas scale of 3 and no offset, a camera origin
  // of (-40, -10) and zoom 2 become origin (-120, -30) and scale 6.
  Transform2 base{px.apply(cam.origin), {px.scale.x * cam.scale.x, px.scale.y * cam.scale.y}};
  for (const WorldItem& it : sorted_world(*_root, base)) {
    _painter->set_transform(it.transform);
    // self_modulate is multiplied in here and not while collecting, so it tints this node without
    // reaching its children.
    _painter->set_modulate(it.modulate * it.node->self_modulate());
    it.node->draw(*_painter);
  }
}

// Draws in plain tree order; z_index and y-sorting are not consulted inside layers.
void Screen::draw_layer_subtree(Node& node, const Transform2& base, Color modulate) {
  Transform2 t = base;
  Color m = modulate;
  auto* c = dynamic_cast<Control*>(&node);
  bool clip = false;
  if (auto* v = dynamic_cast<Visual*>(&node)) {
    if (!v->visible())
      return;
    t = base.then(v->position(), v->scale());
    m = modulate * v->modulate();
    _painter->set_transform(t);
    _painter->set_modulate(m * v->self_modulate());
    v->draw(*_painter);
    if (c && c->clip_contents()) {
      // Set again because draw had the painter and may have left another transform, while the clip
      // rectangle is in the control's own coordinates. The clip starts after the control's own
      // drawing, so it limits the children alone.
      _painter->set_transform(t);
      _painter->push_clip({0, 0, c->size().x, c->size().y});
      clip = true;
    }
  }
  for (const auto& child : node.children()) {
    // A nested layer is drawn by draw() at its own number; following it here would paint it twice.
    if (dynamic_cast<Layer*>(child.get()))
      continue;
    draw_layer_subtree(*child, t, m);
  }
  if (clip)
    _painter->pop_clip();
}

Rect2 Screen::tooltip_rect() {
  if (_tooltip_text.empty())
    return {};
  const Theme& theme = *Theme::default_theme();
  TextStyle style;
  style.size = theme.font_size;
  // The style must match the one in draw_tooltip, or the text would not fit its box. A 50x10 text
  // with margins of 4 on each side asks for 58x18.
  Vector2 size = _fonts.measure(style, _tooltip_text);
  StyleBox box = theme.box("tooltip");
  return TooltipPlacement::place(
      {size.x + box.margin_left + box.margin_right, size.y + box.margin_top + box.margin_bottom},
      _tooltip_at, _tooltip_control, canvas_size());
}

void Screen::draw_tooltip() {
  if (_tooltip_text.empty())
    return;
  const Theme& theme = *Theme::default_theme();
  TextStyle style;
  style.size = theme.font_size;
  StyleBox box = theme.box("tooltip");
  Rect2 r = tooltip_rect();
  // The layers drawn before left their own transform and tint in the painter.
  _painter->set_transform(canvas_transform());
  _painter->set_modulate({});
  box.draw(*_painter, r);
  _painter->text({r.x + box.margin_left, r.y + box.margin_top}, style, _tooltip_text,
                 theme.font_color);
}

void Screen::draw() {
  if (!_painter)
    return;
  layout();
  // Text strips are made in the frame's own format where the drawing is done in memory, so what
  // blends into a strip blends as it would into the frame.
  std::uint32_t format = 0;
  if (_surface) {
    format = _surface->format->format;
  } else if (SDL_RendererInfo info{}; SDL_GetRendererInfo(_renderer, &info) == 0 &&
                                      (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
    format = SDL_GetWindowPixelFormat(_window);
  }
  _painter->set_frame_format(format);
  _painter->clear(clear_color);
  draw_world();
  Transform2 px = canvas_transform();
  for (Layer* l : layers_back_to_front()) {
    if (!l->visible())
      continue;
    // The offset is in canvas units: (10, 5) at scale 3 shifts the layer by (30, 15) pixels.
    Transform2 base{px.apply(l->offset()), px.scale};
    for (const auto& c : l->children()) {
      if (!dynamic_cast<Layer*>(c.get()))
        draw_layer_subtree(*c, base, Color{});
    }
  }
  draw_tooltip();
  if (_window) {
    SDL_RenderPresent(_renderer);
  } else {
    // SDL may batch drawing commands; the flush carries them out so that the surface holds the
    // finished frame.
    SDL_RenderFlush(_renderer);
  }
}

} // namespace kasdor
