#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/ui/social/invitation_popup.hpp"
#include "engine/control.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class Button;
class DraggableHudButton;
class Label;
class NetworkClient;
class NetworkSession;
class Panel;
class VBox;

// The party window in the top left corner (status, leader, shared experience, the session's
// gains and the members, with Pass and Kick for the leader), its folded button that the player
// may drag anywhere (kept in party_panel.cfg), and the invitation popup at the top of the
// screen. The window only shows what the server's last "party_update" said: its buttons send a
// request and change nothing by themselves. The panel itself lets every pointer event through.
class PartyPanel : public Control {
public:
  static constexpr Rect2 WINDOW_RECT{8, 8, 120, 158};
  static constexpr Vector2 COLLAPSED_SIZE{20, 12};
  static constexpr Vector2 COLLAPSED_POSITION{8, 8};
  static constexpr Vector2 POPUP_SIZE{130, 60};
  static constexpr float POPUP_TOP = 8;
  static constexpr float LIMIAR_ARRASTO = 4.0f;
  static constexpr int FONT_SIZE = 6;
  static constexpr Color ACTIVE_COLOR{0.4f, 1.0f, 0.4f, 1};
  static constexpr Color INACTIVE_COLOR{1.0f, 0.4f, 0.4f, 1};
  static constexpr Color LEADER_COLOR{1.0f, 0.85f, 0.2f, 1};
  static constexpr const char* CONFIG_FILE = "party_panel.cfg";

  struct Options {
    // Empty: party_panel.cfg in the client's data folder.
    std::filesystem::path config_path;
    // Whose entity id is the local player's; by default NetworkSession::instance().
    NetworkSession* session = nullptr;
  };

  // One member row as shown.
  struct Row {
    std::int64_t entity_id = -1;
    Label* text = nullptr;
    Button* pass = nullptr;
    Button* kick = nullptr;
  };

  PartyPanel();
  explicit PartyPanel(Options options);
  ~PartyPanel() override;

  void attach(NetworkClient& client);

  void on_party_update(const Dictionary& payload);
  void on_party_invitation(const Dictionary& payload);
  void on_party_error(const Dictionary& payload);

  void fold();
  void unfold();
  bool folded() const { return _folded; }
  bool in_party() const { return _in_party; }

  // "none yet", or "%dx %s" per entry in the order of the dictionary, joined with ", ".
  static std::string loot_text(const Variant& looted_items);

  Panel& window() const { return *_window; }
  Button& folded_button() const { return *_folded_button; }
  Panel& popup() const { return _popup->panel(); }
  Label& title_label() const { return *_title; }
  Label& status_label() const { return *_status; }
  Label& leader_label() const { return *_leader; }
  Label& shared_label() const { return *_shared; }
  Label& xp_label() const { return *_xp; }
  Label& gold_label() const { return *_gold; }
  Label& loot_label() const { return *_loot; }
  Button& fold_button() const { return *_fold_button; }
  Button& shared_button() const { return *_shared_button; }
  Button& leave_button() const { return *_leave_button; }
  const std::vector<Row>& rows() const { return _rows; }
  Label& popup_text() const { return _popup->text(); }
  Label& popup_message() const { return _popup->message(); }
  Button& accept_button() const { return _popup->accept(); }
  Button& reject_button() const { return _popup->reject(); }

  void load_config();
  void save_config() const;
  std::filesystem::path config_path() const;

protected:
  void on_ready() override;

private:
  void build_window();
  void build_popup();
  Label& add_line(Control& parent, const std::string& name);
  void rebuild_rows(const Array& members, std::int64_t leader_id, bool local_leads);
  void show_parts();
  std::int64_t own_entity_id() const;
  NetworkClient* client() const;
  Vector2 screen_size() const;

  Options _options;
  bool _in_party = false;
  bool _folded = false;
  Panel* _window = nullptr;
  Label* _title = nullptr;
  Button* _fold_button = nullptr;
  Label* _status = nullptr;
  Label* _leader = nullptr;
  Label* _shared = nullptr;
  Label* _xp = nullptr;
  Label* _gold = nullptr;
  Label* _loot = nullptr;
  VBox* _member_list = nullptr;
  Button* _shared_button = nullptr;
  Button* _leave_button = nullptr;
  std::vector<Row> _rows;
  Button* _folded_button = nullptr;
  std::unique_ptr<DraggableHudButton> _folded_gesture;
  std::unique_ptr<InvitationPopup> _popup;
  NetworkClient* _client = nullptr;
  LifetimeToken _client_life;
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

} // namespace kasdor
