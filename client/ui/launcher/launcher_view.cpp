// The launcher's widgets: the four cards, the log panel, the bottom row and the administrator
// dialog, built in code on the shared theme, their placement on the canvas, which card shows
// and what the status row says.

#include <algorithm>

#include "client/network/login_client.hpp"
#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "client/ui/kit/button_theme_utils.hpp"
#include "client/ui/kit/shared_theme.hpp"
#include "client/ui/launcher/launcher.hpp"
#include "client/ui/launcher/launcher_world_port.hpp"
#include "engine/button.hpp"
#include "engine/image_box.hpp"
#include "engine/label.hpp"
#include "engine/modal_dialog.hpp"
#include "engine/option_list.hpp"
#include "engine/painter.hpp"
#include "engine/panel.hpp"
#include "engine/scroll_area.hpp"
#include "engine/text_field.hpp"
#include "platform/readers.hpp"
#include "shared/data/vocation_data.hpp"

namespace kasdor {

using namespace readers;

namespace {

// The least width of a card. layout_children() lets a card grow wider when its content asks for
// more.
constexpr float CARD_WIDTH = 150;
constexpr float MARGIN = 4;
constexpr float BOTTOM_ROW = 13;
constexpr int TEXT_SIZE = 6;
const Color TEXT_COLOR{0.92f, 0.9f, 0.86f, 1};
const Color DIM_TEXT{0.7f, 0.68f, 0.62f, 1};
const Color NEAR_BLACK{0.08f, 0.07f, 0.05f, 1};
const Color DOT_GREEN{0.4f, 0.9f, 0.4f, 1};
const Color DOT_YELLOW{0.95f, 0.8f, 0.3f, 1};
const Color DOT_RED{0.7f, 0.3f, 0.3f, 1};

Label& text(Node& parent, const std::string& t, int size = TEXT_SIZE, Color c = TEXT_COLOR) {
  auto& l = parent.add<Label>(t);
  l.set_font_size(size);
  l.set_font_color(c);
  return l;
}

Label& title(Node& parent, const std::string& t, int size = 9) {
  auto& l = text(parent, t, size, Launcher::ACCENT_COLOR);
  l.set_h_align(HAlign::CENTER);
  l.set_outline(1);
  return l;
}

Button& button(Node& parent, const std::string& t, int size = TEXT_SIZE) {
  auto& b = parent.add<Button>(t);
  ButtonThemeUtils::apply_to(b, size);
  return b;
}

// Filled with the accent colour, rounded corners, near-black text.
Button& accent_button(Node& parent, const std::string& t) {
  // Starts as a themed button() and then replaces the look of three states only. Whatever else
  // ButtonThemeUtils sets stays in force.
  auto& b = button(parent, t);
  // Hover lightens the accent by fixed steps, so each channel is held at 1: a channel of 0.97 plus
  // 0.05 would give 1.02. The pressed colour is scaled by 0.8 and needs no such limit.
  Color hover{std::min(1.0f, Launcher::ACCENT_COLOR.r + 0.05f),
              std::min(1.0f, Launcher::ACCENT_COLOR.g + 0.08f),
              std::min(1.0f, Launcher::ACCENT_COLOR.b + 0.12f), 1};
  Color down{Launcher::ACCENT_COLOR.r * 0.8f, Launcher::ACCENT_COLOR.g * 0.8f,
             Launcher::ACCENT_COLOR.b * 0.8f, 1};
  Color edge{0.55f, 0.45f, 0.2f, 1};
  auto box = [&](Color fill) {
    StyleBox s = StyleBox::filled(fill, edge, 1, 3);
    s.corner_radius = Launcher::ACCENT_CORNER_RADIUS;
    return s;
  };
  b.set_style(Button::State::NORMAL, box(Launcher::ACCENT_COLOR));
  b.set_style(Button::State::HOVER, box(hover));
  b.set_style(Button::State::PRESSED, box(down));
  b.set_font_color(NEAR_BLACK);
  return b;
}

TextField& field(Node& parent, const std::string& name, int size = TEXT_SIZE) {
  auto& f = parent.add<TextField>(name);
  f.set_font_size(size);
  f.set_focus_mode(Control::FocusMode::CLICK);
  return f;
}

// The round status light beside the status text.
class StatusDot : public Control {
public:
  // A fixed minimum of 5 by 5 keeps the dot visible in its row, as a bare Control has no content
  // to take a size from.
  StatusDot() : Control("StatusDot") {
    set_custom_minimum_size({5, 5});
    set_mouse_filter(MouseFilter::IGNORE);
  }
  // The same red as DOT_RED, shown until paint_status_dot() sets another colour.
  Color color{0.7f, 0.3f, 0.3f, 1};
  void draw(Painter& p) override {
    Vector2 s = size();
    // Half the shorter side, so the dot stays round and inside the control when a row stretches
    // it: at 10 by 5 the radius is 2.5.
    float r = std::min(s.x, s.y) / 2;
    p.circle({s.x / 2, s.y / 2}, r, color, 16);
  }
};

// Returns the card and sets `box` to the column inside it. The column belongs to the card, so
// `box` is valid only while the card lives. The caller stores the card in its member and adds it
// to the launcher.
std::shared_ptr<Control> make_card(const std::string& name, VBox*& box) {
  auto card = std::make_shared<PanelBox>(name);
  auto& v = card->add<VBox>(name + "Box");
  v.set_separation(3);
  box = &v;
  return card;
}

} // namespace

// Creates every widget once. layout_children() uses the cards, the log widgets and the bottom row
// without null checks, so it must not run before this has finished. _built is set last, when those
// pointers are filled.
void Launcher::build() {
  set_theme(SharedTheme::load());
  auto& cover = add<ImageBox>(COVER_TEXTURE, "Cover");
  cover.set_stretch(ImageBox::Stretch::KEEP_ASPECT_COVERED);
  cover.set_anchors_preset(Preset::FULL_RECT, false);
  cover.set_mouse_filter(MouseFilter::IGNORE);
  auto& shade = add<Panel>("Shade");
  StyleBox sb;
  sb.bg = {0, 0, 0, 0.35f};
  shade.set_style(sb);
  shade.set_anchors_preset(Preset::FULL_RECT, false);
  shade.set_mouse_filter(MouseFilter::IGNORE);

  build_main_card();
  build_auth_card();
  build_char_card();
  build_loading_card();
  build_logs_and_status();
  build_admin_dialog();
  _built = true;
}

void Launcher::build_main_card() {
  VBox* v = nullptr;
  _main_card = make_card("MainCard", v);
  add_child(_main_card);
  title(*v, "KASDOR", 16);
  auto& sub = text(*v, "MMORPG", TEXT_SIZE, DIM_TEXT);
  sub.set_h_align(HAlign::CENTER);
  _address_label = &text(*v, "Server IP");
  _address_field = &field(*v, "ServerIP");
  _address_field->set_text(_options.default_server_ip);
  _address_field->set_placeholder(_options.default_server_ip);
  // Label and address field start hidden, but the field already holds the default address from the
  // options.
  _address_label->hide();
  _address_field->hide();
  // Leaving the address field starts a new ping, so the status can follow an edited address.
  _address_field->focus_exited.connect(lifetime(), [this] { _start_server_ping(); });
  accent_button(*v, "CONNECT").pressed.connect(lifetime(), [this] { on_connect_pressed(); });
  auto& row = v->add<HBox>("StatusRow");
  row.set_separation(3);
  auto& dot = row.add<StatusDot>();
  dot.set_size_flags_vertical(SHRINK_CENTER);
  // StatusDot is known only inside this file, so the member refers to it by a base type and
  // paint_status_dot() casts it back.
  _status_dot = &dot;
  _status_text = &text(row, "Disconnected", 5, DIM_TEXT);
}

void Launcher::build_auth_card() {
  VBox* v = nullptr;
  _auth_card = make_card("AuthCard", v);
  add_child(_auth_card);
  title(*v, "LOGIN");
  text(*v, "Username");
  _username_field = &field(*v, "Username");
  text(*v, "Password");
  _password_field = &field(*v, "Password");
  _password_field->set_secret(true);
  // Submitting the password runs the same handler as the Login button. The username field has no
  // such shortcut.
  _password_field->text_submitted.connect(lifetime(),
                                          [this](const std::string&) { on_login_pressed(); });
  // Starts in the error colour. show_message() picks the colour anew for each text, and
  // _switch_screen() empties the line.
  _message = &text(*v, "", 5, ERROR_COLOR);
  _message->set_wrap(Label::Wrap::WORD_SMART);
  auto& row = v->add<HBox>("AuthButtons");
  row.set_separation(3);
  auto& login = accent_button(row, "Login");
  login.set_size_flags_horizontal(FILL | EXPAND);
  login.pressed.connect(lifetime(), [this] { on_login_pressed(); });
  auto& create = button(row, "Create Account");
  create.set_size_flags_horizontal(FILL | EXPAND);
  create.pressed.connect(lifetime(), [this] { on_register_pressed(); });
  button(*v, "Login with Google").pressed.connect(lifetime(), [this] { on_google_pressed(); });
  auto& back = button(*v, "Back", 5);
  back.set_size_flags_horizontal(SHRINK_CENTER);
  back.pressed.connect(lifetime(), [this] { _switch_screen("main"); });
}

// Builds the list area, the fields for a new character and the error line. The list itself is
// filled by rebuild_character_list(), which needs _char_list and is therefore called at the end.
void Launcher::build_char_card() {
  VBox* v = nullptr;
  _char_card = make_card("CharCard", v);
  add_child(_char_card);
  title(*v, "CHARACTERS");
  auto& scroll = v->add<ScrollArea>("CharacterScroll");
  scroll.set_custom_minimum_size({0, 36});
  scroll.set_horizontal_enabled(false);
  _char_scroll = &scroll;
  _char_list = &scroll.add<VBox>("CharacterList");
  _char_list->set_separation(2);
  _new_name = &field(*v, "NewName");
  _new_name->set_placeholder("New Name");
  _vocations = &v->add<OptionList>("Vocation");
  _vocations->set_font_size(TEXT_SIZE);
  ButtonThemeUtils::apply_to(*_vocations, TEXT_SIZE);
  // Walks the vocation ids up from 0 and stops at the first one that does not exist, so ids must
  // have no gaps: with 0, 1 and 3 defined, 3 would not be offered. Each entry also carries its id
  // as the item id.
  for (std::int64_t id = 0; VocationData::has(id); ++id)
    _vocations->add_item(std::string(VocationData::display_name(id)), static_cast<int>(id));
  _vocations->select(0);
  accent_button(*v, "Create").pressed.connect(lifetime(), [this] { on_create_pressed(); });
  _char_error = &text(*v, "", 5, ERROR_COLOR);
  _char_error->set_wrap(Label::Wrap::WORD_SMART);
  auto& exit = button(*v, "Exit", 5);
  exit.set_size_flags_horizontal(SHRINK_CENTER);
  exit.pressed.connect(lifetime(), [this] { on_exit_pressed(); });
  rebuild_character_list();
}

// The bar is two nested panels, a bordered track and a fill without a border. The fill gets no
// size here: layout_children() works it out from the track's width and _loading_value.
void Launcher::build_loading_card() {
  VBox* v = nullptr;
  _loading_card = make_card("LoadingCard", v);
  add_child(_loading_card);
  title(*v, "ENTERING THE WORLD");
  auto& track = v->add<Panel>("LoadingBar");
  track.set_custom_minimum_size({0, 6});
  track.set_style(StyleBox::filled({0.1f, 0.09f, 0.08f, 1}, {0.55f, 0.45f, 0.2f, 1}, 1, 0));
  auto& fill = track.add<Panel>("LoadingFill");
  fill.set_style(StyleBox::filled(ACCENT_COLOR, {0, 0, 0, 0}, 0, 0));
  _loading_track = &track;
  _loading_fill = &fill;
  _loading_status = &text(*v, "Selecting character...", 5, DIM_TEXT);
  _loading_status->set_h_align(HAlign::CENTER);
  _loading_status->set_wrap(Label::Wrap::WORD_SMART);
}

void Launcher::build_logs_and_status() {
  auto& panel = add<Panel>("NetworkLogs");
  _logs_panel = &panel;
  title(panel, "Network Logs", 6).set_rect({3, 2, LOGS_WIDTH - 6, 8});
  auto& scroll = panel.add<ScrollArea>("LogScroll");
  scroll.set_horizontal_enabled(false);
  _logs_scroll = &scroll;
  _logs_label = &scroll.add<Label>("", "LogText");
  _logs_label->set_font_size(4);
  _logs_label->set_font_color(DIM_TEXT);
  _logs_label->set_wrap(Label::Wrap::WORD_SMART);

  // The same words that update_status() uses while offline, so the row reads the same before its
  // first update.
  _status_bar = &text(*this, "Connection ID: Offline | Entity ID: -1 | Entities: 0", 5, DIM_TEXT);
  _status_bar->set_name("StatusBar");
  _logs_toggle = &button(*this, "Logs >>", 5);
  _logs_toggle->pressed.connect(lifetime(), [this] { toggle_logs(); });
}

void Launcher::build_admin_dialog() {
  auto& dialog = add<ModalDialog>(Vector2{140, 70}, "AdminDialog");
  _admin_dialog = &dialog;
  dialog.set_anchors_preset(Preset::FULL_RECT, false);
  auto& v = dialog.panel().add<VBox>("AdminBox");
  // Inside the 140 by 70 dialog this leaves 6 on the left and right (6 + 128 + 6) and 5 above and
  // below (5 + 60 + 5).
  v.set_rect({6, 5, 128, 60});
  v.set_separation(3);
  title(v, "Administrative Access", 7);
  text(v, "Administrator password", 5);
  _admin_field = &field(v, "AdminPassword");
  _admin_field->set_secret(true);
  _admin_field->text_submitted.connect(lifetime(),
                                       [this](const std::string&) { on_admin_confirm(); });
  _admin_error = &text(v, "", 5, ERROR_COLOR);
  auto& row = v.add<HBox>("AdminButtons");
  row.set_separation(3);
  auto& confirm = accent_button(row, "Confirm");
  confirm.set_size_flags_horizontal(FILL | EXPAND);
  confirm.pressed.connect(lifetime(), [this] { on_admin_confirm(); });
  auto& cancel = button(row, "Cancel");
  cancel.set_size_flags_horizontal(FILL | EXPAND);
  // Empties the password before closing, so that it is not still in the field when the dialog is
  // opened again.
  cancel.pressed.connect(lifetime(), [this] {
    _admin_field->set_text("");
    _admin_dialog->close();
  });
  dialog.hide();
}

// Throws away all rows and builds them again from characters_list. An empty list gets a hint in
// place of buttons.
void Launcher::rebuild_character_list() {
  // Goes over a copy of the children, because remove_child() changes the list being walked. The
  // copied pointers also keep each node alive until queue_free() has been called on it.
  for (const auto& c : std::vector<std::shared_ptr<Node>>(_char_list->children())) {
    _char_list->remove_child(*c);
    c->queue_free();
  }
  if (characters_list.empty()) {
    auto& empty = text(*_char_list, "No characters yet.\nCreate one below.", 5, DIM_TEXT);
    empty.set_h_align(HAlign::CENTER);
    return;
  }
  for (const Variant& entry : characters_list) {
    // Stands in for an entry that is not a dictionary. The reads below then give their defaults:
    // level 1 and vocation 0.
    static const Dictionary none;
    const Dictionary& d = entry.is_dictionary() ? entry.as_dictionary() : none;
    std::string name = read_string(d, "name");
    std::int64_t level = read_int(d, "level", 1);
    std::int64_t vocation = read_int(d, "vocation", 0);
    std::string_view vocation_name = VocationData::display_name(vocation);
    // An unknown vocation id is shown under the name of vocation 0. Only the button's text is
    // affected.
    if (vocation_name.empty())
      vocation_name = VocationData::display_name(0);
    auto& b = button(*_char_list, name + " (Lvl " + std::to_string(level) + " " +
                                      std::string(vocation_name) + ")");
    b.set_text_align(HAlign::LEFT);
    // The name is captured by value, since the loop's variables are gone when the button is
    // pressed.
    b.pressed.connect(lifetime(), [this, name] {
      // A character picked by hand replaces one still noted for a reconnect, so the note is
      // cleared before the entry begins.
      if (NetworkSession* s = session())
        s->pending_reconnect_character.clear();
      _on_character_btn_pressed(name);
    });
  }
}

// Takes the same names as _switch_screen() and gives null for any other. The launcher keeps
// ownership of the card.
Control* Launcher::card(const std::string& name) const {
  if (name == "main")
    return _main_card.get();
  if (name == "auth")
    return _auth_card.get();
  if (name == "char")
    return _char_card.get();
  if (name == "loading")
    return _loading_card.get();
  return nullptr;
}

// Does nothing while there is no dot, since a dynamic_cast of null gives null. The colour takes
// effect at the dot's next draw().
void Launcher::paint_status_dot(Color c) {
  if (auto* dot = dynamic_cast<StatusDot*>(_status_dot))
    dot->color = c;
}

// Places everything in an order that matters: texts and visibility first, then the cards from
// their minimum sizes, then the children's own layout. The loading fill and the log scroll come
// last because they read sizes which that layout produces.
void Launcher::layout_children() {
  Vector2 s = size();
  Rect2 own{0, 0, s.x, s.y};
  // A hidden log panel counts as zero width, so the cards are then centred over the whole canvas.
  float logs_w = _logs_panel->visible() ? LOGS_WIDTH : 0;
  float row_y = s.y - BOTTOM_ROW;
  // Runs from MARGIN down to 2 above the bottom row. On a canvas 180 high row_y is 167 and the
  // height 161, so the panel ends at 165.
  _logs_panel->set_rect({s.x - MARGIN - LOGS_WIDTH, MARGIN, LOGS_WIDTH, row_y - 2 * MARGIN + 2});
  _logs_scroll->set_rect({3, 11, LOGS_WIDTH - 6, _logs_panel->size().y - 14});
  // Gives the wrapped label a width 4 less than the scroll area's and leaves its height to the
  // text.
  _logs_label->set_custom_minimum_size({LOGS_WIDTH - 10, 0});
  _logs_label->set_text(_logs);

  // The button is as wide as its present text needs, and the status bar takes what is left, ending
  // one MARGIN before it.
  Vector2 toggle = _logs_toggle->minimum_size();
  _logs_toggle->set_rect({s.x - MARGIN - toggle.x, row_y + 1, toggle.x, BOTTOM_ROW - 2});
  _status_bar->set_rect({MARGIN, row_y + 3, s.x - 3 * MARGIN - toggle.x, BOTTOM_ROW - 4});

  // An empty error line takes no room on the character card.
  _char_error->set_visible(!_char_error->text().empty());
  // With the logs open the cards are centred in the space to their left. If the canvas were 320
  // wide and the panel 100, the area would be 320 - 104 = 216 and a 150 wide card would start at
  // 33.
  float area_w = s.x - (logs_w > 0 ? logs_w + MARGIN : 0);
  for (Control* c : {_main_card.get(), _auth_card.get(), _char_card.get(), _loading_card.get()}) {
    if (!c->visible())
      continue;
    // The width is set before the minimum size is read, because the height of wrapped text depends
    // on the width it has.
    c->set_size({CARD_WIDTH, 0});
    Vector2 m = c->minimum_size();
    float w = std::max(CARD_WIDTH, m.x);
    float x = std::max(MARGIN, (area_w - w) / 2);
    // Centred above the bottom row, but no higher than MARGIN. With row_y 167 a card 100 high
    // starts at 33.5, while one 170 high would start at -1.5 and is put at 4.
    float y = std::max(MARGIN, (row_y - m.y) / 2);
    c->set_rect({x, y, w, m.y});
  }
  for (const auto& child : children()) {
    if (auto* ctl = dynamic_cast<Control*>(child.get()))
      ctl->update_layout(&own);
  }
  if (_loading_track && _loading_fill) {
    Vector2 t = _loading_track->size();
    // The fill lies 1 inside the track on each side. A track 140 wide at 50 percent gives 138 * 50
    // / 100 = 69. Values outside 0 to 100 are clamped, and a track not yet sized gives 0 instead
    // of a negative width.
    float w = std::max(0.0f, t.x - 2) * static_cast<float>(std::clamp(_loading_value, 0.0, 100.0)) /
              100.0f;
    _loading_fill->set_rect({1, 1, w, std::max(0.0f, t.y - 2)});
  }
  // Scrolls to the newest line only now, as the end of the scroll is known once the label has been
  // laid out. Clearing the flag leaves later scrolling by the player alone until the logs are
  // marked dirty again.
  if (_logs_dirty) {
    _logs_scroll->set_scroll({0, _logs_scroll->max_scroll().y});
    _logs_dirty = false;
  }
}

void Launcher::draw(Painter& p) { p.fill_rect({0, 0, size().x, size().y}, {0, 0, 0, 1}); }

// Shows the card with this name and hides the others; an unknown name hides all four. Both error
// lines are emptied, so a message meant for the new card has to be set after the switch.
void Launcher::_switch_screen(const std::string& name) {
  current_screen = name;
  _main_card->set_visible(name == "main");
  _auth_card->set_visible(name == "auth");
  _char_card->set_visible(name == "char");
  _loading_card->set_visible(name == "loading");
  _message->set_text("");
  _char_error->set_text("");
}

// Moves to the loading card without _switch_screen(), so the error texts stay as they are. The
// percentage is stored and emitted as given; it is clamped only when layout_children() sizes the
// bar.
void Launcher::_set_loading(double percent, const std::string& text) {
  current_screen = "loading";
  _main_card->hide();
  _auth_card->hide();
  _char_card->hide();
  _loading_card->show();
  _loading_value = percent;
  _loading_status->set_text(text);
  loading_shown.emit(percent, text);
}

void Launcher::show_message(const std::string& text, bool notice) {
  _message->set_text(text);
  _message->set_font_color(notice ? NOTICE_COLOR : ERROR_COLOR);
}

void Launcher::toggle_logs() {
  _logs_shown = !_logs_shown;
  _logs_panel->set_visible(_logs_shown);
  // The arrows tell what a press will do: ">>" while the panel is open, "<<" while it is hidden.
  _logs_toggle->set_text(_logs_shown ? "Logs >>" : "<< Logs");
}

// The first match wins: the game session, then the login connection, then the result of the last
// ping. While connected to the login server the dot is therefore yellow even if the ping said
// "online".
Color Launcher::status_dot_color() const {
  NetworkSession* s = session();
  if (s && s->is_online())
    return DOT_GREEN;
  if (login_client && login_client->is_connected_to_server())
    return DOT_YELLOW;
  if (_server_status == "online")
    return DOT_GREEN;
  if (_server_status == "checking")
    return DOT_YELLOW;
  return DOT_RED;
}

// Refreshes the bottom row, the status text and the dot from the present connections. Until the
// session is online the bottom row shows the offline text.
void Launcher::update_status() {
  NetworkSession* s = session();
  std::string text = "Connection ID: Offline | Entity ID: -1 | Entities: 0";
  if (s && s->is_online()) {
    const std::int64_t peer =
        s->client ? s->client->own_peer_id() : NetworkClient::UNKNOWN_OWN_PEER_ID;
    int puppets = _options.world ? _options.world->puppet_count() : 0;
    text = "Connection ID: " + std::to_string(peer) +
           " | Entity ID: " + std::to_string(s->player_entity_id) +
           " | Entities: " + std::to_string(puppets);
  }
  // The label is touched only when the text differs from the last one set, so repeated calls with
  // nothing new leave it alone.
  if (text != _last_status_text) {
    _last_status_text = text;
    _status_bar->set_text(text);
  }
  const char* dot_text = "Disconnected";
  // Tests the same conditions in the same order as status_dot_color(). Change both together, or
  // the words and the colour will disagree.
  if (s && s->is_online())
    dot_text = "Connected to server";
  else if (login_client && login_client->is_connected_to_server())
    dot_text = "Connected to login";
  else if (_server_status == "online")
    dot_text = "Server on";
  else if (_server_status == "checking")
    dot_text = "Checking...";
  _status_text->set_text(dot_text);
  paint_status_dot(status_dot_color());
}

} // namespace kasdor
