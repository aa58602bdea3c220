#include "client/app/widget_gallery.hpp"
#include "tests/support/screen_fixture.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace kasdor {
namespace {

// Renders every widget under the offscreen driver and keeps the picture in the build folder
// (screenshots/widget_gallery.png) for a reviewer.
TEST(WidgetGallery, RendersEveryWidgetToAPng) {
  auto screen = make_game_window();
  ASSERT_NE(screen, nullptr);
  WidgetGallery::build(*screen);
  screen->step_frames(10);
  std::filesystem::path png =
      std::filesystem::path(KASDOR_BINARY_DIR) / "screenshots" / "widget_gallery.png";
  ASSERT_TRUE(screen->save_screenshot(png));

  SDL_Surface* loaded = IMG_Load(png.c_str());
  ASSERT_NE(loaded, nullptr);
  SDL_Surface* img = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->w, 1280);
  EXPECT_EQ(img->h, 720);
  const auto* px = static_cast<const Uint32*>(img->pixels);
  Uint32 background = px[0];
  std::set<Uint32> colours;
  long differing = 0;
  for (int y = 0; y < img->h; y += 2) {
    for (int x = 0; x < img->w; x += 2) {
      Uint32 p = px[y * (img->pitch / 4) + x];
      colours.insert(p);
      if (p != background)
        ++differing;
    }
  }
  SDL_FreeSurface(img);
  // Not blank: a good share of the picture is drawn, in many colours (text, boxes, icons).
  EXPECT_GT(differing, 1280L * 720 / 4 / 5);
  EXPECT_GT(colours.size(), 50u);
}

} // namespace
} // namespace kasdor
