/*
 * Checks Image pixel access and PNG reading and writing against byte arrays worked out by hand and
 * against libspng. MakePng assembles test files chunk by chunk through Zlib, PutChunk and Put32,
 * so header fields, filters and checksums can be set or spoiled at will. The later tests send the
 * same bytes through DecodePng, DecodePngWithLibrary and DecodePlainPng, and ExpectAsTheLibrary
 * holds the first to the library's answer and the plain path to the library's pixels whenever it
 * accepts. Tests that write files do so in a TempFolder of their own, which is removed when the
 * test ends.
 */
#include "engine/image/image.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <optional>

#include "engine/core/log.h"
#include "engine/image/png_plain.h"

namespace bv {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Rgba = std::array<uint8_t, 4>;

// ---- A PNG writer of our own, so decoding is not only checked against our encoder ----

uint32_t Crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // The subtraction turns the low bit into a mask: 1 becomes all ones and 0 stays zero, so the
    // polynomial is mixed in only when a one is shifted out.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// Appends the most significant byte first, the order PNG and the zlib trailer use: 258 becomes 0,
// 0, 1, 2.
void Put32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void PutChunk(Bytes& png, const char* type, const Bytes& data) {
  // The length counts the data alone, while the checksum below covers the type and the data but
  // not the length.
  Put32(png, uint32_t(data.size()));
  // Kept as an index, not a pointer, because the inserts that follow may reallocate the vector.
  size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  Put32(png, Crc32(&png[start], png.size() - start));
}

// A zlib stream of stored (uncompressed) blocks.
Bytes Zlib(const Bytes& raw) {
  Bytes z = {0x78, 0x01};
  size_t at = 0;
  // The body runs once even for empty input, which gives a single final block of length 0; a
  // stream needs at least one block.
  do {
    size_t n = std::min<size_t>(raw.size() - at, 65535);
    // A stored block's header is one bit for "last block" and two zero bits for its type. Stored
    // data ends on a byte boundary, so the header always starts a fresh byte and can be pushed as
    // 1 or 0.
    z.push_back(at + n == raw.size() ? 1 : 0);
    // The block length and then its complement, low byte first: a length of 5 is written 05 00 FA
    // FF.
    for (uint16_t v : {uint16_t(n), uint16_t(~n)}) {
      z.push_back(uint8_t(v));
      z.push_back(uint8_t(v >> 8));
    }
    z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
    at += n;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  // Adler-32 of the uncompressed bytes. The comma matters, since b must add the already updated a.
  // A single zero byte leaves a = 1 and b = 1, stored as 00 01 00 01.
  for (uint8_t byte : raw) a = (a + byte) % 65521, b = (b + a) % 65521;
  Put32(z, b << 16 | a);
  return z;
}

// The tables below fill this by position, so the order of the members is part of how they read. An
// empty plte or trns leaves that chunk out of the file.
struct PngParts {
  uint32_t width, height;
  uint8_t depth, colorType, interlace = 0;
  Bytes scanlines;  // filter byte then packed samples, for each row (of each pass)
  Bytes plte = {}, trns = {};
};

Bytes MakePng(const PngParts& p) {
  Bytes png = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};
  Bytes ihdr;
  Put32(ihdr, p.width);
  Put32(ihdr, p.height);
  // The two zeros are the compression and filter methods, for which PNG defines only the value 0.
  ihdr.insert(ihdr.end(), {p.depth, p.colorType, 0, 0, p.interlace});
  PutChunk(png, "IHDR", ihdr);
  // PNG wants the palette ahead of the transparency chunk, and both ahead of the image data.
  if (!p.plte.empty()) PutChunk(png, "PLTE", p.plte);
  if (!p.trns.empty()) PutChunk(png, "tRNS", p.trns);
  PutChunk(png, "IDAT", Zlib(p.scanlines));
  PutChunk(png, "IEND", {});
  return png;
}

// A valid PNG whose header declares another size: the check must come from the size alone.
Bytes DeclaringSize(uint32_t width, uint32_t height) {
  Bytes png = MakePng({1, 1, 8, 6, 0, {0, 1, 2, 3, 4}});
  Bytes ihdr;
  Put32(ihdr, width);
  Put32(ihdr, height);
  // The width starts at byte 16, after 8 bytes of signature, 4 of length and 4 of type. The 13
  // header bytes end at 29, where the checksum sits. It covers 17 bytes from offset 12, type and
  // data, and is rewritten so that a wrong checksum cannot be the cause of the refusal.
  std::copy(ihdr.begin(), ihdr.end(), png.begin() + 16);
  Bytes crc;
  Put32(crc, Crc32(&png[12], 17));
  std::copy(crc.begin(), crc.end(), png.begin() + 29);
  return png;
}

// Eight text chunks of 900 KiB each: more than a level image has any need to carry.
Bytes WithTextChunks() {
  Bytes png = MakePng({1, 1, 8, 6, 0, {0, 1, 2, 3, 4}});
  // Byte 33 is the end of the header chunk: 8 of signature plus 12 + 13 for the chunk. The text
  // goes between it and the image data.
  Bytes rest(png.begin() + 33, png.end());
  png.resize(33);
  for (int n = 0; n < 8; ++n) {
    // A keyword, different for each chunk, and the zero that ends it; the resize then pads the
    // chunk with x. Eight times 921600 bytes is just over 7 MiB.
    Bytes text = {'K', uint8_t('0' + n), 0};
    text.resize(900 << 10, 'x');
    PutChunk(png, "tEXt", text);
  }
  png.insert(png.end(), rest.begin(), rest.end());
  return png;
}

// Repeatable for a given seed, so a failure can be reproduced. The top byte of the state is used
// because the low bits of such a generator repeat after short periods.
Bytes Noise(size_t n, uint32_t seed) {
  Bytes bytes(n);
  for (uint8_t& b : bytes) {
    seed = seed * 1664525u + 1013904223u;
    b = uint8_t(seed >> 24);
  }
  return bytes;
}

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "bv-image-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so it needs a mutable buffer.
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  fs::path operator/(const char* name) const { return path_ / name; }

 private:
  fs::path path_;
};

Bytes Encoded(const Image& image, const TempFolder& folder) {
  fs::path file = folder / "encoded.png";
  std::string error;
  // EXPECT and not ASSERT, since ASSERT can only be used in functions that return void.
  EXPECT_TRUE(SavePng(image, file, &error)) << error;
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// ---- Image ----

// Top row: red, half-transparent green, fully transparent blue; bottom row: three others.
const Bytes kThreeByTwo = {255, 0,  0,  255, 0,  255, 0,  128, 0,   0,   255, 0,
                           10,  20, 30, 255, 40, 50,  60, 70,  255, 255, 255, 1};

TEST(ImageTest, PngRoundTripKeepsRowsAndAlphaWithYFromTheBottom) {
  TempFolder folder;
  std::string error;
  ASSERT_TRUE(SavePng(Image::FromRgba8(3, 2, kThreeByTwo), folder / "round.png", &error)) << error;
  // The temporary name must be gone once the save has succeeded.
  EXPECT_FALSE(fs::exists(folder / "round.png.partial"));

  ImageLoadResult loaded = LoadPng(folder / "round.png");
  ASSERT_TRUE(loaded.image) << loaded.error;
  const Image& image = *loaded.image;
  ASSERT_EQ(image.Width(), 3);
  ASSERT_EQ(image.Height(), 2);
  // Rgba8() starts with the top row, as the file does, while PixelBytes and Pixel count y from the
  // bottom. The checks below therefore find the last row of the table at y = 0.
  EXPECT_TRUE(std::ranges::equal(image.Rgba8(), kThreeByTwo));
  EXPECT_EQ(image.PixelBytes(0, 0), (Rgba{10, 20, 30, 255}));  // the file's last row
  EXPECT_EQ(image.PixelBytes(2, 0), (Rgba{255, 255, 255, 1}));
  EXPECT_EQ(image.PixelBytes(0, 1), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(image.PixelBytes(2, 1), (Rgba{0, 0, 255, 0}));
  Color green = image.Pixel(1, 1);
  EXPECT_EQ(green.g, 1.0f);
  EXPECT_EQ(green.a, 128 / 255.0f);
  Color dim = image.Pixel(1, 0);
  EXPECT_EQ(dim.r, 40 / 255.0f);
  EXPECT_EQ(dim.a, 70 / 255.0f);
}

TEST(ImageTest, ReadsOutsideClampToTheNearestEdgePixel) {
  Image image = Image::FromRgba8(3, 2, kThreeByTwo);
  struct Case {
    int x, y, edgeX, edgeY;
  };
  // Each axis clamps by itself: (7, 9) in a 3x2 image reads (2, 1), and (1, 2) changes only its y.
  // The INT_MIN and INT_MAX cases catch arithmetic that would overflow before the clamp.
  const Case cases[] = {
      {-1, 0, 0, 0},  {3, 0, 2, 0},  {0, -5, 0, 0},         {1, 2, 1, 1},
      {7, 9, 2, 1},   {-4, 1, 0, 1}, {INT_MIN, INT_MAX, 0, 1}, {INT_MAX, INT_MIN, 2, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(image.PixelBytes(c.x, c.y), image.PixelBytes(c.edgeX, c.edgeY))
        << "(" << c.x << ", " << c.y << ")";
    EXPECT_EQ(image.Pixel(c.x, c.y), image.Pixel(c.edgeX, c.edgeY));
  }

  // With no pixels there is no edge to clamp to, so reads give transparent black.
  Image empty;
  EXPECT_EQ(empty.Width(), 0);
  EXPECT_EQ(empty.Height(), 0);
  EXPECT_EQ(empty.PixelBytes(0, 0), (Rgba{0, 0, 0, 0}));
  Color clear = empty.Pixel(3, -3);
  EXPECT_EQ(clear.a, 0.0f);
  EXPECT_EQ(clear.r + clear.g + clear.b, 0.0f);
}

TEST(ImageTest, FromRgba8RefusesSizesThatDoNotMatchItsBytes) {
  SetLogEcho(false);
  struct Case {
    int w, h;
    size_t bytes;
  };
  // A 2x2 image needs exactly 16 bytes, so 15 and 17 miss on either side. The others cover a
  // negative width, missing bytes, and a zero width that comes with bytes.
  const Case cases[] = {{2, 2, 15}, {2, 2, 17}, {-1, 1, 0}, {1, 1, 0}, {0, 3, 12}};
  for (const Case& c : cases) {
    // Cleared for each case, so the count below shows that this one refusal logged exactly one
    // line.
    ClearEngineLines();
    Image image = Image::FromRgba8(c.w, c.h, Bytes(c.bytes, 9));
    EXPECT_TRUE(image.IsEmpty()) << c.w << "x" << c.h << " with " << c.bytes;
    EXPECT_EQ(image.Height(), 0);
    EXPECT_EQ(EngineLines().size(), 1u);
  }
  SetLogEcho(true);
}

// ---- Decoding ----

TEST(PngDecodeTest, EveryColourTypeAndDepthComesOutAsRgba8) {
  struct Case {
    const char* name;
    PngParts png;
    Bytes topRowFirst;
  };
  // Packed samples read from the high bits down: 0b00011000 at 2 bits gives palette entries 0, 1,
  // 2, 0. The single tRNS byte there sets entry 0 to alpha 128 and the remaining entries stay
  // opaque. The 16-bit samples repeat their byte, as in 0x8080, so keeping the high byte and
  // scaling by 257 give the same 8-bit value.
  const Case cases[] = {
      {"grey, 1 bit", {3, 1, 1, 0, 0, {0, 0b10100000}},
       {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
      {"grey, 8 bit, tRNS", {2, 1, 8, 0, 0, {0, 0x40, 0x80}, {}, {0, 0x40}},
       {64, 64, 64, 0, 128, 128, 128, 255}},
      {"grey, 16 bit", {2, 1, 16, 0, 0, {0, 0x80, 0x80, 0xFF, 0xFF}},
       {128, 128, 128, 255, 255, 255, 255, 255}},
      {"grey and alpha, 8 bit", {1, 1, 8, 4, 0, {0, 90, 33}}, {90, 90, 90, 33}},
      {"RGB, 8 bit", {2, 1, 8, 2, 0, {0, 10, 20, 30, 200, 100, 50}},
       {10, 20, 30, 255, 200, 100, 50, 255}},
      {"RGB, 16 bit, tRNS",
       {1, 2, 16, 2, 0,
        {0, 0x10, 0x10, 0x20, 0x20, 0x30, 0x30, 0, 0x40, 0x40, 0x50, 0x50, 0x60, 0x60},
        {}, {0x40, 0x40, 0x50, 0x50, 0x60, 0x60}},
       {16, 32, 48, 255, 64, 80, 96, 0}},
      {"palette, 2 bit, tRNS", {4, 1, 2, 3, 0, {0, 0b00011000}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {128}},
       {1, 2, 3, 128, 4, 5, 6, 255, 7, 8, 9, 255, 1, 2, 3, 128}},
      {"RGBA, 16 bit", {1, 1, 16, 6, 0, {0, 1, 1, 2, 2, 3, 3, 0x80, 0x80}}, {1, 2, 3, 128}},
      // Adam7 over 2x2: pass 1 holds (0,0), pass 6 (1,0), pass 7 the whole second row.
      {"RGBA, 8 bit, interlaced",
       {2, 2, 8, 6, 1, {0, 1, 2, 3, 4, 0, 5, 6, 7, 8, 0, 9, 10, 11, 12, 13, 14, 15, 16}},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes png = MakePng(c.png);
    ImageLoadResult result = DecodePng(png, c.name);
    ASSERT_TRUE(result.image) << result.error;
    EXPECT_EQ(result.image->Width(), int(c.png.width));
    EXPECT_EQ(result.image->Height(), int(c.png.height));
    Bytes rgba(result.image->Rgba8().begin(), result.image->Rgba8().end());
    EXPECT_EQ(rgba, c.topRowFirst);
  }
}

TEST(PngDecodeTest, RefusesBrokenOrOversizedFilesWithOneLineNamingThem) {
  TempFolder folder;
  // Noise hardly compresses, so the middle of the file, where it is cut or has a bit flipped, lies
  // well inside the image data.
  Bytes whole = Encoded(Image::FromRgba8(64, 64, Noise(64 * 64 * 4, 7)), folder);
  Bytes flipped = whole;
  flipped[whole.size() / 2] ^= 0x10;
  struct Case {
    const char* name;
    Bytes bytes;
    const char* says;
  };
  const Case cases[] = {
      {"random bytes", Noise(500, 3), "not a PNG"},
      {"no bytes", {}, "not a PNG"},
      {"signature only", Bytes(whole.begin(), whole.begin() + 8), "truncated or corrupt"},
      {"cut at half its length", Bytes(whole.begin(), whole.begin() + long(whole.size() / 2)),
       "truncated or corrupt"},
      {"one bit flipped", flipped, "truncated or corrupt"},
      {"5000 wide", DeclaringSize(5000, 1), "5000x1 pixels, larger than the 4096"},
      {"4097 high", DeclaringSize(1, 4097), "1x4097 pixels"},
      {"65536 square", DeclaringSize(65536, 65536), "65536x65536 pixels"},
      {"zero wide", DeclaringSize(0, 1), "zero size"},
      {"7 MiB of text", WithTextChunks(), "extra chunks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageLoadResult result = DecodePng(c.bytes, "levels/7.png");
    EXPECT_FALSE(result.image);
    // rfind with position 0 can only match at the start, so this is a prefix test: the message
    // must open with the name handed to the decoder.
    EXPECT_EQ(result.error.rfind("levels/7.png: ", 0), 0u) << result.error;
    EXPECT_NE(result.error.find(c.says), std::string::npos) << result.error;
    EXPECT_EQ(result.error.find('\n'), std::string::npos);
  }
  // The undamaged file must decode, or the cut and flipped cases would prove nothing.
  ImageLoadResult intact = DecodePng(whole, "intact");
  EXPECT_TRUE(intact.image) << intact.error;
}

TEST(PngDecodeTest, LoadPngNamesTheFileItRefuses) {
  TempFolder folder;
  std::string error;
  // Saving a width of 4097 has to succeed: the size limit is applied on loading, not on writing.
  ASSERT_TRUE(SavePng(Image::FromRgba8(4097, 1, Bytes(4097 * 4, 200)), folder / "wide.png", &error))
      << error;
  struct Case {
    fs::path file;
    const char* says;
  };
  const Case cases[] = {{folder / "wide.png", "4097x1 pixels"},
                        {folder / "missing.png", "cannot read the file"}};
  for (const Case& c : cases) {
    ImageLoadResult result = LoadPng(c.file);
    EXPECT_FALSE(result.image);
    EXPECT_EQ(result.error.rfind(c.file.string() + ": ", 0), 0u) << result.error;
    EXPECT_NE(result.error.find(c.says), std::string::npos) << result.error;
  }
}

TEST(PngEncodeTest, RefusesWhatItCannotWrite) {
  TempFolder folder;
  struct Case {
    const char* name;
    Image image;
    fs::path file;
  };
  // The folder "no" is never created, so the second save fails on the path although its image is
  // valid.
  const Case cases[] = {
      {"empty image", Image(), folder / "empty.png"},
      {"missing folder", Image::FromRgba8(1, 1, {1, 2, 3, 4}), folder / "no" / "such.png"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(SavePng(c.image, c.file, &error)) << c.name;
    EXPECT_EQ(error.rfind(c.file.string() + ": ", 0), 0u) << error;
    EXPECT_FALSE(fs::exists(c.file));
  }
}

// ---- The plain path against the library ----

Bytes ReadBytes(const fs::path& file) {
  // A file that cannot be opened yields an empty vector, not an error, so callers see it as zero
  // bytes.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<fs::path> ShippedPngs() {
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(BV_SOURCE_DIR) / "assets"))
    if (e.path().extension() == ".png") files.push_back(e.path());
  // Directory iteration has no specified order; sorting keeps the order of runs and traces stable.
  std::sort(files.begin(), files.end());
  return files;
}

// The same image, or the same refusal word for word, from DecodePng as from libspng alone;
// and whenever the plain path takes the bytes, libspng takes them too, to the same pixels.
void ExpectAsTheLibrary(const Bytes& png, int maxSide = kMaxImageSide) {
  ImageLoadResult lib = DecodePngWithLibrary(png, "x.png", maxSide);
  ImageLoadResult ours = DecodePng(png, "x.png", maxSide);
  // Must stop here on a mismatch, because the comparisons below dereference lib.image. The return
  // leaves only this helper, and the calling test carries on with its next input.
  ASSERT_EQ(bool(ours.image), bool(lib.image)) << ours.error << " / " << lib.error;
  EXPECT_EQ(ours.error, lib.error);
  // Called directly as well, since DecodePng's result alone does not tell whether the plain path
  // took the bytes.
  std::optional<Image> plain = DecodePlainPng(png, maxSide);
  if (plain) {
    ASSERT_TRUE(lib.image) << lib.error;
  }
  // Pointers avoid copying the images. When the library refused, both are empty by now and the
  // loop checks nothing.
  for (const std::optional<Image>* got : {&ours.image, &plain}) {
    if (!*got) continue;
    EXPECT_EQ((*got)->Width(), lib.image->Width());
    EXPECT_EQ((*got)->Height(), lib.image->Height());
    EXPECT_TRUE(std::ranges::equal((*got)->Rgba8(), lib.image->Rgba8()));
  }
}

// `png` with the chunk starting at `at` given a fresh checksum, so that a change inside it
// reaches the decoder instead of stopping at the checksum.
void Rechecksum(Bytes& png, size_t at) {
  uint32_t length = uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
  // The 12 bytes are length, type and checksum. A chunk that claims to run past the end has no
  // checksum to replace and is left as it is.
  if (at + 12 + length > png.size()) return;
  Bytes crc;
  Put32(crc, Crc32(&png[at + 4], length + 4));
  std::copy(crc.begin(), crc.end(), png.begin() + long(at + 8 + length));
}

TEST(PlainPngTest, EveryShippedImageTakesThePlainPathToTheLibrarysPixels) {
  const std::vector<fs::path> files = ShippedPngs();
  // Guards against passing on an empty or misplaced assets folder, where the loop would have
  // nothing to check.
  ASSERT_GT(files.size(), 100u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const Bytes png = ReadBytes(file);
    EXPECT_TRUE(DecodePlainPng(png, kMaxImageSide)) << "the level images are meant to be plain RGBA";
    ExpectAsTheLibrary(png);
  }
}

TEST(PlainPngTest, EveryFilterBothLayoutsAndSplitDataDecodeAsTheLibraryDoes) {
  // Rows of noise under each filter (5 is no filter at all), RGB and RGBA, with the zlib
  // stream whole or split over several IDAT chunks, or with bytes left over after its end.
  for (uint8_t colour : {uint8_t(2), uint8_t(6)}) {
    const size_t bpp = colour == 6 ? 4 : 3;
    const uint32_t w = 5, h = 6;
    for (uint8_t last : {uint8_t(4), uint8_t(5)}) {
      Bytes rows = Noise((1 + w * bpp) * h, colour + last);
      // Filter bytes go 0, 1, 2, 3, 4 and then min(5, last). With last = 4 all six rows are valid;
      // with last = 5 only the final row is bad, so a decoder meets it after five good ones.
      for (uint32_t y = 0; y < h; ++y) rows[y * (1 + w * bpp)] = uint8_t(std::min<uint32_t>(y, last));
      const Bytes whole = MakePng({w, h, 8, colour, 0, rows});
      SCOPED_TRACE(std::to_string(colour) + ", filters up to " + std::to_string(last));
      // The plain path has to accept the valid rows itself; falling back to the library would hide
      // a gap in it.
      EXPECT_EQ(bool(DecodePlainPng(whole, kMaxImageSide)), last < 5);
      ExpectAsTheLibrary(whole);
      ExpectAsTheLibrary(whole, 4);  // larger than allowed
      // Rows that come out a byte longer or shorter than the image.
      for (const Bytes& other : {Bytes(rows.begin(), rows.end() - 1), [&] { Bytes r = rows; r.push_back(0); return r; }()}) {
        // The header still promises the full size and the zlib checksum matches the changed rows,
        // so only the amount of data is wrong.
        const Bytes png = MakePng({w, h, 8, colour, 0, other});
        EXPECT_FALSE(DecodePlainPng(png, kMaxImageSide));
        ExpectAsTheLibrary(png);
      }
      // The one IDAT cut into pieces of 1, 7 and the rest.
      const size_t idat = 33;
      // The bare zlib stream: it starts past the chunk's length and type, and stops before its
      // 4-byte checksum and the 12-byte IEND.
      const Bytes z(whole.begin() + idat + 8, whole.end() - 12 - 4);
      for (size_t piece : {size_t(1), size_t(7), z.size() / 2}) {
        // Pieces of one byte put chunk borders inside the zlib header, the block lengths and the
        // checksum. The last size is half the stream rounded down, so the 137 bytes of the RGBA
        // case become chunks of 68, 68 and 1.
        Bytes split(whole.begin(), whole.begin() + idat);
        for (size_t at = 0; at < z.size(); at += piece)
          PutChunk(split, "IDAT", Bytes(z.begin() + long(at), z.begin() + long(std::min(z.size(), at + piece))));
        PutChunk(split, "IEND", {});
        EXPECT_EQ(bool(DecodePlainPng(split, kMaxImageSide)), last < 5);
        ExpectAsTheLibrary(split);
      }
      // An empty IDAT chunk between two halves.
      Bytes gap(whole.begin(), whole.begin() + idat);
      PutChunk(gap, "IDAT", Bytes(z.begin(), z.begin() + long(z.size() / 2)));
      PutChunk(gap, "IDAT", {});
      PutChunk(gap, "IDAT", Bytes(z.begin() + long(z.size() / 2), z.end()));
      PutChunk(gap, "IEND", {});
      // Only agreement with the library is required here; the plain path may take or decline an
      // empty chunk.
      ExpectAsTheLibrary(gap);
      Bytes extra(whole.begin(), whole.begin() + idat);
      Bytes tail = z;
      // The spare byte follows the zlib checksum but is inside the chunk and covered by its CRC,
      // so the chunk itself is well formed.
      tail.push_back(0);
      PutChunk(extra, "IDAT", tail);
      PutChunk(extra, "IEND", {});
      EXPECT_FALSE(DecodePlainPng(extra, kMaxImageSide));
      ExpectAsTheLibrary(extra);
    }
  }
}

TEST(PlainPngTest, NoDamageMakesItTakeWhatTheLibraryRefusesOrDecodeItOtherwise) {
  // Two shipped maps: every cut, every byte changed in two ways with the checksum left
  // alone and, so that the change reaches the header fields, the stream and the filters,
  // with the chunk's checksum made right again; and bytes added after the end.
  const fs::path levels = fs::path(BV_SOURCE_DIR) / "assets" / "levels";
  for (const char* name : {"s1_01.png", "s5_03_move.png"}) {
    const Bytes png = ReadBytes(levels / name);
    // 57 is the size of signature and header (33) plus an empty IDAT and an IEND of 12 bytes each,
    // which keeps the offsets below in range.
    ASSERT_GT(png.size(), 57u) << name;
    SCOPED_TRACE(name);
    for (size_t n = 0; n < png.size(); ++n) ExpectAsTheLibrary(Bytes(png.begin(), png.begin() + long(n)));
    // These offsets take the map to be a header chunk, one IDAT chunk and an IEND, with nothing
    // between them.
    const size_t idat = 33, iend = png.size() - 12;
    // Starts at 8, so the signature is not changed here; the cuts above do shorten it.
    for (size_t i = 8; i < png.size(); ++i) {
      for (uint8_t flip : {uint8_t(0x01), uint8_t(0xFF)}) {
        Bytes bad = png;
        bad[i] ^= flip;
        ExpectAsTheLibrary(bad);
        const size_t chunk = i < idat ? 8 : i < iend ? idat : iend;
        // True only for data bytes, leaving out a chunk's length and type in front and its
        // checksum behind. For the header that is bytes 16 to 28; an IEND has no data, so it never
        // qualifies.
        if (i >= chunk + 8 && i < (chunk == 8 ? idat : chunk == idat ? iend : png.size()) - 4) {
          Rechecksum(bad, chunk);
          ExpectAsTheLibrary(bad);
        }
      }
    }
    Bytes longer = png;
    longer.push_back(0);
    // The plain path must decline bytes after IEND, and DecodePng must then still answer as the
    // library does.
    EXPECT_FALSE(DecodePlainPng(longer, kMaxImageSide));
    ExpectAsTheLibrary(longer);
  }
}

}  // namespace
}  // namespace bv
