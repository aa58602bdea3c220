#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kasdor {

// Something whose end a signal connection follows: once the token expires, the connection is
// dropped and never called again. Nodes hand one out (Node::lifetime()).
using LifetimeToken = std::weak_ptr<const void>;

// A synchronous observer list. Emitting is safe when a listener connects, disconnects, frees
// the listener's owner or destroys the signal itself during the emission: the list is copied
// before calling out, and a dropped connection is skipped.
template <typename... Args> class Signal {
public:
  using Callback = std::function<void(Args...)>;

  Signal() : _state(std::make_shared<State>()) {}
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  // A connection that lives until disconnected or until the signal goes away.
  std::uint64_t connect(Callback fn) { return add(LifetimeToken(), false, false, std::move(fn)); }
  // A connection that also ends when `owner` ends.
  std::uint64_t connect(LifetimeToken owner, Callback fn) {
    return add(std::move(owner), true, false, std::move(fn));
  }
  // Called at the next emission only (a wait for the signal).
  std::uint64_t connect_once(LifetimeToken owner, Callback fn) {
    return add(std::move(owner), true, true, std::move(fn));
  }
  std::uint64_t connect_once(Callback fn) {
    return add(LifetimeToken(), false, true, std::move(fn));
  }

  bool disconnect(std::uint64_t id) {
    for (auto& c : _state->slots) {
      if (c->id == id && c->alive) {
        c->alive = false;
        return true;
      }
    }
    return false;
  }
  void disconnect_all() {
    for (auto& c : _state->slots)
      c->alive = false;
    _state->slots.clear();
  }
  bool is_connected(std::uint64_t id) const {
    for (const auto& c : _state->slots) {
      if (c->id == id && c->alive && (!c->tracked || !c->owner.expired()))
        return true;
    }
    return false;
  }
  // Live connections.
  std::size_t connection_count() const {
    std::size_t n = 0;
    for (const auto& c : _state->slots) {
      if (c->alive && (!c->tracked || !c->owner.expired()))
        ++n;
    }
    return n;
  }

  void emit(Args... args) {
    std::shared_ptr<State> state = _state; // keeps the list alive if the signal dies meanwhile
    prune(*state);
    std::vector<std::shared_ptr<Slot>> slots = state->slots;
    for (const auto& c : slots) {
      if (!c->alive)
        continue;
      if (c->tracked && c->owner.expired()) {
        c->alive = false;
        continue;
      }
      if (c->once)
        c->alive = false;
      Callback fn = c->fn; // the callback may disconnect its own slot
      fn(args...);
    }
    // Release spent slots (and what their callbacks hold) now rather than at the next change.
    prune(*state);
  }

private:
  struct Slot {
    std::uint64_t id = 0;
    LifetimeToken owner;
    bool tracked = false;
    bool once = false;
    bool alive = true;
    Callback fn;
  };
  struct State {
    std::vector<std::shared_ptr<Slot>> slots;
    std::uint64_t next_id = 1;
  };

  std::uint64_t add(LifetimeToken owner, bool tracked, bool once, Callback fn) {
    prune(*_state);
    auto slot = std::make_shared<Slot>();
    slot->id = _state->next_id++;
    slot->owner = std::move(owner);
    slot->tracked = tracked;
    slot->once = once;
    slot->fn = std::move(fn);
    _state->slots.push_back(slot);
    return slot->id;
  }
  static void prune(State& s) {
    std::erase_if(s.slots, [](const std::shared_ptr<Slot>& c) {
      return !c->alive || (c->tracked && c->owner.expired());
    });
  }

  std::shared_ptr<State> _state;
};

} // namespace kasdor
