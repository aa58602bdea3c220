#pragma once

#include <cstdint>

#include "platform/variant.hpp"

namespace kasdor {

class World;
struct ClientConnection;

// The in-game coin shop. It takes no payment, so it is off unless the test-mode switch
// (KASDOR_SHOP_TEST_MODE=1 at start) is on; otherwise every purchase answers "shop_disabled".
class ShopManager {
public:
  static constexpr const char* TEST_MODE_ENV = "KASDOR_SHOP_TEST_MODE";

  // Reads the switch once, at start.
  static void set_test_mode_from_environment();
  static void set_test_mode(bool on);
  static bool test_mode();

  // "shop_purchase_request" {package_id} -> {ok, package_id, kasdor_coins, supporter_expires_at,
  // supporter_seconds_left} or {ok false, reason}; the character and the account are saved as one
  // group before anything live changes.
  static Dictionary handle_purchase(World& world, ClientConnection& connection,
                                    const Dictionary& payload);
};

} // namespace kasdor
