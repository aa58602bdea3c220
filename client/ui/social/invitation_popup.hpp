#pragma once

#include <functional>
#include <string>

#include "engine/signal.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class Button;
class Control;
class Label;
class Panel;

// The invitation popup of the party and guild panels: a panel near the top of the screen with
// the invitation, a line for the refusals of requests answered while it is open, and Accept and
// Reject, each of which sends its answer and hides the popup. It has no timer.
class InvitationPopup {
public:
  struct Look {
    const char* name;         // the popup's node
    const char* text_name;    // the invitation line
    const char* message_name; // the refusal line
    Vector2 size;
    int font_size;
    Color message_color;
  };

  // Adds the hidden popup to `parent`; the answers run only while `life` lasts.
  InvitationPopup(Control& parent, const Look& look, LifetimeToken life,
                  std::function<void()> accept, std::function<void()> reject);

  // Shows `text` with an empty refusal line.
  void show(const std::string& text);
  // A failure answered while the popup is open: "Error: <reason>"; anything else is ignored.
  void on_error(const Dictionary& payload);
  // Centred across `width`, `top` below the upper edge.
  void place(float width, float top);

  Panel& panel() const { return *_panel; }
  Label& text() const { return *_text; }
  Label& message() const { return *_message; }
  Button& accept() const { return *_accept; }
  Button& reject() const { return *_reject; }

private:
  Vector2 _size;
  Panel* _panel = nullptr;
  Label* _text = nullptr;
  Label* _message = nullptr;
  Button* _accept = nullptr;
  Button* _reject = nullptr;
};

} // namespace kasdor
