// Every world object a player can click, on the game screen as the game assembles it and on the
// shipped floors of a real all-in-one host: each NPC, the training portal's entrance and its
// exit, a ground bag, a monster and another player. The character stands beside each object
// (the server moves it there, as an NPC's travel does), a left click lands on the centre of
// what is drawn for the object, and what must follow is counted from what leaves the client:
// the object's request, or the window it opens, and never a walk onto the object's tile.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/entities/remote_ground_item.hpp"
#include "client/entities/remote_monster.hpp"
#include "client/entities/remote_npc.hpp"
#include "client/entities/remote_player.hpp"
#include "client/entities/target_registry.hpp"
#include "client/player/combat_state_machine.hpp"
#include "client/scenes/training_portal_area.hpp"
#include "client/ui/items/depot_panel.hpp"
#include "client/ui/items/item_panels_component.hpp"
#include "client/ui/items/merchant_panel.hpp"
#include "client/ui/npc/bank_panel.hpp"
#include "client/ui/npc/dialogue_panel.hpp"
#include "client/ui/npc/npc_panels.hpp"
#include "client/ui/npc/quest_panel.hpp"
#include "client/ui/npc/training_panel.hpp"
#include "client/ui/npc/vocation_panel.hpp"
#include "client/ui/panels/hud_controls_component.hpp"
#include "client/ui/panels/player_info_panel.hpp"
#include "engine/sprite.hpp"
#include "platform/data_dir.hpp"
#include "server/entities/player_session.hpp"
#include "server/managers/presence_manager.hpp"
#include "server/world/client_connection.hpp"
#include "shared/data/training_data.hpp"
#include "shared/systems/movement_system.hpp"
#include "tests/support/character_in_world.hpp"
#include "tests/support/sent_requests.hpp"

namespace kasdor {
namespace {

using testing::SentRequests;

constexpr Vector2 TOWN_CENTRE{16, 16};

// Made before the game client, whose links record into it.
struct SentLog {
  SentRequests sent;
};

class WorldClicksHostTest : protected SentLog, public testing::CharacterInWorld {
protected:
  WorldClicksHostTest() : CharacterInWorld(sent.factory(), {}, {1280, 720}) {}

  void SetUp() override {
    CharacterInWorld::SetUp();
    DataDir::set_current(f.store.dir() / "client");
    // Bought training time: the entrance lets the character in.
    ASSERT_TRUE(enter("Lumo", [](PlayerEntity& p) { p.training_seconds = 3600; }));
    ASSERT_TRUE(until([&] { return player()->combat_state_machine->is_active(); }));
    f.frames(30);
  }
  void TearDown() override { DataDir::set_current({}); }

  bool until(const std::function<bool()>& done) { return f.until(done); }

  Screen& screen() const { return *world.screen; }
  World& server() const { return *f.host.world(); }

  // The server moves the character onto `at` of its floor, as an NPC's travel does, and the
  // client shows it there.
  ::testing::AssertionResult stand_at(Vector2 at) {
    auto connection = server().find_player_connection_by_name("Lumo");
    if (!connection)
      return ::testing::AssertionFailure() << "Lumo is not in the world";
    const Vector2 tile = MovementSystem::snap_to_tile_center(at);
    PresenceManager::move_player_to_floor(server(), *connection, connection->session->map_id, tile);
    if (!until([&] { return player()->position() == tile; }))
      return ::testing::AssertionFailure()
             << "the client did not follow to " << tile.x << ", " << tile.y;
    f.frames(10);
    return ::testing::AssertionSuccess();
  }

  // The canvas point at the centre of what is drawn for a world object: of the pixels its
  // image paints (the screen drawn with and without it, compared), or of a portal's area,
  // which the floor's tiles draw.
  Vector2 drawn_centre(Visual& object) {
    if (auto* portal = dynamic_cast<TrainingPortalArea*>(&object)) {
      if (portal->shapes().empty())
        return screen().world_to_canvas(portal->global_position());
      const Rect2 r = FloorArea::local_rect(portal->shapes().front());
      const Vector2 o = portal->global_position() + Vector2{r.x, r.y};
      return screen().world_to_canvas(o + Vector2{r.w, r.h} * 0.5f);
    }
    Visual* image = &object;
    for (const auto& child : object.children())
      if (auto* sprite = dynamic_cast<Sprite*>(child.get()); sprite && sprite->visible()) {
        image = sprite;
        break;
      }
    const float k = screen().pixel_size().x / screen().canvas_size().x;
    const Vector2 at = screen().world_to_canvas(object.global_position()) * k;
    const int reach = static_cast<int>(64 * k);
    const int x0 = std::max(0, static_cast<int>(at.x) - reach);
    const int y0 = std::max(0, static_cast<int>(at.y) - reach);
    const int x1 =
        std::min(static_cast<int>(screen().pixel_size().x), static_cast<int>(at.x) + reach);
    const int y1 =
        std::min(static_cast<int>(screen().pixel_size().y), static_cast<int>(at.y) + reach);
    std::vector<Color> with;
    screen().draw();
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        with.push_back(screen().pixel_at(x, y));
    image->hide();
    screen().draw();
    image->show();
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    std::size_t i = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++i) {
        const Color a = with[i], b = screen().pixel_at(x, y);
        if (a.r == b.r && a.g == b.g && a.b == b.b)
          continue;
        left = std::min(left, static_cast<float>(x));
        right = std::max(right, static_cast<float>(x + 1));
        top = std::min(top, static_cast<float>(y));
        bottom = std::max(bottom, static_cast<float>(y + 1));
      }
    if (right < left)
      return at * (1 / k); // nothing painted: its position
    return Vector2{(left + right) / 2, (top + bottom) / 2} * (1 / k);
  }

  void click(Visual& object) {
    const Vector2 at = drawn_centre(object);
    ASSERT_GE(at.x, 0);
    ASSERT_GE(at.y, 0);
    ASSERT_LT(at.x, screen().canvas_size().x);
    ASSERT_LT(at.y, screen().canvas_size().y);
    sent.clear();
    screen().click(at);
  }

  template <typename T> T* puppet_where(const std::function<bool(T&)>& match) {
    T* found = nullptr;
    until([&] { return (found = puppet<T>(match)) != nullptr; });
    return found;
  }
  template <typename T> T* on_floor() const {
    for (Node* n : screen().all_nodes())
      if (auto* t = dynamic_cast<T*>(n); t && !t->is_queued_for_deletion())
        return t;
    return nullptr;
  }
  TrainingPortalArea* portal(bool entrance) const {
    for (Node* n : screen().nodes_in_group("training_portals"))
      if (auto* p = dynamic_cast<TrainingPortalArea*>(n); p && p->is_entrance() == entrance)
        return p;
    return nullptr;
  }
  // Stands beside a portal and clicks it: its request leaves with its own entrance flag, and no
  // walk onto its tile.
  void use(TrainingPortalArea& portal) {
    ASSERT_TRUE(stand_at(portal.global_position() + Vector2{-32, 48}));
    click(portal);
    ASSERT_TRUE(sent_one("training_portal_request"));
    EXPECT_EQ(sent.of_type("training_portal_request").front().payload.get("is_entrance"),
              Variant(portal.is_entrance()));
    EXPECT_EQ(sent.count("move_request"), 0u) << "the click walked onto the portal instead";
  }
  bool sent_one(const std::string& type) {
    return until([&] { return sent.count(type) >= 1; });
  }

public:
  NpcPanels& npc_panels() const {
    return *player()->find_component<NpcPanelsComponent>()->panels();
  }
  ItemPanelsComponent& items() const { return *player()->find_component<ItemPanelsComponent>(); }
};

// What a click on one NPC of the town must bring: a request with its action, or a panel, or
// (the travel guide) nothing but the others closed.
struct NpcRow {
  const char* npc_name;
  const char* request;                    // the request type that leaves, or null
  const char* action;                     // its "action", or null
  Visual* (*panel)(WorldClicksHostTest&); // the window that shows, or null
};

TEST_F(WorldClicksHostTest, EachNpcAnswersAClickOnItsDrawnCentre) {
  using T = WorldClicksHostTest;
  const NpcRow rows[] = {
      {"Old Sage", "npc_interact_request", "dialogue",
       [](T& t) -> Visual* { return t.npc_panels().dialogue_panel(); }},
      {"Captain Rurik", "npc_interact_request", "quest",
       [](T& t) -> Visual* { return t.npc_panels().quest_panel(); }},
      {"Mira", "npc_interact_request", "shop",
       [](T& t) -> Visual* { return t.items().merchant_panel(); }},
      {"Osric", nullptr, nullptr, [](T& t) -> Visual* { return t.npc_panels().bank_panel(); }},
      {"Hilda", "depot_open", nullptr, [](T& t) -> Visual* { return t.items().depot_panel(); }},
      {"Master Aldren", nullptr, nullptr,
       [](T& t) -> Visual* { return t.npc_panels().vocation_panel(); }},
      {"Bruno", nullptr, nullptr, [](T& t) -> Visual* { return t.npc_panels().training_panel(); }},
      {"Tobin", nullptr, nullptr, nullptr},
  };
  for (const NpcRow& row : rows) {
    SCOPED_TRACE(row.npc_name);
    const std::string name = row.npc_name;
    // Every NPC of the town is in sight of its centre.
    ASSERT_TRUE(stand_at(TOWN_CENTRE));
    RemoteNpc* npc =
        puppet_where<RemoteNpc>([&](RemoteNpc& n) { return n.name_label().text() == name; });
    ASSERT_NE(npc, nullptr) << "no puppet of that NPC in sight";
    // One tile to its left and one below, so that it shows clear of the HUD.
    ASSERT_TRUE(stand_at(npc->global_position() + Vector2{-32, 32}));
    player()->close_all_ui_panels();
    f.frames(2);
    click(*npc);
    f.frames(10);
    if (row.request) {
      ASSERT_TRUE(sent_one(row.request));
      if (row.action) {
        EXPECT_EQ(sent.of_type(row.request).front().payload.get("action"), Variant(row.action));
      }
    }
    if (row.panel) {
      Visual* panel = row.panel(*this);
      ASSERT_NE(panel, nullptr);
      EXPECT_TRUE(panel->is_visible_in_tree()) << "its window did not open";
    }
    EXPECT_EQ(sent.count("move_request"), 0u) << "the click walked instead";
    player()->close_all_ui_panels();
  }
}

TEST_F(WorldClicksHostTest, AClickOnABagWalksThereAndPicksItUp) {
  const Vector2 at = player()->position() + Vector2{64, 0};
  const std::int64_t bag_id =
      server().add_ground_item(Array{Dictionary{{"name", "Dagger"}, {"quantity", 1}}}, 5, at);
  RemoteGroundItem* bag =
      puppet_where<RemoteGroundItem>([&](RemoteGroundItem& b) { return b.entity_id == bag_id; });
  ASSERT_NE(bag, nullptr) << "the bag did not show";
  f.frames(5);
  click(*bag);
  ASSERT_TRUE(sent_one("pickup_request"));
  EXPECT_EQ(sent.of_type("pickup_request").front().payload.get("drop_id"), Variant(bag_id));
}

TEST_F(WorldClicksHostTest, AClickOnAnotherPlayerOpensThePlayerPopup) {
  const Vector2 beside = player()->position() + Vector2{32, -32};
  const std::string token = f.hand_off_token("acc_Bram", "password-acc_Bram", "Bram");
  ASSERT_FALSE(token.empty());
  PersistenceService::save_player_location("Bram", World::DEFAULT_FLOOR_ID, beside);
  ASSERT_EQ(f.enter("Bram", token), std::optional<bool>(true));
  RemotePlayer* bram =
      puppet_where<RemotePlayer>([](RemotePlayer& p) { return p.character_name == "Bram"; });
  ASSERT_NE(bram, nullptr) << "the other player did not show";
  f.frames(10);
  click(*bram);
  f.frames(5);
  PlayerInfoPanel* info = player()->find_component<HudControlsComponent>()->player_info_panel();
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->is_shown());
  EXPECT_EQ(info->target_entity_id(), bram->entity_id);
  EXPECT_EQ(sent.count("move_request"), 0u) << "the click walked instead";
}

// The way into the training room and out of it, and a monster of the room on the way.
TEST_F(WorldClicksHostTest, ThePortalsLeadInAndOutAndAMonsterIsAttacked) {
  TrainingPortalArea* entrance = portal(true);
  ASSERT_NE(entrance, nullptr) << "the town has no training entrance";
  ASSERT_NO_FATAL_FAILURE(use(*entrance));
  ASSERT_TRUE(until([&] {
    return world.maps->current_map_id == TrainingData::FLOOR_ID && portal(false) &&
           player()->position() == TrainingData::ROOM_ENTRY_POSITION;
  })) << "the character did not arrive in the training room";
  f.frames(30);

  // A training dummy stands still: the character stands on the tile to its right.
  RemoteMonster* dummy = puppet_where<RemoteMonster>([](RemoteMonster&) { return true; });
  ASSERT_NE(dummy, nullptr) << "no monster in the room";
  ASSERT_TRUE(stand_at(dummy->global_position() + Vector2{32, 0}));
  click(*dummy);
  f.frames(2);
  EXPECT_EQ(TargetRegistry::current(), dummy) << "the monster is the target";
  ASSERT_TRUE(sent_one("attack_request"));
  EXPECT_EQ(sent.of_type("attack_request").front().payload.get("target_id"),
            Variant(dummy->entity_id));
  TargetRegistry::toggle_target(*dummy);
  player()->target_mob.reset();

  TrainingPortalArea* exit = portal(false);
  ASSERT_NE(exit, nullptr);
  ASSERT_NO_FATAL_FAILURE(use(*exit));
}

} // namespace
} // namespace kasdor
