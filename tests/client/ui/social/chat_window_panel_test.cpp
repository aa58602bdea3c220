/*
 * Drives a chat panel as a player and a server would, through pushed messages, submitted text and
 * simulated mouse and key input, then checks its tabs, logs, outgoing requests and saved
 * positions. The fixture puts the panel on a simulated screen, push() feeds it incoming messages,
 * and sent_of() and sent_count() read back what it asked to send. Expected coordinates are worked
 * from a 320 by 180 screen. Frames advance only when a test steps them, so checks that depend on
 * loading, layout or blinking need a step first.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <fstream>

#include "client/ui/social/chat_backlog.hpp"
#include "client/ui/social/chat_window_panel.hpp"
#include "engine/button.hpp"
#include "engine/panel.hpp"
#include "engine/rich_text.hpp"
#include "engine/tab_container.hpp"
#include "engine/text_field.hpp"
#include "tests/client/ui/social/social_fixture.hpp"

namespace kasdor {
namespace {

class ChatWindow : public SocialTest {
protected:
  // The base SetUp() must run first, because build() uses the client, session, hud and screen that
  // come from it.
  void SetUp() override {
    SocialTest::SetUp();
    build();
  }
  // May be called again inside a test to stand for a restart: the old panel is queued for removal
  // and a new one reads the same settings file. Any reference taken from the old panel must be
  // dropped after that.
  void build() {
    if (chat)
      chat->queue_free();
    auto c = std::make_shared<ChatWindowPanel>(
        ChatWindowPanel::Options{config("chat_window_panel.cfg"), session.get()});
    // The local shared_ptr ends with this function, so the raw pointer stays usable only through
    // the hold that hud takes in add_child().
    chat = c.get();
    chat->attach(*client);
    hud->add_child(c);
    screen->step(); // the positions load at the end of the first frame
  }
  std::string global_text() const { return chat->global_tab().log->plain_text(); }
  // Emits the signal directly, so submission is tested without focus or an Enter key. The field is
  // filled first so that a test can tell whether the handler emptied it.
  void type_and_submit(TextField& field, const std::string& text) {
    field.set_text(text);
    field.text_submitted.emit(text);
  }

  ChatWindowPanel* chat = nullptr;
};

// The line builders are static and take plain data, so no fixture or screen is needed. They are
// compared as raw markup here, while the later tests compare the text after parsing.
TEST(ChatLines, EveryOutsideTextIsEscapedIntoItsFormat) {
  Dictionary bob{{"sender_name", "Bob"}, {"sender_level", 12}, {"text", "hi all"}};
  // Holds an opening tag in the name, and both a tag pair and the escape sequence itself in the
  // text. Each "[" has to become "[lb]" while "]" stays, so "[b]x[/b] [lb]" turns into
  // "[lb]b]x[lb]/b] [lb]lb]", which displays exactly as typed.
  Dictionary hostile{
      {"sender_name", "[color=red]Eve"}, {"sender_level", 3}, {"text", "[b]x[/b] [lb]"}};
  struct Case {
    const char* what;
    std::string markup, expected;
  } cases[] = {
      {"global line", ChatWindowPanel::global_line(bob),
       "[color=yellow]Bob [lb]12][/color] - hi all"},
      {"party line", ChatWindowPanel::party_line(bob),
       "[color=#6699ff][lb]Party][/color] [color=yellow]Bob [lb]12][/color] - hi all"},
      {"guild line", ChatWindowPanel::guild_line(bob),
       "[color=#33cc66]Bob [lb]12] - hi all[/color]"},
      {"private line", ChatWindowPanel::private_line("Bob", "psst"),
       "[color=yellow]Bob[/color] - psst"},
      {"warning notice is orange", ChatWindowPanel::system_line("Careful", "warning"),
       "[color=orange]Careful[/color]"},
      {"error notice is red", ChatWindowPanel::system_line("Broken", "error"),
       "[color=red]Broken[/color]"},
      {"other notices are yellow", ChatWindowPanel::system_line("Bob joined.", "system"),
       "[color=yellow]Bob joined.[/color]"},
      {"missing fields read as ? and level 1", ChatWindowPanel::global_line(Dictionary{}),
       "[color=yellow]? [lb]1][/color] - "},
      {"a hostile name and text open no tag", ChatWindowPanel::global_line(hostile),
       "[color=yellow][lb]color=red]Eve [lb]3][/color] - [lb]b]x[lb]/b] [lb]lb]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.markup, c.expected) << c.what;
}

TEST_F(ChatWindow, StartsFoldedWithTheIconAtItsDefaultPlace) {
  EXPECT_TRUE(chat->folded());
  EXPECT_FALSE(chat->panel().visible());
  EXPECT_TRUE(chat->icon().visible());
  // The icon's y works out to 160. The panel below starts at y 62 and is 262 wide and 110 high, so
  // it ends at 172, 8 units above the bottom edge.
  EXPECT_EQ(chat->icon().position(), (Vector2{29, 180 - 12 - 8}));
  EXPECT_EQ(chat->panel().rect(), (Rect2{29, 180 - 118, 320 - 58, 110}));
  // Only Global exists at the start; Guild and private tabs are made on demand.
  EXPECT_EQ(chat->tabs().tab_count(), 1);
  EXPECT_EQ(chat->global_tab().input->placeholder(), "Say something...");
}

TEST_F(ChatWindow, LinesArriveInTheirTabsAndPlayerMarkupShowsLiterally) {
  push("chat_message",
       {{"sender_name", "Bob"}, {"sender_level", 5}, {"text", "hello"}, {"channel", "global"}});
  // Party lines have no tab of their own: they go into the Global log with a "[Party]" tag in
  // front.
  push("chat_message",
       {{"sender_name", "Ann"}, {"sender_level", 9}, {"text", "go"}, {"channel", "party"}});
  push("chat_message", {{"sender_name", "Cid"},
                        {"sender_level", 2},
                        {"text", "[color=red]x[/color] [lb]"},
                        {"channel", "global"}});
  // The log returns parsed text, so the "[lb]" typed by Cid must survive as four literal
  // characters and not collapse into a single bracket.
  EXPECT_EQ(global_text(), "Bob [5] - hello\n[Party] Ann [9] - go\nCid [2] - [color=red]x[/color] "
                           "[lb]");
  // The yellow name, the blue tag, and no red at all.
  const auto& spans = chat->global_tab().log->spans();
  EXPECT_EQ(spans.front().color, RichText::named_color("yellow"));
  // The text comparison alone would not notice an injected colour, so each span is checked as
  // well.
  for (const auto& s : spans)
    EXPECT_NE(s.color, RichText::named_color("red")) << s.text;

  ASSERT_EQ(chat->guild_tab(), nullptr);
  push("chat_message",
       {{"sender_name", "Dee"}, {"sender_level", 4}, {"text", "guild hi"}, {"channel", "guild"}});
  ASSERT_NE(chat->guild_tab(), nullptr) << "a guild line makes the Guild tab first";
  EXPECT_EQ(chat->guild_tab()->log->plain_text(), "Dee [4] - guild hi");
  // A guild line is coloured as a whole, unlike a global one where only the name is, so its first
  // span already carries the green.
  EXPECT_EQ(chat->guild_tab()->log->spans().front().color, RichText::named_color("#33cc66"));
  EXPECT_EQ(chat->tabs().tab_control(1), chat->guild_tab()->root) << "Guild stands after Global";
}

// Each row is typed into the Global input and must give exactly the listed request, or none.
// Trimming comes before command matching: "/invite    " becomes "/invite", which no longer has the
// blank and name that a command needs, and so goes out as ordinary global text.
TEST_F(ChatWindow, GlobalTabCommandsGoOutAsTheirRequests) {
  struct Case {
    const char* what;
    std::string typed;
    std::string type; // empty: nothing sent
    Dictionary payload;
  } cases[] = {
      {"an invitation by name",
       "/invite Bob",
       "party_invite_send",
       {{"target_id", -1}, {"target_name", "Bob"}}},
      {"an invitation without a name invites nobody: trimmed, it is plain text",
       "/invite    ",
       "chat_message_request",
       {{"text", "/invite"}, {"channel", "global"}}},
      {"a party line",
       "/party  meet here ",
       "chat_message_request",
       {{"text", "meet here"}, {"channel", "party"}}},
      {"a guild line", "/guild hi", "chat_message_request", {{"text", "hi"}, {"channel", "guild"}}},
      {"/party alone is global text",
       "/party",
       "chat_message_request",
       {{"text", "/party"}, {"channel", "global"}}},
      {"another letter case is no command",
       "/Party hi",
       "chat_message_request",
       {{"text", "/Party hi"}, {"channel", "global"}}},
      {"blanks and control characters are trimmed",
       "\t  hello \x01",
       "chat_message_request",
       {{"text", "hello"}, {"channel", "global"}}},
      {"an empty line sends nothing", "   ", "", {}},
  };
  for (const Case& c : cases) {
    // Requests pile up across rows, so the list is emptied to let the counts below speak for one
    // row only.
    clear_sent();
    type_and_submit(*chat->global_tab().input, c.typed);
    // The field is emptied whatever the outcome, even when the line was blank and nothing was
    // sent.
    EXPECT_EQ(chat->global_tab().input->text(), "") << c.what;
    if (c.type.empty()) {
      EXPECT_EQ(sent_count(), 0u) << c.what;
      continue;
    }
    auto sent = sent_of(c.type);
    ASSERT_EQ(sent.size(), 1u) << c.what;
    // The total is checked besides the count for the type, so a command that also leaked out as
    // chat text would fail.
    EXPECT_EQ(sent_count(), 1u) << c.what;
    EXPECT_EQ(sent[0], c.payload) << c.what;
  }
  EXPECT_EQ(global_text(), "") << "nothing shows until the server's copy comes back";
}

// Guild text shares chat_message_request with the other channels and is told apart by its channel
// field, while private text has a request type of its own. Finding just one chat_message_request
// therefore also shows that the private line did not go out as chat.
TEST_F(ChatWindow, GuildAndPrivateTabsSendToTheirChannel) {
  chat->set_in_guild(true);
  type_and_submit(*chat->guild_tab()->input, " for the guild ");
  // Passing false opens the tab without focus.
  chat->open_private_tab("Bob", false);
  type_and_submit(*chat->private_tab("bob")->input, "psst");
  auto guild = sent_of("chat_message_request");
  ASSERT_EQ(guild.size(), 1u);
  EXPECT_EQ(guild[0], (Dictionary{{"text", "for the guild"}, {"channel", "guild"}}));
  auto pm = sent_of("private_message_request");
  ASSERT_EQ(pm.size(), 1u);
  // The lookup used "bob", yet the request carries "Bob", the spelling the tab was opened with.
  EXPECT_EQ(pm[0], (Dictionary{{"target_name", "Bob"}, {"text", "psst"}}));
}

TEST_F(ChatWindow, PrivateTabsAreOnePerPartnerWhateverTheLetterCase) {
  chat->open_private_tab("Bob");
  EXPECT_FALSE(chat->folded()) << "opening with focus unfolds";
  // With no Guild tab present, the first private tab gets index 1, right after Global.
  EXPECT_EQ(chat->tabs().current_tab(), 1);
  EXPECT_EQ(chat->private_tab("BOB")->input->placeholder(), "Message Bob...");
  // The sender's spelling differs from the tab's on purpose. The message must land in the existing
  // tab, whose title keeps "Bob" while the line shows "bob" as received.
  push("private_message", {{"sender_name", "bob"}, {"other_name", "bob"}, {"text", "yo"}});
  ASSERT_EQ(chat->private_tab_count(), 1u);
  EXPECT_EQ(chat->private_tab("Bob")->title, "Bob");
  EXPECT_EQ(chat->private_tab("Bob")->log->plain_text(), "bob - yo");

  chat->close_tab(1);
  EXPECT_EQ(chat->private_tab_count(), 0u);
  EXPECT_EQ(chat->tabs().tab_count(), 1);
  // Closing the tab dropped its log, so this message has to make a new tab that holds only itself,
  // without the earlier "yo".
  push("private_message", {{"sender_name", "Bob"}, {"other_name", "Bob"}, {"text", "again"}});
  ASSERT_NE(chat->private_tab("bob"), nullptr);
  EXPECT_EQ(chat->private_tab("bob")->log->plain_text(), "Bob - again") << "a fresh tab";
  EXPECT_EQ(chat->tabs().current_tab(), 0) << "a message opens its tab without focus";

  chat->close_tab(0);
  EXPECT_EQ(chat->tabs().tab_count(), 2) << "Global cannot be closed";
}

// An error goes to the tab of the named partner, matched without regard to letter case, and falls
// back to Global when there is no such tab. A reply with ok true adds no line anywhere.
TEST_F(ChatWindow, ARefusedPrivateMessageShowsItsReasonInRed) {
  chat->open_private_tab("Bob", false);
  push("private_message_error",
       {{"ok", false}, {"reason", "target_offline"}, {"target_name", "bob"}});
  EXPECT_EQ(chat->private_tab("Bob")->log->plain_text(), "Error: target_offline");
  EXPECT_EQ(chat->private_tab("Bob")->log->spans().front().color, RichText::named_color("red"));
  push("private_message_error",
       {{"ok", false}, {"reason", "target_offline"}, {"target_name", "Nobody"}});
  EXPECT_EQ(global_text(), "Error: target_offline") << "no tab for the name: Global";
  push("private_message_error", {{"ok", true}});
  EXPECT_EQ(global_text(), "Error: target_offline");
}

TEST_F(ChatWindow, GuildTabFollowsTheOwnGuildStateOnly) {
  push("guild_update", {{"in_guild", true}});
  ASSERT_NE(chat->guild_tab(), nullptr);
  push("chat_message", {{"sender_name", "Dee"}, {"text", "x"}, {"channel", "guild"}});
  // OWN_ID + 1 is simply an id that is not the player's own. This message carries an entity_id
  // that must match before it counts, whereas guild_update has none and is taken as the player's
  // own state.
  push("player_guild_state", {{"entity_id", OWN_ID + 1}, {"in_guild", false}});
  ASSERT_NE(chat->guild_tab(), nullptr) << "another player's state leaves the tab";
  // Repeating the current state must not rebuild the tab, or the guild log would be lost; the
  // surviving line proves that it was left alone.
  chat->set_in_guild(true);
  EXPECT_EQ(chat->guild_tab()->log->plain_text(), "Dee [1] - x") << "same state: nothing";
  push("player_guild_state", {{"entity_id", OWN_ID}, {"in_guild", false}});
  EXPECT_EQ(chat->guild_tab(), nullptr);
  // Leaving destroyed the tab and its log, so joining again starts empty.
  push("guild_update", {{"in_guild", true}});
  EXPECT_EQ(chat->guild_tab()->log->plain_text(), "") << "a fresh, empty tab";
  push("guild_update", Dictionary{});
  EXPECT_EQ(chat->guild_tab(), nullptr) << "missing in_guild reads as false";
}

TEST_F(ChatWindow, HistoryNeverBlinksLiveTrafficDoesAndUnfoldingStopsIt) {
  // The first entry has no channel and reads as global, and neither has a level, so both show [1].
  // History entries take the same formatting as live lines but must not start the blink.
  Array history{Dictionary{{"sender_name", "A"}, {"text", "one"}},
                Dictionary{{"sender_name", "B"}, {"text", "two"}, {"channel", "party"}}};
  push("chat_history", {{"messages", history}});
  EXPECT_EQ(global_text(), "A [1] - one\n[Party] B [1] - two");
  EXPECT_FALSE(chat->blinking());
  push("system_message", {{"text", "Server restarts soon"}, {"level", "warning"}});
  EXPECT_TRUE(chat->blinking());
  // Twelve frames make 0.2 s at 60 frames a second. The tint should then be partway between white
  // and its far colour, so the blue part is checked against a loose range instead of an exact
  // value.
  screen->step_frames(12); // 0.2 s into the first half
  Color mid = chat->icon_tint();
  EXPECT_LT(mid.b, 0.9f);
  EXPECT_GT(mid.b, 0.3f);
  // Clicking the icon is the player's way to unfold. It must end the blink and also reset the
  // tint, or the icon would come back half coloured at the next fold.
  screen->click(centre_of(chat->icon()));
  EXPECT_FALSE(chat->folded());
  EXPECT_FALSE(chat->blinking());
  EXPECT_EQ(chat->icon_tint(), (Color{1, 1, 1, 1}));
  push("chat_message", {{"sender_name", "C"}, {"text", "live"}});
  EXPECT_FALSE(chat->blinking()) << "an open window does not blink";
}

// The limit counts code points, not bytes: 255 two-byte letters fill 510 bytes and still fit. A
// byte limit would cut the string and could split a letter in half.
TEST_F(ChatWindow, InputTakes255CodePointsAndNotThe256th) {
  TextField& input = *chat->global_tab().input;
  std::string full;
  for (int i = 0; i < 255; ++i)
    full += "\xc3\xa9"; // two bytes, one code point
  input.grab_focus();
  input.set_text({});
  // Goes through insert_text() so that the limit is tested on the path that adds text to what is
  // already there.
  input.insert_text(full);
  EXPECT_EQ(input.text(), full);
  input.insert_text("x");
  EXPECT_EQ(input.text(), full) << "the 256th is refused";
}

// The same press can mean a click or a drag, decided by how far the pointer travels. Up to 4 units
// it is a click that unfolds and writes no file; beyond that it moves the icon and saves on
// release.
TEST_F(ChatWindow, IconGesturesUnfoldOrDragAndSave) {
  std::filesystem::path file = config("chat_window_panel.cfg");
  Vector2 at = centre_of(chat->icon());
  screen->mouse_press(at);
  screen->mouse_move(at + Vector2{3, 2}); // 3.6 units of travel
  screen->mouse_release(at + Vector2{3, 2});
  EXPECT_FALSE(chat->folded()) << "a short press is a click";
  EXPECT_FALSE(std::filesystem::exists(file));

  chat->fold();
  at = centre_of(chat->icon());
  screen->mouse_press(at);
  screen->mouse_move(at + Vector2{0, -3});
  screen->mouse_move(at + Vector2{0, -6}); // crosses 4: a drag from here on
  screen->mouse_move(at + Vector2{500, -60});
  screen->mouse_release(at + Vector2{500, -60});
  EXPECT_TRUE(chat->folded()) << "a drag does not unfold";
  // The pointer goes 500 units right, far past the edge, so x stops at 300, which leaves room for
  // the 20 unit width of the icon.
  EXPECT_EQ(chat->icon().position().x, 320 - 20) << "held inside the screen";
  auto saved = SettingsFile::load(file);
  ASSERT_TRUE(saved);
  // One icon drag writes the panel's coordinates as well as its own.
  for (const char* key : {"painel_x", "painel_y", "icone_x", "icone_y"})
    EXPECT_TRUE(saved->has_key("geral", key)) << key;
  // The fallback of 0 differs from the expected 300, so a missing key cannot pass by accident.
  EXPECT_DOUBLE_EQ(saved->get_real("geral", "icone_x", 0), 300);
}

TEST_F(ChatWindow, HeaderDragMovesThePanelInsideTheScreenAndSaves) {
  chat->unfold();
  // Four units below the panel's top edge, at y 66, which lies on the header.
  Vector2 grip{100, 180 - 118 + 4};
  screen->mouse_press(grip);
  screen->mouse_move(grip + Vector2{-5, -20});
  screen->mouse_move(grip + Vector2{-400, -20});
  screen->mouse_release(grip + Vector2{-400, -20});
  // Dragging 400 left would put x at 29 - 400 = -371, so it is held at 0. The y is free to move
  // and goes from 62 to 42.
  EXPECT_EQ(chat->panel().position(), (Vector2{0, 180 - 118 - 20}));
  auto saved = SettingsFile::load(config("chat_window_panel.cfg"));
  ASSERT_TRUE(saved);
  EXPECT_DOUBLE_EQ(saved->get_real("geral", "painel_y", 0), 180 - 118 - 20);
}

// Each coordinate is judged on its own: an absent key, text, a boolean or nan gives that one its
// default, while a real but distant number is clamped. So 1e9 becomes 300 and -1e9 becomes 0
// instead of going back to 29 and 160.
TEST_F(ChatWindow, PositionsRoundTripAndHostileValuesDefaultOrClamp) {
  struct Case {
    const char* what;
    std::string file;
    Vector2 panel, icon;
  } cases[] = {
      {"saved places come back",
       "[geral]\npainel_x = 10.0\npainel_y = 20.0\nicone_x = 50.0\nicone_y = 60.0\n",
       {10, 20},
       {50, 60}},
      {"a missing key keeps its default", "[geral]\nicone_x = 40.0\n", {29, 62}, {40, 160}},
      {"text counts as missing",
       "[geral]\nicone_x = \"far\"\nicone_y = true\n",
       {29, 62},
       {29, 160}},
      {"an icon at 1e9 is held on screen",
       "[geral]\nicone_x = 1e9\nicone_y = -1e9\n",
       {29, 62},
       {300, 0}},
      {"not a number counts as missing", "[geral]\npainel_x = nan\n", {29, 62}, {29, 160}},
      {"an unreadable file keeps every default", "garbage ]]\n", {29, 62}, {29, 160}},
  };
  for (const Case& c : cases) {
    {
      // The stream lives in its own block so that it is closed and flushed before build() reads
      // the file.
      std::ofstream out(config("chat_window_panel.cfg"));
      out << c.file;
    }
    build();
    EXPECT_EQ(chat->panel().position(), c.panel) << c.what;
    EXPECT_EQ(chat->icon().position(), c.icon) << c.what;
  }
}

TEST_F(ChatWindow, HeldTrafficReplaysTheHistoryQuietlyAndTheRestLive) {
  // This panel is neither attached to the client nor added to the screen, so whatever it shows can
  // only have come from the backlog.
  auto fresh = std::make_shared<ChatWindowPanel>(
      ChatWindowPanel::Options{config("chat_window_panel.cfg"), session.get()});
  ChatBacklog& backlog = ChatBacklog::attach(*client);
  EXPECT_EQ(&ChatBacklog::attach(*client), &backlog) << "one holder per link";
  push("chat_history", {{"messages", Array{Dictionary{{"sender_name", "A"}, {"text", "old"}}}}});
  push("system_message", {{"text", "Aria joined."}});
  push("private_message", {{"sender_name", "Bob"}, {"other_name", "Bob"}, {"text", "hey"}});
  EXPECT_EQ(backlog.held(), 3u);
  // Replay keeps the difference between old and live: the history entry alone would leave the icon
  // still, and the two later messages are what make it blink.
  backlog.replay_into(*fresh);
  EXPECT_EQ(fresh->global_tab().log->plain_text(), "A [1] - old\nAria joined.");
  EXPECT_EQ(fresh->private_tab("bob")->log->plain_text(), "Bob - hey");
  EXPECT_TRUE(fresh->blinking());
  // The holder is still in use while it replays, so it is looked for only after a frame has
  // passed.
  screen->step();
  EXPECT_EQ(ChatBacklog::find(*client), nullptr) << "the holder goes once replayed";
}

TEST_F(ChatWindow, LogSelectionCopiesWhatWasDragged) {
  chat->unfold();
  push("chat_message", {{"sender_name", "Bob"}, {"sender_level", 5}, {"text", "hello"}});
  // A frame has to pass so that the log is laid out before its rectangle is read.
  screen->step();
  RichText& log = *chat->global_tab().log;
  Rect2 r = log.global_rect();
  screen->mouse_press({r.x + 0.5f, r.y + 3});
  // The drag runs 200 units along the first line, past the end of its text, and must select the
  // whole line and nothing more.
  screen->mouse_move({r.x + 200, r.y + 3});
  screen->mouse_release({r.x + 200, r.y + 3});
  EXPECT_EQ(log.selected_text(), "Bob [5] - hello");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); // the clipboard's home
  screen->press_key(SDLK_c, KMOD_LCTRL);
  char* clip = SDL_GetClipboardText();
  ASSERT_NE(clip, nullptr);
  EXPECT_STREQ(clip, "Bob [5] - hello");
  // SDL hands over a copy of the clipboard text that the caller must release with SDL_free().
  SDL_free(clip);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
} // namespace kasdor
