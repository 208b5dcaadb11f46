#pragma once
// The optional names block (module_format.h, `names`): where it lies and whether it is well
// formed. The replayer never reads it; the loader checks it, the module reader reads it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace brackleton {

// The offset of the names block of `image`: the first byte after its sample data block. For
// an image whose header lies inside it.
std::uint64_t NamesBlockOffset(const std::uint8_t* image);

// Whether `bytes` bytes at `text` are UTF-8 text a name may hold: well-formed (no overlong
// forms, no surrogates, nothing above U+10FFFF) and free of control characters.
bool IsNameText(const std::uint8_t* text, std::size_t bytes);

// Why the names block of `image` (size bytes) is malformed, or null when it is well formed or
// the image has none (kHasNames clear): a static string. For an image whose header and
// instrument records (with their sample headers) CheckModule has found inside it. Any thread.
const char* CheckNamesBlock(const std::uint8_t* image, std::size_t size);

// The title in the names block of an image the loader accepted, empty when there is none: UTF-8
// text without control characters, as CheckNamesBlock found it.
std::string NamesBlockTitle(const std::uint8_t* image);

}  // namespace brackleton
