#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "shared/config/whole_numbers.hpp"

namespace kasdor {

// One package of Kasdor Coins sold for real money.
struct CoinPackage {
  std::string_view id;
  std::int64_t coins = 0;
  std::int64_t price_cents = 0;
  std::string_view price_label;
};

class ShopData {
public:
  static constexpr std::array<CoinPackage, 4> PACKAGES = {{
      {"kc_100", 100, 1000, "R$ 10,00"},
      {"kc_500", 500, 4500, "R$ 45,00"},
      {"kc_1000", 1000, 9000, "R$ 90,00"},
      {"kc_5000", 5000, 45000, "R$ 450,00"},
  }};

  // Adds a package's coins to a balance; false, unchanged, when the sum would pass the 64-bit
  // range.
  static bool add_coins(std::int64_t& balance, std::int64_t coins) {
    return coins >= 0 && whole_numbers::checked_add(balance, coins);
  }

  // nullptr for an id that is not sold.
  static const CoinPackage* find(std::string_view id) {
    for (const CoinPackage& p : PACKAGES) {
      if (p.id == id)
        return &p;
    }
    return nullptr;
  }
};

} // namespace kasdor
