#include "engine/image/image.h"

#include <fcntl.h>
#include <spng.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include "engine/core/log.h"
#include "engine/image/png_plain.h"

namespace bv {

namespace fs = std::filesystem;

// ---- Image ----

Image Image::FromRgba8(int width, int height, std::vector<uint8_t> topRowFirst) {
  Image image;
  if (width <= 0 || height <= 0) {
    // A zero side with no bytes is a plain request for the empty image and stays silent; a
    // negative side, or bytes without a size, is reported.
    if (width < 0 || height < 0 || !topRowFirst.empty()) {
      LogEngine("image", "FromRgba8: " + std::to_string(width) + "x" + std::to_string(height) +
                             " is not an image size; using the empty image");
    }
    return image;
  }
  // Widened before multiplying: in int, 32768 * 32768 * 4 would overflow.
  size_t expected = size_t(width) * size_t(height) * 4;
  if (topRowFirst.size() != expected) {
    LogEngine("image", "FromRgba8: a " + std::to_string(width) + "x" + std::to_string(height) +
                           " image needs " + std::to_string(expected) + " bytes, got " +
                           std::to_string(topRowFirst.size()) + "; using the empty image");
    return image;
  }
  // Set only after both checks, and together: IsEmpty looks at the width alone, so a width without
  // its bytes would let PixelBytes index an empty vector.
  image.width_ = width;
  image.height_ = height;
  image.bytes_ = std::move(topRowFirst);
  return image;
}

std::array<uint8_t, 4> Image::PixelBytes(int x, int y) const {
  // Has to come before the clamps: with a width of 0 the upper bound would be -1, below the lower
  // one, which std::clamp does not allow.
  if (IsEmpty()) return {0, 0, 0, 0};
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  size_t row = size_t(height_ - 1 - y);  // y counts from the bottom; storage from the top
  // In an image 4 wide and 3 high, pixel (1, 0) lies in stored row 2, so its bytes start at (2 * 4
  // + 1) * 4 = 36.
  const uint8_t* p = &bytes_[(row * size_t(width_) + size_t(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

Color Image::Pixel(int x, int y) const {
  std::array<uint8_t, 4> b = PixelBytes(x, y);
  return {b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f, b[3] / 255.0f};
}

// ---- PNG ----

namespace {

constexpr uint8_t kSignature[8] = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};

// A hostile file must not make the decoder hold much beyond the image itself: ancillary
// chunks (text, colour profiles, unknown ones) are capped one by one and in total.
constexpr size_t kChunkSizeLimit = 1 << 20;
constexpr size_t kChunkCacheLimit = 4 << 20;

// A PNG of the largest accepted size, stored with no compression at all, fits well within.
constexpr uintmax_t kMaxFileBytes = 160u << 20;

using Context = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

ImageLoadResult Refuse(std::string_view name, std::string_view why) {
  return {std::nullopt, std::string(name) + ": " + std::string(why)};
}

// PNG integers are big-endian, and shifting gives the same value on any host. Each byte is widened
// first so that the top one cannot shift into the sign bit of an int. The bytes 0, 0, 2, 208 give
// 2 * 256 + 208 = 720.
uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

std::string SizeText(uint32_t w, uint32_t h) { return std::to_string(w) + "x" + std::to_string(h); }

// The size comes straight from the header bytes, before libspng sees them, so an oversized
// or empty image is refused with its own message and nothing is allocated for it.
std::optional<std::string> CheckHeader(std::span<const uint8_t> bytes, int maxSide) {
  // The length is tested first, so memcmp never reads past the end of a short input.
  if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, 8) != 0) {
    return "not a PNG file";
  }
  // Signature, then the IHDR chunk: length, type, width, height, 5 more bytes, CRC.
  if (bytes.size() < 33 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
    return "truncated or corrupt PNG (no image header)";
  }
  // 8 signature bytes, 4 of length and 4 of type put the width at offset 16 and the height at 20,
  // both inside the 33 bytes required above.
  uint32_t w = BigEndian32(bytes.data() + 16), h = BigEndian32(bytes.data() + 20);
  if (w == 0 || h == 0) return "the image has zero size (" + SizeText(w, h) + ")";
  if (w > uint32_t(maxSide) || h > uint32_t(maxSide)) {
    return "the image is " + SizeText(w, h) + " pixels, larger than the " + std::to_string(maxSide) +
           " allowed on a side; make it smaller";
  }
  return std::nullopt;
}

std::string Corrupt(int rc) {
  if (rc == SPNG_ECHUNK_LIMITS) {
    return "more than " + std::to_string(kChunkCacheLimit >> 20) +
           " MiB of text or other extra chunks; save the image again without its metadata";
  }
  return std::string("truncated or corrupt PNG (") + spng_strerror(rc) + ")";
}

}  // namespace

namespace {

// libspng's decode of bytes whose header CheckHeader has passed.
ImageLoadResult DecodeCheckedWithLibrary(std::span<const uint8_t> bytes, std::string_view nameForErrors,
                                         int maxSide) {
  Context ctx(spng_ctx_new(0), spng_ctx_free);
  if (!ctx) return Refuse(nameForErrors, "out of memory for the PNG decoder");
  spng_set_image_limits(ctx.get(), uint32_t(maxSide), uint32_t(maxSide));
  spng_set_chunk_limits(ctx.get(), kChunkSizeLimit, kChunkCacheLimit);
  spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());

  spng_ihdr ihdr{};
  size_t size = 0;
  int rc = spng_get_ihdr(ctx.get(), &ihdr);
  if (rc == 0) rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size);
  if (rc != 0) return Refuse(nameForErrors, Corrupt(rc));

  std::vector<uint8_t> rgba(size);
  rc = spng_decode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
  if (rc != 0) return Refuse(nameForErrors, Corrupt(rc));
  return {Image::FromRgba8(int(ihdr.width), int(ihdr.height), std::move(rgba)), ""};
}

}  // namespace

ImageLoadResult DecodePng(std::span<const uint8_t> bytes, std::string_view nameForErrors, int maxSide) {
  maxSide = std::min(maxSide, kMaxImageSide);
  if (std::optional<std::string> bad = CheckHeader(bytes, maxSide)) return Refuse(nameForErrors, *bad);
  if (std::optional<Image> plain = DecodePlainPng(bytes, maxSide)) return {std::move(*plain), ""};
  return DecodeCheckedWithLibrary(bytes, nameForErrors, maxSide);
}

ImageLoadResult DecodePngWithLibrary(std::span<const uint8_t> bytes, std::string_view nameForErrors, int maxSide) {
  maxSide = std::min(maxSide, kMaxImageSide);
  if (std::optional<std::string> bad = CheckHeader(bytes, maxSide)) return Refuse(nameForErrors, *bad);
  return DecodeCheckedWithLibrary(bytes, nameForErrors, maxSide);
}

namespace {

// Plain system calls: the catalogue opens every level's files at start, and a stream's
// set-up costs more than the read. Empty when `file` cannot be opened as a regular file;
// the callers then take the general path, which says what is wrong with it.
std::optional<int> OpenRegular(const std::string& file, uintmax_t& size) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    return std::nullopt;
  }
  size = uintmax_t(st.st_size);
  return fd;
}

size_t ReadUpTo(int fd, uint8_t* to, size_t want) {
  size_t got = 0;
  for (ssize_t n; got < want && (n = ::read(fd, to + got, want - got)) > 0;) got += size_t(n);
  return got;
}

ImageLoadResult TooLarge(const std::string& name, uintmax_t size) {
  return Refuse(name, "the file is " + std::to_string(size >> 20) + " MiB, too large for an image of at most " +
                          std::to_string(kMaxImageSide) + " pixels a side");
}

}  // namespace

ImageLoadResult LoadPng(const fs::path& file, int maxSide) { return LoadPngFile(file.string(), maxSide); }

ImageLoadResult LoadPngFile(const std::string& name, int maxSide) {
  uintmax_t size = 0;
  if (std::optional<int> fd = OpenRegular(name, size)) {
    if (size > kMaxFileBytes) {
      ::close(*fd);
      return TooLarge(name, size);
    }
    // A small file is read into a buffer the thread keeps: the catalogue reads every
    // level's map at start, each a few hundred bytes.
    constexpr uintmax_t kKeptBytes = 1 << 16;
    thread_local std::vector<uint8_t> kept;
    std::vector<uint8_t> own;
    std::vector<uint8_t>& bytes = size <= kKeptBytes ? kept : own;
    bytes.resize(size);
    const size_t got = ReadUpTo(*fd, bytes.data(), bytes.size());
    ::close(*fd);
    if (got != size) return Refuse(name, "cannot read the file");
    return DecodePng(bytes, name, maxSide);
  }
  const fs::path file(name);
  std::error_code ec;
  size = fs::file_size(file, ec);
  if (ec) return Refuse(name, "cannot read the file (" + ec.message() + ")");
  if (size > kMaxFileBytes) return TooLarge(name, size);
  std::vector<uint8_t> bytes(size);
  std::ifstream in(file, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
  if (!in) return Refuse(name, "cannot read the file");
  return DecodePng(bytes, name, maxSide);
}

std::string CheckPngHeader(const fs::path& file, int maxSide) { return CheckPngFileHeader(file.string(), maxSide); }

std::string CheckPngFileHeader(const std::string& file, int maxSide) {
  uintmax_t size = 0;
  std::optional<int> fd = OpenRegular(file, size);
  if (!fd) return LoadPngFile(file, maxSide).error;
  uint8_t header[33] = {};
  const size_t got = ReadUpTo(*fd, header, sizeof header);
  ::close(*fd);
  if (std::optional<std::string> bad = CheckHeader({header, got}, std::min(maxSide, kMaxImageSide)))
    return Refuse(file, *bad).error;
  return "";
}

bool SavePng(const Image& image, const fs::path& file, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = file.string() + ": " + why;
    return false;
  };
  if (image.IsEmpty()) return fail("cannot save an empty image");

  Context ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
  if (!ctx) return fail("out of memory for the PNG encoder");
  // Must precede the encoding: libspng then grows a buffer of its own, which is fetched below.
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = uint32_t(image.Width());
  ihdr.height = uint32_t(image.Height());
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  int rc = spng_set_ihdr(ctx.get(), &ihdr);
  std::span<const uint8_t> rgba = image.Rgba8();
  if (rc == 0) {
    // FINALIZE makes libspng write the closing IEND chunk; without it the PNG would be left
    // unfinished.
    rc = spng_encode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  }
  if (rc != 0) return fail(std::string("cannot encode the PNG (") + spng_strerror(rc) + ")");
  size_t length = 0;
  // The caller takes over the buffer, which comes from malloc, so it is released with std::free
  // and not delete.
  std::unique_ptr<void, decltype(&std::free)> png(spng_get_png_buffer(ctx.get(), &length, &rc),
                                                  std::free);
  if (!png) return fail(std::string("cannot encode the PNG (") + spng_strerror(rc) + ")");

  // Written beside the target and renamed over it, so a reader never sees half a file.
  fs::path partial = file;
  // Appends to the name and adds no folder level: map.png becomes map.png.partial in the same
  // folder, which keeps the rename within one file system.
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(png.get()), std::streamsize(length));
    // Closed before the test, so a failure while flushing the last bytes is noticed too, and the
    // file is no longer open when it is removed or renamed.
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(partial, ignored);
      return fail("cannot write the file; check that its folder exists and is writable");
    }
  }
  std::error_code ec;
  fs::rename(partial, file, ec);
  if (ec) {
    fs::remove(partial, ec);
    return fail("cannot write the file (" + ec.message() + ")");
  }
  return true;
}

}  // namespace bv
