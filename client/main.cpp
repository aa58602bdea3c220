#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "client/network/network_session.hpp"
#include "client/ui/launcher/launcher.hpp"
#include "client/ui/widget_gallery.hpp"
#include "engine/screen.hpp"
#include "platform/log.hpp"
#include "platform/resource_dir.hpp"
#include "shared/data/resource_paths.hpp"

// For now the client opens its window on the widget gallery; --launcher opens the launcher instead
// (--server ADDRESS, --login-port N, --game-port N). --hash-admin-password reads a password from
// standard input and prints the hash for KASDOR_ADMIN_PASSWORD_HASH. --screenshot FILE renders one
// frame to a PNG and exits (works under SDL's offscreen driver). Art comes from --assets DIR, else
// $KASDOR_ASSETS_DIR, else assets/ in the resource folder (--resource-dir DIR, else looked for).
int main(int argc, char** argv) {
  using namespace kasdor;
  std::string screenshot;
  std::string resource_dir;
  bool launcher = false;
  Launcher::Options launcher_options = Launcher::options_from_environment();
  Screen::Options options;
  options.headless = false;
  options.audio = true;
  options.pixel_width = 1280;
  options.pixel_height = 720;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
      screenshot = argv[++i];
    } else if (std::strcmp(argv[i], "--assets") == 0 && i + 1 < argc) {
      options.assets_dir = argv[++i];
    } else if (std::strcmp(argv[i], "--resource-dir") == 0 && i + 1 < argc) {
      resource_dir = argv[++i];
    } else if (std::strcmp(argv[i], "--hash-admin-password") == 0) {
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
    } else if (std::strcmp(argv[i], "--launcher") == 0) {
      launcher = true;
    } else if (std::strcmp(argv[i], "--server") == 0 && i + 1 < argc) {
      launcher_options.default_server_ip = argv[++i];
    } else if (std::strcmp(argv[i], "--login-port") == 0 && i + 1 < argc) {
      launcher_options.login_port = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--game-port") == 0 && i + 1 < argc) {
      launcher_options.game_port = std::atoi(argv[++i]);
    }
  }
  if (!resource_dir.empty())
    ResourcePaths::set_root(ResourceDir::find_for_process(resource_dir).value_or(resource_dir));
  if (options.assets_dir.empty()) {
    const char* env = std::getenv("KASDOR_ASSETS_DIR");
    options.assets_dir = env != nullptr && *env != '\0'
                             ? std::string(env)
                             : (ResourcePaths::root() / "assets").string();
  }
  if (!screenshot.empty())
    options.headless = true;
  std::unique_ptr<Screen> screen = Screen::create(options);
  if (!screen) {
    Log::error("Client: could not open the screen");
    return 1;
  }
  std::shared_ptr<NetworkSession> session;
  if (launcher) {
    session = std::make_shared<NetworkSession>();
    screen->root().add_child(session);
    screen->change_scene(std::make_shared<Launcher>(std::move(launcher_options)));
  } else {
    WidgetGallery::build(*screen);
  }
  int rc = 0;
  if (!screenshot.empty()) {
    screen->step_frames(10);
    rc = screen->save_screenshot(screenshot) ? 0 : 1;
  } else {
    rc = screen->run();
  }
  if (session) {
    // The launcher and the session go before the screen that runs them.
    screen->change_scene(nullptr);
    session->queue_free();
    Node::flush_queued_frees();
  }
  return rc;
}
