#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/button.hpp"
#include "platform/variant.hpp"

namespace kasdor {

// Makes one item button of a trade grid: the entry and what a press does. The backpack panel's
// item button builder plugs in here; TradeItemSlot::build is the plain one used without it.
using ItemSlotBuilder =
    std::function<std::shared_ptr<Button>(const Dictionary& entry, std::function<void()> action)>;

class TradeItemSlot {
public:
  static constexpr float SIZE = 18;
  static constexpr float ICON_MARGIN = 2;
  static constexpr int TEXT_FONT_SIZE = 5;
  static constexpr Color BADGE_COLOR{0.3f, 1.0f, 0.3f, 1.0f};

  // `icon_path` is the item's image (assets-relative; empty: none). Without an image the button
  // reads the first three characters of the name; a quantity above 1 shows as a badge.
  static std::shared_ptr<Button> build(const Dictionary& entry, const std::string& icon_path,
                                       std::function<void()> action);
};

} // namespace kasdor
