#include <cstdlib>
#include <cstring>
#include <string>

#include "client/ui/widget_gallery.hpp"
#include "engine/screen.hpp"
#include "platform/log.hpp"
#include "platform/resource_dir.hpp"
#include "shared/data/resource_paths.hpp"

// For now the client opens its window on the widget gallery. --screenshot FILE renders one frame
// to a PNG and exits (works under SDL's offscreen driver). Art comes from --assets DIR, else
// $KASDOR_ASSETS_DIR, else assets/ in the resource folder (--resource-dir DIR, else looked for).
int main(int argc, char** argv) {
  using namespace kasdor;
  std::string screenshot;
  std::string resource_dir;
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
  WidgetGallery::build(*screen);
  if (!screenshot.empty()) {
    screen->step_frames(10);
    return screen->save_screenshot(screenshot) ? 0 : 1;
  }
  return screen->run();
}
