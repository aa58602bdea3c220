#pragma once

// The game screen at 1280 by 720 on the overworld with the player scene, its HUD and the trade
// and market components, for the screenshots of those panels. Saved under the build folder's
// screenshots/.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "client/player/player_scene.hpp"
#include "client/scenes/floor_scene.hpp"
#include "client/ui/hud/hud_bars_component.hpp"
#include "client/ui/hud/player_hud_component.hpp"
#include "client/ui/market/market_window_component.hpp"
#include "client/ui/trade/trade_panel_component.hpp"
#include "engine/label.hpp"
#include "engine/screen.hpp"
#include "engine/sprite_frames.hpp"
#include "platform/rng.hpp"
#include "shared/data/floor_scene_loader.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/systems/movement_system.hpp"
#include "tests/support/screenshot_stage.hpp"

namespace kasdor {

class PanelScreenshot : public ScreenshotStageTest {
protected:
  void SetUp() override {
    ScreenshotStageTest::SetUp();
    session->own_character->local_spawn_stats =
        Dictionary{{"level", 8}, {"hp", 100.0}, {"max_hp", 100.0}};
    session->own_character->set_bank_gold(1500);

    trade = std::make_shared<TradePanelComponent>();
    market = std::make_shared<MarketWindowComponent>();
    hud = std::make_shared<PlayerHudComponent>(PlayerHudComponent::Options{session.get()});
    place_scene({hud, std::make_shared<HudBarsComponent>(), trade, market});
    screen->step_frames(2);
  }
  // Every label under `root` that shows text keeps it inside `box` (canvas units).
  void expect_texts_inside(Node& root, Rect2 box) {
    for (const auto& c : root.children()) {
      if (auto* v = dynamic_cast<Visual*>(c.get()); v && !v->visible())
        continue;
      if (auto* l = dynamic_cast<Label*>(c.get()); l && !l->text().empty()) {
        Rect2 r = l->global_rect();
        EXPECT_LE(r.x + l->text_size().x, box.x + box.w + 0.5f) << l->path() << " " << l->text();
        EXPECT_LE(r.y + l->text_size().y, box.y + box.h + 0.5f) << l->path() << " " << l->text();
      }
      expect_texts_inside(*c, box);
    }
  }

  std::shared_ptr<PlayerHudComponent> hud;
  std::shared_ptr<TradePanelComponent> trade;
  std::shared_ptr<MarketWindowComponent> market;
};

} // namespace kasdor
