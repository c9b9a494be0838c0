// The store held in memory: the tests' store, and the SQLite store's copy of what its file holds.
#include "engine/prefs/preference_store.h"

#include <string>
#include <utility>
#include <variant>

namespace bv {

using Kind = PreferenceStore::Entry::Kind;

// A missing key and a key of another type both end in T{}: get_if gives null when the variant
// holds a different alternative, so GetInt on a key set to 2.5f returns 0.
template <typename T>
T MemoryPreferenceStore::Read(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return T{};
  const T* value = std::get_if<T>(&it->second);
  return value ? *value : T{};
}

// The lookup takes the string_view as it is, because the map compares with std::less<>; a
// std::string key is built only for a new entry. Assigning the variant replaces the old type along
// with the value.
void MemoryPreferenceStore::Write(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
}

int MemoryPreferenceStore::GetInt(std::string_view key) const { return Read<int>(key); }
float MemoryPreferenceStore::GetFloat(std::string_view key) const { return Read<float>(key); }
std::string MemoryPreferenceStore::GetString(std::string_view key) const {
  return Read<std::string>(key);
}
bool MemoryPreferenceStore::HasKey(std::string_view key) const { return values_.contains(key); }

void MemoryPreferenceStore::SetInt(std::string_view key, int value) { Write(key, value); }
void MemoryPreferenceStore::SetFloat(std::string_view key, float value) { Write(key, value); }
void MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
  Write(key, std::string(value));
}

void MemoryPreferenceStore::MergeStrings(std::span<const StringMergeWrite> writes) {
  for (const StringMergeWrite& w : writes) {
    auto it = values_.find(w.key);
    // Points into the map, so it is good only until Write assigns below; merge returns its own
    // string before that happens. A later merge of the same key in this span sees the earlier
    // one's result.
    const std::string* stored = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
    Write(w.key, w.merge(stored, w.value));
  }
}

void MemoryPreferenceStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  // Erased by iterator, since std::map::erase in C++20 takes no string_view key.
  if (it != values_.end()) values_.erase(it);
}

void MemoryPreferenceStore::DeleteAll() { values_.clear(); }

std::vector<PreferenceStore::Entry> MemoryPreferenceStore::Entries() const {
  std::vector<Entry> entries;
  entries.reserve(values_.size());
  for (const auto& [key, value] : values_) {
    Entry& e = entries.emplace_back();
    e.key = key;
    // Relies on Value listing its types in the order of Kind: a float has index 1, which is
    // Kind::Float. Reordering either one alone would mislabel entries.
    e.kind = static_cast<Kind>(value.index());
    if (const int* i = std::get_if<int>(&value)) e.i = *i;
    if (const float* f = std::get_if<float>(&value)) e.f = *f;
    if (const std::string* s = std::get_if<std::string>(&value)) e.s = *s;
  }
  return entries;
}

}  // namespace bv
