#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/blob.h"

namespace brackleton::test {

// What a RIFF WAVE file says about itself, read straight from its bytes.
struct WaveHeader {
  int formatTag = 0;
  int channels = 0;
  int rate = 0;
  int blockAlign = 0;
  int bitsPerSample = 0;
  int samplesPerBlock = 0;                // from the `fmt ` extension of ADPCM files; 1 for PCM
  int factCount = -1;                     // -1 without a `fact` chunk
  const unsigned char* format = nullptr;  // the `fmt ` chunk's body
  std::size_t formatBytes = 0;
  const unsigned char* data = nullptr;  // the `data` chunk's body
  std::size_t dataBytes = 0;
};

// False when the bytes are not a RIFF WAVE file with `fmt ` and `data` chunks inside them.
bool readWaveHeader(const Blob& file, WaveHeader& header);

// A textbook decoder for the three mono encodings of the clips (8-bit PCM, Microsoft ADPCM
// with the coefficients of its `fmt ` chunk, IMA ADPCM), written independently of SDL.
// Decodes every sample the data holds, a cut-short last block included; the caller cuts to
// the fact count.
std::vector<std::int16_t> decodeMonoWave(const WaveHeader& header);

// A textbook band-limited resampler, written independently of SDL: each output sample is the
// input's Blackman-windowed sinc interpolation (16 zero crossings a side, cut off at the lower
// Nyquist frequency), with silence before and after the input. The output has
// round(size x toRate / fromRate) samples, output sample 0 at input sample 0.
std::vector<std::int16_t> resampleMono(const std::vector<std::int16_t>& samples, int fromRate,
                                       int toRate);

}  // namespace brackleton::test
