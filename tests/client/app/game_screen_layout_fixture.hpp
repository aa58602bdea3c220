#pragma once

// The game screen as the game assembles it (every default component of the player scene, on a
// real all-in-one host) at a size the test names, with the windows a player opens and the
// checks a layout must pass: the centre of every visible, enabled button reaches that button,
// unless a window opened after the button's own piece covers it; no HUD text lies under another
// HUD piece drawn after it; and no world HUD piece is drawn over a window the player opened.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "client/player/player_scene.hpp"
#include "client/ui/hud/player_hud_component.hpp"
#include "client/ui/hud/status_screen.hpp"
#include "client/ui/items/item_panels_component.hpp"
#include "client/ui/market/market_window.hpp"
#include "client/ui/market/market_window_component.hpp"
#include "client/ui/panels/hud_controls_component.hpp"
#include "client/ui/panels/minimap.hpp"
#include "client/ui/panels/player_info_panel.hpp"
#include "client/ui/panels/quest_log_panel.hpp"
#include "client/ui/settings/settings_panel.hpp"
#include "client/ui/settings/settings_panel_component.hpp"
#include "client/ui/social/chat_window_panel.hpp"
#include "client/ui/social/guild_panel.hpp"
#include "client/ui/social/party_panel.hpp"
#include "client/ui/social/social_panels_component.hpp"
#include "client/ui/trade/trade_panel.hpp"
#include "client/ui/trade/trade_panel_component.hpp"
#include "engine/button.hpp"
#include "engine/image_box.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/rich_text.hpp"
#include "engine/screen.hpp"
#include "engine/slider.hpp"
#include "engine/tab_container.hpp"
#include "engine/text_field.hpp"
#include "engine/visual.hpp"
#include "platform/data_dir.hpp"
#include "tests/support/character_in_world.hpp"

namespace kasdor::testing {

inline bool within(const Node& ancestor, const Node& n) {
  return &ancestor == &n || ancestor.is_ancestor_of(n);
}

// The rectangle the text of a label covers on the canvas.
inline Rect2 text_rect(Label& l) {
  Rect2 box = l.global_rect();
  Vector2 t = l.text_size();
  t.x = std::min(t.x, box.w);
  t.y = std::min(t.y, box.h);
  float x = box.x;
  if (l.h_align() == HAlign::CENTER)
    x += (box.w - t.x) / 2;
  else if (l.h_align() == HAlign::RIGHT)
    x += box.w - t.x;
  float y = box.y;
  if (l.v_align() == VAlign::CENTER)
    y += (box.h - t.y) / 2;
  else if (l.v_align() == VAlign::BOTTOM)
    y += box.h - t.y;
  return {x, y, t.x, t.y};
}

// Where a control draws: the text of a label, the whole box of anything else.
inline Rect2 drawn_rect(Control& c) {
  auto* l = dynamic_cast<Label*>(&c);
  return l ? text_rect(*l) : c.global_rect();
}

// A control that draws something of its own (containers and full-screen holders do not).
inline bool draws(Control& c) {
  if (auto* l = dynamic_cast<Label*>(&c))
    return !l->text().empty();
  return dynamic_cast<Button*>(&c) || dynamic_cast<Panel*>(&c) || dynamic_cast<ProgressBar*>(&c) ||
         dynamic_cast<Slider*>(&c) || dynamic_cast<TextField*>(&c) || dynamic_cast<ImageBox*>(&c) ||
         dynamic_cast<RichText*>(&c) || dynamic_cast<TabContainer*>(&c) ||
         dynamic_cast<Minimap*>(&c);
}

// Whether the centre of `c` is inside every clipping ancestor (a row scrolled out of its list
// is not visible).
inline bool unclipped(Control& c, Vector2 at) {
  for (Node* n = c.parent(); n; n = n->parent())
    if (auto* p = dynamic_cast<Control*>(n); p && p->clip_contents()) {
      if (!p->global_rect().contains(at))
        return false;
    }
  return true;
}

struct Pixels {
  const char* name;
  Vector2 size;
};

class GameScreenLayoutTest : public CharacterInWorld, public ::testing::WithParamInterface<Pixels> {
public:
  GameScreenLayoutTest()
      : CharacterInWorld(&ClientHostFixture::waiting_transport, {}, GetParam().size) {}

  void SetUp() override {
    CharacterInWorld::SetUp();
    // Default settings: no file of an earlier test in this process.
    DataDir::set_current(f.store.dir() / "client");
    ASSERT_TRUE(enter("Lumo"));
    ASSERT_TRUE(f.until([&] { return social() && social()->chat_panel(); }));
    f.frames(10);
    // Everything a new player's HUD shows at once: a tracked quest and a notice.
    player()->_apply_quest_events(
        Array{Dictionary{{"quest_id", "slay_slimes"},
                         {"quest_name", "Slay Slimes"},
                         {"progress", Array{0}},
                         {"objectives", Array{Dictionary{{"required_count", 100}}}}}});
    shots = std::filesystem::path(KASDOR_BINARY_DIR) / "screenshots";
    std::error_code ec;
    std::filesystem::create_directories(shots, ec);
  }
  void TearDown() override { DataDir::set_current({}); }

  Screen& screen() { return *world.screen; }
  NetworkClient& link() { return *world.session->client; }
  template <typename T> T* part() const { return player()->find_component<T>(); }
  SocialPanelsComponent* social() const {
    return player() ? part<SocialPanelsComponent>() : nullptr;
  }
  PlayerHudComponent& hud() const { return *part<PlayerHudComponent>(); }

  static Vector2 centre_of(const Control& c) {
    Rect2 r = c.global_rect();
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  // A click at the centre of a control, as the player makes it.
  void click(Control& c) {
    screen().click(centre_of(c));
    f.frames(2);
  }
  // Back to nothing opened: every panel closed, the chat folded, the party window unfolded and
  // gone with the party, no question waiting.
  void close_everything() {
    player()->close_all_ui_panels();
    if (ChatWindowPanel* c = social()->chat_panel())
      c->fold();
    social()->party_panel()->unfold();
    social()->guild_panel()->popup().hide();
    social()->party_panel()->popup().hide();
    part<TradePanelComponent>()->panel()->popup().hide();
    link().party_update_received.emit(Dictionary{{"party_id", -1}});
    f.frames(3);
  }

  // The windows a layout opens, each returning what it showed.
  using Shown = std::vector<Control*>;
  using Opener = std::function<Shown(GameScreenLayoutTest&)>;
  struct Window {
    const char* name;
    Opener open;
  };
  static Window chat() {
    return {"chat", [](GameScreenLayoutTest& t) -> Shown {
              ChatWindowPanel* c = t.social()->chat_panel();
              t.click(c->icon());
              return {&c->panel()};
            }};
  }
  static Window settings() {
    return {
        "settings", [](GameScreenLayoutTest& t) -> Shown {
          t.click(*t.hud().hud().gear_button);
          // The gear is drawn over its open panel: a piece of the window it opened.
          return {t.part<SettingsPanelComponent>()->panel()->panel(), t.hud().hud().gear_button};
        }};
  }
  static Window quest_log() {
    return {"quest-log", [](GameScreenLayoutTest& t) -> Shown {
              t.click(*t.hud().hud().missions_button);
              return {t.part<HudControlsComponent>()->quest_log_panel()->panel(),
                      t.hud().hud().missions_button};
            }};
  }
  static Window status() {
    return {"status", [](GameScreenLayoutTest& t) -> Shown {
              t.click(*t.hud().hud().status_button);
              return {&t.hud().status_screen()->panel()};
            }};
  }
  static Window trade() {
    return {"trade", [](GameScreenLayoutTest& t) -> Shown {
              t.link().trade_state_received.emit(Dictionary{{"session_id", 7},
                                                            {"other_name", "Bram"},
                                                            {"items_mine", Array{}},
                                                            {"items_theirs", Array{}},
                                                            {"gold_mine", 0},
                                                            {"gold_theirs", 25}});
              t.f.frames(2);
              return {&t.part<TradePanelComponent>()->panel()->window()};
            }};
  }
  static Window market() {
    return {"market", [](GameScreenLayoutTest& t) -> Shown {
              t.hud().open_market(1);
              t.f.frames(2);
              return {t.part<MarketWindowComponent>()->window()};
            }};
  }
  static Window player_info() {
    return {"player-info", [](GameScreenLayoutTest& t) -> Shown {
              PlayerInfoTarget target;
              target.entity_id = 9001;
              target.character_name = "Bram";
              target.level = 4;
              PlayerInfoPanel* info = t.part<HudControlsComponent>()->player_info_panel();
              info->open(target);
              t.f.frames(2);
              return {info->popup()};
            }};
  }
  static Window party() {
    return {
        "party", [](GameScreenLayoutTest& t) -> Shown {
          const std::int64_t own = t.world.session->player_entity_id;
          t.link().party_update_received.emit(Dictionary{
              {"party_id", 3},
              {"leader_entity_id", own},
              {"is_active", true},
              {"members", Array{Dictionary{{"entity_id", own}, {"name", "Lumo"}, {"level", 1}},
                                Dictionary{{"entity_id", 9001}, {"name", "Bram"}, {"level", 4}}}}});
          t.f.frames(2);
          return {&t.social()->party_panel()->window()};
        }};
  }

  static Window guild_invitation() {
    return {"guild-invitation", [](GameScreenLayoutTest& t) -> Shown {
              t.link().guild_invitation_received.emit(Dictionary{{"inviter_name", "Bram"},
                                                                 {"guild_name", "Night Owls"},
                                                                 {"guild_abbreviation", "NO"}});
              t.f.frames(2);
              return {&t.social()->guild_panel()->popup()};
            }};
  }
  static Window trade_request() {
    return {"trade-request", [](GameScreenLayoutTest& t) -> Shown {
              t.link().trade_request_received.emit(
                  Dictionary{{"session_id", 11}, {"from_name", "Bram"}});
              t.f.frames(2);
              return {&t.part<TradePanelComponent>()->panel()->popup()};
            }};
  }
  static Window party_invitation() {
    return {"party-invitation", [](GameScreenLayoutTest& t) -> Shown {
              t.link().party_invitation_received.emit(Dictionary{{"from_name", "Bram"}});
              t.f.frames(2);
              return {&t.social()->party_panel()->popup()};
            }};
  }
  static Window backpack() {
    return {"backpack", [](GameScreenLayoutTest& t) -> Shown {
              auto* bag = dynamic_cast<Button*>(
                  t.player()->canvas_layer->find_child("InventoryButton", true));
              if (!bag)
                return {};
              t.click(*bag);
              auto* items = t.part<ItemPanelsComponent>();
              return {items->inventory_panel(), items->equipment_panel()};
            }};
  }
  static Window party_folded() {
    return {"party-folded", [](GameScreenLayoutTest& t) -> Shown {
              party().open(t);
              t.click(t.social()->party_panel()->fold_button());
              return {}; // the folded button is part of the world HUD
            }};
  }
  static Window notice() {
    return {"notice", [](GameScreenLayoutTest& t) -> Shown {
              t.player()->_show_level_notification("You advanced to level 2!");
              t.f.frames(20);
              return {};
            }};
  }

  // The window (index into `opened`) a node belongs to; -1 for the world HUD.
  static int window_of(const std::vector<Control*>& opened, const Node& n) {
    for (int i = static_cast<int>(opened.size()) - 1; i >= 0; --i)
      if (opened[static_cast<std::size_t>(i)] && within(*opened[static_cast<std::size_t>(i)], n))
        return i;
    return -1;
  }

  // Every control of the game screen in drawing order, back to front, with its layer number.
  std::vector<Control*> controls_back_to_front() {
    std::vector<std::pair<int, Control*>> out;
    std::vector<Node*> nodes = screen().all_nodes();
    for (Node* n : nodes) {
      auto* c = dynamic_cast<Control*>(n);
      if (!c || !c->is_visible_in_tree() || !c->layer())
        continue;
      out.emplace_back(c->layer()->number(), c);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Control*> list;
    for (auto& [n, c] : out)
      list.push_back(c);
    return list;
  }

  std::string describe(const Node* n) const { return n ? n->path() : std::string("nothing"); }

  // The three rules over what the screen shows now; `opened` in the order the player opened.
  void check(const std::string& layout, const std::vector<Control*>& opened) {
    SCOPED_TRACE(layout);
    f.frames(2);
    std::vector<Control*> order = controls_back_to_front();
    auto drawn_after = [&](Control& a, Control& b) {
      auto ia = std::find(order.begin(), order.end(), &a);
      auto ib = std::find(order.begin(), order.end(), &b);
      return ib > ia;
    };
    const Vector2 canvas = screen().canvas_size();

    for (Control* c : order) {
      auto* b = dynamic_cast<Button*>(c);
      if (!b || b->disabled() || b->mouse_filter() == Control::MouseFilter::IGNORE)
        continue;
      const Vector2 centre = centre_of(*b);
      if (centre.x < 0 || centre.y < 0 || centre.x >= canvas.x || centre.y >= canvas.y ||
          !unclipped(*b, centre))
        continue;
      Control* hit = screen().control_at(centre);
      if (hit && within(*b, *hit))
        continue;
      // Only a window opened after the button's own piece may take its place.
      bool covered_by_later = hit && window_of(opened, *hit) > window_of(opened, *b);
      EXPECT_TRUE(covered_by_later) << "the centre of " << describe(b) << " (\"" << b->text()
                                    << "\") reaches " << describe(hit);
    }

    const char* texts[] = {"HpCaption",
                           "MpCaption",
                           "XpCaption",
                           "HpResumo",
                           "MPResumo",
                           "XPResumo",
                           "LevelLabel",
                           "VocationLabel",
                           "TrainingHudLabel",
                           "PingLabel",
                           "FpsLabel",
                           "QuestTrackerLabel",
                           "LevelUpNotificationLabel",
                           "GoldLabelCaption",
                           "GoldLabel",
                           "XPLabelCaption",
                           "XPLabel"};
    for (const char* name : texts) {
      auto* l = dynamic_cast<Label*>(player()->canvas_layer->find_child(name, true));
      if (!l || !l->is_visible_in_tree() || l->text().empty() || l->modulate().a <= 0 ||
          l->self_modulate().a <= 0)
        continue;
      if (window_of(opened, *l) >= 0)
        continue;
      Rect2 t = text_rect(*l);
      // Under a window a HUD line lies whole or not at all: never cut at the window's edge.
      const Rect2 reach{t.x - 1, t.y - 1, t.w + 2, t.h + 2};
      for (Control* w : opened) {
        if (!w || !w->is_visible_in_tree())
          continue;
        const Rect2 f = w->global_rect();
        EXPECT_TRUE(!reach.intersects(f) || f.encloses(reach))
            << "the text \"" << l->text() << "\" of " << name << " shows cut at the edge of "
            << describe(w);
      }
      for (Control* c : order) {
        if (within(*c, *l) || within(*l, *c) || !draws(*c) || !drawn_after(*l, *c))
          continue;
        // A window the player opened covers the world HUD.
        if (window_of(opened, *c) >= 0)
          continue;
        EXPECT_FALSE(t.intersects(drawn_rect(*c)))
            << "the text \"" << l->text() << "\" of " << name << " lies under " << describe(c);
      }
    }

    for (Control* w : opened) {
      if (!w || !w->is_visible_in_tree())
        continue;
      for (Control* c : order) {
        if (window_of(opened, *c) >= 0 || !draws(*c) || !drawn_after(*w, *c))
          continue;
        EXPECT_FALSE(w->global_rect().intersects(drawn_rect(*c)))
            << describe(c) << " of the world HUD is drawn over the window " << describe(w);
      }
    }
  }

  // `then` runs after the checks and the screenshot, before everything is closed again.
  void walk(const std::string& layout, const std::vector<Window>& windows,
            const std::function<void()>& then = {}) {
    std::vector<Control*> opened;
    std::string name = layout;
    for (const Window& w : windows) {
      for (Control* shown : w.open(*this)) {
        ASSERT_NE(shown, nullptr) << w.name;
        EXPECT_TRUE(shown->is_visible_in_tree()) << layout << ": " << w.name << " did not open";
        opened.push_back(shown);
      }
    }
    check(layout, opened);
    if (GetParam().size.x >= 1280) {
      EXPECT_TRUE(screen().save_screenshot(shots / ("game_screen_" + layout + ".png")));
    }
    if (then)
      then();
    // Back to nothing opened for the next layout.
    close_everything();
  }

  std::filesystem::path shots;
};

} // namespace kasdor::testing
