#pragma once

#include <memory>

#include "client/ui/social/invitation_popup.hpp"
#include "engine/control.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class Button;
class Label;
class NetworkClient;
class Panel;

// Answers guild invitations: a popup near the top of the screen with the invitation, Accept and
// Reject, and a red line for the failures of guild requests answered while it is open. It has
// no timer: it stays until a button is pressed. The panel itself takes no pointer input.
class GuildPanel : public Control {
public:
  static constexpr Vector2 POPUP_SIZE{150, 60};
  static constexpr float POPUP_TOP = 8;
  static constexpr int FONT_SIZE = 6;
  static constexpr Color ERROR_COLOR{1.0f, 0.4f, 0.4f, 1};

  GuildPanel();
  ~GuildPanel() override;

  void attach(NetworkClient& client);

  void on_guild_invitation(const Dictionary& payload);
  void on_guild_error(const Dictionary& payload);

  Panel& popup() const { return _popup->panel(); }
  Label& invitation_label() const { return _popup->text(); }
  Label& error_label() const { return _popup->message(); }
  Button& accept_button() const { return _popup->accept(); }
  Button& reject_button() const { return _popup->reject(); }

protected:
  void on_ready() override;

private:
  NetworkClient* client() const;

  std::unique_ptr<InvitationPopup> _popup;
  NetworkClient* _client = nullptr;
  LifetimeToken _client_life;
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

} // namespace kasdor
