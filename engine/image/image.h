#pragma once
// Images with readable pixels (level maps, UI pictures, screenshots) and PNG files.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"

namespace bv {

// RGBA, 8 bits a channel. Pixel coordinates count x from the left column and y from the
// BOTTOM row, so a level map reads the way it is drawn on the board; the bytes are kept
// top row first, as PNG stores them.
class Image {
 public:
  // The empty image: 0x0, every read gives transparent black.
  Image() = default;

  // `topRowFirst` holds w * h * 4 bytes, RGBA, the top row first. Sizes that do not match,
  // or a negative or zero side, give the empty image and one "[image]" line.
  static Image FromRgba8(int width, int height, std::vector<uint8_t> topRowFirst);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool IsEmpty() const { return width_ == 0; }

  // Channels as byte / 255. A read outside the image gives the nearest edge pixel: a caller
  // walking a map of another size than it expects gets a defined answer, never a crash.
  Color Pixel(int x, int y) const;
  std::array<uint8_t, 4> PixelBytes(int x, int y) const;

  // Every pixel, top row first: for encoders and texture uploads.
  std::span<const uint8_t> Rgba8() const { return bytes_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> bytes_;
};

// Exactly one of the two is set. The error is one line that names the file; these functions
// do not log, so the caller decides how to report it.
struct ImageLoadResult {
  std::optional<Image> image;
  std::string error;
};

// The largest side accepted when decoding. Checked against the header before anything is
// decoded, so a file declaring a huge size costs nothing.
inline constexpr int kMaxImageSide = 4096;

// Any PNG colour type and bit depth, decoded to RGBA8 with its tRNS transparency applied and
// no gamma change (a level map's colours must come out as authored). Refuses, never
// crashes on: a file that is not a PNG, one truncated or corrupt, a side larger than
// `maxSide` (never more than kMaxImageSide), a zero size.
ImageLoadResult LoadPng(const std::filesystem::path& file, int maxSide = kMaxImageSide);
ImageLoadResult DecodePng(std::span<const uint8_t> bytes, std::string_view nameForErrors,
                          int maxSide = kMaxImageSide);
// Reads only the file's header: empty when LoadPng could go on to decode it, else the
// one-line reason LoadPng would give (a missing file, not a PNG, a side over `maxSide`).
// Lets content be checked at load while its decoding waits until it is needed.
std::string CheckPngHeader(const std::filesystem::path& file, int maxSide = kMaxImageSide);
// The two for a file named by a plain string: a catalogue names hundreds of images at every
// start, and a path object splits its name into parts each time one is made.
ImageLoadResult LoadPngFile(const std::string& file, int maxSide = kMaxImageSide);
std::string CheckPngFileHeader(const std::string& file, int maxSide = kMaxImageSide);

// Writes `image` as an RGBA8 PNG. The file appears whole or not at all (written aside, then
// renamed). On failure returns false and, when `error` is not null, sets a one-line reason.
bool SavePng(const Image& image, const std::filesystem::path& file, std::string* error);

}  // namespace bv
