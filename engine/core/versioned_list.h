#pragma once
// A list with a version counter that every change bumps. Routines that walk a list across
// frames note the version when they begin and stop when it has moved, instead of walking
// a list that someone refilled under them.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace bv {

template <class T>
class VersionedList {
 public:
  using Version = uint64_t;

  Version GetVersion() const { return version_; }
  bool ChangedSince(Version v) const { return version_ != v; }

  size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  const T& operator[](size_t i) const { return items_[i]; }
  // Mutable access counts as a change: the caller may overwrite the element.
  T& At(size_t i) { ++version_; return items_[i]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  const std::vector<T>& Items() const { return items_; }

  void Add(T item) { items_.push_back(std::move(item)); ++version_; }
  void Clear() { items_.clear(); ++version_; }
  void Reverse() { std::reverse(items_.begin(), items_.end()); ++version_; }
  // Removes the first element equal to `item`; true when one was removed.
  template <class U>
  bool Remove(const U& item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return false;
    items_.erase(it);
    ++version_;
    return true;
  }
  template <class U>
  bool Contains(const U& item) const {
    return std::find(items_.begin(), items_.end(), item) != items_.end();
  }

 private:
  std::vector<T> items_;
  Version version_ = 0;
};

}  // namespace bv
