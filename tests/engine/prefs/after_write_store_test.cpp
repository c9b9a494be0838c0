#include "engine/prefs/after_write_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace bv {
namespace {

// The hook must run once per change (a merge included), after the change is in the wrapped store (the web
// build copies the store's file to persistent storage from it), and never for a read.
TEST(AfterWriteStore, EveryChangeIsInTheStoreWhenTheHookRuns) {
  auto owned = std::make_unique<MemoryPreferenceStore>();
  MemoryPreferenceStore& inner = *owned;
  std::vector<std::vector<PreferenceStore::Entry>> seen;
  AfterWriteStore store(std::move(owned), [&] { seen.push_back(inner.Entries()); });
  store.SetInt("a", 1);
  store.SetInt("b", 2);

  struct Case {
    const char* what;
    std::function<void()> write;
    std::function<bool()> visible;
  };
  const std::vector<Case> cases = {
      {"SetInt", [&] { store.SetInt("a", 7); }, [&] { return inner.GetInt("a") == 7; }},
      {"SetFloat", [&] { store.SetFloat("f", 0.5f); }, [&] { return inner.GetFloat("f") == 0.5f; }},
      {"SetString", [&] { store.SetString("s", "x"); }, [&] { return inner.GetString("s") == "x"; }},
      {"MergeString",
       [&] {
         store.MergeString("s", "y", [](const std::string* stored, std::string_view v) {
           return (stored ? *stored : std::string()) + std::string(v);
         });
       },
       [&] { return inner.GetString("s") == "xy"; }},
      {"DeleteKey", [&] { store.DeleteKey("a"); }, [&] { return !inner.HasKey("a"); }},
      {"DeleteAll", [&] { store.DeleteAll(); }, [&] { return inner.Entries().empty(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seen.clear();
    c.write();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], inner.Entries());
    EXPECT_TRUE(c.visible());
  }

  seen.clear();
  store.SetString("s", "y");
  seen.clear();
  EXPECT_EQ(store.GetString("s"), "y");
  EXPECT_EQ(store.GetInt("missing"), 0);
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_EQ(store.Entries().size(), 1u);
  EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace bv
