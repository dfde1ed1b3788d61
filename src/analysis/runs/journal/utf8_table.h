#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

// Values by UTF-8 text, found by a view of the bytes so that a key is copied only when it is new:
// for folds that meet the same few thousand ids ten thousand times. The entries sit in one list in
// the order they came (open addressing over their indexes, at most half full), so a reference to
// a value lasts only until the next insertion.
template <class Value> class Utf8Table {
 public:
  using Entry = std::pair<std::string, Value>;

  Value* find(std::string_view key) {
    if (slots_.empty()) return nullptr;
    const std::int32_t index = slots_[probe(key, hashOf(key))];
    return index < 0 ? nullptr : &entries_[size_t(index)].second;
  }

  // The value of `key`, a new default one when there is none.
  Value& operator[](std::string_view key) {
    if ((entries_.size() + 1) * 2 > slots_.size()) grow();
    const size_t hash = hashOf(key);
    const size_t at = probe(key, hash);
    if (slots_[at] >= 0) return entries_[size_t(slots_[at])].second;
    slots_[at] = std::int32_t(entries_.size());
    hashes_.push_back(hash);
    return entries_.emplace_back(std::string(key), Value()).second;
  }

  size_t size() const { return entries_.size(); }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  static size_t hashOf(std::string_view key) { return std::hash<std::string_view>()(key); }
  size_t mask() const { return slots_.size() - 1; }

  // The slot of `key`, or the empty slot where it would go.
  size_t probe(std::string_view key, size_t hash) const {
    for (size_t at = hash & mask();; at = (at + 1) & mask()) {
      const std::int32_t index = slots_[at];
      if (index < 0 || (hashes_[size_t(index)] == hash && entries_[size_t(index)].first == key)) return at;
    }
  }

  void grow() {
    slots_.assign(std::max<size_t>(16, slots_.size() * 2), -1);
    for (size_t index = 0; index < entries_.size(); ++index) {
      size_t at = hashes_[index] & mask();
      while (slots_[at] >= 0) at = (at + 1) & mask();
      slots_[at] = std::int32_t(index);
    }
  }

  std::vector<Entry> entries_;
  std::vector<size_t> hashes_;      // of each entry
  std::vector<std::int32_t> slots_;  // entry indexes, -1 for none; a power of two long
};

} // namespace corvane
