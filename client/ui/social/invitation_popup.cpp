/*
 * Builds a hidden panel with two labels and two buttons, then reuses it for each invitation by
 * changing its text and visibility. The parent's tree holds the nodes, while this object keeps raw
 * pointers to them, so it must not be used after they are gone. A later show replaces the text and
 * clears the old error.
 */
#include "client/ui/social/invitation_popup.hpp"

#include "client/ui/kit/button_theme_utils.hpp"
#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "platform/readers.hpp"

namespace kasdor {

namespace {
constexpr float PAD = 4;
}

InvitationPopup::InvitationPopup(Control& parent, const Look& look, LifetimeToken life,
                                 std::function<void()> accept, std::function<void()> reject)
    : _size(look.size) {
  auto popup = std::make_shared<Panel>(look.name);
  popup->set_size(look.size);
  _panel = popup.get();
  parent.add_child(popup);

  auto text = std::make_shared<Label>(std::string{}, look.text_name);
  text->set_font_size(look.font_size + 1);
  text->set_wrap(Label::Wrap::WORD_SMART);
  text->set_h_align(HAlign::CENTER);
  text->set_rect({PAD, PAD, look.size.x - 2 * PAD, 20});
  _text = text.get();
  _panel->add_child(text);

  auto message = std::make_shared<Label>(std::string{}, look.message_name);
  message->set_font_size(look.font_size);
  message->set_font_color(look.message_color);
  message->set_h_align(HAlign::CENTER);
  message->set_rect({PAD, 25, look.size.x - 2 * PAD, 10});
  _message = message.get();
  _panel->add_child(message);

  // life and look are captured by reference because this helper runs only inside the constructor.
  // The pressed handler outlives it, so it takes send by value.
  auto answer = [this, &life, &look](const char* label, const char* name, float x,
                                     std::function<void()> send) {
    auto b = ButtonThemeUtils::create_button(label, look.font_size);
    b->set_name(name);
    b->set_rect({x, 40, 40, 14});
    b->pressed.connect(life, [this, send = std::move(send)] {
      send();
      _panel->hide();
    });
    Button* raw = b.get();
    _panel->add_child(b);
    return raw;
  };
  // The buttons are 40 wide with an 8 gap around the centre: at width 150 they span 31 to 71 and
  // 79 to 119.
  _accept = answer("Accept", "AcceptButton", look.size.x / 2 - 44, std::move(accept));
  _reject = answer("Reject", "RejectButton", look.size.x / 2 + 4, std::move(reject));
  _panel->hide();
}

void InvitationPopup::show(const std::string& text) {
  _text->set_text(text);
  _message->set_text({});
  _panel->show();
}

void InvitationPopup::on_error(const Dictionary& p) {
  // A reply without "ok" counts as a success, so only an explicit false reaches the label.
  if (!_panel->visible() || readers::read_bool(p, "ok", true))
    return;
  _message->set_text("Error: " + readers::read_string(p, "reason"));
}

void InvitationPopup::place(float width, float top) {
  _panel->set_position({(width - _size.x) / 2, top});
}

} // namespace kasdor
