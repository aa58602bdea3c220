/*
 * Shows either a form for founding a guild or the player's guild with its members, and turns
 * button presses into network requests. Both views are built once in the constructor;
 * `_guild_info` decides which one draw_guild() shows, and an empty dictionary means no guild.
 * Requests change nothing locally: a state payload has to come back through on_guild_state(),
 * which stores it, clears both status labels and redraws. Error text must therefore be written
 * after that call, never before it.
 */
#include "client/ui/settings/guild_tab.hpp"

#include <algorithm>
#include <cstdio>

#include "client/network/network_client.hpp"
#include "client/ui/kit/shared_theme.hpp"
#include "client/ui/settings/settings_controls.hpp"
#include "client/ui/settings/settings_panel.hpp"
#include "platform/readers.hpp"
#include "platform/text.hpp"
#include "shared/data/vocation_data.hpp"
#include "shared/systems/guild_system.hpp"

namespace kasdor {

namespace {

constexpr float INVITE_MIN_WIDTH = 28;
constexpr Vector2 COLOR_BUTTON_MIN{28, 12};

std::shared_ptr<TextField> field(const char* placeholder) {
  auto f = std::make_shared<TextField>("Field");
  f->set_theme(SharedTheme::load());
  f->set_font_size(SettingsControls::FONT_SIZE);
  f->set_placeholder(placeholder);
  f->set_size_flags_horizontal(Control::FILL | Control::EXPAND);
  return f;
}

// A missing rank counts as MEMBER, and the member line, the sorting and the row buttons all read
// it through here, so they agree.
std::int64_t rank_of(const Dictionary& member) {
  return readers::read_int(member, "rank", GuildSystem::MEMBER);
}

} // namespace

std::string GuildTab::rank_name(std::int64_t rank) {
  switch (rank) {
  case GuildSystem::LEADER:
    return "Leader";
  case GuildSystem::VICE_LEADER:
    return "Vice Leader";
  case GuildSystem::MEMBER:
    return "Member";
  default:
    return "?";
  }
}

std::string GuildTab::member_line(const Dictionary& member) {
  std::string vocation(VocationData::display_name(readers::read_int(member, "vocation", 0)));
  if (vocation.empty())
    vocation = "?";
  return readers::read_string(member, "name", "?") + " [Lv " +
         std::to_string(readers::read_int(member, "level", 1)) + " " + vocation + "] - " +
         rank_name(rank_of(member));
}

// The member view and the disband row start hidden, so the founding form is what shows until a
// state with a guild arrives. The raw member pointers own nothing; the widgets live as children of
// the page.
GuildTab::GuildTab(SettingsPanel& panel, VBox& page) : _panel(panel) {
  page.set_separation(2);

  auto create = std::make_shared<VBox>("CreateView");
  create->set_separation(2);
  create_view = create.get();
  create->add_child(SettingsControls::wrapped_label("Create a Guild (500 Kasdor Coins)",
                                                    SettingsControls::HEADING_FONT_SIZE));
  auto name = field("Guild Name (3-24 chars)");
  name_input = name.get();
  create->add_child(name);
  auto abbreviation = field("Abbreviation (3 letters)");
  abbreviation->set_max_length(GuildSystem::ABBREVIATION_LENGTH);
  abbreviation_input = abbreviation.get();
  create->add_child(abbreviation);
  auto color_row = std::make_shared<HBox>("ColorRow");
  color_row->set_separation(3);
  auto color_label = SettingsControls::label("Shield Color:");
  color_label->set_v_align(VAlign::CENTER);
  color_row->add_child(color_label);
  auto picker = std::make_shared<ColorPickerButton>(DEFAULT_SHIELD);
  picker->set_theme(SharedTheme::load());
  picker->set_custom_minimum_size(COLOR_BUTTON_MIN);
  shield_color = picker.get();
  color_row->add_child(picker);
  create->add_child(color_row);
  auto create_btn = SettingsControls::_criar_botao("Create Guild");
  create_button = create_btn.get();
  create->add_child(create_btn);
  auto cstatus = SettingsControls::wrapped_label("");
  cstatus->set_font_color(STATUS_RED);
  create_status = cstatus.get();
  create->add_child(cstatus);
  page.add_child(create);

  auto members = std::make_shared<VBox>("MemberView");
  members->set_separation(2);
  members->set_size_flags_vertical(Control::FILL | Control::EXPAND);
  member_view = members.get();
  auto h = SettingsControls::label("", SettingsControls::HEADING_FONT_SIZE);
  header = h.get();
  members->add_child(h);
  auto leader = SettingsControls::label("");
  leader->set_font_color(LEADER_GOLD);
  leader_line = leader.get();
  members->add_child(leader);
  auto count = SettingsControls::label("");
  members_line = count.get();
  members->add_child(count);
  members->add_child(SettingsControls::separator());
  auto irow = std::make_shared<HBox>("InviteRow");
  irow->set_separation(2);
  auto ifield = field("Character name");
  invite_input = ifield.get();
  auto invite_btn = SettingsControls::_criar_botao("Invite");
  invite_btn->set_custom_minimum_size({INVITE_MIN_WIDTH, 0});
  irow->add_child(ifield);
  irow->add_child(invite_btn);
  invite_row = irow.get();
  members->add_child(irow);
  member_list = &SettingsControls::scroll_list(*members, 1);
  auto leave = SettingsControls::_criar_botao("Leave Guild");
  leave_button = leave.get();
  members->add_child(leave);
  auto drow = std::make_shared<HBox>("DisbandRow");
  drow->set_separation(2);
  auto dfield = field("Type guild name to disband");
  disband_input = dfield.get();
  auto disband_btn = SettingsControls::_criar_botao("Disband");
  drow->add_child(dfield);
  drow->add_child(disband_btn);
  drow->hide();
  disband_row = drow.get();
  members->add_child(drow);
  auto mstatus = SettingsControls::wrapped_label("");
  mstatus->set_font_color(STATUS_RED);
  member_status = mstatus.get();
  members->add_child(mstatus);
  members->hide();
  page.add_child(members);

  // Each handler is bound to the lifetime of the widget that fires it. Submitting the invite field
  // does the same as its button, while the disband field has no such handler, so disbanding takes
  // a press of the button.
  create_btn->pressed.connect(create_btn->lifetime(), [this] { create_guild(); });
  invite_btn->pressed.connect(invite_btn->lifetime(), [this] { invite(); });
  ifield->text_submitted.connect(ifield->lifetime(), [this](const std::string&) { invite(); });
  leave->pressed.connect(leave->lifetime(), [this] {
    if (NetworkClient* c = _panel.client())
      c->send_guild_leave();
  });
  disband_btn->pressed.connect(disband_btn->lifetime(), [this] { disband(); });
}

// Both texts are trimmed before the check, so blanks alone count as empty. The fields keep their
// content after sending, which lets the player correct a refused request and send it again.
void GuildTab::create_guild() {
  std::string name = SettingsControls::trimmed(name_input->text());
  std::string abbreviation = SettingsControls::trimmed(abbreviation_input->text());
  if (name.empty() || abbreviation.empty()) {
    create_status->set_text(REQUIRED);
    return;
  }
  Color c = shield_color->color();
  c.a = 1.0f; // the picker offers no alpha: the shield is always opaque
  if (NetworkClient* link = _panel.client())
    link->send_create_guild_request(name, abbreviation, c);
}

// The field is cleared once a name is accepted, whether or not there is a client to send it.
void GuildTab::invite() {
  std::string name = SettingsControls::trimmed(invite_input->text());
  if (name.empty())
    return;
  invite_input->set_text("");
  if (NetworkClient* c = _panel.client())
    c->send_guild_invite_send(-1, name);
}

// The typed text goes out exactly as entered, neither trimmed nor compared here with the guild's
// name; only an empty field stops the request.
void GuildTab::disband() {
  const std::string& confirm = disband_input->text();
  if (confirm.empty())
    return;
  if (NetworkClient* c = _panel.client())
    c->send_guild_disband(confirm);
}

// A payload whose "in_guild" is false is stored as an empty dictionary, whatever else it carries,
// because draw_guild() tests only for emptiness.
void GuildTab::on_guild_state(const Dictionary& payload) {
  _guild_info = readers::read_bool(payload, "in_guild") ? payload : Dictionary{};
  create_status->set_text("");
  member_status->set_text("");
  draw_guild();
}

// The result doubles as a guild state, so it is applied first. That call clears `create_status`,
// so the reason has to be set afterwards or it would be lost. A missing "ok" counts as a failure
// here, but as a success in on_guild_error().
void GuildTab::on_create_guild_result(const Dictionary& payload) {
  on_guild_state(payload);
  if (!readers::read_bool(payload, "ok", false))
    create_status->set_text(readers::read_string(payload, "reason"));
}

void GuildTab::on_guild_error(const Dictionary& payload) {
  if (readers::read_bool(payload, "ok", true))
    return;
  (member_view->visible() ? member_status : create_status)
      ->set_text(readers::read_string(payload, "reason"));
}

// With no guild the method returns before touching the member rows; they stay hidden and are
// rebuilt when a guild is next drawn.
void GuildTab::draw_guild() {
  if (_guild_info.size() == 0) {
    create_view->show();
    member_view->hide();
    return;
  }
  create_view->hide();
  member_view->show();
  const Dictionary& g = _guild_info;
  // `r` is the player's own rank and `rank` further down is that of the listed member. Without
  // "guild_rank" it is NONE, and the invite and disband rows follow from it.
  std::int64_t r = readers::read_int(g, "guild_rank", GuildSystem::NONE);
  header->set_text(readers::read_string(g, "name", "?") + " [" +
                   readers::read_string(g, "abbreviation", "?") + "]");
  leader_line->set_text("Leader: " + readers::read_string(g, "leader_name", "?"));
  members_line->set_text(
      "Members: " + std::to_string(readers::read_int(g, "member_count", 0)) + " / " +
      std::to_string(readers::read_int(g, "max_members",
                                       static_cast<std::int64_t>(GuildSystem::MAX_MEMBERS))));
  invite_row->set_visible(GuildSystem::can_invite(r));
  disband_row->set_visible(GuildSystem::can_disband(r));

  SettingsControls::clear(*member_list);
  std::vector<Dictionary> members;
  for (const Variant& m : readers::read_array(g, "members"))
    if (m.is_dictionary())
      members.push_back(m.as_dictionary());
  // Larger rank values come first, then names without regard to case, so within one rank "bea"
  // stands before "Carl". Full ties keep the order of the payload.
  std::stable_sort(members.begin(), members.end(), [](const Dictionary& a, const Dictionary& b) {
    std::int64_t ra = rank_of(a), rb = rank_of(b);
    if (ra != rb)
      return ra > rb;
    return SettingsControls::lower(readers::read_string(a, "name", "?")) <
           SettingsControls::lower(readers::read_string(b, "name", "?"));
  });
  std::string own = _panel.own_character_name();
  for (const Dictionary& m : members) {
    std::string name = readers::read_string(m, "name", "?");
    std::int64_t rank = rank_of(m);
    auto row = std::make_shared<HBox>("MemberRow");
    row->set_separation(3);
    auto label = SettingsControls::label(member_line(m));
    label->set_size_flags_horizontal(Control::FILL | Control::EXPAND);
    label->set_clip_contents(true);
    label->set_font_color(readers::read_bool(m, "online") ? ONLINE : OFFLINE);
    label->set_v_align(VAlign::CENTER);
    row->add_child(label);
    // The player's own row gets no action buttons.
    if (!text::equals_ignoring_case(name, own)) {
      // `action` itself runs at once, so it may capture by reference, but the press handler
      // outlives this loop pass and therefore copies `send` and `name`.
      auto action = [&](const char* text, void (NetworkClient::*send)(const std::string&)) {
        auto b = SettingsControls::_criar_botao(text);
        b->pressed.connect(b->lifetime(), [this, send, name] {
          if (NetworkClient* c = _panel.client())
            (c->*send)(name);
        });
        row->add_child(b);
      };
      // The own rank decides what is offered and, except for Transfer, the member's rank narrows
      // it. Promote needs a MEMBER and Demote a VICE_LEADER, so no row gets both.
      if (GuildSystem::can_promote(r) && rank == GuildSystem::MEMBER)
        action("Promote", &NetworkClient::send_guild_promote);
      if (GuildSystem::can_demote(r) && rank == GuildSystem::VICE_LEADER)
        action("Demote", &NetworkClient::send_guild_demote);
      if (GuildSystem::can_transfer_leadership(r))
        action("Transfer", &NetworkClient::send_guild_transfer_leadership);
      if (GuildSystem::can_kick(r, rank))
        action("Kick", &NetworkClient::send_guild_kick);
    }
    member_list->add_child(row);
  }
}

} // namespace kasdor
