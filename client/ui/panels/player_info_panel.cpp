/*
 * Shows a popup about another player and sends trade and party requests to them. open fills the
 * labels from a PlayerInfoTarget and keeps the entity id that both request handlers use. Once a
 * request is out the popup closes and an awaiting flag is set, so that a refusal arriving later
 * still reaches the user as a HUD notice. on_ready has to run before open has any effect, because
 * it builds the popup.
 */
#include "client/ui/panels/player_info_panel.hpp"

#include <cstdio>

#include "client/entities/remote_entity.hpp"
#include "client/entities/remote_player.hpp"
#include "client/network/network_client.hpp"
#include "client/player/player_scene.hpp"
#include "client/ui/kit/button_theme_utils.hpp"
#include "client/ui/kit/shared_theme.hpp"
#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/screen.hpp"
#include "platform/readers.hpp"
#include "shared/data/vocation_data.hpp"

namespace kasdor {

namespace {

struct Sentence {
  const char* reason;
  const char* text;
};

constexpr Sentence TRADE_SENTENCES[] = {
    {"invalid_target", "Invalid target."},
    {"already_trading", "You are already trading."},
    {"target_not_found", "Player not found."},
    {"target_busy", "Player is already trading with someone else."},
    {"player_dead", "One of the players is dead."},
    {"different_map", "Players are on different maps."},
    {"too_far", "You need to be side by side (1 SQM) to trade."},
};

// Separate from the trade table because the same code can need other words: player_dead means
// either player in a trade, but only the invited one here.
constexpr Sentence PARTY_SENTENCES[] = {
    {"invalid_target", "Invalid target."},
    {"target_not_found", "Player not found."},
    {"player_dead", "Player is dead."},
    {"target_already_in_party", "Player is already in a party."},
    {"not_leader", "Only the leader can invite."},
    {"party_full", "The party is full."},
    {"invite_cooldown", "Wait before inviting again."},
};

// Compares by content and returns the first match. An unlisted reason is shown raw, so "busy"
// becomes "Error: busy".
template <std::size_t N>
std::string sentence_of(const Sentence (&table)[N], std::string_view reason) {
  for (const Sentence& s : table)
    if (reason == s.reason)
      return s.text;
  return "Error: " + std::string(reason);
}

constexpr float BUTTON_W = 44;
constexpr float BUTTON_H = 13;

} // namespace

PlayerInfoTarget PlayerInfoTarget::from_node(const Node& node) {
  PlayerInfoTarget t;
  auto* entity = dynamic_cast<const RemoteEntity*>(&node);
  // A node that is no RemoteEntity, or has a negative id, gives a target without entity_id, which
  // open ignores.
  if (!entity || entity->entity_id < 0)
    return t;
  t.entity_id = entity->entity_id;
  if (auto* p = dynamic_cast<const RemotePlayer*>(&node)) {
    // An empty name is left unset so that open shows "?" instead of a blank line.
    if (!p->character_name.empty())
      t.character_name = p->character_name;
    t.level = p->level;
    t.vocation = p->vocation;
  }
  return t;
}

std::string PlayerInfoPanel::trade_error_sentence(std::string_view reason) {
  return sentence_of(TRADE_SENTENCES, reason);
}

std::string PlayerInfoPanel::party_error_sentence(std::string_view reason) {
  return sentence_of(PARTY_SENTENCES, reason);
}

PlayerInfoPanel::PlayerInfoPanel() : Control("PlayerInfoPanel") {
  // The panel itself takes no mouse input; only the popup inside it is meant to be clicked.
  set_mouse_filter(MouseFilter::IGNORE);
}

PlayerInfoPanel::~PlayerInfoPanel() = default;

void PlayerInfoPanel::on_ready() {
  build_popup();
  // client is read only here: set later, it would still send party invites, but no refusal would
  // reach this panel.
  if (client) {
    client->trade_error_received.connect(LifetimeToken(_life),
                                         [this](const Dictionary& p) { _on_trade_error(p); });
    client->party_error_received.connect(LifetimeToken(_life),
                                         [this](const Dictionary& p) { _on_party_error(p); });
  }
}

void PlayerInfoPanel::build_popup() {
  auto& popup = add<Panel>("Popup");
  _popup = &popup;
  popup.set_theme(SharedTheme::load());
  // style() is copied, made opaque and set back, so the rest of the theme's box stays as it was.
  StyleBox box = popup.style();
  box.bg.a = 1.0f;
  popup.set_style(box);
  // Without a screen the canvas counts as the popup's own size, which puts it at (0, 0).
  Vector2 canvas = screen() ? screen()->canvas_size() : POPUP_SIZE;
  popup.set_rect(
      {(canvas.x - POPUP_SIZE.x) / 2, (canvas.y - POPUP_SIZE.y) / 2, POPUP_SIZE.x, POPUP_SIZE.y});
  popup.hide();

  auto line = [&](const char* name, Rect2 at, int font_size, Color color) -> Label& {
    auto& l = popup.add<Label>("", name);
    l.set_rect(at);
    l.set_font_size(font_size);
    l.set_font_color(color);
    l.set_h_align(HAlign::CENTER);
    return l;
  };
  const float w = POPUP_SIZE.x - 12;
  _name = &line("NameLabel", {6, 5, w, 12}, 9, {1.0f, 0.85f, 0.2f, 1});
  _details = &line("DetailsLabel", {6, 19, w, 10}, 7, {0.9f, 0.9f, 0.9f, 1});
  _message = &line("MessageLabel", {6, 32, w, 34}, 6, {1, 1, 1, 1});
  _message->set_wrap(Label::Wrap::WORD_SMART);

  const char* texts[] = {"Trade", "Party", "Close"};
  // The width left over by the three buttons is split into four equal gaps, one before each button
  // and one after the last.
  const float gap = (POPUP_SIZE.x - 3 * BUTTON_W) / 4;
  for (int i = 0; i < 3; ++i) {
    auto b = ButtonThemeUtils::create_button(texts[i], 6);
    b->set_name(std::string(texts[i]) + "Button");
    b->set_rect({gap + i * (BUTTON_W + gap), POPUP_SIZE.y - BUTTON_H - 6, BUTTON_W, BUTTON_H});
    popup.add_child(b);
    if (i == 0)
      b->pressed.connect(LifetimeToken(_life), [this] { _on_trade_pressed(); });
    else if (i == 1)
      b->pressed.connect(LifetimeToken(_life), [this] { _on_party_pressed(); });
    else
      b->pressed.connect(LifetimeToken(_life), [this] { close(); });
  }
}

void PlayerInfoPanel::open(const Node& node) { open(PlayerInfoTarget::from_node(node)); }

void PlayerInfoPanel::open(const PlayerInfoTarget& target) {
  if (!target.entity_id || !_popup)
    return;
  // Both requests go to this id, so it stays set after the popup closes; the next valid open
  // replaces it.
  _target_entity_id = *target.entity_id;
  _name->set_text(target.character_name.value_or("?"));
  // Unknown values still give a full line: a missing vocation is shown as the knight and a missing
  // level as 1.
  std::string_view vocation =
      VocationData::display_name(target.vocation.value_or(VocationData::KNIGHT));
  char details[96];
  // Writes at most 95 characters and the terminator. The vocation is copied into a std::string
  // because a string_view need not end in a zero byte.
  std::snprintf(details, sizeof details, "Level %lld -- %s",
                static_cast<long long>(target.level.value_or(1)),
                vocation.empty() ? "?" : std::string(vocation).c_str());
  _details->set_text(details);
  _message->set_text("");
  if (player)
    player->close_all_ui_panels();
  // Shown only after the scene has closed its panels: this popup is registered as one of them and
  // would be hidden again if the order were reversed.
  _popup->show();
}

bool PlayerInfoPanel::is_shown() const { return _popup && _popup->visible(); }

void PlayerInfoPanel::close() {
  if (_popup)
    _popup->hide();
}

void PlayerInfoPanel::set_ui_opacity(float alpha) {
  if (!_popup)
    return;
  // Only alpha is replaced, so the tint of the popup is kept.
  Color m = _popup->modulate();
  m.a = alpha;
  _popup->set_modulate(m);
}

void PlayerInfoPanel::_on_trade_pressed() {
  if (!trade_panel || _target_entity_id < 0)
    return;
  // An empty string means the request went out; other text is the reason it did not.
  std::string refusal = trade_panel->request_trade(_target_entity_id);
  if (!refusal.empty()) {
    _message->set_text(refusal); // nothing went out: the popup stays to say why
    return;
  }
  // From here on a refusal counts as the answer to this popup, even after sent() has closed it.
  _awaiting_trade_answer = true;
  sent(TRADE_SENT);
}

void PlayerInfoPanel::_on_party_pressed() {
  if (_target_entity_id < 0)
    return;
  if (client)
    client->send_party_invite_send(_target_entity_id, "");
  _awaiting_party_answer = true;
  sent(PARTY_SENT);
}

void PlayerInfoPanel::sent(const char* line) {
  // Once its request is out, the popup makes way (for the chat, the trade window); the line
  // goes to the HUD notice instead.
  _message->set_text(line);
  close();
  if (notices)
    notices->_show_level_notification(line);
}

void PlayerInfoPanel::show_refusal(const Dictionary& payload, bool& awaiting,
                                   std::string (*sentence)(std::string_view)) {
  // The flag is read and cleared before the success check, so a success ends the wait too.
  // Otherwise a later refusal not meant for this popup would turn up as its notice.
  const bool ours = awaiting;
  awaiting = false;
  // Successes come under the same type: only a refusal changes the line.
  if (readers::read_bool(payload, "ok", true))
    return;
  const std::string text = sentence(readers::read_string(payload, "reason"));
  // An open popup shows whatever refusal comes in, while a closed one reports only its own. For a
  // trade asked here and refused with too_far, the popup is already closed, so the "side by side"
  // sentence appears as a HUD notice.
  if (is_shown())
    _message->set_text(text);
  else if (ours && notices)
    notices->_show_level_notification(text); // the answer to the popup's own request
}

void PlayerInfoPanel::_on_trade_error(const Dictionary& payload) {
  show_refusal(payload, _awaiting_trade_answer, &PlayerInfoPanel::trade_error_sentence);
}

// Trade and party have a flag each, so an answer to one does not end the wait for the other.
void PlayerInfoPanel::_on_party_error(const Dictionary& payload) {
  show_refusal(payload, _awaiting_party_answer, &PlayerInfoPanel::party_error_sentence);
}

} // namespace kasdor
