/*
 * Creates the chat, party and guild panels when the scene reaches its HUD building step, hangs
 * them in the scene and connects them to the client. At the later button step it raises the chat
 * in its parent's child order. The raw panel pointers are kept for the accessors; the nodes
 * themselves are handed to their parents.
 */
#include "client/ui/social/social_panels_component.hpp"

#include "client/network/network_client.hpp"
#include "client/ui/hud/player_hud_component.hpp"
#include "client/ui/social/chat_backlog.hpp"
#include "client/ui/social/chat_window_panel.hpp"
#include "client/ui/social/guild_panel.hpp"
#include "client/ui/social/party_panel.hpp"
#include "engine/panel.hpp"
#include "engine/screen.hpp"

namespace kasdor {

SocialPanelsComponent::SocialPanelsComponent() = default;
SocialPanelsComponent::SocialPanelsComponent(Options options) : _options(std::move(options)) {}

// Acts on two steps only. raise_chat relies on the chat made in BUILD_HUD and does nothing if
// there is none yet.
void SocialPanelsComponent::on_start_up(PlayerScene& scene, Step step, NetworkClient* client) {
  if (step == Step::CONNECT_BUTTONS)
    raise_chat(scene);
  if (step != Step::BUILD_HUD)
    return;
  PlayerHudComponent* hud = scene.find_component<PlayerHudComponent>();
  // An empty folder gives an empty path, not a bare file name, because PartyPanel takes an empty
  // path as the sign to use the data folder.
  auto path = [this](const char* file) {
    return _options.config_dir.empty() ? std::filesystem::path{} : _options.config_dir / file;
  };

  ChatWindowPanel::Options chat_options{path(ChatWindowPanel::CONFIG_FILE), _options.session};
  auto chat = std::make_shared<ChatWindowPanel>(chat_options);
  _chat = chat.get();
  Node& chat_parent =
      scene.canvas_layer ? static_cast<Node&>(*scene.canvas_layer) : static_cast<Node&>(scene);
  chat_parent.add_child(chat);

  // Without a HUD, or without a slot for this panel, the scene itself becomes the parent, so the
  // panel is still shown.
  auto slot = [&](PlayerHudComponent::TopPanel panel) -> Node& {
    Node* s = hud ? hud->top_ui_slot(panel) : nullptr;
    return s ? *s : static_cast<Node&>(scene);
  };
  auto party = std::make_shared<PartyPanel>(
      PartyPanel::Options{path(PartyPanel::CONFIG_FILE), _options.session});
  _party = party.get();
  slot(PlayerHudComponent::TopPanel::PARTY).add_child(party);
  auto guild = std::make_shared<GuildPanel>();
  _guild = guild.get();
  slot(PlayerHudComponent::TopPanel::GUILD).add_child(guild);

  // Escape folds the chat and the party window; the invitations are questions, over everything.
  ChatWindowPanel* chat_window = _chat;
  scene.windows().add(_chat->panel(), [chat_window] { chat_window->fold(); });
  PartyPanel* party_window = _party;
  scene.windows().add(_party->window(), [party_window] { party_window->fold(); });
  if (hud) {
    hud->add_question(_party->popup());
    hud->add_question(_guild->popup());
  }

  // The chat's guild tab follows the spawn's guild tag.
  scene.own_character().changed.connect(_chat->lifetime(), [this, &scene](OwnCharacter::Field f) {
    if (f == OwnCharacter::Field::GUILD && _chat)
      _chat->set_in_guild(scene.own_character().local_spawn_in_guild);
  });
  // Without a client the panels exist and can be folded, but no server message reaches them.
  if (!client)
    return;
  _chat->attach(*client);
  _party->attach(*client);
  _guild->attach(*client);
  if (ChatBacklog* held = ChatBacklog::find(*client))
    held->replay_into(*_chat);
}

void SocialPanelsComponent::raise_chat(PlayerScene& scene) {
  Node* parent = _chat ? _chat->parent() : nullptr;
  if (!parent)
    return;
  // The open chat is a window the player opened: over every piece of the HUD (the minimap, the
  // buttons, the hotkeys), yet under the scene's other windows, which open over it.
  parent->move_child(*_chat, parent->children().size() - 1);
  for (Control* panel : scene.ui_panels())
    if (panel->parent() == parent)
      parent->move_child(*panel, parent->children().size() - 1);
}

} // namespace kasdor
