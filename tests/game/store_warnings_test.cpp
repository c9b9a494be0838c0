// The store's sentences as the notice shows them: broken at spaces over its lines, and cut
// with "..." only when they do not fit.
#include <gtest/gtest.h>

#include "game/ui/store_warnings.h"

namespace bv {
namespace {

TEST(StoreWarnings, WrapBreaksAtSpacesAndMarksWhatDoesNotFit) {
  struct Case {
    const char* sentence;
    size_t width, count;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"the store is locked", 10, 3, {"the store", "is locked"}},
      {"a  b", 10, 3, {"a  b"}},
      {"averyveryverylongword x", 8, 4, {"averyver", "yverylon", "gword x"}},
      {"one two three four five", 9, 2, {"one two", "three..."}},
      {"", 10, 3, {}},
      {"text", 10, 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(StoreWarnings::Wrap(c.sentence, c.width, c.count), c.lines) << c.sentence;
}

}  // namespace
}  // namespace bv
