#pragma once

#include <optional>

#include "engine/panel.hpp"

namespace kasdor {

// A dialog over a backdrop that covers the whole canvas. While it is open it takes every pointer
// event: clicks on the backdrop are swallowed, only its own controls respond.
class ModalDialog : public Control {
public:
  explicit ModalDialog(Vector2 panel_size, std::string name = "ModalDialog");

  // The centred panel that holds the dialog's controls.
  Panel& panel() { return *_panel; }
  void open();
  void close();
  bool is_open() const { return visible() && is_inside_tree(); }
  void set_backdrop(Color c) { _backdrop = c; }

  Signal<> closed;

  bool gui_input(InputEvent&) override { return true; }
  void draw(Painter& p) override;

protected:
  void on_enter_tree() override;

private:
  Panel* _panel;
  std::optional<Color> _backdrop;
  bool _want_open = false;
};

} // namespace kasdor
