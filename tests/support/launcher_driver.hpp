#pragma once

// Drives a launcher as a player does: finds a visible button by its text or a field by its
// name, clicks the middle of it on the screen, types into the focused field.

#include <gtest/gtest.h>

#include <string>

#include "client/ui/launcher/launcher.hpp"
#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/screen.hpp"
#include "engine/text_field.hpp"

namespace kasdor::testing {

class LauncherDriver {
public:
  LauncherDriver(Screen& screen, Launcher& launcher) : _screen(screen), _launcher(launcher) {}

  Button* button(const std::string& text) const {
    for (Node* n : _screen.all_nodes())
      if (auto* b = dynamic_cast<Button*>(n))
        if (b->text() == text && b->is_visible_in_tree() && is_under_launcher(*b))
          return b;
    return nullptr;
  }
  // False when no visible button shows the text.
  bool click(const std::string& text) {
    _screen.step(); // lay out what the last action changed
    Button* b = button(text);
    if (b == nullptr)
      return false;
    click_at(*b);
    return true;
  }
  void type_into(TextField& field, const std::string& text) {
    _screen.step();
    click_at(field);
    field.select_all();
    _screen.type_text(text);
  }
  void click_at(Control& c) {
    Rect2 r = c.global_rect();
    _screen.click({r.x + r.w / 2, r.y + r.h / 2});
  }
  // The texts of the character buttons, in order.
  std::vector<std::string> character_entries() const {
    std::vector<std::string> out;
    for (const auto& c : _launcher.character_buttons().children()) {
      if (c->is_freed())
        continue;
      if (auto* b = dynamic_cast<Button*>(c.get()))
        out.push_back(b->text());
      else if (auto* l = dynamic_cast<Label*>(c.get()))
        out.push_back("label:" + l->text());
    }
    return out;
  }

private:
  bool is_under_launcher(const Node& n) const {
    for (const Node* p = &n; p != nullptr; p = p->parent())
      if (p == &_launcher)
        return true;
    return false;
  }
  Screen& _screen;
  Launcher& _launcher;
};

} // namespace kasdor::testing
