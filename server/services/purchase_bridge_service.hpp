#pragma once

#include <filesystem>
#include <string>

namespace kasdor {

class World;

// Credits real-money coin purchases that the payment service drops as JSON files into the
// bridge folder: <root>/pending_purchases, moved to processed/ or failed/ afterwards.
class PurchaseBridgeService {
public:
  static constexpr double SCAN_INTERVAL_SEC = 5.0;
  // Store table of credited payment ids: written in one group with the credit, so a payment is
  // credited at most once even when its file cannot be moved or the server stops in between.
  static constexpr const char* PAYMENTS_TABLE = "bridge_payments";

  static void scan_pending_purchases(World& world);
  // KASDOR_BRIDGE_DIR when set and not empty, else "bridge" in the server's data folder.
  static std::filesystem::path bridge_root();
};

} // namespace kasdor
