#include "engine/image/png_plain.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace bv {
namespace {

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

struct Chunk {
  const uint8_t* type = nullptr;
  const uint8_t* data = nullptr;
  uint32_t length = 0;
};

// The chunk at `at`, its checksum checked, with `at` moved past it; empty when the bytes end
// inside it or its checksum is wrong.
std::optional<Chunk> NextChunk(std::span<const uint8_t> bytes, size_t& at) {
  if (bytes.size() - at < 12) return std::nullopt;
  Chunk c;
  c.length = BigEndian32(bytes.data() + at);
  if (c.length > bytes.size() - at - 12) return std::nullopt;
  c.type = bytes.data() + at + 4;
  c.data = c.type + 4;
  const uLong crc = crc32(0L, c.type, uInt(c.length) + 4);
  if (crc != BigEndian32(c.data + c.length)) return std::nullopt;
  at += size_t(c.length) + 12;
  return c;
}

bool Is(const Chunk& c, const char* type) { return std::memcmp(c.type, type, 4) == 0; }

uint8_t Paeth(uint8_t a, uint8_t b, uint8_t c) {
  const int p = int(a) + int(b) - int(c);
  const int pa = std::abs(p - int(a)), pb = std::abs(p - int(b)), pc = std::abs(p - int(c));
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Undoes a row's filter in place; `prev` is the row above, already undone (zeros above the
// first row). The first pixel has no left neighbour (nor one above-left): taken apart, the
// loops over the rest need no test for it.
bool Unfilter(uint8_t filter, uint8_t* row, const uint8_t* prev, size_t length, size_t bpp) {
  switch (filter) {
    case 0:
      return true;
    case 1:
      for (size_t i = bpp; i < length; ++i) row[i] = uint8_t(row[i] + row[i - bpp]);
      return true;
    case 2:
      for (size_t i = 0; i < length; ++i) row[i] = uint8_t(row[i] + prev[i]);
      return true;
    case 3:
      for (size_t i = 0; i < bpp; ++i) row[i] = uint8_t(row[i] + prev[i] / 2);
      for (size_t i = bpp; i < length; ++i) row[i] = uint8_t(row[i] + (row[i - bpp] + prev[i]) / 2);
      return true;
    case 4:
      // With no left or above-left byte the predictor is the byte above.
      for (size_t i = 0; i < bpp; ++i) row[i] = uint8_t(row[i] + prev[i]);
      for (size_t i = bpp; i < length; ++i) row[i] = uint8_t(row[i] + Paeth(row[i - bpp], prev[i], prev[i - bpp]));
      return true;
    default:
      return false;
  }
}

struct Stream {
  z_stream z{};
  bool ready = false;
  ~Stream() {
    if (ready) inflateEnd(&z);
  }
};

// The IDAT chunks' data, inflated into exactly the first `size` bytes of `out`; false
// unless the stream ends, its check is right, it gives exactly `size` bytes and no data
// follows its end.
bool Inflate(const std::vector<Chunk>& idat, std::vector<uint8_t>& out, size_t size) {
  // zlib decodes through its fast loop only while 258 bytes of room are left, and these
  // images are a few hundred bytes: without the slack half of each would take the slow one.
  constexpr size_t kSlack = 258;
  out.resize(size + kSlack);
  // One stream a thread, reset between images: the catalogue inflates every level's map at
  // start, and setting a stream up and freeing it again cost about 500 instructions a map.
  thread_local Stream stream;
  if (!stream.ready && !(stream.ready = inflateInit(&stream.z) == Z_OK)) return false;
  if (inflateReset(&stream.z) != Z_OK) return false;
  z_stream& z = stream.z;
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  int rc = Z_OK;
  for (size_t i = 0; i < idat.size() && rc == Z_OK; ++i) {
    z.next_in = const_cast<Bytef*>(idat[i].data);
    z.avail_in = idat[i].length;
    rc = inflate(&z, Z_FINISH);
    if (rc == Z_BUF_ERROR && z.avail_in == 0) rc = Z_OK;  // wants the next chunk
    if (rc == Z_STREAM_END && (z.avail_in != 0 || i + 1 != idat.size())) rc = Z_DATA_ERROR;
  }
  return rc == Z_STREAM_END && z.total_out == size;
}

// Buffers a thread keeps between images, so that decoding a catalogue of small maps
// allocates little but each map's pixels; after a larger image they are let go.
struct Scratch {
  static constexpr size_t kKept = size_t(1) << 16;
  std::vector<Chunk> idat;
  std::vector<uint8_t> raw;
  std::vector<uint8_t> zeros;
};

struct ScratchLease {
  Scratch& s;
  explicit ScratchLease(Scratch& scratch) : s(scratch) { s.idat.clear(); }
  ~ScratchLease() {
    if (s.raw.capacity() > Scratch::kKept) s = Scratch{};
  }
};

}  // namespace

std::optional<Image> DecodePlainPng(std::span<const uint8_t> bytes, int maxSide) {
  static constexpr uint8_t kSignature[8] = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return std::nullopt;
  size_t at = 8;
  std::optional<Chunk> header = NextChunk(bytes, at);
  if (!header || !Is(*header, "IHDR") || header->length != 13) return std::nullopt;
  const uint8_t* h = header->data;
  const uint32_t width = BigEndian32(h), height = BigEndian32(h + 4);
  const uint8_t depth = h[8], colour = h[9];
  if (width == 0 || height == 0 || width > uint32_t(maxSide) || height > uint32_t(maxSide) ||
      width > uint32_t(kMaxImageSide) || height > uint32_t(kMaxImageSide))
    return std::nullopt;
  if (depth != 8 || (colour != 2 && colour != 6) || h[10] != 0 || h[11] != 0 || h[12] != 0)
    return std::nullopt;

  thread_local Scratch scratch;
  ScratchLease lease(scratch);
  std::vector<Chunk>& idat = scratch.idat;
  for (;;) {
    std::optional<Chunk> c = NextChunk(bytes, at);
    if (!c) return std::nullopt;
    if (Is(*c, "IDAT")) {
      idat.push_back(*c);
      continue;
    }
    if (!Is(*c, "IEND") || c->length != 0 || at != bytes.size() || idat.empty()) return std::nullopt;
    break;
  }

  const size_t bpp = colour == 6 ? 4 : 3;
  const size_t stride = size_t(width) * bpp;
  std::vector<uint8_t>& raw = scratch.raw;
  if (!Inflate(idat, raw, (stride + 1) * height)) return std::nullopt;

  std::vector<uint8_t> rgba(size_t(width) * height * 4);
  scratch.zeros.assign(stride, 0);
  const uint8_t* prev = scratch.zeros.data();
  for (size_t y = 0; y < height; ++y) {
    uint8_t* row = &raw[y * (stride + 1)];
    if (!Unfilter(row[0], row + 1, prev, stride, bpp)) return std::nullopt;
    prev = row + 1;
    uint8_t* dst = &rgba[y * size_t(width) * 4];
    if (bpp == 4) {
      std::memcpy(dst, row + 1, stride);
    } else {
      for (size_t x = 0; x < width; ++x) {
        std::memcpy(dst + x * 4, row + 1 + x * 3, 3);
        dst[x * 4 + 3] = 255;
      }
    }
  }
  return Image::FromRgba8(int(width), int(height), std::move(rgba));
}

}  // namespace bv
