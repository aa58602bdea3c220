/*
 * Turns the client's guild invitation and guild error signals into calls on one popup, and the
 * popup's two answers into sends on that client. The popup is built in the constructor but gets
 * its position only in on_ready. With no live client an answer sends nothing, yet the popup still
 * closes.
 */
#include "client/ui/social/guild_panel.hpp"

#include "client/network/network_client.hpp"
#include "client/ui/kit/shared_theme.hpp"
#include "engine/screen.hpp"
#include "platform/readers.hpp"

namespace kasdor {

GuildPanel::GuildPanel() : Control("GuildPanel") {
  set_mouse_filter(MouseFilter::IGNORE);
  set_theme(SharedTheme::load());
  _popup = std::make_unique<InvitationPopup>(
      *this,
      InvitationPopup::Look{"GuildInvitePopup", "InvitationText", "ErrorText", POPUP_SIZE,
                            FONT_SIZE, ERROR_COLOR},
      LifetimeToken(_life),
      [this] {
        if (NetworkClient* c = client())
          c->send_guild_invite_accept();
      },
      [this] {
        if (NetworkClient* c = client())
          c->send_guild_invite_reject();
      });
}

GuildPanel::~GuildPanel() = default;

void GuildPanel::on_ready() {
  // Without a screen the width falls back to 320, which puts the 150-wide popup at x = (320 - 150)
  // / 2 = 85.
  _popup->place(screen() ? screen()->canvas_size().x : 320, POPUP_TOP);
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
  // The raw pointer can't tell that its client has died, so the lifetime token is checked on each
  // use.
  return _client && !_client_life.expired() ? _client : nullptr;
}

void GuildPanel::on_guild_invitation(const Dictionary& p) {
  _popup->show(readers::read_string(p, "inviter_name", "?") + " invited you to join " +
               readers::read_string(p, "guild_name", "?") + " [" +
               readers::read_string(p, "guild_abbreviation", "?") + "].");
}

void GuildPanel::on_guild_error(const Dictionary& p) { _popup->on_error(p); }

} // namespace kasdor
