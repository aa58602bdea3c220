#pragma once

#include <memory>
#include <vector>

#include "engine/signal.hpp"

namespace kasdor {

class Control;
class Layer;
class Node;
class WindowStack;

// Draws the game screen's windows in the order the player opened them, so that no window hides
// under one opened before it. The windows live in two kinds of place: the top interface layer,
// which holds one slot per feature, and the layers under it (the HUD layer with the chat, the NPC
// panels and the backpack; the status screen's own layer). After each opening or closing, at the
// end of the frame:
// - the slots of the top layer's open windows follow the order in which they were opened;
// - a window of a layer under the top layer that was opened after a window drawn above its own
//   layer rises into the top layer, at its place in the order, and goes back to where it was
//   once nothing opened before it is drawn above its layer any more (or it closes);
// - the windows left in their own layer follow the order of opening there too;
// - an open window's toggle button (the gear, the missions button) is drawn right over the
//   window, wherever the player dragged it, and goes back to the HUD when the window closes;
// - the questions the player must answer (a trade request, a party or guild invitation) lie over
//   every window, the one shown last on top.
class WindowLayers {
public:
  // `top` holds the features' slots already; the question slot is added after them.
  WindowLayers(Layer& top, WindowStack& stack);
  WindowLayers(const WindowLayers&) = delete;
  WindowLayers& operator=(const WindowLayers&) = delete;

  // Moves a question's popup into the question slot (it keeps its place on the canvas and its
  // look) and puts it over the other questions each time it shows.
  void add_question(Control& popup);
  Node& question_slot() const { return *_questions; }

  // Puts everything where the opening order says, at once.
  void restack();

private:
  // Where a node that was moved away from its own place stood.
  struct Place {
    std::weak_ptr<Node> node;
    std::weak_ptr<Node> parent;
    std::weak_ptr<Node> next;
    std::size_t index = 0;
  };
  void schedule();
  Place* away(const Node& node);
  void remember(Node& node);
  void go_home(Node& node);
  // The child of the top layer that holds `node`, or null when it lies elsewhere.
  Node* top_child_of(Node& node) const;
  // Whether a window's own place is one of the top layer's slots.
  bool home_is_top(const Node& window_node) const;
  // The layer a node stands in at its own place.
  const Layer* home_layer(const Node& node);

  Layer& _top;
  WindowStack& _stack;
  std::vector<Node*> _slots;
  Node* _questions = nullptr;
  std::vector<Place> _away;
  bool _pending = false;
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

} // namespace kasdor
