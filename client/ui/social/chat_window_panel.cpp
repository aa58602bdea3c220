/*
 * Runs the chat window: a movable panel with one log and input field per tab, and the small icon
 * that takes its place while folded. Messages from the link are turned into markup lines and
 * appended to the Global, Guild or private tab they belong to, which is created when needed. Typed
 * lines go the other way, through the submit method for the tab's kind, and are not echoed into
 * the log there. The tab container owns the visible nodes, while the ChatTab records in this class
 * point into them, so both must be dropped together through remove_tab.
 */
#include "client/ui/social/chat_window_panel.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "client/markers/floating_labels.hpp"
#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "client/ui/kit/button_theme_utils.hpp"
#include "client/ui/kit/draggable_hud_button.hpp"
#include "client/ui/kit/shared_theme.hpp"
#include "client/ui/social/panel_positions.hpp"
#include "engine/button.hpp"
#include "engine/panel.hpp"
#include "engine/rich_text.hpp"
#include "engine/screen.hpp"
#include "engine/scroll_area.hpp"
#include "engine/style_box.hpp"
#include "engine/tab_container.hpp"
#include "engine/text_field.hpp"
#include "platform/data_dir.hpp"
#include "platform/readers.hpp"

namespace kasdor {

namespace {

constexpr const char* CLOSE_MARK = " \xc3\x97"; // " ×"
// Width at the right end of a tab's title where a click closes the tab instead of selecting it.
constexpr float CLOSE_ZONE = 7.0f;

// Makes the keys of the private tabs, so "Rok" and "ROK" share one tab. The parameter is unsigned
// because tolower is undefined for negative values, which bytes of accented letters could
// otherwise be.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// With position 0 as the limit, rfind tests only the start of the string and does not scan the
// rest.
bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string name_of(const Dictionary& m) {
  return RichText::escape(readers::read_string(m, "sender_name", "?"));
}

std::string level_of(const Dictionary& m) {
  return std::to_string(readers::read_int(m, "sender_level", 1));
}

std::string text_of(const Dictionary& m) {
  return RichText::escape(readers::read_string(m, "text"));
}

// The lines as the server sends them: already cleaned, but never trusted to hold no markup.
std::string colored(const std::string& color, const std::string& inner) {
  // `inner` goes in as markup, so text from players must be escaped before it gets here.
  return "[color=" + color + "]" + inner + "[/color]";
}

} // namespace

ChatWindowPanel::ChatWindowPanel() : ChatWindowPanel(Options{}) {}

// Builds all nodes but places only a few: sizes depend on the screen and are set in on_ready.
ChatWindowPanel::ChatWindowPanel(Options options)
    : Control("ChatWindowPanel"), _options(std::move(options)) {
  set_mouse_filter(MouseFilter::IGNORE);
  set_theme(SharedTheme::load());

  // The panel itself is see-through: the tabs draw the one dark box below the header strip, so a
  // frame blends the large area once.
  auto panel = std::make_shared<Panel>("ChatPanel");
  panel->set_style(StyleBox{});
  _panel = panel.get();
  add_child(panel);

  auto header = std::make_shared<Panel>("Header");
  StyleBox strip;
  strip.bg = {1, 1, 1, 0.08f};
  header->set_style(strip);
  header->gui_event.connect(LifetimeToken(_life), [this](InputEvent& e) { on_header_input(e); });
  _header = header.get();
  _panel->add_child(header);

  auto tabs = std::make_shared<TabContainer>("Tabs");
  tabs->set_font_size(TAB_FONT_SIZE);
  // The log's box is the largest area of the game screen drawn every frame; opaque, it costs a
  // plain fill instead of a blend on the software renderer.
  auto theme = std::make_shared<Theme>(*SharedTheme::load());
  // The change is made on a copy of the shared theme, so other users of that theme keep their own
  // box.
  StyleBox box = theme->box("panel");
  box.bg.a = 1;
  theme->set_box("panel", box);
  tabs->set_theme(theme);
  // The event is marked as handled only when a close mark was hit; other clicks are left to the
  // tab container.
  tabs->gui_event.connect(LifetimeToken(_life), [this](InputEvent& e) {
    if (handle_tab_bar_click(e))
      e.handled = true;
  });
  _tabs = tabs.get();
  _panel->add_child(tabs);

  auto fold_button = ButtonThemeUtils::create_button("v", FONT_SIZE);
  fold_button->set_name("FoldButton");
  fold_button->pressed.connect(LifetimeToken(_life), [this] { fold(); });
  _fold_button = fold_button.get();
  _panel->add_child(fold_button);

  auto icon = ButtonThemeUtils::create_button("^", FONT_SIZE);
  icon->set_name("ChatIcon");
  icon->set_size(COLLAPSED_SIZE);
  _icon = icon.get();
  add_child(icon);
  // The first callback opens the chat, the second stores the icon's place after a drag.
  _icon_gesture = std::make_unique<DraggableHudButton>(
      *_icon, [this] { unfold(); }, [this] { save_config(); });

  // Needs `_tabs` to exist, since make_tab adds its page there and reads its theme. This tab stays
  // for the window's whole life, so `_global` serves as the fallback for lines with no tab of
  // their own.
  _global = make_tab(ChatTab::Kind::GLOBAL, "Global", "Say something...");
  add_tab(*_global);

  // The chat starts folded, with just the icon showing.
  _panel->hide();
  _icon->show();
}

ChatWindowPanel::~ChatWindowPanel() = default;

// Off the screen a size of 320 by 180 is assumed, so that the layout sums still have something to
// work with.
Vector2 ChatWindowPanel::screen_size() const {
  return screen() ? screen()->canvas_size() : Vector2{320, 180};
}

std::filesystem::path ChatWindowPanel::config_path() const {
  return _options.config_path.empty() ? DataDir::current() / CONFIG_FILE : _options.config_path;
}

void ChatWindowPanel::on_ready() {
  Vector2 s = screen_size();
  set_rect({0, 0, s.x, s.y});
  // Sits at the bottom with the same gap on both sides; the width stops at 0 on a screen narrower
  // than the two gaps.
  _panel->set_rect({HOTKEY_GAP, s.y - PANEL_HEIGHT - MARGIN, std::max(0.0f, s.x - 2 * HOTKEY_GAP),
                    PANEL_HEIGHT});
  _icon->set_position({HOTKEY_GAP, s.y - COLLAPSED_SIZE.y - MARGIN});
  Vector2 ps = _panel->size();
  _header->set_rect({0, 0, ps.x, HEADER_HEIGHT});
  // Clear of the HUD's column of buttons at the right edge, which the open panel covers.
  _fold_button->set_rect({ps.x - 14 - FOLD_BUTTON_INSET, 0, 14, HEADER_HEIGHT});
  _tabs->set_rect({0, HEADER_HEIGHT, ps.x, ps.y - HEADER_HEIGHT});
  // Deferred until the default layout above is in place, because load_config starts from these
  // positions.
  call_deferred([this] { load_config(); });
}

void ChatWindowPanel::load_config() {
  // The parts go in with their current places and are read back by index, so the order of this
  // list must match the two lines that use it.
  std::vector<PanelPositions::Part> parts{{"painel", _panel->size(), _panel->position()},
                                          {"icone", _icon->size(), _icon->position()}};
  PanelPositions::load(config_path(), parts, screen_size());
  _panel->set_position(parts[0].position);
  _icon->set_position(parts[1].position);
}

// Both places are written together, whichever of the two was dragged.
void ChatWindowPanel::save_config() const {
  PanelPositions::save(config_path(), {{"painel", _panel->size(), _panel->position()},
                                       {"icone", _icon->size(), _icon->position()}});
}

// Keeps a plain pointer to the link along with its lifetime token, which client() tests before
// each use. The connections hang on this window's own token instead, so they end with the window.
void ChatWindowPanel::attach(NetworkClient& client) {
  _client = &client;
  _client_life = client.lifetime();
  LifetimeToken life(_life);
  client.chat_message_received.connect(life, [this](const Dictionary& p) { on_chat_message(p); });
  client.chat_history_received.connect(life, [this](const Dictionary& p) { on_chat_history(p); });
  client.system_message_received.connect(life,
                                         [this](const Dictionary& p) { on_system_message(p); });
  client.private_message_received.connect(life,
                                          [this](const Dictionary& p) { on_private_message(p); });
  client.private_message_error_received.connect(
      life, [this](const Dictionary& p) { on_private_message_error(p); });
  client.guild_update_received.connect(life, [this](const Dictionary& p) { on_guild_update(p); });
  client.player_guild_state_received.connect(
      life, [this](const Dictionary& p) { on_player_guild_state(p); });
}

NetworkClient* ChatWindowPanel::client() const {
  return _client && !_client_life.expired() ? _client : nullptr;
}

// Gives -1 when there is no session; on_player_guild_state relies on this to tell that the own id
// is not known.
std::int64_t ChatWindowPanel::own_entity_id() const {
  NetworkSession* s = _options.session ? _options.session : NetworkSession::instance();
  return s ? s->player_entity_id : -1;
}

// ---- Tabs ----

std::unique_ptr<ChatWindowPanel::ChatTab>
ChatWindowPanel::make_tab(ChatTab::Kind kind, const std::string& title,
                          const std::string& placeholder) {
  // The page is added to the tab container here, but the record is returned for the caller to
  // keep. Its pointers to the page, log and input own nothing.
  auto tab = std::make_unique<ChatTab>();
  tab->kind = kind;
  tab->title = title;
  // A thin inner margin keeps the lines off the panel's edge.
  auto root = std::make_shared<PanelBox>("ChatTab");
  StyleBox inset;
  inset.margin_left = inset.margin_right = 3;
  inset.margin_top = 1;
  inset.margin_bottom = 2;
  root->set_style(inset);
  root->set_mouse_filter(MouseFilter::PASS);
  auto column = std::make_shared<VBox>("Column");
  column->set_separation(1);
  column->set_mouse_filter(MouseFilter::PASS);
  root->add_child(column);
  auto scroll = std::make_shared<ScrollArea>("LogScroll");
  // The log takes all spare height, which keeps the input field at the bottom of the page.
  scroll->set_size_flags_vertical(FILL | EXPAND);
  auto log = std::make_shared<RichText>("Log");
  log->set_font_size(FONT_SIZE);
  // The log lies on the tabs' opaque box: each line is drawn once and then copied.
  log->set_backdrop(_tabs->theme().box("panel").bg);
  log->set_selectable(true);
  scroll->add_child(log);
  auto input = std::make_shared<TextField>("Input");
  input->set_font_size(FONT_SIZE);
  input->set_placeholder(placeholder);
  input->set_max_length(MAX_MESSAGE_LENGTH);
  // The record lives on the heap, so this address stays the same when the caller moves the
  // unique_ptr into `_guild` or the private map.
  ChatTab* raw = tab.get();
  input->text_submitted.connect(LifetimeToken(_life), [this, raw](const std::string& line) {
    switch (raw->kind) {
    case ChatTab::Kind::GLOBAL:
      submit_global(line);
      break;
    case ChatTab::Kind::GUILD:
      submit_guild(line);
      break;
    case ChatTab::Kind::PRIVATE:
      // Private lines go by key and not by pointer; the title in lower case is exactly the key
      // open_private_tab stored.
      submit_private(lower(raw->title), line);
      break;
    }
  });
  tab->root = root.get();
  tab->scroll = scroll.get();
  tab->log = log.get();
  tab->input = input.get();
  column->add_child(scroll);
  column->add_child(input);
  _tabs->add_child(root);
  return tab;
}

void ChatWindowPanel::add_tab(ChatTab& tab) {
  // The Guild tab stands right after Global; private tabs follow in the order opened.
  if (tab.kind == ChatTab::Kind::GUILD)
    _tabs->move_child(*tab.root, 1);
  // Moving a page shifts the indexes after it, so all titles are set again rather than just the
  // new one.
  refresh_tab_titles();
}

void ChatWindowPanel::remove_tab(ChatTab& tab) {
  // Both indexes are read before the removal, which would change them.
  int current = _tabs->current_tab();
  int index = tab.root->index_in_parent();
  // Holds on to the detached page, so that it is still there to be queued for deletion rather than
  // destroyed on the spot.
  std::shared_ptr<Node> hold = _tabs->remove_child(*tab.root);
  hold->queue_free();
  // The tab shown before stays shown; closing the shown one shows its left neighbour.
  if (index >= 0 && index <= current && current > 0)
    --current;
  // Example with Global, Guild and a private tab at 0, 1 and 2, the private one shown: closing
  // Guild gives 2 - 1 = 1, where the private tab now stands; closing the private tab also gives 1,
  // which is Guild.
  _tabs->set_current_tab_no_signal(std::min(current, _tabs->tab_count() - 1));
  refresh_tab_titles();
}

// Every title gets the close mark, though close_tab acts only on private tabs.
void ChatWindowPanel::refresh_tab_titles() {
  for (int i = 0; i < _tabs->tab_count(); ++i)
    if (const ChatTab* t = tab_at(i))
      _tabs->set_tab_title(i, t->title + CLOSE_MARK);
}

// The container knows only pages, so the record is found by comparing page pointers. Null means
// that no record owns the page, as for one whose record has already been taken out.
const ChatWindowPanel::ChatTab* ChatWindowPanel::tab_at(int index) const {
  Control* root = _tabs->tab_control(index);
  if (!root)
    return nullptr;
  if (_global && _global->root == root)
    return _global.get();
  if (_guild && _guild->root == root)
    return _guild.get();
  for (const auto& [key, tab] : _private)
    if (tab->root == root)
      return tab.get();
  return nullptr;
}

const ChatWindowPanel::ChatTab* ChatWindowPanel::private_tab(const std::string& name) const {
  auto it = _private.find(lower(name));
  return it == _private.end() ? nullptr : it->second.get();
}

// A page that has no parent reports a negative index and is left alone.
void ChatWindowPanel::select_tab(const ChatTab& tab) {
  int index = tab.root->index_in_parent();
  if (index >= 0)
    _tabs->set_current_tab(index);
}

bool ChatWindowPanel::handle_tab_bar_click(InputEvent& e) {
  if (!e.is_left_press())
    return false;
  std::vector<Rect2> rects = _tabs->tab_rects();
  for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
    const Rect2& r = rects[i];
    // For a title at x = 30 with width 40 the close zone starts at 30 + 40 - 7 = 63.
    if (r.contains(e.position) && e.position.x >= r.x + r.w - CLOSE_ZONE) {
      close_tab(i);
      // Leaves at once, because closing a tab makes the remaining rectangles out of date.
      return true;
    }
  }
  return false;
}

void ChatWindowPanel::close_tab(int index) {
  const ChatTab* tab = tab_at(index);
  // Clicks on the mark of Global or Guild end here.
  if (!tab || tab->kind != ChatTab::Kind::PRIVATE)
    return;
  auto it = _private.find(lower(tab->title));
  if (it == _private.end())
    return;
  // The record is moved out before the map entry is erased: remove_tab still needs its page, and
  // the title refresh must no longer find it in the map.
  std::unique_ptr<ChatTab> gone = std::move(it->second);
  _private.erase(it);
  remove_tab(*gone);
}

// Makes sure the tab exists; only with `focus` does it also unfold the window and select the tab.
// The title keeps the spelling of the first opening, while later lookups ignore case.
void ChatWindowPanel::open_private_tab(const std::string& name, bool focus) {
  std::string key = lower(name);
  auto it = _private.find(key);
  if (it == _private.end()) {
    it = _private.emplace(key, make_tab(ChatTab::Kind::PRIVATE, name, "Message " + name + "..."))
             .first;
    add_tab(*it->second);
  }
  if (!focus)
    return;
  unfold();
  select_tab(*it->second);
}

void ChatWindowPanel::set_in_guild(bool in_guild) {
  // Without this test each repeated guild update would build the tab anew and lose its log.
  if (in_guild == (_guild != nullptr))
    return;
  if (!in_guild) {
    // `_guild` is emptied first, so nothing reached from remove_tab takes the guild tab for a
    // present one. Its log goes with it.
    std::unique_ptr<ChatTab> gone = std::move(_guild);
    remove_tab(*gone);
    return;
  }
  _guild = make_tab(ChatTab::Kind::GUILD, "Guild", "Message guild...");
  add_tab(*_guild);
}

// ---- Lines ----

std::string ChatWindowPanel::global_line(const Dictionary& m) {
  // "[lb]" is the markup for a literal opening bracket. Name Rok, level 5 and text "hi" show as
  // "Rok [5]" in yellow, followed by " - hi" in the log's normal colour.
  return colored("yellow", name_of(m) + " [lb]" + level_of(m) + "]") + " - " + text_of(m);
}

std::string ChatWindowPanel::party_line(const Dictionary& m) {
  return colored("#6699ff", "[lb]Party]") + " " + global_line(m);
}

std::string ChatWindowPanel::guild_line(const Dictionary& m) {
  // Unlike a global line, the whole line takes the guild colour, text included.
  return colored(GUILD_CHAT_COLOR_BBCODE, name_of(m) + " [lb]" + level_of(m) + "] - " + text_of(m));
}

std::string ChatWindowPanel::private_line(const std::string& sender, const std::string& text) {
  return colored("yellow", RichText::escape(sender)) + " - " + RichText::escape(text);
}

std::string ChatWindowPanel::system_line(const std::string& text, const std::string& level) {
  // Any other level, including the default "system", comes out yellow.
  std::string color = level == "warning" ? "orange" : level == "error" ? "red" : "yellow";
  return colored(color, RichText::escape(text));
}

std::string ChatWindowPanel::trim(const std::string& line) {
  std::size_t from = 0, to = line.size();
  // Code 32 and below covers spaces, tabs, line breaks and control characters. The cast keeps the
  // bytes of multi-byte letters from counting as negative and being cut off. "  hi " gives from =
  // 2 and to = 4, thus "hi"; a blank line gives an empty string.
  while (from < to && static_cast<unsigned char>(line[from]) <= 32)
    ++from;
  while (to > from && static_cast<unsigned char>(line[to - 1]) <= 32)
    --to;
  return line.substr(from, to - from);
}

void ChatWindowPanel::append_line(ChatTab& tab, const std::string& markup) {
  // The break goes before each line but the first, so the log does not end in an empty row.
  if (tab.has_line)
    tab.log->add_newline();
  tab.log->append_markup(markup);
  tab.has_line = true;
  // Follows the newest line once the log has been laid out with it.
  ScrollArea* scroll = tab.scroll;
  // The tab may be closed before the deferred call runs, so the scroll area's own token is
  // checked. The scroll target is simply a value far past the end of the log.
  LifetimeToken alive = scroll->lifetime();
  call_deferred([scroll, alive] {
    if (!alive.expired())
      scroll->set_scroll({0, 1e9f});
  });
}

// Shows the text above the first node in the "player" group; without a screen or such a node
// nothing floats.
void ChatWindowPanel::float_text(const std::string& text, Color color) {
  if (!screen())
    return;
  std::vector<Node*> players = screen()->nodes_in_group("player");
  auto* player = players.empty() ? nullptr : dynamic_cast<Visual*>(players.front());
  if (!player)
    return;
  MessageLabels::spawn_text(player, text, color,
                            player->global_position() - Vector2{0, FLOAT_HEIGHT});
}

// `blink` is false when history is replayed, so old lines do not draw attention to the icon.
void ChatWindowPanel::on_chat_message(const Dictionary& payload, bool blink) {
  std::string channel = readers::read_string(payload, "channel", "global");
  if (channel == ChatConfig::CHANNEL_GUILD) {
    // A guild message implies membership, so the tab is created if the guild state has not arrived
    // yet. This must come first, because the next line uses `_guild` without a check.
    set_in_guild(true);
    append_line(*_guild, guild_line(payload));
    if (blink && _folded)
      start_blink();
    float_text(readers::read_string(payload, "text"), GUILD_CHAT_COLOR);
    return;
  }
  // A channel that is neither guild nor party is shown as a global line.
  append_line(*_global,
              channel == ChatConfig::CHANNEL_PARTY ? party_line(payload) : global_line(payload));
  if (blink && _folded)
    start_blink();
}

// Entries that are not dictionaries are skipped; the others keep the order of the array.
void ChatWindowPanel::on_chat_history(const Dictionary& payload) {
  for (const Variant& v : readers::read_array(payload, "messages"))
    if (v.is_dictionary())
      on_chat_message(v.as_dictionary(), false);
}

void ChatWindowPanel::on_system_message(const Dictionary& payload) {
  append_line(*_global, system_line(readers::read_string(payload, "text"),
                                    readers::read_string(payload, "level", "system")));
  if (_folded)
    start_blink();
}

void ChatWindowPanel::on_private_message(const Dictionary& payload) {
  // `other` names the conversation and `sender` the writer of this line, so both sides of a talk
  // land in the same tab.
  std::string other = readers::read_string(payload, "other_name", "?");
  std::string sender = readers::read_string(payload, "sender_name", "?");
  std::string text = readers::read_string(payload, "text");
  // Creates the tab if needed without switching to it, which also guarantees that the lookup by
  // key below finds an entry.
  open_private_tab(other, false);
  append_line(*_private.at(lower(other)), private_line(sender, text));
  if (_folded)
    start_blink();
  float_text(text, PRIVATE_CHAT_COLOR);
}

void ChatWindowPanel::on_private_message_error(const Dictionary& payload) {
  // Only an explicit "ok" of false is an error; a payload without the key is ignored.
  if (readers::read_bool(payload, "ok", true))
    return;
  std::string reason = readers::read_string(payload, "reason");
  auto it = _private.find(lower(readers::read_string(payload, "target_name")));
  // With no tab open for that name the error goes to Global instead of opening a new tab.
  ChatTab& tab = it != _private.end() ? *it->second : *_global;
  append_line(tab, colored("red", RichText::escape("Error: " + reason)));
}

void ChatWindowPanel::on_guild_update(const Dictionary& payload) {
  set_in_guild(readers::read_bool(payload, "in_guild", false));
}

void ChatWindowPanel::on_player_guild_state(const Dictionary& payload) {
  std::int64_t own = own_entity_id();
  // A missing entity_id reads as -1, which would equal an unknown own id; the test for own >= 0
  // keeps the two from matching.
  if (own >= 0 && readers::read_int(payload, "entity_id", -1) == own)
    set_in_guild(readers::read_bool(payload, "in_guild", false));
}

// ---- Sending ----

void ChatWindowPanel::submit_global(const std::string& raw) {
  _global->input->set_text({});
  std::string line = trim(raw);
  if (line.empty())
    return;
  NetworkClient* c = client();
  // Called only after starts_with has matched, so the cut does not go past the end of the line.
  auto rest = [&](const char* prefix) { return trim(line.substr(std::string(prefix).size())); };
  if (starts_with(line, INVITE_PREFIX)) {
    std::string name = rest(INVITE_PREFIX);
    if (!name.empty() && c)
      c->send_party_invite_send(-1, name);
    // Returns even when the name is empty, so a command without its argument is dropped and not
    // sent as public chat. The party and guild prefixes below work the same way.
    return;
  }
  if (starts_with(line, PARTY_CHAT_PREFIX)) {
    std::string text = rest(PARTY_CHAT_PREFIX);
    if (!text.empty() && c)
      c->send_chat_message_request(text, std::string(ChatConfig::CHANNEL_PARTY));
    return;
  }
  if (starts_with(line, GUILD_CHAT_PREFIX)) {
    std::string text = rest(GUILD_CHAT_PREFIX);
    if (!text.empty() && c)
      c->send_chat_message_request(text, std::string(ChatConfig::CHANNEL_GUILD));
    return;
  }
  if (c)
    c->send_chat_message_request(line, std::string(ChatConfig::CHANNEL_GLOBAL));
}

// The line is sent to the guild whole; the command prefixes of the Global tab have no meaning
// here.
void ChatWindowPanel::submit_guild(const std::string& raw) {
  if (!_guild)
    return;
  _guild->input->set_text({});
  std::string line = trim(raw);
  if (!line.empty())
    if (NetworkClient* c = client())
      c->send_chat_message_request(line, std::string(ChatConfig::CHANNEL_GUILD));
}

// The key finds the tab, but the request carries the title, which keeps the name's original
// spelling.
void ChatWindowPanel::submit_private(const std::string& key, const std::string& raw) {
  auto it = _private.find(key);
  if (it == _private.end())
    return;
  it->second->input->set_text({});
  std::string line = trim(raw);
  if (!line.empty())
    if (NetworkClient* c = client())
      c->send_private_message_request(it->second->title, line);
}

// ---- Folding, blinking, dragging ----

void ChatWindowPanel::fold() {
  // While this is set, arriving lines start the icon's blinking.
  _folded = true;
  _panel->hide();
  _icon->show();
}

void ChatWindowPanel::unfold() {
  _folded = false;
  _panel->show();
  _icon->hide();
  stop_blink();
}

void ChatWindowPanel::start_blink() {
  // Further messages do not restart the cycle, so a busy chat does not hold the icon at its first
  // shade.
  if (_blinking)
    return;
  _blinking = true;
  _blink_time = 0;
}

void ChatWindowPanel::stop_blink() {
  _blinking = false;
  _blink_time = 0;
  // Back to white, or the icon would keep the shade it had when the blinking stopped.
  _icon->set_self_modulate({1, 1, 1, 1});
}

Color ChatWindowPanel::icon_tint() const { return _icon->self_modulate(); }

void ChatWindowPanel::process(double delta) {
  // Only this outer control follows a change of the screen size; the panel and the icon are not
  // moved here.
  Vector2 s = screen_size();
  if (size() != s)
    set_size(s);
  if (!_blinking)
    return;
  // The time wraps after a full cycle of two halves. `t` rises from 0 to 1 in the first half and
  // falls back in the second: at 0.5 halves it is 0.5, at 1 it is 1, at 1.5 it is 2 - 1.5 = 0.5.
  _blink_time = std::fmod(_blink_time + delta, 2 * BLINK_HALF_SECONDS);
  double t = _blink_time < BLINK_HALF_SECONDS ? _blink_time / BLINK_HALF_SECONDS
                                              : 2 - _blink_time / BLINK_HALF_SECONDS;
  auto mix = [t](float a, float b) { return static_cast<float>(a + (b - a) * t); };
  // Blends from white towards the blink colour by `t`; alpha stays 1, so the icon changes its tint
  // and does not fade.
  _icon->set_self_modulate(
      {mix(1, BLINK_COLOR.r), mix(1, BLINK_COLOR.g), mix(1, BLINK_COLOR.b), 1});
}

void ChatWindowPanel::on_header_input(InputEvent& e) {
  if (e.kind == InputEvent::Kind::MOUSE_BUTTON && e.button == 1) {
    if (e.pressed) {
      _header_dragging = true;
    } else {
      _header_dragging = false;
      // Saved at the release, not on each motion, so a drag writes the file once.
      save_config();
    }
    e.handled = true;
    return;
  }
  if (e.kind == InputEvent::Kind::MOUSE_MOTION && _header_dragging) {
    // Moves by the pointer's step since the last event and clamps each time, so the panel stops at
    // the screen's edge.
    _panel->set_position(PanelPositions::clamp_to_screen(_panel->position() + e.relative,
                                                         _panel->size(), screen_size()));
    e.handled = true;
  }
}

} // namespace kasdor
