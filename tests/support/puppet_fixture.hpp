#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/label.hpp"
#include "engine/sprite_frames.hpp"
#include "platform/rng.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {

// A headless screen showing a floor scene, the shipped sheets, and a scripted Rng so floating
// numbers land where a test expects (every draw is the low end of its range).
class PuppetTest : public ScreenTest {
protected:
  void SetUp() override {
    ScreenTest::SetUp();
    SpriteFrames::set_assets_dir(std::string(KASDOR_SOURCE_DIR) + "/assets");
    auto f = std::make_shared<Visual>("Floor");
    floor = f.get();
    screen->change_scene(f);
    screen->step();
    auto rng = std::make_unique<ScriptedRngSource>(ScriptedRngSource::WhenEmpty::LOW);
    scripted = rng.get();
    Rng::install(std::move(rng));
  }
  void TearDown() override {
    Rng::reset_to_os_seed();
    ScreenTest::TearDown();
  }

  template <typename T> T& place(const Dictionary& payload) {
    auto p = std::make_shared<T>();
    p->setup(payload);
    floor->add_child(p);
    return *p;
  }
  void run(double seconds) {
    int frames = static_cast<int>(seconds * 60 + 0.5);
    screen->step_frames(frames);
  }
  // The floating texts now in the floor scene, by text.
  std::vector<Label*> floating(const std::string& text) {
    std::vector<Label*> out;
    for (const auto& c : floor->children()) {
      auto* l = dynamic_cast<Label*>(c.get());
      if (l && l->visible() && l->text() == text)
        out.push_back(l);
    }
    return out;
  }

  Visual* floor = nullptr;
  ScriptedRngSource* scripted = nullptr;
};

} // namespace kasdor
