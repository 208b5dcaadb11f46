#pragma once
// Sample values from a small PCM WAV file beside a song source.
#include <string>
#include <vector>

namespace brackleton::song_compiler {

// Reads `path` (8-bit or 16-bit PCM, mono or stereo; stereo is averaged to mono) as signed
// values of the sample's width: 16-bit when `wide`, else 8-bit. False with `why` set when the
// file cannot be read, is not such a WAV file, or holds more than 16 MiB of sound.
bool ReadWavValues(const std::string& path, bool wide, std::vector<int>& values, std::string& why);

}  // namespace brackleton::song_compiler
