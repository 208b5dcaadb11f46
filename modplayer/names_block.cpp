/*
 * Finds, checks and reads the block of names that follows an image's sample data. The block is a
 * magic, the title, then for each instrument slot its name followed by its samples' names, each
 * stored as a length byte and that many bytes of text. CheckNamesBlock walks the whole chain
 * against the image size, while NamesBlockTitle checks no bounds and so needs an image that passed
 * that walk.
 */
#include "modplayer/names_block.h"

#include <cstring>

#include "modplayer/module_format.h"

namespace brackleton {
namespace {

// Bytes of the code point starting with `lead`, 0 for a byte no code point starts with.
unsigned SequenceLength(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  // C0 and C1 could only begin overlong forms of ASCII, so they count as no lead byte.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

std::uint64_t NamesBlockOffset(const std::uint8_t* image) {
  // Summed in 64 bits, since three 32-bit header fields could wrap; 16-bit samples take two bytes
  // each.
  return std::uint64_t{ReadU32(image + header::kSampleDataOffset)} +
         ReadU32(image + header::kSampleData8Size) +
         2 * std::uint64_t{ReadU32(image + header::kSampleData16Count)};
}

bool IsNameText(const std::uint8_t* text, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes;) {
    const unsigned length = SequenceLength(text[i]);
    if (length == 0 || length > bytes - i) return false;
    // The mask keeps the lead's payload bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
    std::uint32_t code = length == 1 ? text[i] : text[i] & (0x7F >> length);
    for (unsigned k = 1; k < length; ++k) {
      if ((text[i + k] & 0xC0) != 0x80) return false;
      code = code << 6 | (text[i + k] & 0x3F);
    }
    // Indexed by length, this rejects overlong forms: E0 80 80 decodes to 0, below 0x800.
    const std::uint32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < lowest[length] || code > 0x10FFFF) return false;
    if (code >= 0xD800 && code <= 0xDFFF) return false;
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return false;
    i += length;
  }
  return true;
}

const char* CheckNamesBlock(const std::uint8_t* image, std::size_t size) {
  if ((ReadU16(image + header::kFlags) & kHasNames) == 0) return nullptr;
  std::uint64_t at = NamesBlockOffset(image);
  // Testing `at` first keeps the subtraction from wrapping.
  if (at > size || size - at < names::kMagicSize) return "names block lies outside the image";
  if (std::memcmp(image + at, names::kMagic, names::kMagicSize) != 0)
    return "names block does not start with \"NAME\"";
  at += names::kMagicSize;
  // One name at `at`, leaving `at` after it.
  const auto name = [&]() -> const char* {
    if (at >= size) return "names block runs past the end of the image";
    const std::uint8_t bytes = image[at++];
    if (bytes > size - at) return "names block runs past the end of the image";
    if (!IsNameText(image + at, bytes)) return "names block holds a name that is not UTF-8 text";
    at += bytes;
    return nullptr;
  };
  if (const char* fault = name()) return fault;
  const std::uint32_t instruments = ReadU32(image + header::kInstrumentCount);
  for (std::uint32_t n = 0; n < instruments; ++n) {
    if (const char* fault = name()) return fault;
    const std::uint32_t offset = ReadU32(image + header::kInstrumentOffsets + 4 * n);
    // An empty slot has offset 0 and no record to read, yet its own name is still in the block.
    const std::uint32_t samples =
        offset == 0 ? 0 : ReadU32(image + offset + instrument::kSampleCount);
    for (std::uint32_t s = 0; s < samples; ++s) {
      if (const char* fault = name()) return fault;
    }
  }
  return nullptr;
}

std::string NamesBlockTitle(const std::uint8_t* image) {
  if ((ReadU16(image + header::kFlags) & kHasNames) == 0) return {};
  const std::uint8_t* title = image + NamesBlockOffset(image) + names::kMagicSize;
  return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
}

}  // namespace brackleton
