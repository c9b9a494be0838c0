#pragma once
// Per-object overrides of a material's named colours ("_Color"), so objects that share one
// template can each show their own colour.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/color.h"

namespace bv {

class MaterialPropertyBlock {
 public:
  void SetColor(std::string_view name, Color c) {
    for (auto& [n, v] : colors_)
      if (n == name) {
        v = c;
        return;
      }
    colors_.emplace_back(std::string(name), c);
  }
  // Transparent black for a name that was never set, as a shader property nobody wrote.
  Color GetColor(std::string_view name) const {
    const Color* c = Find(name);
    return c ? *c : Color::Clear();
  }
  bool HasColor(std::string_view name) const { return Find(name) != nullptr; }
  const Color* Find(std::string_view name) const {
    for (auto& [n, v] : colors_)
      if (n == name) return &v;
    return nullptr;
  }
  bool IsEmpty() const { return colors_.empty(); }
  void Clear() { colors_.clear(); }

 private:
  std::vector<std::pair<std::string, Color>> colors_;  // a handful at most: a list beats a map
};

}  // namespace bv
