#pragma once

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kasdor {

// A map that iterates in insertion order (players in order of arrival, monsters in spawn
// order); the rules of the tick rely on that order. Lookup is by hash; erase keeps the order.
template <typename K, typename V> class InsertionMap {
public:
  using value_type = std::pair<K, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  std::size_t size() const { return _items.size(); }
  bool empty() const { return _items.empty(); }
  bool contains(const K& key) const { return _index.count(key) != 0; }

  // nullptr when absent.
  V* find(const K& key) {
    auto it = _index.find(key);
    return it == _index.end() ? nullptr : &_items[it->second].second;
  }
  const V* find(const K& key) const {
    auto it = _index.find(key);
    return it == _index.end() ? nullptr : &_items[it->second].second;
  }
  // A copy of the value, or a default-constructed one (an empty pointer) when absent.
  V get(const K& key) const {
    const V* v = find(key);
    return v ? *v : V{};
  }

  // Appends a new key at the end; an existing key keeps its place and gets the new value.
  void set(const K& key, V value) {
    auto it = _index.find(key);
    if (it != _index.end()) {
      _items[it->second].second = std::move(value);
      return;
    }
    _index.emplace(key, _items.size());
    _items.emplace_back(key, std::move(value));
  }

  bool erase(const K& key) {
    auto it = _index.find(key);
    if (it == _index.end())
      return false;
    const std::size_t at = it->second;
    _index.erase(it);
    _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(at));
    for (std::size_t i = at; i < _items.size(); ++i)
      _index[_items[i].first] = i;
    return true;
  }

  void clear() {
    _items.clear();
    _index.clear();
  }

  // The keys as they stand now: loops that may remove entries walk this snapshot.
  std::vector<K> keys() const {
    std::vector<K> out;
    out.reserve(_items.size());
    for (const auto& item : _items)
      out.push_back(item.first);
    return out;
  }

  iterator begin() { return _items.begin(); }
  iterator end() { return _items.end(); }
  const_iterator begin() const { return _items.begin(); }
  const_iterator end() const { return _items.end(); }

private:
  std::vector<value_type> _items;
  std::unordered_map<K, std::size_t> _index;
};

// An insertion-ordered set of keys (a client's visible entity ids).
template <typename K> class InsertionSet {
public:
  std::size_t size() const { return _map.size(); }
  bool empty() const { return _map.empty(); }
  bool contains(const K& key) const { return _map.contains(key); }
  void insert(const K& key) {
    if (!_map.contains(key))
      _map.set(key, true);
  }
  bool erase(const K& key) { return _map.erase(key); }
  void clear() { _map.clear(); }
  std::vector<K> items() const { return _map.keys(); }
  // The i-th key in order, i < size().
  const K& item_at(std::size_t i) const {
    return (_map.begin() + static_cast<std::ptrdiff_t>(i))->first;
  }

private:
  InsertionMap<K, bool> _map;
};

} // namespace kasdor
