#pragma once

#include <memory>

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

  Panel& popup() const { return *_popup; }
  Label& invitation_label() const { return *_text; }
  Label& error_label() const { return *_error; }
  Button& accept_button() const { return *_accept; }
  Button& reject_button() const { return *_reject; }

protected:
  void on_ready() override;

private:
  NetworkClient* client() const;

  Panel* _popup = nullptr;
  Label* _text = nullptr;
  Label* _error = nullptr;
  Button* _accept = nullptr;
  Button* _reject = nullptr;
  NetworkClient* _client = nullptr;
  LifetimeToken _client_life;
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

} // namespace kasdor
