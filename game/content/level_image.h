#pragma once
// A level's map or movement image. One read from a file is decoded the first time it is
// looked at, so a catalogue of many levels opens at once and each level pays for its own
// images when it is built. A file that turns out unreadable then logs one line and reads
// as no image, as an image missing at start does.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/image/image.h"

namespace bv {

class LevelImage {
 public:
  LevelImage() = default;
  LevelImage(std::nullptr_t) {}
  LevelImage(std::shared_ptr<const Image> image);
  // `where` names the entry in messages ("stages.json: stage 2, level 3: LevelMap").
  static LevelImage FromFile(std::string file, std::string where);

  // Decodes on the first call; null when there is no image or it cannot be read.
  const Image* get() const;
  const Image& operator*() const { return *get(); }
  const Image* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  friend bool operator==(const LevelImage& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  struct Source;
  std::shared_ptr<Source> source_;  // shared by copies of the catalogue: one decode serves all
};

}  // namespace bv
