// The Shop and Hunt Helper tabs of the settings panel.

#include <gtest/gtest.h>

#include "client/ui/settings/friends_tab.hpp"
#include "client/ui/settings/hunt_helper_tab.hpp"
#include "client/ui/settings/shop_tab.hpp"
#include "engine/label.hpp"
#include "tests/client/ui/settings/settings_panel_fixture.hpp"

namespace kasdor {
namespace {

using testing::SettingsPanelTest;

// Drives the two tabs through a panel built by the shared fixture. Server messages are played by
// emitting dictionaries on the client's signals, and the answers are read back as label texts,
// control values and the requests recorded on the scripted wire. Because start() empties that
// wire, the request counts measure what the test itself caused. The central rule is the split
// between the two directions: applying a received state must stay silent, while a player's change
// sends the whole helper configuration. Target merging and item search are tested without a panel,
// as plain functions.
std::vector<std::string> button_texts(Node& root) {
  std::vector<std::string> out;
  // Looks at direct children and skips those that are not buttons, so a label placed in the list
  // does not count as an offered item.
  for (const auto& c : root.children())
    if (auto* b = dynamic_cast<Button*>(c.get()))
      out.push_back(b->text());
  return out;
}

// Leaving config out gives an empty dictionary, the case in which each helper setting has to fall
// back to its default.
Dictionary state(bool active, std::int64_t seconds, Dictionary config = {}) {
  return Dictionary{{"is_active", active}, {"seconds_left", seconds}, {"config", config}};
}

// The 40 and 25 percent limits differ from the defaults of 50 and 30, so a test can tell a stored
// value from a fallback.
Dictionary stored_config() {
  return Dictionary{
      {"enabled", true},
      {"heal", Dictionary{{"enabled", true}, {"hp_percent", 40}}},
      {"health_potion", Dictionary{{"enabled", false}, {"hp_percent", 25}}},
      {"mana_potion", Dictionary{{"enabled", false}, {"mana_percent", 20}}},
      {"heal_friend", Dictionary{{"enabled", true}, {"target_name", "Bren"}, {"hp_percent", 60}}},
      {"auto_loot", Dictionary{{"enabled", true}, {"item_names", Array{"Slime Jelly"}}}},
  };
}

// --- Shop ---

TEST_F(SettingsPanelTest, ShopButtonsFollowThePackagesAndResultsColourTheLine) {
  SettingsPanel& p = start();
  ShopTab& s = p.shop_tab();
  ASSERT_EQ(s.package_buttons.size(), 4u);
  EXPECT_EQ(s.package_buttons[0]->text(), "100 Kasdor Coins -- R$ 10,00");
  EXPECT_EQ(s.package_buttons[3]->text(), "5000 Kasdor Coins -- R$ 450,00");
  // Old text is planted first, so the empty line after the press proves that starting a purchase
  // clears the previous result.
  s.status->set_text("old");
  s.package_buttons[1]->pressed.emit();
  EXPECT_EQ(s.status->text(), "");
  // Button order carries the meaning: the second button, index 1, must send the id of the second
  // package.
  EXPECT_EQ(sent_of("shop_purchase_request")[0].get("package_id").to_string(), "kc_500");
  client->shop_purchase_result_received.emit(Dictionary{{"ok", true}, {"kasdor_coins", 600}});
  EXPECT_EQ(s.status->text(), "Purchase confirmed! Kasdor Coins: 600");
  EXPECT_EQ(s.status->font_color(), ShopTab::GOLD);
  // A confirmation without a balance is still a success and reads the missing number as 0.
  client->shop_purchase_result_received.emit(Dictionary{{"ok", true}});
  EXPECT_EQ(s.status->text(), "Purchase confirmed! Kasdor Coins: 0");
  // The reason code is shown word for word, without translation.
  client->shop_purchase_result_received.emit(
      Dictionary{{"ok", false}, {"reason", "shop_disabled"}});
  EXPECT_EQ(s.status->text(), "shop_disabled");
  EXPECT_EQ(s.status->font_color(), ShopTab::RED);
  // With no reason given, the line falls back to a fixed text instead of staying blank.
  client->shop_purchase_result_received.emit(Dictionary{{"ok", false}});
  EXPECT_EQ(s.status->text(), "purchase_failed");
}

// --- Hunt Helper: state ---

struct ExpiryCase {
  // Goes into the trace, so a failure inside the loop says which row it belongs to.
  const char* name;
  bool active;
  std::int64_t seconds;
  const char* status;
  const char* expiry;
  bool buy_shown;
};

TEST_F(SettingsPanelTest, TheStateShowsStatusExpiryAndTheBuyButton) {
  // Days are whole and rounded down: 86399 / 86400 gives 0 and 86400 / 86400 gives 1. The lapsed
  // row still carries 86400 seconds, which shows that the active flag, not the time left, decides
  // whether an expiry is written.
  const ExpiryCase cases[] = {
      {"a second short of a day", true, 86399, "Status: ACTIVE", "Expires in: 0 days", false},
      {"one day", true, 86400, "Status: ACTIVE", "Expires in: 1 days", false},
      {"lapsed", false, 86400, "Status: EXPIRED", "", true},
  };
  SettingsPanel& p = start();
  HuntHelperTab& h = p.hunt_helper_tab();
  // Until a state or a list arrives the tab is blank, and the target list does not even hold
  // "(none)".
  EXPECT_EQ(h.status_line->text(), "");
  EXPECT_EQ(h.target_list->item_count(), 0);
  for (const ExpiryCase& k : cases) {
    SCOPED_TRACE(k.name);
    // All rows go to the same panel in turn, so the lapsed one also checks that the earlier expiry
    // text is wiped and the buy button comes back.
    client->hunt_helper_update_received.emit(state(k.active, k.seconds));
    EXPECT_EQ(h.status_line->text(), k.status);
    EXPECT_EQ(h.expiry_line->text(), k.expiry);
    EXPECT_EQ(h.buy_button->visible(), k.buy_shown);
  }
}

TEST_F(SettingsPanelTest, ApplyingAStateFillsTheControlsAndSendsNothing) {
  SettingsPanel& p = start();
  HuntHelperTab& h = p.hunt_helper_tab();
  // The friend list has to come first: "Bren" can be selected from the stored configuration just
  // when the target list already offers that name.
  client->friend_list_update_received.emit(
      Dictionary{{"friends", Array{Dictionary{{"name", "Bren"}, {"online", true}}}}});
  client->hunt_helper_update_received.emit(state(true, 90000, stored_config()));
  // Setting a box from code sends a request in other tests here. Applying a state must suppress
  // that, or each server update would be echoed straight back as a new configuration.
  EXPECT_TRUE(sent_types().empty());
  EXPECT_TRUE(h.heal.box->is_pressed());
  EXPECT_EQ(h.heal.slider.label->text(), "Heal at HP <= 40%");
  EXPECT_EQ(h.health_potion.slider.label->text(), "HP <= 25%");
  EXPECT_EQ(h.mana_potion.slider.label->text(), "Mana <= 20%");
  EXPECT_EQ(h.target_list->item_text(h.target_list->selected()), "Bren");
  EXPECT_EQ(h._hh_auto_loot_item_names, std::vector<std::string>{"Slime Jelly"});
  // Missing parts take their defaults.
  client->hunt_helper_update_received.emit(state(true, 90000));
  EXPECT_EQ(h.heal.slider.slider->value(), 50);
  EXPECT_EQ(h.health_potion.slider.slider->value(), 30);
  // Bren is still a friend at this point, so the selection follows the configuration and does not
  // linger from the state before.
  EXPECT_EQ(h.target_list->item_text(h.target_list->selected()), "(none)");
  EXPECT_TRUE(sent_types().empty());
}

TEST_F(SettingsPanelTest, AChangeBeforeAnyStateSendsNothing) {
  SettingsPanel& p = start();
  HuntHelperTab& h = p.hunt_helper_tab();
  // With no state received, the controls hold nothing the server has confirmed, and sending them
  // could replace the stored settings with defaults.
  h.mana_potion.box->set_pressed(true);
  EXPECT_TRUE(sent_of("hunt_helper_config_request").empty());
}

TEST_F(SettingsPanelTest, TheSignInStateKeptByTheSessionIsShownAtStartUp) {
  // Must be set before start(), because the panel picks the kept state up from the session while
  // starting. No update signal is emitted in this test.
  session->hunt_helper_state = state(true, 90000, stored_config());
  session->has_hunt_helper_state = true;
  SettingsPanel& p = start();
  HuntHelperTab& h = p.hunt_helper_tab();
  EXPECT_TRUE(sent_types().empty());
  EXPECT_EQ(h.heal.slider.slider->value(), 40);
  // One changed box is enough to send the complete configuration, so the checks below cover the
  // untouched parts as well.
  h.mana_potion.box->set_pressed(true);
  std::vector<Dictionary> sent = sent_of("hunt_helper_config_request");
  ASSERT_EQ(sent.size(), 1u);
  const Dictionary& c = sent[0];
  // Key order is part of the check. The six parts go out in the order stored_config() lists them,
  // which puts the loot settings at index 5.
  EXPECT_EQ(c.key_at(0), "enabled");
  EXPECT_EQ(c.key_at(1), "heal");
  EXPECT_EQ(c.key_at(5), "auto_loot");
  EXPECT_EQ(c.get("heal").as_dictionary().get("hp_percent").as_int(), 40);
  EXPECT_TRUE(c.get("mana_potion").as_dictionary().get("enabled").as_bool());
  EXPECT_EQ(c.get("auto_loot").as_dictionary().get("item_names"), Variant(Array{"Slime Jelly"}));
  // The target is no longer a friend or in the party: the list shows "(none)", sent empty.
  EXPECT_EQ(c.get("heal_friend").as_dictionary().get("target_name").to_string(), "");
}

// --- Hunt Helper: targets, search, sliders ---

TEST(HuntHelperTargets, PartyFirstThenFriendsOnceEachWithoutTheOwnName) {
  // Covers the merge rules in one go: "Aria" is the own name and drops out, the empty name drops
  // out, and "Bren" is in both lists but keeps its party place. "bren" survives as a separate
  // entry because names are compared with their case.
  Array party{Dictionary{{"name", "Aria"}}, Dictionary{{"name", "Bren"}}, Dictionary{{"name", ""}}};
  Array friends{Dictionary{{"name", "Cato"}}, Dictionary{{"name", "Bren"}},
                Dictionary{{"name", "bren"}}};
  EXPECT_EQ(HuntHelperTab::target_names(party, friends, "Aria"),
            (std::vector<std::string>{"Bren", "Cato", "bren"}));
  // The "(none)" entry is added by the list control; this function returns names alone.
  EXPECT_TRUE(HuntHelperTab::target_names(Array{}, Array{}, "Aria").empty());
}

TEST_F(SettingsPanelTest, APartyUpdateRebuildsTheTargetsKeepingTheChoice) {
  SettingsPanel& p = start();
  HuntHelperTab& h = p.hunt_helper_tab();
  client->hunt_helper_update_received.emit(state(true, 90000, stored_config()));
  // The stored target "Bren" is neither friend nor party member yet, so the list holds just
  // "(none)".
  EXPECT_EQ(h.target_list->item_count(), 1);
  // The session's character is Aria, so two members add one target: "(none)" at 0 and "Bren" at 1.
  client->party_update_received.emit(
      Dictionary{{"members", Array{Dictionary{{"name", "Aria"}}, Dictionary{{"name", "Bren"}}}}});
  ASSERT_EQ(h.target_list->item_count(), 2);
  h.target_list->select(1);
  // Dax now stands before Bren, moving Bren from index 1 to 2. The choice must be restored by
  // name, since keeping the index would quietly switch the healing target to Dax.
  client->party_update_received.emit(
      Dictionary{{"members", Array{Dictionary{{"name", "Dax"}}, Dictionary{{"name", "Bren"}}}}});
  EXPECT_EQ(h.target_list->item_text(h.target_list->selected()), "Bren");
  EXPECT_EQ(h.target_list->item_text(0), "(none)");
  EXPECT_TRUE(sent_types().empty());
}

TEST(HuntHelperSearch, TrimmedCaseBlindAtMostEightSortedAndUnselected) {
  std::vector<std::string> known = HuntHelperTab::known_item_names();
  EXPECT_TRUE(std::is_sorted(known.begin(), known.end()));
  EXPECT_NE(std::find(known.begin(), known.end(), "Gold Coin"), known.end());
  // The query becomes "pot" after trimming and lowering, and matches inside a word, as in
  // "Potion". The second argument holds the items already selected, which must not be offered
  // again.
  std::vector<std::string> found = HuntHelperTab::search(known, {"Small Mana Potion"}, "  POT  ");
  EXPECT_NE(std::find(found.begin(), found.end(), "Small Health Potion"), found.end());
  EXPECT_EQ(std::find(found.begin(), found.end(), "Small Mana Potion"), found.end());
  std::vector<std::string> many;
  // Makes twelve names, "Pot a" to "Pot l", more than the result limit.
  for (char c = 'a'; c <= 'l'; ++c)
    many.push_back(std::string("Pot ") + c);
  // Twelve names less the selected "Pot b" leave eleven, of which the first eight are kept, ending
  // at "Pot i". Selected names must go before the cut; cutting first would leave seven.
  std::vector<std::string> eight = HuntHelperTab::search(many, {"Pot b"}, "pot");
  EXPECT_EQ(eight, (std::vector<std::string>{"Pot a", "Pot c", "Pot d", "Pot e", "Pot f", "Pot g",
                                             "Pot h", "Pot i"}));
  // Blank text means no search, so it returns nothing instead of matching all names.
  EXPECT_TRUE(HuntHelperTab::search(many, {}, "   ").empty());
}

TEST_F(SettingsPanelTest, AddingAndRemovingLootSendsOnceEach) {
  SettingsPanel& p = start();
  HuntHelperTab& h = p.hunt_helper_tab();
  client->hunt_helper_update_received.emit(state(true, 90000));
  // Text goes in through the field as typing would, so the search runs from the field's own change
  // handling.
  h.search_field->insert_text("potion");
  std::vector<std::string> offered = button_texts(*h.result_list);
  ASSERT_FALSE(offered.empty());
  Button* first = static_cast<Button*>(h.result_list->child(0));
  // The name is copied before the press, because the press rebuilds the result list and the button
  // may not outlive it.
  std::string name = first->text();
  first->pressed.emit();
  std::vector<Dictionary> sent = sent_of("hunt_helper_config_request");
  ASSERT_EQ(sent.size(), 1u);
  Array items = sent[0].get("auto_loot").as_dictionary().get("item_names").as_array();
  ASSERT_FALSE(items.empty());
  // A new item is appended, so it is looked for at the end of the sent list.
  EXPECT_EQ(items.back().to_string(), name);
  std::vector<std::string> after = button_texts(*h.result_list);
  EXPECT_EQ(std::find(after.begin(), after.end(), name), after.end());
  // A stale result for the same name sends nothing.
  h.add_item(name);
  EXPECT_EQ(sent_of("hunt_helper_config_request").size(), 1u);
  screen->step();
  // A selected row holds the item at child 0 and its remove button at child 1.
  Button* x = static_cast<Button*>(h.selected_list->child(0)->child(1));
  x->pressed.emit();
  sent = sent_of("hunt_helper_config_request");
  ASSERT_EQ(sent.size(), 2u);
  // Removing the last item sends an explicit empty list, which tells the server to clear what it
  // stored.
  EXPECT_TRUE(sent[1].get("auto_loot").as_dictionary().get("item_names").as_array().empty());
  // Offered again only once the search text changes.
  after = button_texts(*h.result_list);
  EXPECT_EQ(std::find(after.begin(), after.end(), name), after.end());
  // The extra space makes the field text differ while the trimmed query is still "potion", so the
  // same search runs again and brings the name back.
  h.search_field->insert_text(" ");
  after = button_texts(*h.result_list);
  EXPECT_NE(std::find(after.begin(), after.end(), name), after.end());
}

TEST_F(SettingsPanelTest, ASliderClickSendsOnceAlsoWithoutChange) {
  SettingsPanel& p = start();
  HuntHelperTab& h = p.hunt_helper_tab();
  client->hunt_helper_update_received.emit(state(true, 90000, stored_config()));
  // The slider needs its tab showing and laid out before its rectangle can be used for real mouse
  // input.
  open();
  open_tab("Hunt Helper");
  Slider& s = *h.heal.slider.slider;
  Rect2 r = s.global_rect();
  // Aims at the spot where the handle already stands: with a ratio of 0.4 on a slider 100 wide, 40
  // from its left edge. The click therefore leaves the value as it was.
  Vector2 at{r.x + static_cast<float>(s.ratio()) * r.w, r.y + r.h / 2};
  screen->mouse_press(at);
  screen->mouse_release(at);
  std::vector<Dictionary> sent = sent_of("hunt_helper_config_request");
  // Press and release together count as one edit; the send does not depend on the value having
  // changed.
  ASSERT_EQ(sent.size(), 1u);
  // Keys or the wheel only move the label; the value rides with the next send.
  s.set_value(70);
  EXPECT_EQ(h.heal.slider.label->text(), "Heal at HP <= 70%");
  EXPECT_EQ(sent_of("hunt_helper_config_request").size(), 1u);
  h.heal.box->set_pressed(false);
  sent = sent_of("hunt_helper_config_request");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].get("heal").as_dictionary().get("hp_percent").as_int(), 70);
}

TEST_F(SettingsPanelTest, TheHelperPurchaseShowsItsResultAndAppliesTheState) {
  SettingsPanel& p = start();
  HuntHelperTab& h = p.hunt_helper_tab();
  h.buy_button->pressed.emit();
  EXPECT_EQ(sent_types(), std::vector<std::string>{"hunt_helper_purchase_request"});
  // A refusal carries no state, so it writes the message line and leaves the status line as blank
  // as before.
  client->hunt_helper_purchase_result_received.emit(
      Dictionary{{"ok", false}, {"reason", "insufficient_kasdor_coins"}});
  EXPECT_EQ(h.message_line->text(), "Purchase failed: insufficient_kasdor_coins");
  EXPECT_EQ(h.status_line->text(), "");
  // A successful answer is an ordinary state with the result and new balance added on top. The
  // time is 30 * 86400 = 2592000 seconds, or 30 days.
  Dictionary bought = state(true, 30 * 86400, stored_config());
  bought.set("ok", true);
  bought.set("kasdor_coins", 150);
  client->hunt_helper_purchase_result_received.emit(bought);
  EXPECT_EQ(h.message_line->text(), "Purchased! Kasdor Coins: 150");
  EXPECT_EQ(h.message_line->font_color(), HuntHelperTab::GOLD);
  EXPECT_EQ(h.status_line->text(), "Status: ACTIVE");
  EXPECT_FALSE(h.buy_button->visible());
  // The one request is the purchase itself; applying the state that came with the answer added
  // none.
  EXPECT_EQ(sent_types().size(), 1u);
}

} // namespace
} // namespace kasdor
