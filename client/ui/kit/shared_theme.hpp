#pragma once

#include <memory>

#include "engine/theme.hpp"

namespace kasdor {

// The one look of the client's panels and buttons (the resource "client/ui/shared_theme").
class SharedTheme {
public:
  static constexpr const char* PATH = "client/ui/shared_theme";
  // The theme; every call hands out the same object, whose boxes are copied on use.
  static std::shared_ptr<const Theme> load();
};

} // namespace kasdor
