/*
 * Records four kinds of chat signals from the link in one list, which keeps their order across
 * kinds, and later feeds them to the chat window's own handlers. It goes from holding to replayed
 * once and then removes itself.
 */
#include "client/ui/social/chat_backlog.hpp"

#include "client/network/network_client.hpp"
#include "client/ui/social/chat_window_panel.hpp"

namespace kasdor {

namespace {
// Far more than a sign-in brings (the history holds at most 100 lines); a link that is never
// read cannot grow without bound.
constexpr std::size_t MAX_HELD = 500;
} // namespace

// Calling it again returns the same holder, so no message is recorded twice.
ChatBacklog& ChatBacklog::attach(NetworkClient& client) {
  if (ChatBacklog* existing = find(client))
    return *existing;
  auto backlog = std::make_shared<ChatBacklog>();
  ChatBacklog& ref = *backlog;
  client.add_child(backlog);
  ref.listen(client);
  return ref;
}

ChatBacklog* ChatBacklog::find(const NetworkClient& client) {
  return dynamic_cast<ChatBacklog*>(client.find_child(NODE_NAME, false));
}

void ChatBacklog::listen(NetworkClient& client) {
  auto hold = [this](Kind kind) {
    return [this, kind](const Dictionary& payload) {
      // When the list is full, the newest messages are dropped and the earliest kept.
      if (_holding && _held.size() < MAX_HELD)
        _held.push_back({kind, payload});
    };
  };
  client.chat_message_received.connect(lifetime(), hold(Kind::CHAT));
  client.chat_history_received.connect(lifetime(), hold(Kind::HISTORY));
  client.system_message_received.connect(lifetime(), hold(Kind::SYSTEM));
  client.private_message_received.connect(lifetime(), hold(Kind::PRIVATE));
}

void ChatBacklog::replay_into(ChatWindowPanel& window) {
  // Switched off before the replay: a message arriving from now on is no longer recorded here,
  // even while this node still waits for deletion.
  _holding = false;
  // The replay runs over a local list, so the handlers it calls cannot disturb the loop through
  // `_held`.
  std::vector<Held> held = std::move(_held);
  _held.clear();
  for (const Held& h : held) {
    switch (h.kind) {
    case Kind::CHAT:
      window.on_chat_message(h.payload);
      break;
    case Kind::HISTORY:
      window.on_chat_history(h.payload);
      break;
    case Kind::SYSTEM:
      window.on_system_message(h.payload);
      break;
    case Kind::PRIVATE:
      window.on_private_message(h.payload);
      break;
    }
  }
  queue_free();
}

} // namespace kasdor
