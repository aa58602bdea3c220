#include "shared/config/game_version_config.hpp"

namespace kasdor {

namespace {

std::string& current_value() {
  static std::string v(GameVersionConfig::DEFAULT_CURRENT);
  return v;
}

std::string& download_url_value() {
  static std::string v(GameVersionConfig::DEFAULT_DOWNLOAD_URL);
  return v;
}

} // namespace

const std::string& GameVersionConfig::current() { return current_value(); }
const std::string& GameVersionConfig::download_url() { return download_url_value(); }

void GameVersionConfig::set(std::string_view current, std::string_view download_url) {
  current_value() = std::string(current);
  download_url_value() = std::string(download_url);
}

} // namespace kasdor
