// The depot panel inside the game's player scene: opened by the depot NPC, filled by the
// server's content, a press per deposit or withdrawal, and the message line of each answer.

#include <gtest/gtest.h>

#include "tests/client/ui/items/item_panels_fixture.hpp"

namespace kasdor::testing {
namespace {

// Adds the depot's own data to the item panel fixture: entries that carry a uid, and a shortcut to
// a depot that is already open and filled. Tests about the opening itself select the NPC by hand
// instead.
class DepotPanelTest : public ItemPanelsTest {
protected:
  // An ordinary entry plus "_depot_uid", the number a withdrawal sends back to name it. Backpack
  // entries have none and are named by their index.
  static Dictionary stored(const std::string& name, std::int64_t uid, std::int64_t quantity = 1) {
    Dictionary d = entry(name, quantity);
    d.set("_depot_uid", uid);
    return d;
  }
  // Leaves three deposit slots (health potion, sword, mana potion) and two withdrawal slots with
  // the uids 7 and 9. A frame passes at the end because the tests then click by position.
  void open_at_npc() {
    select_npc(NPC_ID, NpcData::NpcType::DEPOT);
    deliver("depot_content", Dictionary{{"success", true},
                                        {"items", spawn_backpack},
                                        {"depot_items", Array{stored("Bronze Armor", 7),
                                                              stored("Slime Jelly", 9, 12)}},
                                        {"depot_total_count", 2}});
    screen->step();
  }
  static constexpr std::int64_t NPC_ID = 41;
};

TEST_F(DepotPanelTest, OpensAtOnceAndFillsBothGridsWhenTheContentComes) {
  // Leftover text, so that the empty label below proves that opening clears it.
  depot().message_label()->set_text("old");
  select_npc(NPC_ID, NpcData::NpcType::DEPOT);
  EXPECT_TRUE(depot().visible());
  EXPECT_EQ(depot().message_label()->text(), "");
  auto asked = sent("depot_open");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].get("npc_id").as_int(), NPC_ID);

  // One stack of 4 instead of the three spawn entries: a grid still showing the old backpack would
  // be noticed.
  Array backpack{entry("Small Health Potion", 4)};
  deliver("depot_content", Dictionary{{"success", true},
                                      {"items", backpack},
                                      {"depot_items", Array{stored("Bronze Armor", 7),
                                                            stored("Slime Jelly", 9, 12)}},
                                      {"depot_total_count", 2}});
  EXPECT_EQ(names_in(*depot().deposit_grid()), (std::vector<std::string>{"Small Health Potion"}));
  EXPECT_EQ(names_in(*depot().withdraw_grid()),
            (std::vector<std::string>{"Bronze Armor", "Slime Jelly"}));
  EXPECT_EQ(quantity_of(*slots(*depot().withdraw_grid())[1]), "12");
  // The backpack panel shows the same list.
  EXPECT_EQ(inventory().items(), backpack);
  EXPECT_EQ(names_in(item_grid()), (std::vector<std::string>{"Small Health Potion"}));
  // Content that merely fills the grids leaves the message line empty; "OK." belongs to the answer
  // to a deposit or a withdrawal.
  EXPECT_EQ(depot().message_label()->text(), "");
}

TEST_F(DepotPanelTest, APressSendsTheIndexOrTheUidAndOnlyTheAnswerChangesTheGrids) {
  open_at_npc();
  // Both clicks hit the second slot, yet they send different things: the deposit its position, 1,
  // and the withdrawal the uid of the jelly, 9. The second click comes while the first is still
  // unanswered and must be sent all the same.
  click(*slots(*depot().deposit_grid())[1]);
  click(*slots(*depot().withdraw_grid())[1]);
  auto deposits = sent("depot_deposit_request");
  auto withdrawals = sent("depot_withdraw_request");
  ASSERT_EQ(deposits.size(), 1u);
  ASSERT_EQ(withdrawals.size(), 1u);
  EXPECT_EQ(deposits[0].get("item_index").as_int(), 1);
  EXPECT_EQ(withdrawals[0].get("depot_uid").as_int(), 9);
  // Still three slots: the client does not take the item out ahead of the server's answer.
  EXPECT_EQ(slots(*depot().deposit_grid()).size(), 3u);

  // The state after both requests in one answer: the sword has gone to the depot under the new uid
  // 10, and the jelly with uid 9 has left it.
  Array after{entry("Small Health Potion", 5), entry("Small Mana Potion", 2)};
  deliver("depot_update",
          Dictionary{{"success", true},
                     {"items", after},
                     {"depot_items", Array{stored("Bronze Armor", 7), stored("Spike Sword", 10)}}});
  EXPECT_EQ(depot().message_label()->text(), "OK.");
  EXPECT_EQ(names_in(*depot().deposit_grid()),
            (std::vector<std::string>{"Small Health Potion", "Small Mana Potion"}));
  EXPECT_EQ(names_in(*depot().withdraw_grid()),
            (std::vector<std::string>{"Bronze Armor", "Spike Sword"}));
  EXPECT_EQ(names_in(item_grid()),
            (std::vector<std::string>{"Small Health Potion", "Small Mana Potion"}));
}

TEST_F(DepotPanelTest, AnEntryWithoutAUidAsksForMinusOne) {
  open_at_npc();
  // The plain entry() leaves "_depot_uid" out. The press is still sent, with -1 in place of the
  // missing number, and is not dropped.
  deliver("depot_update", Dictionary{{"success", true},
                                     {"items", spawn_backpack},
                                     {"depot_items", Array{entry("Mace")}}});
  screen->step();
  click(*slots(*depot().withdraw_grid())[0]);
  auto withdrawals = sent("depot_withdraw_request");
  ASSERT_EQ(withdrawals.size(), 1u);
  EXPECT_EQ(withdrawals[0].get("depot_uid").as_int(), -1);
}

// One row of the table below: the suffix of the test's name, the reason the server sends and the
// sentence the player must read.
struct ErrorCase {
  const char* name;
  const char* reason;
  const char* text;
};

class DepotErrors : public DepotPanelTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(DepotErrors, WhileShownTheReasonsSentenceAndTheGridsStay) {
  open_at_npc();
  const auto before = names_in(*depot().withdraw_grid());
  // The error brings no lists with it, so the grids must keep what the last content gave them.
  deliver("depot_error", Dictionary{{"success", false}, {"reason", GetParam().reason}});
  EXPECT_EQ(depot().message_label()->text(), GetParam().text);
  EXPECT_EQ(names_in(*depot().withdraw_grid()), before);
  EXPECT_EQ(inventory().items(), spawn_backpack);
}

// The last two rows cover the fallback: "too_far" has no sentence of its own and the empty reason
// names nothing, so both read "Unknown error.". The first field of a row becomes part of the
// test's name, where GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Reasons, DepotErrors,
    ::testing::Values(ErrorCase{"ItemNotFound", "item_not_found", "Item not found."},
                      ErrorCase{"NoSpace", "no_space", "No space in backpack."},
                      ErrorCase{"DepotFull", "depot_full", "Depot full."},
                      ErrorCase{"NpcNotFound", "npc_not_found", "NPC not found."},
                      ErrorCase{"Unknown", "too_far", "Unknown error."},
                      ErrorCase{"Missing", "", "Unknown error."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DepotPanelTest, ClosedItSendsNothingIgnoresErrorsAndStillTakesTheReplies) {
  open_at_npc();
  // A count and not an empty list, because opening the depot has already sent a message.
  const std::size_t sent_before = net.wires.back()->sent.size();
  click(*depot().close_button());
  EXPECT_FALSE(depot().visible());
  EXPECT_EQ(net.wires.back()->sent.size(), sent_before);
  // With the panel closed an error has nobody to read it, so it must not leave its sentence in the
  // label.
  deliver("depot_error", Dictionary{{"success", false}, {"reason", "no_space"}});
  EXPECT_EQ(depot().message_label()->text(), "");
  Array after{entry("Bronze Armor")};
  // An answer can arrive after the panel was closed. Its lists still count, because the backpack
  // in it is the one the whole game uses: dropping it would leave the client with an outdated
  // list.
  deliver("depot_update",
          Dictionary{{"success", true}, {"items", after}, {"depot_items", Array{}}});
  EXPECT_EQ(names_in(*depot().deposit_grid()), (std::vector<std::string>{"Bronze Armor"}));
  EXPECT_TRUE(slots(*depot().withdraw_grid()).empty());
  EXPECT_EQ(inventory().items(), after);
}

TEST_F(DepotPanelTest, ADepotOfOneHundredAndFiftyEntriesShowsOneHundred) {
  select_npc(NPC_ID, NpcData::NpcType::DEPOT);
  Array many;
  for (int i = 0; i < 150; ++i)
    many.push_back(stored("Slime Jelly", i + 1));
  // The reply holds all 150 entries and says so in its total; the limit of 100 is the grid's own.
  deliver("depot_content", Dictionary{{"success", true},
                                      {"items", Array{}},
                                      {"depot_items", many},
                                      {"depot_total_count", 150}});
  EXPECT_EQ(slots(*depot().withdraw_grid()).size(), 100u);
}

TEST_F(DepotPanelTest, AfterAPickupTheDepositGridSendsTheIndexOfTheItemItShows) {
  open_at_npc();
  // The new item comes first: every index the grid had built is now someone else's.
  Array picked{entry("Slime Jelly", 1)};
  for (const Variant& v : spawn_backpack)
    picked.push_back(v);
  // The list is now jelly 0, health potion 1, sword 2, mana potion 3. A button left over from the
  // old grid would send 1 for the sword and so deposit the health potion.
  deliver("pickup_result", Dictionary{{"ok", true}, {"gold_gained", 0}, {"items", picked}});
  screen->step();
  // Fetched after the pickup and a frame: buttons collected earlier may belong to the grid as it
  // was before.
  std::vector<Button*> shown = slots(*depot().deposit_grid());
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(names_in(*depot().deposit_grid())[2], "Spike Sword");
  click(*shown[2]);
  auto deposits = sent("depot_deposit_request");
  ASSERT_EQ(deposits.size(), 1u);
  EXPECT_EQ(deposits[0].get("item_index").as_int(), 2);
}

} // namespace
} // namespace kasdor::testing
