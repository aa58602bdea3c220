#pragma once

#include <filesystem>
#include <memory>

#include "client/player/player_scene.hpp"

namespace kasdor {

class ChatWindowPanel;
class GuildPanel;
class PartyPanel;

// The social panels of the player scene: the chat window on the HUD layer, the party panel and
// the guild panel on the top interface layer. None of them is a closable panel: closing the
// others leaves them as they are. Any chat held by the link since the sign-in (ChatBacklog) goes
// to the chat window once it is listening.
class SocialPanelsComponent : public PlayerSceneComponent {
public:
  struct Options {
    // Where the two position files live; empty: the client's data folder.
    std::filesystem::path config_dir;
    // Whose entity id is the local player's; by default NetworkSession::instance().
    NetworkSession* session = nullptr;
  };

  SocialPanelsComponent();
  explicit SocialPanelsComponent(Options options);

  void on_start_up(PlayerScene& scene, Step step, NetworkClient* client) override;

  ChatWindowPanel* chat_panel() const { return _chat; }
  PartyPanel* party_panel() const { return _party; }
  GuildPanel* guild_panel() const { return _guild; }

private:
  void raise_chat(PlayerScene& scene);

  Options _options;
  ChatWindowPanel* _chat = nullptr;
  PartyPanel* _party = nullptr;
  GuildPanel* _guild = nullptr;
};

} // namespace kasdor
