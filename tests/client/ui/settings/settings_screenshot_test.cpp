// The settings panel's tabs as a player sees them, saved for a reviewer in the build folder:
// screenshots/settings_*.png.

#include <gtest/gtest.h>

#include "client/managers/stats_manager.hpp"
#include "client/ui/settings/config_tab.hpp"
#include "client/ui/settings/friends_tab.hpp"
#include "client/ui/settings/guild_tab.hpp"
#include "client/ui/settings/hunt_helper_tab.hpp"
#include "client/ui/settings/rankings_tab.hpp"
#include "client/ui/settings/shop_tab.hpp"
#include "engine/label.hpp"
#include "shared/systems/guild_system.hpp"
#include "tests/client/ui/settings/settings_panel_fixture.hpp"

namespace kasdor {
namespace {

// Adds picture taking to the panel fixture. SetUp replaces the inherited one without calling it,
// so the larger screen is the only preparation before start(). The tests then feed the panel
// through client signals or direct values and call save() for each picture.
class SettingsScreenshot : public testing::SettingsPanelTest {
protected:
  void SetUp() override { make_screen(1280, 720); }

  std::filesystem::path shot(const char* name) const {
    return std::filesystem::path(KASDOR_BINARY_DIR) / "screenshots" / name;
  }
  // Needs a panel made by start(). The ASSERT leaves just this helper when a picture cannot be
  // written: the test is marked failed but goes on to its next picture, and the text check is
  // skipped for this one.
  void save(const char* tab, const char* file) {
    // The gear where the panel does not cover it.
    gear->set_position({0, 168});
    open();
    open_tab(tab);
    // The step comes after the tab switch, so the picture and the text check see the newly shown
    // tab after a frame has run on it.
    screen->step();
    ASSERT_TRUE(screen->save_screenshot(shot(file)));
    check_text_fits(*panel_node->tabs()->tab_control(panel_node->tabs()->current_tab()));
  }
  // No label of the shown tab spills past the panel's right edge unless it clips.
  void check_text_fits(Node& n) {
    // Goes through the tab's whole subtree and measures each label against the frame's right edge.
    Rect2 frame = panel_node->panel()->global_rect();
    if (auto* l = dynamic_cast<Label*>(&n); l && l->is_visible_in_tree() && !l->clip_contents()) {
      Rect2 r = l->global_rect();
      // Labels not fully within the frame's height, such as rows scrolled out of view, are left
      // out.
      if (r.y + r.h <= frame.y + frame.h && r.y >= frame.y) {
        // The text's own width is used because text can be wider than the label that holds it.
        // Half a pixel of excess is tolerated.
        EXPECT_LE(r.x + l->text_size().x, frame.x + frame.w + 0.5f) << l->text();
      }
    }
    for (const auto& c : n.children())
      check_text_fits(*c);
  }
};

Dictionary member(const char* name, std::int64_t rank, std::int64_t voc, bool online) {
  return Dictionary{
      {"name", name}, {"rank", rank}, {"level", 12}, {"vocation", voc}, {"online", online}};
}

TEST_F(SettingsScreenshot, ConfigHotkeysAndOutfit) {
  touchpad->hold_ms = 180;
  // Each row pairs a slot's name with its key code; the 0 in the third row shows a filled slot
  // without a key.
  bar->rows[0] = {"Fire Storm", 1073741882};
  bar->rows[1] = {"Small Health Potion", 50};
  bar->rows[2] = {"autoloot", 0};
  auto stats = std::make_shared<StatsManager>();
  stats->entity.vocation = 2;
  stats->entity.outfit = -1;
  scene->add_child(stats);
  start();
  // Handed over before the first save(), because opening the panel is when the outfit tab reads
  // the vocation and look.
  panel_node->collaborators.stats_manager = stats;
  save("Config", "settings_config.png");
  // Closes the panel that the previous picture left open, so the next save() opens it again.
  panel_node->toggle();
  save("Hotkeys", "settings_hotkeys.png");
  save("Outfit", "settings_outfit.png");
}

TEST_F(SettingsScreenshot, RankingsFriendsAndGuild) {
  start();
  Array players;
  const char* names[] = {"Aria", "Bren", "Cato", "Dax", "Elle", "Fynn", "Gus", "Hana"};
  // Levels fall from 40 to 19 in steps of 3 while kills rise from 0 to 7, so the picture shows
  // which of the two the list is sorted by.
  for (int i = 0; i < 8; ++i)
    players.push_back(Dictionary{{"name", names[i]}, {"level", 40 - i * 3}, {"kills", i}});
  client->ranking_result_received.emit(Dictionary{{"players", players}});
  save("Rankings", "settings_rankings.png");

  client->friend_list_update_received.emit(
      Dictionary{{"friends", Array{Dictionary{{"name", "Bob"}, {"online", true}},
                                   Dictionary{{"name", "alice"}, {"online", false}},
                                   Dictionary{{"name", "Carol"}, {"online", true}}}}});
  // The refusal must follow the list, because a new friend list clears the message and it would be
  // missing from the picture.
  client->friend_error_received.emit(Dictionary{{"ok", false}, {"reason", "already_friends"}});
  save("Friends", "settings_friends.png");

  // The text and the refusal are put straight into the tab, so the creation view is pictured with
  // both filled without any request.
  panel_node->guild_tab().name_input->set_text("The Warriors");
  panel_node->guild_tab().create_status->set_text("insufficient_kasdor_coins");
  save("Guild", "settings_guild_create.png");

  // A state with in_guild set turns the tab from the creation view to the member view. The own
  // rank is leader, which brings out the most controls.
  client->guild_update_received.emit(
      Dictionary{{"in_guild", true},
                 {"name", "The Warriors"},
                 {"abbreviation", "TWR"},
                 {"leader_name", "Aria"},
                 {"member_count", 3},
                 {"max_members", 50},
                 {"guild_rank", GuildSystem::LEADER},
                 {"members", Array{member("Aria", GuildSystem::LEADER, 0, true),
                                   member("Bren", GuildSystem::VICE_LEADER, 2, false),
                                   member("Cato", GuildSystem::MEMBER, 3, true)}}});
  save("Guild", "settings_guild_members.png");
}

TEST_F(SettingsScreenshot, ShopHuntHelperAndLowButtonOpacity) {
  start();
  client->shop_purchase_result_received.emit(Dictionary{{"ok", true}, {"kasdor_coins", 600}});
  save("Shop", "settings_shop.png");

  // The party arrives before the helper's state, whose heal_friend target, Bren, is one of its
  // members.
  client->party_update_received.emit(
      Dictionary{{"members", Array{Dictionary{{"name", "Aria"}}, Dictionary{{"name", "Bren"}}}}});
  // The time left is 29 days plus 10 seconds, 2505610 in all, so it is not a whole number of days.
  client->hunt_helper_update_received.emit(Dictionary{
      {"is_active", true},
      {"seconds_left", 29 * 86400 + 10},
      {"config", Dictionary{{"heal", Dictionary{{"enabled", true}, {"hp_percent", 40}}},
                            {"mana_potion", Dictionary{{"enabled", true}, {"mana_percent", 25}}},
                            {"heal_friend", Dictionary{{"enabled", true}, {"target_name", "Bren"}}},
                            {"auto_loot", Dictionary{{"enabled", true},
                                                     {"item_names", Array{"Slime Jelly"}}}}}}});
  save("Hunt Helper", "settings_hunt_helper.png");

  open_tab("Config");
  // Done last because the setting dims all buttons, and the shop and helper pictures are meant to
  // show them at full strength.
  panel_node->config_tab().button_opacity.control.slider->set_value(20);
  save("Config", "settings_opacity_20.png");
}

} // namespace
} // namespace kasdor
