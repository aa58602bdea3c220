#include "client/ui/kit/window_stack.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/control.hpp"

namespace kasdor {
namespace {

std::vector<std::string> names(const std::vector<WindowStack::Window>& windows) {
  std::vector<std::string> out;
  for (const WindowStack::Window& w : windows)
    out.push_back(w.frame->name());
  return out;
}

std::shared_ptr<Control> frame(const std::string& name, bool visible = false) {
  auto c = std::make_shared<Control>(name);
  c->set_visible(visible);
  return c;
}

// The order of opening, not of adding, decides which window is on top; Escape closes from the
// top down with each window's own way of closing.
TEST(WindowStack, TheWindowOpenedLastIsOnTopAndClosesFirst) {
  WindowStack stack;
  auto chat = frame("Chat"), settings = frame("Settings"), bag = frame("Bag", true);
  std::vector<std::string> closed;
  stack.add(*chat, [&] {
    closed.push_back("fold chat");
    chat->hide();
  });
  stack.add(*settings, {}); // hidden when closed
  stack.add(*bag, {});
  int changes = 0;
  stack.changed.connect([&] { ++changes; });
  EXPECT_EQ(names(stack.open_windows()), std::vector<std::string>{"Bag"})
      << "a window added open counts as opened";

  settings->show();
  chat->show();
  EXPECT_EQ(names(stack.open_windows()), (std::vector<std::string>{"Bag", "Settings", "Chat"}));
  EXPECT_EQ(stack.top(), chat.get());
  // Opening again what is open changes nothing; closing and opening puts it on top.
  bag->show();
  bag->hide();
  bag->show();
  EXPECT_EQ(stack.top(), bag.get());
  EXPECT_EQ(changes, 4);

  EXPECT_TRUE(stack.close_top());
  EXPECT_FALSE(bag->visible());
  EXPECT_TRUE(stack.close_top());
  EXPECT_EQ(closed, std::vector<std::string>{"fold chat"});
  EXPECT_TRUE(stack.close_top());
  EXPECT_FALSE(settings->visible());
  EXPECT_FALSE(stack.close_top()) << "nothing left to close";
  EXPECT_EQ(stack.top(), nullptr);
}

TEST(WindowStack, AFreedWindowDropsOutAndAFrameAddedTwiceCountsOnce) {
  WindowStack stack;
  auto keep = frame("Keep", true);
  auto gone = frame("Gone", true);
  stack.add(*keep, {});
  stack.add(*gone, {});
  stack.add(*gone, {});
  EXPECT_EQ(stack.windows().size(), 2u);
  gone.reset();
  EXPECT_EQ(names(stack.windows()), std::vector<std::string>{"Keep"});
  EXPECT_EQ(stack.top(), keep.get());
}

} // namespace
} // namespace kasdor
