#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/app/game_screen.hpp"
#include "client/app/widget_gallery.hpp"
#include "client/ui/launcher/launcher.hpp"
#include "engine/screen.hpp"
#include "engine/script_runner.hpp"
#include "platform/data_dir.hpp"
#include "platform/log.hpp"
#include "platform/resource_dir.hpp"
#include "shared/data/resource_paths.hpp"
#include "shared/systems/spell_system.hpp"

namespace {

constexpr const char* USAGE =
    "usage: kasdor-client [--data-dir DIR] [--server ADDRESS] [--login-port N] [--game-port N]\n"
    "                     [--screenshot FILE [--frames N]] [--script FILE [--screenshot-dir DIR]]\n"
    "                     [--gallery] [--assets DIR] [--resource-dir DIR]\n"
    "       kasdor-client --hash-admin-password   (reads the password from standard input)\n";

// A whole number from 1 to `max`, the whole text.
bool whole_number(const char* text, int max, int& out) {
  std::string_view s(text);
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < 1 || v > max)
    return false;
  out = v;
  return true;
}

} // namespace

// The client opens on the launcher; --gallery shows the widget gallery instead. --screenshot FILE
// renders --frames N frames (10 by default) without a window, saves a PNG and exits; --script FILE
// plays a script of player steps in the normal loop (shots into --screenshot-dir) and exits 1 when
// a step fails. --hash-admin-password reads a password from standard input and prints the hash for
// KASDOR_ADMIN_PASSWORD_HASH. Settings files go to --data-dir DIR (else the per-user data folder).
// Art comes from --assets DIR, else $KASDOR_ASSETS_DIR, else assets/ in the resource folder
// (--resource-dir DIR, else looked for).
int main(int argc, char** argv) {
  using namespace kasdor;
  std::string screenshot;
  int screenshot_frames = 10;
  std::string script;
  std::string screenshot_dir = ".";
  std::string resource_dir;
  bool gallery = false;
  Launcher::Options launcher_options = Launcher::options_from_environment();
  Screen::Options options;
  options.title = "Kasdor";
  options.headless = false;
  options.audio = true;
  options.pixel_width = 1280;
  options.pixel_height = 720;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--screenshot" && has_value) {
      screenshot = argv[++i];
    } else if (arg == "--frames" && has_value) {
      if (!whole_number(argv[++i], 1'000'000, screenshot_frames)) {
        std::cerr << "Client: --frames takes a whole number from 1\n" << USAGE;
        return 2;
      }
    } else if (arg == "--script" && has_value) {
      script = argv[++i];
    } else if (arg == "--screenshot-dir" && has_value) {
      screenshot_dir = argv[++i];
    } else if (arg == "--assets" && has_value) {
      options.assets_dir = argv[++i];
    } else if (arg == "--resource-dir" && has_value) {
      resource_dir = argv[++i];
    } else if (arg == "--data-dir" && has_value) {
      DataDir::set_current(argv[++i]);
    } else if (arg == "--hash-admin-password") {
      // Read from standard input, so the password shows in no process list or shell history.
      std::string password;
      std::getline(std::cin, password);
      std::string hash = Launcher::hash_admin_password(password);
      if (hash.empty()) {
        std::cerr << "Client: no password given, or it could not be hashed\n";
        return 1;
      }
      std::cout << hash << '\n';
      return 0;
    } else if (arg == "--gallery") {
      gallery = true;
    } else if (arg == "--launcher") {
      // The default; kept so that older command lines still work.
    } else if (arg == "--server" && has_value) {
      launcher_options.default_server_ip = argv[++i];
    } else if ((arg == "--login-port" || arg == "--game-port") && has_value) {
      int& port = arg == "--login-port" ? launcher_options.login_port : launcher_options.game_port;
      if (!whole_number(argv[++i], 65535, port)) {
        std::cerr << "Client: " << arg << " takes a port from 1 to 65535\n" << USAGE;
        return 2;
      }
    } else if (arg == "--help" || arg == "-h") {
      std::cout << USAGE;
      return 0;
    } else {
      std::cerr << "Client: unknown option '" << arg << "'\n" << USAGE;
      return 2;
    }
  }
  if (!resource_dir.empty())
    ResourcePaths::set_root(ResourceDir::find_for_process(resource_dir).value_or(resource_dir));
  // The spell table reads its effect files now, so a broken one is reported at the start.
  SpellSystem::instance();
  if (options.assets_dir.empty()) {
    const char* env = std::getenv("KASDOR_ASSETS_DIR");
    options.assets_dir = env != nullptr && *env != '\0'
                             ? std::string(env)
                             : (ResourcePaths::root() / "assets").string();
  }
  std::optional<std::vector<ScriptRunner::Step>> steps;
  if (!script.empty()) {
    std::string error;
    steps = ScriptRunner::load(script, &error);
    if (!steps) {
      std::cerr << "Script: " << error << '\n';
      return 1;
    }
  }
  if (!screenshot.empty())
    options.headless = true;
  std::unique_ptr<Screen> screen = Screen::create(options);
  if (!screen) {
    Log::error("Client: could not open the screen");
    return 1;
  }
  std::unique_ptr<GameScreen> game;
  if (gallery)
    WidgetGallery::build(*screen);
  else
    game = GameScreen::install(*screen, std::move(launcher_options));

  bool script_failed = false;
  if (steps) {
    ScriptRunner::Options o;
    o.screenshot_dir = screenshot_dir;
    Screen* shown = screen.get();
    o.finished = [shown, &script_failed](bool ok) {
      if (!ok) {
        script_failed = true;
        shown->quit();
      }
    };
    screen->root().add_child(std::make_shared<ScriptRunner>(std::move(*steps), std::move(o)));
  }
  int rc = 0;
  if (!screenshot.empty()) {
    screen->step_frames(screenshot_frames);
    rc = screen->save_screenshot(screenshot) ? 0 : 1;
  } else {
    rc = screen->run();
  }
  game.reset();
  return script_failed ? 1 : rc;
}
