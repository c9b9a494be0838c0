/*
 * Holds an image either ready or as a file name that the first get() turns into one, in a Source
 * that copies of the handle share.
 */
#include "game/content/level_image.h"

#include "engine/core/log.h"
#include "game/content/map_rules.h"

namespace bv {

struct LevelImage::Source {
  std::string file;  // empty once read
  std::string where;
  std::shared_ptr<const Image> image;
};

LevelImage::LevelImage(std::shared_ptr<const Image> image) {
  if (!image) return;
  source_ = std::make_shared<Source>();
  source_->image = std::move(image);
}

LevelImage LevelImage::FromFile(std::string file, std::string where) {
  LevelImage l;
  l.source_ = std::make_shared<Source>();
  l.source_->file = std::move(file);
  l.source_->where = std::move(where);
  return l;
}

const Image* LevelImage::get() const {
  if (!source_) return nullptr;
  Source& s = *source_;
  if (!s.file.empty()) {
    ImageLoadResult loaded = LoadPngFile(s.file, maprules::kMaxMapSide);
    // Cleared before the result is looked at, so a failed read is neither tried nor logged again.
    s.file.clear();
    if (loaded.image)
      s.image = std::make_shared<const Image>(std::move(*loaded.image));
    else
      LogEngine("content", s.where + ": " + loaded.error);
  }
  // Borrowed from the Source, which keeps ownership.
  return s.image.get();
}

}  // namespace bv
