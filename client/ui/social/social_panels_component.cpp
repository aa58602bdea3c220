#include "client/ui/social/social_panels_component.hpp"

#include "client/network/network_client.hpp"
#include "client/ui/hud/player_hud_component.hpp"
#include "client/ui/social/chat_backlog.hpp"
#include "client/ui/social/chat_window_panel.hpp"
#include "client/ui/social/guild_panel.hpp"
#include "client/ui/social/party_panel.hpp"
#include "engine/screen.hpp"

namespace kasdor {

SocialPanelsComponent::SocialPanelsComponent() = default;
SocialPanelsComponent::SocialPanelsComponent(Options options) : _options(std::move(options)) {}

void SocialPanelsComponent::on_start_up(PlayerScene& scene, Step step, NetworkClient* client) {
  if (step != Step::BUILD_HUD)
    return;
  PlayerHudComponent* hud = scene.find_component<PlayerHudComponent>();
  auto path = [this](const char* file) {
    return _options.config_dir.empty() ? std::filesystem::path{} : _options.config_dir / file;
  };

  ChatWindowPanel::Options chat_options{path(ChatWindowPanel::CONFIG_FILE), _options.session};
  auto chat = std::make_shared<ChatWindowPanel>(chat_options);
  _chat = chat.get();
  Node& chat_parent =
      scene.canvas_layer ? static_cast<Node&>(*scene.canvas_layer) : static_cast<Node&>(scene);
  chat_parent.add_child(chat);
  // Under the HUD's own buttons, which the wide panel would otherwise cover.
  chat_parent.move_child(*chat, 0);

  Node* top = hud && hud->top_ui_layer() ? static_cast<Node*>(hud->top_ui_layer()) : &scene;
  auto party = std::make_shared<PartyPanel>(
      PartyPanel::Options{path(PartyPanel::CONFIG_FILE), _options.session});
  _party = party.get();
  top->add_child(party);
  auto guild = std::make_shared<GuildPanel>();
  _guild = guild.get();
  top->add_child(guild);

  // The chat's guild tab follows the spawn's guild tag.
  scene.own_character().changed.connect(_chat->lifetime(), [this, &scene](OwnCharacter::Field f) {
    if (f == OwnCharacter::Field::GUILD && _chat)
      _chat->set_in_guild(scene.own_character().local_spawn_in_guild);
  });
  if (!client)
    return;
  _chat->attach(*client);
  _party->attach(*client);
  _guild->attach(*client);
  if (ChatBacklog* held = ChatBacklog::find(*client))
    held->replay_into(*_chat);
}

} // namespace kasdor
