#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/control.hpp"
#include "platform/variant.hpp"
#include "shared/config/chat_config.hpp"

namespace kasdor {

class Button;
class DraggableHudButton;
class NetworkClient;
class NetworkSession;
class Panel;
class RichText;
class ScrollArea;
class TabContainer;
class TextField;

// The chat window along the bottom of the game screen: a Global tab, a Guild tab while the
// player is in a guild and one tab per private conversation, each a log above a one-line input.
// It folds down to a small icon that blinks when something new arrives; the panel is dragged by
// its header strip and the icon by itself, and both places are kept in chat_window_panel.cfg.
//
// It shows nothing of what it sends until the server's copy comes back. Every name and text
// from the server is escaped before it goes into a line, so no player text can open markup.
class ChatWindowPanel : public Control {
public:
  static constexpr int FONT_SIZE = 8;
  static constexpr int TAB_FONT_SIZE = 6;
  static constexpr float MARGIN = 8.0f;
  static constexpr float HOTKEY_GAP = 29.0f;
  static constexpr float PANEL_HEIGHT = 110.0f;
  static constexpr float HEADER_HEIGHT = 10.0f;
  static constexpr Vector2 COLLAPSED_SIZE{20, 12};
  static constexpr float LIMIAR_ARRASTO = 4.0f;
  static constexpr std::size_t MAX_MESSAGE_LENGTH = ChatConfig::MAX_MESSAGE_LENGTH;
  static constexpr const char* INVITE_PREFIX = "/invite ";
  static constexpr const char* PARTY_CHAT_PREFIX = "/party ";
  static constexpr const char* GUILD_CHAT_PREFIX = "/guild ";
  static constexpr const char* GUILD_CHAT_COLOR_BBCODE = "#33cc66";
  static constexpr Color GUILD_CHAT_COLOR{0.2f, 0.8f, 0.4f, 1};
  static constexpr Color PRIVATE_CHAT_COLOR{0, 0, 139.0f / 255.0f, 1};
  static constexpr Color BLINK_COLOR{1, 1, 0.3f, 1};
  static constexpr double BLINK_HALF_SECONDS = 0.4;
  static constexpr float FLOAT_HEIGHT = 65.0f;
  static constexpr float FOLD_BUTTON_INSET = 12.0f;
  static constexpr const char* CONFIG_FILE = "chat_window_panel.cfg";

  struct Options {
    // Where the positions are kept; empty: chat_window_panel.cfg in the client's data folder.
    std::filesystem::path config_path;
    // Whose entity id is the local player's; by default NetworkSession::instance().
    NetworkSession* session = nullptr;
  };

  // One tab: its log, its input and, for a private tab, the partner's name as first opened.
  struct ChatTab {
    enum class Kind { GLOBAL, GUILD, PRIVATE };
    Kind kind = Kind::GLOBAL;
    std::string title;
    Control* root = nullptr;
    ScrollArea* scroll = nullptr;
    RichText* log = nullptr;
    TextField* input = nullptr;
    bool has_line = false;
  };

  ChatWindowPanel();
  explicit ChatWindowPanel(Options options);
  ~ChatWindowPanel() override;

  // Listens to the link's chat, notice, private-message and guild signals and sends through it.
  void attach(NetworkClient& client);

  void open_private_tab(const std::string& name, bool focus = true);
  void set_in_guild(bool in_guild);

  // Handlers of the link's messages.
  void on_chat_message(const Dictionary& payload, bool blink = true);
  void on_chat_history(const Dictionary& payload);
  void on_system_message(const Dictionary& payload);
  void on_private_message(const Dictionary& payload);
  void on_private_message_error(const Dictionary& payload);
  void on_guild_update(const Dictionary& payload);
  void on_player_guild_state(const Dictionary& payload);

  // What Enter does in each kind of tab.
  void submit_global(const std::string& line);
  void submit_guild(const std::string& line);
  void submit_private(const std::string& key, const std::string& line);

  void fold();
  void unfold();
  bool folded() const { return _folded; }
  bool blinking() const { return _blinking; }
  void start_blink();
  void stop_blink();
  // Closes a tab; Global and Guild stay.
  void close_tab(int index);

  // The lines as they go into a log (markup, with every outside text escaped).
  static std::string global_line(const Dictionary& message);
  static std::string party_line(const Dictionary& message);
  static std::string guild_line(const Dictionary& message);
  static std::string private_line(const std::string& sender, const std::string& text);
  static std::string system_line(const std::string& text, const std::string& level);
  // Blanks and control characters (code 32 and below) off both ends.
  static std::string trim(const std::string& line);

  // Parts, for the scene and the tests.
  Panel& panel() const { return *_panel; }
  Button& icon() const { return *_icon; }
  Button& fold_button() const { return *_fold_button; }
  Control& header() const { return *_header; }
  TabContainer& tabs() const { return *_tabs; }
  const ChatTab& global_tab() const { return *_global; }
  const ChatTab* guild_tab() const { return _guild.get(); }
  // The private tab of that partner, whatever the letter case; null when none.
  const ChatTab* private_tab(const std::string& name) const;
  std::size_t private_tab_count() const { return _private.size(); }
  const ChatTab* tab_at(int index) const;
  Color icon_tint() const;

  void load_config();
  void save_config() const;
  std::filesystem::path config_path() const;
  Vector2 screen_size() const;

protected:
  void on_ready() override;
  void process(double delta) override;

private:
  std::unique_ptr<ChatTab> make_tab(ChatTab::Kind kind, const std::string& title,
                                    const std::string& placeholder);
  void add_tab(ChatTab& tab);
  void remove_tab(ChatTab& tab);
  void append_line(ChatTab& tab, const std::string& markup);
  void float_text(const std::string& text, Color color);
  void select_tab(const ChatTab& tab);
  void refresh_tab_titles();
  bool handle_tab_bar_click(InputEvent& e);
  void on_header_input(InputEvent& e);
  std::int64_t own_entity_id() const;
  NetworkClient* client() const;

  Options _options;
  Panel* _panel = nullptr;
  Control* _header = nullptr;
  Button* _fold_button = nullptr;
  TabContainer* _tabs = nullptr;
  Button* _icon = nullptr;
  std::unique_ptr<DraggableHudButton> _icon_gesture;
  std::unique_ptr<ChatTab> _global;
  std::unique_ptr<ChatTab> _guild;
  std::map<std::string, std::unique_ptr<ChatTab>> _private; // by lower-case name
  bool _folded = true;
  bool _blinking = false;
  double _blink_time = 0;
  bool _header_dragging = false;
  NetworkClient* _client = nullptr;
  LifetimeToken _client_life;
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

} // namespace kasdor
