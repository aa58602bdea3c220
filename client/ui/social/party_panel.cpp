/*
 * Builds the party window, its folded button and the invitation popup once, in the constructor,
 * and then lets server messages drive them. attach connects three client signals; a party update
 * rewrites the labels and member rows, and show_parts decides from _in_party and _folded which of
 * window and button is seen. Presses that concern the party go out through client(), and the
 * result appears with a later update. The folded button's place is loaded after on_ready and
 * written back by save_config.
 */
#include "client/ui/social/party_panel.hpp"

#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "client/ui/kit/button_theme_utils.hpp"
#include "client/ui/kit/draggable_hud_button.hpp"
#include "client/ui/kit/shared_theme.hpp"
#include "client/ui/social/panel_positions.hpp"
#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/screen.hpp"
#include "engine/scroll_area.hpp"
#include "engine/style_box.hpp"
#include "platform/data_dir.hpp"
#include "platform/readers.hpp"

namespace kasdor {

namespace {

constexpr float PAD = 4;
constexpr float LINE = 9;

std::shared_ptr<Button> button(const std::string& text) {
  return ButtonThemeUtils::create_button(text, PartyPanel::FONT_SIZE);
}

} // namespace

PartyPanel::PartyPanel() : PartyPanel(Options{}) {}

PartyPanel::PartyPanel(Options options) : Control("PartyPanel"), _options(std::move(options)) {
  set_mouse_filter(MouseFilter::IGNORE);
  set_theme(SharedTheme::load());
  build_window();
  build_popup();

  auto folded = button("^");
  folded->set_name("PartyFoldedButton");
  folded->set_rect(
      {COLLAPSED_POSITION.x, COLLAPSED_POSITION.y, COLLAPSED_SIZE.x, COLLAPSED_SIZE.y});
  _folded_button = folded.get();
  add_child(folded);
  _folded_gesture = std::make_unique<DraggableHudButton>(
      *_folded_button, [this] { unfold(); }, [this] { save_config(); });

  // Both start hidden because _in_party is false; the first update that carries a party id shows
  // one of them.
  _window->hide();
  _folded_button->hide();
}

// Defined here because the header only forward-declares DraggableHudButton, and destroying the
// unique_ptr to it needs the complete type.
PartyPanel::~PartyPanel() = default;

// The parent shares ownership of the label, so the returned reference holds only as long as the
// label stays in the parent. The minimum height keeps a line's place while its text is still
// empty.
Label& PartyPanel::add_line(Control& parent, const std::string& name) {
  auto label = std::make_shared<Label>(std::string{}, name);
  label->set_font_size(FONT_SIZE);
  label->set_custom_minimum_size({0, LINE});
  Label& ref = *label;
  parent.add_child(label);
  return ref;
}

void PartyPanel::build_window() {
  auto window = std::make_shared<Panel>("PartyWindow");
  window->set_rect(WINDOW_RECT);
  _window = window.get();
  add_child(window);

  auto box = std::make_shared<VBox>("Lines");
  box->set_separation(1);
  box->set_rect({PAD, PAD, WINDOW_RECT.w - 2 * PAD, WINDOW_RECT.h - 2 * PAD});
  _window->add_child(box);

  _title = &add_line(*box, "Title");
  _title->set_text("Party");
  _title->set_bold(true);
  auto fold_button = button("v");
  fold_button->set_name("FoldButton");
  // Added to the window itself and not to the box, so the column of lines does not lay it out.
  // With a window 120 wide it spans x 106 to 118, in the top right corner.
  fold_button->set_rect({WINDOW_RECT.w - 14, 2, 12, 10});
  // The token comes from _life, which the panel owns, so the connection is bound to the panel's
  // life and not to that of the button.
  fold_button->pressed.connect(LifetimeToken(_life), [this] { fold(); });
  _fold_button = fold_button.get();
  _window->add_child(fold_button);

  _status = &add_line(*box, "Status");
  _leader = &add_line(*box, "Leader");
  _leader->set_font_color(LEADER_COLOR);
  _shared = &add_line(*box, "SharedExp");

  auto separator = std::make_shared<Panel>("Separator");
  separator->set_style(StyleBox::filled({0.6f, 0.5f, 0.3f, 0.6f}, {0, 0, 0, 0}, 0, 0));
  separator->set_custom_minimum_size({0, 1});
  box->add_child(separator);

  _xp = &add_line(*box, "SessionXp");
  _gold = &add_line(*box, "SessionGold");
  _loot = &add_line(*box, "Loot");
  _loot->set_wrap(Label::Wrap::WORD_SMART);

  auto scroll = std::make_shared<ScrollArea>("Members");
  // The list takes the height that the lines above and the buttons below leave over, and scrolls
  // when the members need more.
  scroll->set_size_flags_vertical(FILL | EXPAND);
  auto list = std::make_shared<VBox>("MemberList");
  list->set_separation(1);
  _member_list = list.get();
  scroll->add_child(list);
  box->add_child(scroll);

  auto shared = button("Enable Shared XP");
  shared->set_name("SharedExpButton");
  shared->pressed.connect(LifetimeToken(_life), [this] {
    if (NetworkClient* c = client())
      c->send_party_toggle_shared_exp();
  });
  _shared_button = shared.get();
  box->add_child(shared);

  auto leave = button("Leave");
  leave->set_name("LeaveButton");
  leave->pressed.connect(LifetimeToken(_life), [this] {
    if (NetworkClient* c = client())
      c->send_party_leave();
  });
  _leave_button = leave.get();
  box->add_child(leave);
}

void PartyPanel::build_popup() {
  _popup = std::make_unique<InvitationPopup>(
      *this,
      InvitationPopup::Look{"PartyInvitePopup", "InviteText", "InviteMessage", POPUP_SIZE,
                            FONT_SIZE, INACTIVE_COLOR},
      LifetimeToken(_life),
      [this] {
        if (NetworkClient* c = client())
          c->send_party_invite_accept();
      },
      [this] {
        if (NetworkClient* c = client())
          c->send_party_invite_reject();
      });
}

// Falls back to 320 by 180 while the panel is on no screen, so that placing and clamping still
// have an extent to work with.
Vector2 PartyPanel::screen_size() const {
  return screen() ? screen()->canvas_size() : Vector2{320, 180};
}

std::filesystem::path PartyPanel::config_path() const {
  return _options.config_path.empty() ? DataDir::current() / CONFIG_FILE : _options.config_path;
}

void PartyPanel::on_ready() {
  _popup->place(screen_size().x, POPUP_TOP);
  call_deferred([this] { load_config(); });
}

// The button's current position goes in as the default, so a missing file or key leaves it where
// it is. load changes the vector in place, which is why parts[0] is read back. The prefix must
// stay the same as in save_config. On a 320 by 180 screen a 20 by 12 button ends within x 0 to 300
// and y 0 to 168.
void PartyPanel::load_config() {
  std::vector<PanelPositions::Part> parts{
      {"icone", _folded_button->size(), _folded_button->position()}};
  PanelPositions::load(config_path(), parts, screen_size());
  _folded_button->set_position(parts[0].position);
}

void PartyPanel::save_config() const {
  PanelPositions::save(config_path(),
                       {{"icone", _folded_button->size(), _folded_button->position()}});
}

// Two lifetimes guard the two directions: the client's token lets client() notice that the client
// is gone, while the panel's own token binds the three connections to the panel.
void PartyPanel::attach(NetworkClient& client) {
  _client = &client;
  _client_life = client.lifetime();
  LifetimeToken life(_life);
  client.party_update_received.connect(life, [this](const Dictionary& p) { on_party_update(p); });
  client.party_invitation_received.connect(life,
                                           [this](const Dictionary& p) { on_party_invitation(p); });
  client.party_error_received.connect(life, [this](const Dictionary& p) { on_party_error(p); });
}

// Gives null before attach and after the client's life has ended, so the button handlers test the
// result and then send nothing.
NetworkClient* PartyPanel::client() const {
  return _client && !_client_life.expired() ? _client : nullptr;
}

// Without a session the answer is -1, which callers must take as "unknown" and not as an id.
std::int64_t PartyPanel::own_entity_id() const {
  NetworkSession* s = _options.session ? _options.session : NetworkSession::instance();
  return s ? s->player_entity_id : -1;
}

// An entry "Potion" with 3 followed by "Rope" with 1 gives "3x Potion, 1x Rope". The separator
// goes in only once there is text, so none leads or trails.
std::string PartyPanel::loot_text(const Variant& looted) {
  if (!looted.is_dictionary() || looted.as_dictionary().empty())
    return "none yet";
  const Dictionary& items = looted.as_dictionary();
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!out.empty())
      out += ", ";
    out += std::to_string(items.value_at(i).to_int(0)) + "x " + items.key_at(i);
  }
  return out;
}

// At most one of the two is visible. Outside a party both are hidden, but _folded keeps its value,
// so a party joined later opens in the form the player last chose.
void PartyPanel::show_parts() {
  _window->set_visible(_in_party && !_folded);
  _folded_button->set_visible(_in_party && _folded);
}

void PartyPanel::on_party_update(const Dictionary& p) {
  // A missing party id counts as having left. The early return below then leaves the old labels
  // and rows in place, hidden, until an update with a party id rewrites them.
  _in_party = readers::read_int(p, "party_id", -1) != -1;
  show_parts();
  if (!_in_party)
    return;
  const std::int64_t leader_id = readers::read_int(p, "leader_entity_id", -1);
  const std::int64_t own = own_entity_id();
  // The test for own >= 0 matters: with no session and no leader id in the message both are -1,
  // and equality alone would make the local player the leader.
  const bool local_leads = own >= 0 && own == leader_id;
  const bool active = readers::read_bool(p, "is_active", true);
  const bool shared = readers::read_bool(p, "shared_exp_enabled", false);
  // A hostile or broken list shows no rows rather than half of one.
  const Array& members = readers::read_array(p, "members");

  _status->set_text(active ? "Status: Active" : "Status: Inactive (out of range)");
  _status->set_font_color(active ? ACTIVE_COLOR : INACTIVE_COLOR);
  std::string leader_name = "?";
  // Takes the first member whose id matches. A member without an id also reads as -1, so an
  // unknown leader must not be searched for; the name then stays "?".
  for (const Variant& m : members)
    if (leader_id != -1 && m.is_dictionary() &&
        readers::read_int(m.as_dictionary(), "entity_id", -1) == leader_id) {
      leader_name = readers::read_string(m.as_dictionary(), "name", "?");
      break;
    }
  _leader->set_text("Leader: " + leader_name);
  // Sharing that is on while the party is out of range reads "Shared Exp: On (Inactive)"; when it
  // is off, the suffix is left out.
  _shared->set_text(std::string("Shared Exp: ") + (shared ? "On" : "Off") +
                    (shared && !active ? " (Inactive)" : ""));
  _xp->set_text("Session XP: " + std::to_string(readers::read_int(p, "total_xp_gained")));
  _gold->set_text("Session Gold: " + std::to_string(readers::read_int(p, "total_gold_gained")));
  _loot->set_text("Loot: " + loot_text(p.get("looted_items")));

  rebuild_rows(members, leader_id, local_leads);
  // The button names what a press asks for, the opposite of the state on the "Shared Exp" line.
  _shared_button->set_visible(local_leads);
  _shared_button->set_text(shared ? "Disable Shared XP" : "Enable Shared XP");
  _leave_button->show();
}

// Replaces all rows with new ones instead of updating them, so pointers taken from rows() do not
// outlast the next party update.
void PartyPanel::rebuild_rows(const Array& members, std::int64_t leader_id, bool local_leads) {
  // A Row keeps only its label, so the row box is found as the label's parent. The list of rows is
  // cleared afterwards because its pointers refer to the detached widgets.
  for (const Row& r : _rows)
    if (Node* row = r.text ? r.text->parent() : nullptr)
      if (std::shared_ptr<Node> gone = _member_list->remove_child(*row))
        gone->queue_free();
  _rows.clear();
  const std::int64_t own = own_entity_id();
  // Entries that are not dictionaries are skipped, so a position in _rows need not match the
  // position in the members array.
  for (const Variant& v : members) {
    if (!v.is_dictionary())
      continue;
    const Dictionary& m = v.as_dictionary();
    Row row;
    row.entity_id = readers::read_int(m, "entity_id", -1);
    auto line = std::make_shared<HBox>("MemberRow");
    line->set_separation(1);
    auto text = std::make_shared<Label>(std::string{}, "MemberName");
    text->set_font_size(FONT_SIZE);
    text->set_size_flags_horizontal(FILL | EXPAND);
    text->set_custom_minimum_size({0, 11});
    text->set_v_align(VAlign::CENTER);
    std::string shown = readers::read_string(m, "name", "?") + " [Lv " +
                        std::to_string(readers::read_int(m, "level", 1)) + "]";
    if (leader_id != -1 && row.entity_id == leader_id)
      shown += " (Leader)";
    text->set_text(shown);
    row.text = text.get();
    line->add_child(text);
    // Only a leader gets these buttons, and not on the own row. Elsewhere pass and kick stay null,
    // so users of rows() must test them.
    if (local_leads && row.entity_id != own) {
      // Copied into the handlers by value, so they depend neither on the local row nor on the
      // message, both gone by the time of a press.
      const std::int64_t id = row.entity_id;
      auto pass = button("Pass");
      pass->pressed.connect(LifetimeToken(_life), [this, id] {
        if (NetworkClient* c = client())
          c->send_party_pass_leadership(id);
      });
      auto kick = button("Kick");
      kick->pressed.connect(LifetimeToken(_life), [this, id] {
        if (NetworkClient* c = client())
          c->send_party_kick(id);
      });
      row.pass = pass.get();
      row.kick = kick.get();
      line->add_child(pass);
      line->add_child(kick);
    }
    // The list now holds the row's widgets; the Row stored next carries plain pointers and owns
    // nothing.
    _member_list->add_child(line);
    _rows.push_back(row);
  }
}

void PartyPanel::on_party_invitation(const Dictionary& p) {
  _popup->show(readers::read_string(p, "from_name", "?") + " invited you to a party.");
}

void PartyPanel::on_party_error(const Dictionary& p) { _popup->on_error(p); }

// Changes only the local flag. Party updates go through show_parts as well, so they do not reopen
// a folded window.
void PartyPanel::fold() {
  _folded = true;
  show_parts();
}

void PartyPanel::unfold() {
  _folded = false;
  show_parts();
}

} // namespace kasdor
