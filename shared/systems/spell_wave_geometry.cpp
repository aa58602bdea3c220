/*
 * Flattens the element tree of an effect file into hit circles and tests positions against them. A
 * name is checked and mapped to a file, the text is parsed, and the walker multiplies frames from
 * the root down, adding one circle per shape. An error at any step gives empty lists, never a
 * partial wave. At cast time the east-facing circles are turned to the cast direction and searched
 * in order. That turn expects an exact cardinal direction, such as snap_direction returns.
 */
#include "shared/systems/spell_wave_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "shared/data/resource_paths.hpp"
#include "shared/data/spell_data.hpp"

namespace kasdor {

namespace {

using json = nlohmann::json;

// x' = a*x + c*y + tx, y' = b*x + d*y + ty: (a, b) and (c, d) are the two axes.
struct Frame {
  // The default is the identity, which leaves points where they are.
  double a = 1.0, b = 0.0, c = 0.0, d = 1.0, tx = 0.0, ty = 0.0;

  // Applies o first and this frame second, so the parent stands on the left. A parent with scale 2
  // and a child at (10, 0) put the child at 20 plus the parent's tx.
  Frame operator*(const Frame& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  // Uneven scale would make a circle an ellipse; the average keeps it a circle. Scales 2 and 4
  // give 3, so radius 10 becomes 30.
  double mean_axis_length() const { return (std::hypot(a, b) + std::hypot(c, d)) / 2.0; }
  bool finite() const {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) &&
           std::isfinite(tx) && std::isfinite(ty);
  }
};

// An absent key succeeds with the fallback, while a present value of the wrong type fails, null
// included. Use out only when the result is true.
bool read_number(const json& node, const char* key, double fallback, double& out) {
  const auto it = node.find(key);
  if (it == node.end()) {
    out = fallback;
    return true;
  }
  if (!it->is_number())
    return false;
  out = it->get<double>();
  return std::isfinite(out);
}

bool read_pair(const json& node, const char* key, double fx, double fy, double& x, double& y) {
  const auto it = node.find(key);
  if (it == node.end()) {
    x = fx;
    y = fy;
    return true;
  }
  if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) {
    return false;
  }
  x = (*it)[0].get<double>();
  y = (*it)[1].get<double>();
  return std::isfinite(x) && std::isfinite(y);
}

// The element's own placement: rotation and scale, then translation.
bool local_frame(const json& node, Frame& out) {
  double px = 0, py = 0, sx = 1, sy = 1, degrees = 0;
  if (!read_pair(node, "position", 0.0, 0.0, px, py) ||
      !read_pair(node, "scale", 1.0, 1.0, sx, sy) ||
      !read_number(node, "rotation_deg", 0.0, degrees)) {
    return false;
  }
  const double angle = degrees * M_PI / 180.0;
  const double cs = std::cos(angle), sn = std::sin(angle);
  // Each axis is rotated and has its own scale. At 90 degrees with scale (2, 3) the axes are (0,
  // 2) and (-3, 0), apart from rounding.
  out = {cs * sx, sn * sx, -sn * sy, cs * sy, px, py};
  return true;
}

// Radius of a shape before the frame's scale; false for a malformed shape.
bool shape_radius(const json& shape, double& out) {
  if (!shape.is_object())
    return false;
  const auto type = shape.find("type");
  if (type == shape.end() || !type->is_string())
    return false;
  const std::string kind = type->get<std::string>();
  if (kind == "circle") {
    if (!read_number(shape, "radius", 0.0, out))
      return false;
  } else if (kind == "rectangle") {
    double w = 0, h = 0;
    if (!read_pair(shape, "size", 0.0, 0.0, w, h))
      return false;
    // Half the diagonal, the circle through the corners: 30 by 40 gives 25.
    out = std::hypot(w, h) / 2.0;
  } else if (kind == "capsule") {
    double r = 0, h = 0;
    if (!read_number(shape, "radius", 0.0, r) || !read_number(shape, "height", 0.0, h))
      return false;
    // Half the height, but never less than the radius: radius 10 with height 40 gives 20, with
    // height 12 it gives 10.
    out = std::max(r, h / 2.0);
  } else {
    out = SpellWaveGeometry::OTHER_SHAPE_RADIUS;
  }
  // Rejects negative radii, which also makes the whole file invalid.
  return out >= 0.0;
}

// One walker serves one parse: the element count and the lists run through the entire recursion.
// After a failure the lists may be half filled and must be dropped.
struct Walker {
  WaveGeometry geometry;
  std::size_t elements = 0;

  // Depth first, children in order; an element's own circle before its descendants'.
  bool visit_children(const json& node, const Frame& frame, std::size_t depth) {
    const auto children = node.find("children");
    if (children == node.end())
      return true;
    // The root has depth 0. An element at the maximum depth may exist, but a "children" key on it
    // fails, even with an empty list. This bounds the recursion and so the call stack.
    if (!children->is_array() || depth >= SpellWaveGeometry::MAX_DEPTH)
      return false;
    for (const json& child : *children) {
      if (!child.is_object() || ++elements > SpellWaveGeometry::MAX_ELEMENTS)
        return false;
      Frame local;
      if (!local_frame(child, local))
        return false;
      const Frame combined = frame * local;
      if (!combined.finite())
        return false;
      const auto shape = child.find("shape");
      // A null shape counts as no shape; such an element still passes its frame on to its
      // children.
      if (shape != child.end() && !shape->is_null()) {
        double radius = 0.0;
        if (!shape_radius(*shape, radius))
          return false;
        const double scaled = radius * combined.mean_axis_length();
        const Vector2 point{static_cast<float>(combined.tx), static_cast<float>(combined.ty)};
        // Checked after the narrowing, because a coordinate that is finite as a double may not be
        // as a float.
        if (!std::isfinite(scaled) || !std::isfinite(point.x) || !std::isfinite(point.y)) {
          return false;
        }
        // Both lists grow together, so index i names the same circle in each.
        geometry.points.push_back(point);
        geometry.radii.push_back(scaled);
      }
      if (!visit_children(child, combined, depth + 1))
        return false;
    }
    return true;
  }
};

} // namespace

std::optional<std::filesystem::path> SpellWaveGeometry::effect_file(std::string_view scene_path) {
  if (scene_path.size() > 256)
    return std::nullopt;
  std::string_view name;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = scene_path.find('/', start);
    name = scene_path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    // Catches leading, trailing and doubled slashes.
    if (name.empty())
      return std::nullopt;
    for (const char ch : name) {
      const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
      if (!ok)
        return std::nullopt;
    }
    if (slash == std::string_view::npos)
      break;
    start = slash + 1;
  }
  // The earlier parts are checked but do not affect the path: "client/animations/gfb" leads to
  // gfb.json, and so would another prefix with the same last part.
  return ResourcePaths::root() / "assets" / "effects" / (std::string(name) + ".json");
}

WaveGeometry SpellWaveGeometry::load_wave_geometry(std::string_view scene_path) {
  const auto file = effect_file(scene_path);
  if (!file)
    return {};
  std::ifstream in(*file, std::ios::binary);
  if (!in)
    return {};
  std::string text;
  // One byte over the limit, so an oversized file shows itself without being read in full: 1048576
  // bytes pass, 1048577 do not.
  text.resize(MAX_FILE_BYTES + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  const std::size_t got = static_cast<std::size_t>(in.gcount());
  if (got > MAX_FILE_BYTES)
    return {};
  text.resize(got);
  return parse_wave_geometry(text);
}

WaveGeometry SpellWaveGeometry::parse_wave_geometry(std::string_view json_text) {
  // With these arguments a syntax error gives a discarded value instead of an exception.
  const json doc = json::parse(json_text.begin(), json_text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object())
    return {};
  const auto root = doc.find("root");
  if (root == doc.end() || !root->is_object())
    return {};
  Frame frame;
  if (!local_frame(*root, frame))
    return {};
  // The root's own rotation and scale count; where the effect is placed does not.
  frame.tx = 0.0;
  // Circles are offsets from the caster, so the root's position must not shift them.
  frame.ty = 0.0;
  Walker walker;
  if (!walker.visit_children(*root, frame, 0))
    return {};
  // The move is needed: returning a member of a local would otherwise copy both lists.
  return std::move(walker.geometry);
}

Vector2 SpellWaveGeometry::snap_direction(Vector2 raw) {
  if (!std::isfinite(raw.x) || !std::isfinite(raw.y))
    return {1.0f, 0.0f};
  if (raw.x == 0.0f && raw.y == 0.0f)
    return {1.0f, 0.0f};
  if (std::fabs(raw.x) >= std::fabs(raw.y))
    return {raw.x >= 0.0f ? 1.0f : -1.0f, 0.0f};
  return {0.0f, raw.y >= 0.0f ? 1.0f : -1.0f};
}

// Compares exactly, so a direction that is only nearly cardinal counts as east.
Vector2 SpellWaveGeometry::turn(Vector2 offset, Vector2 direction) {
  if (direction == Vector2{0.0f, 1.0f})
    return {-offset.y, offset.x};
  if (direction == Vector2{-1.0f, 0.0f})
    return {-offset.x, -offset.y};
  if (direction == Vector2{0.0f, -1.0f})
    return {offset.y, -offset.x};
  return offset;
}

double SpellWaveGeometry::reach(const SpellData& spell) {
  double farthest = 0.0;
  for (std::size_t i = 0; i < spell.wave_points.size(); ++i) {
    const double radius = i < spell.wave_radii.size() ? spell.wave_radii[i] : spell.wave_hit_radius;
    if (!(radius >= 0.0))
      continue;
    // Turning keeps the distance from the caster, so the direction is not needed. A centre at (30,
    // 40) with radius 10 reaches 60.
    farthest =
        std::max(farthest, std::hypot(spell.wave_points[i].x, spell.wave_points[i].y) + radius);
  }
  return farthest;
}

int SpellWaveGeometry::find_circle(const SpellData& spell, Vector2 caster, Vector2 direction,
                                   Vector2 position) {
  const std::size_t count = spell.wave_points.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Vector2 turned = turn(spell.wave_points[i], direction);
    const double cx = static_cast<double>(caster.x) + turned.x;
    const double cy = static_cast<double>(caster.y) + turned.y;
    const double radius = i < spell.wave_radii.size() ? spell.wave_radii[i] : spell.wave_hit_radius;
    // A negative radius must be skipped here, since squaring it below would make it match; the
    // negated test also skips NaN.
    if (!(radius >= 0.0))
      continue;
    const double dx = static_cast<double>(position.x) - cx;
    const double dy = static_cast<double>(position.y) - cy;
    // Squared distances keep the rim exact for the whole-unit offsets the effects use.
    if (dx * dx + dy * dy <= radius * radius)
      return static_cast<int>(i);
  }
  return -1;
}

} // namespace kasdor
