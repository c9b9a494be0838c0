#pragma once
// A store that calls a hook after every change has reached the store it wraps. A page
// keeps its files in memory and copies them to the browser's persistent storage only when
// asked, so the web build asks after each write: the desktop's write-through rule, kept.
#include <functional>
#include <memory>

#include "engine/prefs/preference_store.h"

namespace bv {

class AfterWriteStore final : public PreferenceStore {
 public:
  AfterWriteStore(std::unique_ptr<PreferenceStore> inner, std::function<void()> afterWrite)
      : inner_(std::move(inner)), afterWrite_(std::move(afterWrite)) {}

  PreferenceStore& Inner() { return *inner_; }

  int GetInt(std::string_view key) const override { return inner_->GetInt(key); }
  float GetFloat(std::string_view key) const override { return inner_->GetFloat(key); }
  std::string GetString(std::string_view key) const override { return inner_->GetString(key); }
  bool HasKey(std::string_view key) const override { return inner_->HasKey(key); }
  std::vector<Entry> Entries() const override { return inner_->Entries(); }

  void SetInt(std::string_view key, int value) override { inner_->SetInt(key, value), Written(); }
  void SetFloat(std::string_view key, float value) override { inner_->SetFloat(key, value), Written(); }
  void SetString(std::string_view key, std::string_view value) override { inner_->SetString(key, value), Written(); }
  using PreferenceStore::MergeString;
  void MergeStrings(std::span<const StringMergeWrite> writes) override { inner_->MergeStrings(writes), Written(); }
  std::vector<std::string> TakeWarnings() override { return inner_->TakeWarnings(); }
  void DeleteKey(std::string_view key) override { inner_->DeleteKey(key), Written(); }
  void DeleteAll() override { inner_->DeleteAll(), Written(); }

 private:
  void Written() {
    if (afterWrite_) afterWrite_();
  }

  std::unique_ptr<PreferenceStore> inner_;
  std::function<void()> afterWrite_;
};

}  // namespace bv
