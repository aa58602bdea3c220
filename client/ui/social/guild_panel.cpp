#include "client/ui/social/guild_panel.hpp"

#include "client/network/network_client.hpp"
#include "client/ui/kit/button_theme_utils.hpp"
#include "client/ui/kit/shared_theme.hpp"
#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/screen.hpp"
#include "platform/readers.hpp"

namespace kasdor {

namespace {
constexpr float PAD = 4;
}

GuildPanel::GuildPanel() : Control("GuildPanel") {
  set_mouse_filter(MouseFilter::IGNORE);
  set_theme(SharedTheme::load());

  auto popup = std::make_shared<Panel>("GuildInvitePopup");
  popup->set_size(POPUP_SIZE);
  _popup = popup.get();
  add_child(popup);

  auto text = std::make_shared<Label>(std::string{}, "InvitationText");
  text->set_font_size(FONT_SIZE + 1);
  text->set_wrap(Label::Wrap::WORD_SMART);
  text->set_h_align(HAlign::CENTER);
  text->set_rect({PAD, PAD, POPUP_SIZE.x - 2 * PAD, 20});
  _text = text.get();
  _popup->add_child(text);

  auto error = std::make_shared<Label>(std::string{}, "ErrorText");
  error->set_font_size(FONT_SIZE);
  error->set_font_color(ERROR_COLOR);
  error->set_h_align(HAlign::CENTER);
  error->set_rect({PAD, 25, POPUP_SIZE.x - 2 * PAD, 10});
  _error = error.get();
  _popup->add_child(error);

  auto accept = ButtonThemeUtils::create_button("Accept", FONT_SIZE);
  accept->set_name("AcceptButton");
  accept->set_rect({POPUP_SIZE.x / 2 - 44, 40, 40, 14});
  accept->pressed.connect(LifetimeToken(_life), [this] {
    if (NetworkClient* c = client())
      c->send_guild_invite_accept();
    _popup->hide();
  });
  _accept = accept.get();
  _popup->add_child(accept);

  auto reject = ButtonThemeUtils::create_button("Reject", FONT_SIZE);
  reject->set_name("RejectButton");
  reject->set_rect({POPUP_SIZE.x / 2 + 4, 40, 40, 14});
  reject->pressed.connect(LifetimeToken(_life), [this] {
    if (NetworkClient* c = client())
      c->send_guild_invite_reject();
    _popup->hide();
  });
  _reject = reject.get();
  _popup->add_child(reject);

  _popup->hide();
}

GuildPanel::~GuildPanel() = default;

void GuildPanel::on_ready() {
  float width = screen() ? screen()->canvas_size().x : 320;
  _popup->set_position({(width - POPUP_SIZE.x) / 2, POPUP_TOP});
}

void GuildPanel::attach(NetworkClient& client) {
  _client = &client;
  _client_life = client.lifetime();
  LifetimeToken life(_life);
  client.guild_invitation_received.connect(life,
                                           [this](const Dictionary& p) { on_guild_invitation(p); });
  client.guild_error_received.connect(life, [this](const Dictionary& p) { on_guild_error(p); });
}

NetworkClient* GuildPanel::client() const {
  return _client && !_client_life.expired() ? _client : nullptr;
}

void GuildPanel::on_guild_invitation(const Dictionary& p) {
  _text->set_text(readers::read_string(p, "inviter_name", "?") + " invited you to join " +
                  readers::read_string(p, "guild_name", "?") + " [" +
                  readers::read_string(p, "guild_abbreviation", "?") + "].");
  _error->set_text({});
  _popup->show();
}

void GuildPanel::on_guild_error(const Dictionary& p) {
  if (!_popup->visible() || readers::read_bool(p, "ok", true))
    return;
  _error->set_text("Error: " + readers::read_string(p, "reason"));
}

} // namespace kasdor
