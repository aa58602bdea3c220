#pragma once

#include <cstdint>
#include <string>

namespace kasdor {

// What one feature's panels offer another feature's, so that neither includes the other: each
// is implemented in the feature that owns the panel, and the caller finds it among the player
// scene's components (PlayerScene::find_component).

// The face-to-face trade request as the player popup asks for it: sends the request and returns
// "", or returns a refusal ("You are already trading.") without sending. The trade panel
// provides it.
class TradeRequester {
public:
  virtual ~TradeRequester() = default;
  virtual std::string request_trade(std::int64_t target_id) = 0;
};

// The component that holds the trade panel: its requester, null while it has no panel.
class TradeRequesterSource {
public:
  virtual ~TradeRequesterSource() = default;
  virtual TradeRequester* trade_requester() const = 0;
};

// The component that holds the market window: opens it on a merchant's market (the merchant
// panel's "Market"); nothing while it has no window.
class MarketOpener {
public:
  virtual ~MarketOpener() = default;
  virtual void open_market_window(std::int64_t npc_id) = 0;
};

} // namespace kasdor
