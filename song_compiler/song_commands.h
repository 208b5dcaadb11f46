#pragma once
// The named commands of a song source's pattern grid: effects (`vibrato:4,8`) and volume-column
// commands (`v40`, `slide:-2`), turned into the format's effect number and parameter or
// volume byte.
#include <cstdint>
#include <string>

namespace brackleton::song_compiler {

struct EncodedEffect {
  std::uint8_t number;
  std::uint8_t parameter;
};

// Each returns false with `why` set when the name is unknown or its arguments do not fit.
bool EncodeEffect(const std::string& token, EncodedEffect& out, std::string& why);
bool EncodeVolumeColumn(const std::string& token, std::uint8_t& out, std::string& why);

}  // namespace brackleton::song_compiler
