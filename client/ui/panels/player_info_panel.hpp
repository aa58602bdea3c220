#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/network/session_ports.hpp"
#include "client/ui/hud/panel_ports.hpp"
#include "client/ui/kit/hud_panel.hpp"
#include "engine/control.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class Label;
class NetworkClient;
class Node;
class Panel;
class PlayerScene;

// What the popup reads from a clicked player's puppet; a field the node lacks stays empty.
struct PlayerInfoTarget {
  std::optional<std::int64_t> entity_id;
  std::optional<std::string> character_name;
  std::optional<std::int64_t> level;
  std::optional<std::int64_t> vocation;

  // From a player puppet; a node that is no entity gives no entity id.
  static PlayerInfoTarget from_node(const Node& node);
};

// A small popup about another player clicked while player-versus-player mode is off: name,
// level and vocation, with "Trade", "Party" and "Close". While it is shown the server's trade
// and party refusals appear in it as sentences, whichever panel made the request. Once "Trade"
// or "Party" has sent its request the popup closes, so that it covers nothing the player turns
// to next; its line ("Party invite sent.") and a refusal of that request then come as the HUD
// notice.
class PlayerInfoPanel : public Control, public HudPanel {
public:
  static constexpr Vector2 POPUP_SIZE{150, 90};
  static constexpr const char* TRADE_SENT = "Trade request sent.";
  static constexpr const char* PARTY_SENT = "Party invite sent.";

  static std::string trade_error_sentence(std::string_view reason);
  static std::string party_error_sentence(std::string_view reason);

  PlayerInfoPanel();
  ~PlayerInfoPanel() override;

  // Set before the component enters the tree.
  PlayerScene* player = nullptr;
  // The scene's trade panel (TradeRequesterSource); without one "Trade" does nothing.
  TradeRequester* trade_panel = nullptr;
  NetworkClient* client = nullptr;
  // Where its lines go once it has closed: the player scene's HUD notice.
  LevelNotifier* notices = nullptr;

  void open(const Node& node);
  void open(const PlayerInfoTarget& target);
  void close() override;
  void set_ui_opacity(float alpha) override;

  void _on_trade_pressed();
  void _on_party_pressed();
  void _on_trade_error(const Dictionary& payload);
  void _on_party_error(const Dictionary& payload);

  bool is_shown() const;
  std::int64_t target_entity_id() const { return _target_entity_id; }
  Panel* popup() const { return _popup; }
  Label* name_label() const { return _name; }
  Label* details_label() const { return _details; }
  Label* message_label() const { return _message; }

protected:
  void on_ready() override;

private:
  void build_popup();
  void sent(const char* line);
  void show_refusal(const Dictionary& payload, bool& awaiting,
                    std::string (*sentence)(std::string_view));

  std::int64_t _target_entity_id = -1;
  // A request of this popup's own is still unanswered.
  bool _awaiting_trade_answer = false;
  bool _awaiting_party_answer = false;
  Panel* _popup = nullptr;
  Label* _name = nullptr;
  Label* _details = nullptr;
  Label* _message = nullptr;
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

} // namespace kasdor
