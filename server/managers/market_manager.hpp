#pragma once

#include "platform/variant.hpp"

namespace kasdor {

class World;
struct ClientConnection;
struct PlayerSession;

// The market requests. Each loads the market on first use and sweeps lapsed offers, then works
// on copies of the market and of every character and depot it touches, and keeps them only once
// they are all committed as one group: a refusal, or a group that could not be written
// ("storage_error"), changes nothing. Owners are found by CharacterLookupService: connected
// (letter case ignored), else a ghost, whose live character takes the change, else the save.
// Replies: "market_data" when `success`, else "market_error".
class MarketManager {
public:
  static constexpr std::size_t HISTORY_SHOWN = 50;

  static Dictionary handle_open(World& world, ClientConnection& connection,
                                const Dictionary& payload);
  static Dictionary handle_create_offer(World& world, ClientConnection& connection,
                                        const Dictionary& payload);
  static Dictionary handle_cancel_offer(World& world, ClientConnection& connection,
                                        const Dictionary& payload);
  static Dictionary handle_accept_offer(World& world, ClientConnection& connection,
                                        const Dictionary& payload);

  // The MarketDataPayload of one player.
  static Dictionary build_data(const World& world, const PlayerSession& session);
};

} // namespace kasdor
