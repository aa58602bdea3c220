/*
 * Checks the quest log: opening it, sorting the server's list into two tabs, and dragging the
 * button that toggles it. Each opening sends a "quest_action_request", and the rows change when a
 * result with a quest list arrives while the log is open. The same button both toggles and moves,
 * and the length of the travel decides which of the two a press means. A moved button's place goes
 * to a settings file that the panel reads when it starts, so tests that need a stored place write
 * the file before calling start().
 */
#include "client/ui/panels/quest_log_panel.hpp"

#include <gtest/gtest.h>

#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/tab_container.hpp"
#include "platform/settings_file.hpp"
#include "tests/client/ui/panels/panels_fixture.hpp"

namespace kasdor {
namespace {

// The name doubles as the quest id. The defaults let a test spell out just the name and state it
// is about.
Dictionary quest(const std::string& name, std::int64_t state, bool main = false,
                 const std::string& description = "Talk to the elder.") {
  return Dictionary{{"quest_id", name},
                    {"quest_name", name},
                    {"description", description},
                    {"is_main_quest", main},
                    {"state", state}};
}

// The three lines of every row of a list, in order.
std::vector<std::vector<std::string>> rows_of(const VBox& list) {
  std::vector<std::vector<std::string>> out;
  for (const auto& c : list.children()) {
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. It keeps the rows and skips the separators between them.
    if (c->name().rfind("QuestRow", 0) != 0)
      continue;
    std::vector<std::string> lines;
    for (const auto& l : c->children())
      if (auto* label = dynamic_cast<Label*>(l.get()))
        lines.push_back(label->text());
    out.push_back(lines);
  }
  return out;
}

// Nothing is built in SetUp(), so a test can first put a settings file in place and then call
// start() to have it loaded.
class QuestLogPanelTest : public PanelsTest {
protected:
  void start(bool with_button = true) {
    if (with_button) {
      auto b = std::make_shared<Button>("Missions", "MissionsButton");
      b->set_rect({BUTTON_AT.x, BUTTON_AT.y, 40, 12});
      button = b.get();
      hud->add_child(b);
    }
    auto p = std::make_shared<QuestLogPanel>(dir / "quest_log_panel.cfg");
    // The button and the client are handed over before the panel enters the tree, and the step
    // after that gives it a first frame.
    p->toggle_button = button;
    p->client = client.get();
    panel = p.get();
    hud->add_child(p);
    screen->step();
  }
  // (5, 5) lies inside the button, which is 40 by 12.
  void click_button() { screen->click(BUTTON_AT + Vector2{5, 5}); }
  // Counts by message type without looking at the action, so a request of another kind would also
  // raise it.
  std::size_t list_requests() const { return sent_of("quest_action_request").size(); }

  static constexpr Vector2 BUTTON_AT{270, 40};
  Button* button = nullptr;
  QuestLogPanel* panel = nullptr;
};

TEST_F(QuestLogPanelTest, EveryOpeningAsksForTheListOnceAndClosingAsksNothing) {
  // The number of requests runs 1, 1, 2, 2 through the four steps below: only the two openings add
  // to it, whether the log is closed by the button or by close().
  start();
  EXPECT_FALSE(panel->is_shown());
  click_button();
  ASSERT_TRUE(panel->is_shown());
  auto sent = sent_of("quest_action_request");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].get("quest_id").to_string(), "");
  EXPECT_EQ(sent[0].get("action").to_string(), "list");

  click_button();
  EXPECT_FALSE(panel->is_shown());
  EXPECT_EQ(list_requests(), 1u);
  click_button();
  EXPECT_EQ(list_requests(), 2u);
  panel->close();
  EXPECT_FALSE(panel->is_shown());
  EXPECT_EQ(list_requests(), 2u);
}

TEST_F(QuestLogPanelTest, TheAnswerSortsQuestsIntoTheTabsByStateInListOrder) {
  start();
  click_button();
  // States 0 and 9 belong to neither tab, so "Wolves" and "Odd" must vanish. The rest are
  // interleaved on purpose: "Ore" comes after "Herbs" in the list but is second in its own tab.
  client->quest_action_result_received.emit(Dictionary{
      {"ok", true},
      {"quests",
       Array{quest("Rats", QuestLogPanel::STARTED, true), quest("Wolves", 0),
             quest("Herbs", QuestLogPanel::COMPLETED), quest("Ore", QuestLogPanel::STARTED),
             quest("Crown", QuestLogPanel::REWARD_COLLECTED), quest("Odd", 9)}}});
  auto progress = rows_of(*panel->in_progress_list());
  ASSERT_EQ(progress.size(), 2u);
  EXPECT_EQ(progress[0],
            (std::vector<std::string>{"Rats [Main Quest]", "Started", "Talk to the elder."}));
  EXPECT_EQ(progress[1][0], "Ore");
  auto done = rows_of(*panel->completed_list());
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0][0], "Herbs");
  EXPECT_EQ(done[0][1], "Completed");
  EXPECT_EQ(done[1][1], "Reward Collected");
  // One separator between two rows, none above the first.
  const VBox& list = *panel->in_progress_list();
  // Two rows and the separator between them make three children.
  ASSERT_EQ(list.child_count(), 3u);
  EXPECT_EQ(list.child(0)->name().rfind("QuestRow", 0), 0u);
  EXPECT_EQ(list.child(1)->name(), "Separator");

  // A new answer replaces the rows; one where every quest is not started empties both tabs.
  client->quest_action_result_received.emit(
      Dictionary{{"quests", Array{quest("Rats", 0), quest("Ore", 0)}}});
  // Counts all children instead of rows, so a separator left behind would fail too.
  EXPECT_EQ(panel->in_progress_list()->child_count(), 0u);
  EXPECT_EQ(panel->completed_list()->child_count(), 0u);
}

TEST_F(QuestLogPanelTest, AnswersWhileHiddenOrWithoutQuestsChangeNothing) {
  start();
  click_button();
  // Gives the list one known row. The answers that follow must leave it in place, which an empty
  // list could not show.
  client->quest_action_result_received.emit(
      Dictionary{{"quests", Array{quest("Rats", QuestLogPanel::STARTED)}}});
  ASSERT_EQ(QuestLogPanel::row_count(*panel->in_progress_list()), 1u);

  // The answer to another quest action holds no list.
  client->quest_action_result_received.emit(Dictionary{{"ok", true}, {"quest_id", "rats"}});
  // A "quests" value that is not an array is ignored like a missing one; it does not empty the
  // tabs.
  client->quest_action_result_received.emit(Dictionary{{"quests", "not a list"}});
  EXPECT_EQ(QuestLogPanel::row_count(*panel->in_progress_list()), 1u);

  panel->close();
  client->quest_action_result_received.emit(
      Dictionary{{"quests", Array{quest("Ore", QuestLogPanel::STARTED),
                                  quest("Gems", QuestLogPanel::STARTED)}}});
  // The next opening shows the last answer's rows until its own answer arrives.
  click_button();
  // Still "Rats": the answer with "Ore" and "Gems" came while the log was hidden and was dropped.
  // The reopening has sent a second request, but nothing has answered it yet.
  EXPECT_EQ(rows_of(*panel->in_progress_list()).at(0).at(0), "Rats");
  EXPECT_EQ(list_requests(), 2u);
}

TEST(QuestLogTexts, StateTextsAndTheMainQuestMark) {
  // The last two rows lie just outside the known range of 0 to 3 on either side and must give "?".
  struct Row {
    const char* name;
    std::int64_t state;
    const char* text;
  } rows[] = {{"not started", 0, "Not Started"}, {"started", 1, "Started"},
              {"completed", 2, "Completed"},     {"reward collected", 3, "Reward Collected"},
              {"above the four", 4, "?"},        {"negative", -1, "?"}};
  for (const Row& r : rows)
    EXPECT_EQ(QuestLogPanel::state_text(r.state), r.text) << r.name;
  EXPECT_EQ(QuestLogPanel::name_line("Rats", true), "Rats [Main Quest]");
  EXPECT_EQ(QuestLogPanel::name_line("Rats", false), "Rats");
}

TEST_F(QuestLogPanelTest, AShortPressTogglesAndALongerTravelMovesAndSaves) {
  start();
  const Vector2 from = BUTTON_AT + Vector2{5, 5};
  // 4.0 units of travel stay a click: it toggles and writes nothing.
  screen->drag(from, from + Vector2{4, 0}, 4);
  EXPECT_TRUE(panel->is_shown());
  EXPECT_FALSE(std::filesystem::exists(panel->save_path()));
  EXPECT_EQ(button->position(), BUTTON_AT);
  // Back to hidden, so that a drag wrongly taken for a click would show as an open log below.
  panel->close();

  // Ten motions of (-2, 1): the first one stays under the threshold and is not applied.
  screen->drag(from, from + Vector2{-20, 10}, 10);
  EXPECT_FALSE(panel->is_shown());
  // This one request is from the short press above; the drag added none.
  EXPECT_EQ(list_requests(), 1u);
  const Vector2 moved = BUTTON_AT + Vector2{-18, 9};
  EXPECT_EQ(button->position(), moved);
  auto f = SettingsFile::load(panel->save_path());
  ASSERT_TRUE(f);
  EXPECT_FLOAT_EQ(f->get_real("geral", "button_x", -1), moved.x);
  EXPECT_FLOAT_EQ(f->get_real("geral", "button_y", -1), moved.y);
  // The HUD lays its buttons out every frame; the moved one stays where it was put.
  screen->step_frames(2);
  EXPECT_EQ(button->position(), moved);
}

TEST_F(QuestLogPanelTest, AStoredPlaceOffTheScreenIsAppliedAndTheFirstDragBringsItBack) {
  // The button is 40 by 12: this place hangs over the right and bottom edges.
  write_text(dir / "quest_log_panel.cfg", "[geral]\nbutton_x = 300.0\nbutton_y = 172.0\n");
  start();
  screen->step();
  // Neither loading nor the per-frame layout pulls the button back on its own.
  EXPECT_EQ(button->position(), (Vector2{300, 172}));
  // The drag pushes further to the right, yet the button ends at (280, 168). That is the last
  // place where all 40 by 12 units fit on a screen of 320 by 180.
  screen->drag({305, 175}, {315, 175}, 2);
  EXPECT_EQ(button->position(), (Vector2{280, 168}));
}

TEST_F(QuestLogPanelTest, AFileOfTheWrongTypesLeavesTheButtonWhereTheSceneHadIt) {
  struct Row {
    const char* name;
    const char* text;
  } rows[] = {{"strings", "[geral]\nbutton_x = \"a\"\nbutton_y = \"b\"\n"},
              {"booleans", "[geral]\nbutton_x = true\nbutton_y = false\n"},
              {"truncated", "[geral]\nbutton_x = \"1"},
              {"garbage", "\x01\x02 not a settings file ]]]"}};
  // The button and the panel are built by hand in each round, because every row needs a fresh load
  // of its own file.
  for (const Row& r : rows) {
    write_text(dir / "quest_log_panel.cfg", r.text);
    auto b = std::make_shared<Button>("Missions", "MissionsButton");
    b->set_rect({BUTTON_AT.x, BUTTON_AT.y, 40, 12});
    hud->add_child(b);
    auto p = std::make_shared<QuestLogPanel>(dir / "quest_log_panel.cfg");
    p->toggle_button = b.get();
    hud->add_child(p);
    screen->step();
    // Neither a value of the wrong type nor a broken file may be read as 0, which would send the
    // button to the corner.
    EXPECT_EQ(b->position(), BUTTON_AT) << r.name;
    // The nodes are freed during the step that follows, so the next round starts without the old
    // pair in the HUD.
    p->queue_free();
    b->queue_free();
    screen->step();
  }
}

} // namespace
} // namespace kasdor
