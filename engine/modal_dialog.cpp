/*
 * Shows and hides a dialog while telling the screen when it starts and stops being modal. A call
 * to open() before the dialog is in a tree is remembered in _want_open, and on_enter_tree
 * registers the modal then.
 */
#include "engine/modal_dialog.hpp"

#include "engine/painter.hpp"
#include "engine/screen.hpp"

namespace kasdor {

ModalDialog::ModalDialog(Vector2 panel_size, std::string name) : Control(std::move(name)) {
  set_anchors_preset(Preset::FULL_RECT);
  auto panel = std::make_shared<Panel>("Panel");
  panel->set_size(panel_size);
  panel->set_anchors_preset(Preset::CENTER);
  // The child list owns the panel; this plain pointer is valid only while the panel lives there.
  _panel = panel.get();
  add_child(panel);
  hide();
}

void ModalDialog::on_enter_tree() {
  if (_want_open && visible() && screen())
    screen()->push_modal(*this, false);
}

void ModalDialog::open() {
  _want_open = true;
  show();
  if (screen())
    screen()->push_modal(*this, false);
}

void ModalDialog::close() {
  // Read before hide() changes it, so closing a hidden dialog emits nothing.
  bool was_open = visible();
  _want_open = false;
  hide();
  if (screen())
    screen()->pop_modal(*this);
  if (was_open)
    closed.emit();
}

void ModalDialog::draw(Painter& p) {
  Color c = _backdrop ? *_backdrop : theme().box("backdrop").bg;
  p.fill_rect({0, 0, size().x, size().y}, c);
}

} // namespace kasdor
