#pragma once
// The PNG files the game ships and its tools write hold an 8-bit RGB or RGBA image and
// nothing else. Decoding one through the general decoder costs its per-image set-up and a
// row-by-row inflate many times over the work itself, and the catalogue decodes every level
// map at start; these files are decoded here, with one call into zlib, instead.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/image/image.h"

namespace bv {

// The image of a PNG that is exactly a signature, an IHDR chunk of an 8-bit RGB or RGBA
// image that is not interlaced and at most `maxSide` on a side, one or more IDAT chunks
// and an empty IEND ending the bytes, every checksum right and the compressed rows exactly
// filling the image. Empty for anything else, including every broken file: the general
// decoder then takes it and says what is wrong in its own words.
std::optional<Image> DecodePlainPng(std::span<const uint8_t> bytes, int maxSide);

// DecodePng without the plain path: libspng alone, for comparing the two.
ImageLoadResult DecodePngWithLibrary(std::span<const uint8_t> bytes, std::string_view nameForErrors,
                                     int maxSide = kMaxImageSide);

}  // namespace bv
