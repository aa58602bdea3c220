#pragma once

#include <memory>
#include <vector>

#include "engine/node.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class ChatWindowPanel;
class NetworkClient;

// Holds the chat traffic that arrives before the chat window exists. The server sends the
// history, the own arrival notice and the first lines in the frame of the login reply, while
// the window is built only with the player scene on the first floor; without a holder those
// messages would find no listener. Attached to the link from sign-in, it keeps them in order
// until the window takes them: the history is replayed without blinking, the rest as live lines.
class ChatBacklog : public Node {
public:
  static constexpr const char* NODE_NAME = "ChatBacklog";

  ChatBacklog() : Node(NODE_NAME) {}

  // The link's holder, made on first use as a child of the link (it dies with the link).
  static ChatBacklog& attach(NetworkClient& client);
  static ChatBacklog* find(const NetworkClient& client);

  std::size_t held() const { return _held.size(); }
  // Hands everything held to the window in arrival order and stops holding.
  void replay_into(ChatWindowPanel& window);

private:
  enum class Kind { CHAT, HISTORY, SYSTEM, PRIVATE };
  struct Held {
    Kind kind;
    Dictionary payload;
  };
  void listen(NetworkClient& client);

  std::vector<Held> _held;
  bool _holding = true;
};

} // namespace kasdor
