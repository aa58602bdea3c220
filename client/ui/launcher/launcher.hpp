#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/network/bool_task.hpp"
#include "client/network/client_transport.hpp"
#include "engine/control.hpp"
#include "engine/signal.hpp"
#include "engine/task.hpp"
#include "platform/variant.hpp"
#include "shared/config/google_auth_config.hpp"

namespace kasdor {

class Button;
class GoogleAuthClient;
class Label;
class LauncherWorldPort;
class LoginClient;
class ModalDialog;
class NetworkSession;
class OptionList;
class Panel;
class ScrollArea;
class TextField;
class VBox;

// The client's first scene: tests whether the login server answers, signs the player in (by
// password, a new account or the provider), lists and creates characters, and enters the world
// with one. The cards are nodes of the widget tree, so a test drives it by clicking and typing.
// Everything that must outlive a launcher lives in the session.
class Launcher : public Control {
public:
  static constexpr int PORT_LOGIN = 9998;
  static constexpr int PORT_GAME = 9999;
  static constexpr float LOGS_WIDTH = 100.0f;
  static constexpr const char* COVER_TEXTURE = "Image/capa.png";
  static constexpr const char* DEFAULT_SERVER_IP = "127.0.0.1";
  static constexpr const char* ENV_SERVER_ADDRESS = "KASDOR_SERVER_ADDRESS";
  static constexpr const char* ENV_ADMIN_PASSWORD_HASH = "KASDOR_ADMIN_PASSWORD_HASH";
  static const Color ACCENT_COLOR;
  static constexpr float ACCENT_CORNER_RADIUS = 4.0f;
  static const Color ERROR_COLOR;
  static const Color NOTICE_COLOR;

  struct Options {
    TransportFactory make_transport = make_enet_transport;
    LauncherWorldPort* world = nullptr;
    std::string default_server_ip = DEFAULT_SERVER_IP;
    int login_port = PORT_LOGIN;
    int game_port = PORT_GAME;
    // A salted Argon2id hash (libsodium's string form); empty never unlocks.
    std::string admin_password_hash;
    GoogleAuthConfig google;
    // Replaces the provider sign-in's listener ports (tests).
    std::vector<std::uint16_t> google_loopback_ports;
    // Opens the download page; by default http(s) addresses in the system's browser.
    std::function<bool(const std::string&)> open_url;
    // Makes the provider sign-in component; by default a real one from `google`.
    std::function<std::unique_ptr<GoogleAuthClient>()> make_google_auth;
  };

  // A salted Argon2id hash of the administrator password, in the form the deployment's setting
  // takes; empty when it could not be made or the password is empty.
  static std::string hash_admin_password(const std::string& password);

  // The deployment's settings from the environment (address, admin hash, provider).
  static Options options_from_environment();

  Launcher();
  explicit Launcher(Options options);
  ~Launcher() override;

  // State (read by tests and by the re-entry).
  std::string current_screen = "main";
  std::string current_ip;
  std::shared_ptr<LoginClient> login_client;
  std::string auth_username;
  std::string auth_password;
  std::string auth_session_token;
  Array characters_list;
  const std::string& server_status() const { return _server_status; }
  bool version_download_opened() const { return _version_download_opened; }

  // Every loading step as it is shown: the bar's value and the status line.
  Signal<double, const std::string&> loading_shown;

  // Operations.
  BoolTask _ensure_login_connected();
  Task _start_server_ping();
  Task _on_character_btn_pressed(std::string char_name);
  void _on_login_result(const Dictionary& result);
  void _set_loading(double percent, const std::string& text);
  void _switch_screen(const std::string& name);
  bool _handle_outdated_client(const Dictionary& result);
  static std::string _friendly_reason(const std::string& reason);

  // Re-entry after a logout or a lost link, with the login kept in the session.
  Task _auto_resume_session();
  Task _schedule_resume_retry();
  Task _schedule_reconnect_retry(std::string char_name);
  bool resume_retry_pending() const { return _resume_retry_pending; }
  static constexpr double RETRY_SECONDS = 5.0;
  static constexpr int RESUME_WAIT_FRAMES = 600;

  // Button actions (what the cards' buttons call).
  void on_connect_pressed();
  Task on_login_pressed();
  Task on_register_pressed();
  Task on_google_pressed();
  Task on_create_pressed();
  void on_exit_pressed();
  void open_admin_dialog();
  void on_admin_confirm();
  void toggle_logs();

  // The widgets, for tests and the view.
  Control* card(const std::string& name) const;
  TextField& address_field() const { return *_address_field; }
  Label& address_label() const { return *_address_label; }
  TextField& username_field() const { return *_username_field; }
  TextField& password_field() const { return *_password_field; }
  Label& message_line() const { return *_message; }
  Label& char_error_line() const { return *_char_error; }
  TextField& new_name_field() const { return *_new_name; }
  OptionList& vocation_list() const { return *_vocations; }
  VBox& character_buttons() const { return *_char_list; }
  Label& loading_status() const { return *_loading_status; }
  double loading_percent() const { return _loading_value; }
  Label& status_bar() const { return *_status_bar; }
  Label& status_text() const { return *_status_text; }
  Color status_dot_color() const;
  Button& logs_toggle() const { return *_logs_toggle; }
  Panel& logs_panel() const { return *_logs_panel; }
  const std::string& logs_text() const;
  ModalDialog& admin_dialog() const { return *_admin_dialog; }
  TextField& admin_field() const { return *_admin_field; }
  Label& admin_error() const { return *_admin_error; }

protected:
  void on_enter_tree() override;
  void on_ready() override;
  void process(double delta) override;
  void unhandled_input(InputEvent& event) override;
  void layout_children() override;
  void draw(Painter& p) override;

private:
  void build();
  void build_main_card();
  void build_auth_card();
  void build_char_card();
  void build_loading_card();
  void build_logs_and_status();
  void build_admin_dialog();

  void log(const std::string& text);
  void show_message(const std::string& text, bool notice = false);
  void append_log(const std::string& line);
  std::string field_address() const;
  // The sign-in card's name and password, trimmed; false, with the message shown, when one is
  // empty.
  bool typed_credentials(std::string& username, std::string& password);
  void rebuild_character_list();
  void on_register_result(const Dictionary& result);
  void on_create_result(const Dictionary& result);
  void on_select_result(const Dictionary& result);
  Task enter_after_selection(std::string token);
  void on_entry_failed(const std::string& reason);
  void update_status();
  void paint_status_dot(Color c);
  void close_login_link();
  bool admin_password_matches(const std::string& entry) const;
  static std::shared_ptr<LoginClient> make_link(const Options& o);

  Options _options;
  NetworkSession* session() const;

  std::string _server_status = "unknown";
  std::shared_ptr<LoginClient> _ping_client;
  int _ping_generation = 0;
  bool _version_download_opened = false;
  std::unique_ptr<GoogleAuthClient> _google_auth;
  std::string _last_status_text;
  std::string _entering_character;
  bool _resume_retry_pending = false;
  std::set<std::string> _reconnect_waiting;
  // A resume that re-enters is waiting for its login result.
  bool _reentry_login_waiting = false;
  int _login_results_seen = 0;
  bool _logs_shown = true;
  double _loading_value = 0;
  bool _built = false;
  std::string _logs;
  bool _logs_dirty = false;

  std::shared_ptr<Control> _main_card, _auth_card, _char_card, _loading_card;
  Label* _address_label = nullptr;
  TextField* _address_field = nullptr;
  Control* _status_dot = nullptr;
  Label* _status_text = nullptr;
  TextField* _username_field = nullptr;
  TextField* _password_field = nullptr;
  Label* _message = nullptr;
  VBox* _char_list = nullptr;
  ScrollArea* _char_scroll = nullptr;
  TextField* _new_name = nullptr;
  OptionList* _vocations = nullptr;
  Label* _char_error = nullptr;
  Control* _loading_fill = nullptr;
  Control* _loading_track = nullptr;
  Label* _loading_status = nullptr;
  Panel* _logs_panel = nullptr;
  ScrollArea* _logs_scroll = nullptr;
  Label* _logs_label = nullptr;
  Label* _status_bar = nullptr;
  Button* _logs_toggle = nullptr;
  ModalDialog* _admin_dialog = nullptr;
  TextField* _admin_field = nullptr;
  Label* _admin_error = nullptr;
};

} // namespace kasdor
