/*
 * Works out the samples a WAVE file should give, for tests to hold against SDL's output. The
 * header reader finds the chunks and keeps pointers to them, the decoder picks a routine by format
 * tag, and the resampler changes the rate when a caller needs it. The ADPCM routines use
 * whole-number arithmetic, as a single different rounding would carry into the samples that
 * follow. Nothing is shared between calls but the header, which must be read successfully before
 * it is decoded.
 */
#include "tests/sound/wave_reference.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace brackleton::test {
namespace {

int read16(const unsigned char* p) {
  return static_cast<std::int16_t>(p[0] | p[1] << 8);
}
unsigned readU16(const unsigned char* p) {
  return p[0] | p[1] << 8;
}
// The top byte is widened before its shift, because a value of 128 or more moved up 24 bits does
// not fit an int.
std::uint32_t read32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::int16_t clamp16(int value) {
  return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

// Each block starts afresh from its own header: predictor number, step `delta`, then the newer and
// the older of its first two samples. The older one is therefore written first.
void decodeMsAdpcm(const WaveHeader& h, std::vector<std::int16_t>& out) {
  static const int adapt[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                768, 614, 512, 409, 307, 230, 230, 230};
  const int coefficients = static_cast<int>(readU16(h.format + 20));
  for (std::size_t block = 0; block + 7 <= h.dataBytes; block += h.blockAlign) {
    const unsigned char* p = h.data + block;
    const std::size_t bytes = std::min<std::size_t>(h.blockAlign, h.dataBytes - block);
    // A predictor number past the table falls back to the last pair: with seven pairs, 9 becomes
    // 6.
    const int predictor = std::min(p[0], static_cast<unsigned char>(coefficients - 1));
    const int c1 = read16(h.format + 22 + 4 * predictor);
    const int c2 = read16(h.format + 24 + 4 * predictor);
    int delta = read16(p + 1);
    int s1 = read16(p + 3);
    int s2 = read16(p + 5);
    out.push_back(static_cast<std::int16_t>(s2));
    out.push_back(static_cast<std::int16_t>(s1));
    for (std::size_t i = 7; i < bytes; ++i) {
      // The high half of each byte comes first here, unlike in IMA.
      for (int nibble : {p[i] >> 4, p[i] & 15}) {
        const int error = nibble >= 8 ? nibble - 16 : nibble;
        // The prediction from the last two samples plus a signed multiple of the step. With
        // coefficients 256 and 0, s1 = 100 and delta = 16, nibble 15 means -1 and gives 84. The
        // division rounds towards zero, which a right shift would not do for negative sums.
        const int sample = clamp16((s1 * c1 + s2 * c2) / 256 + error * delta);
        out.push_back(static_cast<std::int16_t>(sample));
        s2 = s1;
        s1 = sample;
        // The step changes only after the sample is made, and the table is indexed by the raw
        // nibble, not the signed error. From 16, nibble 7 gives 38, while nibble 0 would give 14
        // and is held at 16.
        delta = std::max(16, delta * adapt[nibble] / 256);
      }
    }
  }
}

// Each block header gives one whole sample and the starting place in the step table; its fourth
// byte is not read.
void decodeImaAdpcm(const WaveHeader& h, std::vector<std::int16_t>& out) {
  static const int steps[89] = {
      7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
      25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
      88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
      307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
      1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
      3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
      12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
  static const int indexShift[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
  for (std::size_t block = 0; block + 4 <= h.dataBytes; block += h.blockAlign) {
    const unsigned char* p = h.data + block;
    const std::size_t bytes = std::min<std::size_t>(h.blockAlign, h.dataBytes - block);
    int sample = read16(p);
    int index = std::min(static_cast<int>(p[2]), 88);
    out.push_back(static_cast<std::int16_t>(sample));
    for (std::size_t i = 4; i < bytes; ++i) {
      for (int nibble : {p[i] & 15, p[i] >> 4}) {
        const int step = steps[index];
        // Each part is shifted, and so rounded down, on its own. With step 7, nibble 7 adds 0 + 7
        // + 3 + 1 = 11, where a single multiplication would give 13. The index then moves up 8, to
        // step 16.
        int difference = step >> 3;
        if (nibble & 4) difference += step;
        if (nibble & 2) difference += step >> 1;
        if (nibble & 1) difference += step >> 2;
        sample = clamp16(nibble & 8 ? sample - difference : sample + difference);
        out.push_back(static_cast<std::int16_t>(sample));
        index = std::clamp(index + indexShift[nibble & 7], 0, 88);
      }
    }
  }
}

}  // namespace

// The header points into the file's bytes, so those must outlive it.
bool readWaveHeader(const Blob& file, WaveHeader& h) {
  // Clears what an earlier file left, so a missing chunk shows as its default.
  h = WaveHeader{};
  if (file.size < 12 || std::memcmp(file.data, "RIFF", 4) != 0 ||
      std::memcmp(file.data + 8, "WAVE", 4) != 0) {
    return false;
  }
  for (std::size_t pos = 12; pos + 8 <= file.size;) {
    const std::string tag(reinterpret_cast<const char*>(file.data + pos), 4);
    const std::size_t size = read32(file.data + pos + 4);
    const unsigned char* body = file.data + pos + 8;
    // Compared by subtraction, which cannot wrap because the loop has checked that pos + 8 fits.
    if (size > file.size - pos - 8) return false;
    if (tag == "fmt " && size >= 16) {
      h.format = body;
      h.formatBytes = size;
      h.formatTag = static_cast<int>(readU16(body));
      h.channels = static_cast<int>(readU16(body + 2));
      h.rate = static_cast<int>(read32(body + 4));
      h.blockAlign = static_cast<int>(readU16(body + 12));
      h.bitsPerSample = static_cast<int>(readU16(body + 14));
      h.samplesPerBlock = size >= 20 ? static_cast<int>(readU16(body + 18)) : 1;
    } else if (tag == "fact" && size >= 4) {
      h.factCount = static_cast<int>(read32(body));
    } else if (tag == "data") {
      h.data = body;
      h.dataBytes = size;
    }
    // Chunks are padded to an even length: one of 2,155 bytes takes up 2,156.
    pos += 8 + size + (size & 1);
  }
  if (h.formatTag == 1) h.samplesPerBlock = 1;
  return h.format != nullptr && h.data != nullptr;
}

std::vector<std::int16_t> decodeMonoWave(const WaveHeader& h) {
  std::vector<std::int16_t> out;
  if (h.channels != 1) return out;
  if (h.formatTag == 1 && h.bitsPerSample == 8) {
    for (std::size_t i = 0; i < h.dataBytes; ++i) {
      // Eight-bit samples are unsigned around 128: 0 becomes -32,768, 128 silence and 255 becomes
      // 32,512.
      out.push_back(static_cast<std::int16_t>((h.data[i] - 128) * 256));
    }
  } else if (h.formatTag == 2 && h.formatBytes >= 22 + 4 * 7) {
    decodeMsAdpcm(h, out);
  } else if (h.formatTag == 0x11) {
    decodeImaAdpcm(h, out);
  }
  return out;
}

std::vector<std::int16_t> resampleMono(const std::vector<std::int16_t>& samples, int fromRate,
                                       int toRate) {
  constexpr int kZeroCrossings = 16;
  constexpr double kPi = 3.14159265358979323846;
  const double ratio = static_cast<double>(fromRate) / toRate;  // input samples per output one
  // From 22,050 to 44,100 the ratio is 0.5, the cutoff 1 and the reach 16 samples. The other way
  // they are 2, 0.5 and 32: the filter widens to remove what the lower rate cannot carry.
  const double cutoff = std::min(1.0, 1.0 / ratio);             // of the input's Nyquist
  const double reach = kZeroCrossings / cutoff;                 // input samples a side
  const auto size = static_cast<std::size_t>(std::llround(samples.size() / ratio));
  std::vector<std::int16_t> out(size);
  for (std::size_t m = 0; m < size; ++m) {
    const double t = m * ratio;
    const auto first = static_cast<long>(std::ceil(t - reach));
    const auto last = static_cast<long>(std::floor(t + reach));
    double sum = 0;
    // Positions outside the input are skipped, which counts them as silence.
    for (long n = std::max(first, 0L); n <= last && n < static_cast<long>(samples.size()); ++n) {
      const double x = (t - n) * cutoff;  // in zero crossings
      // The limit at 0, where the formula would divide 0 by 0.
      const double sinc = x == 0 ? 1 : std::sin(kPi * x) / (kPi * x);
      const double window = 0.42 + 0.5 * std::cos(kPi * x / kZeroCrossings) +
                            0.08 * std::cos(2 * kPi * x / kZeroCrossings);  // Blackman
      // The cutoff factor keeps the loudness the same when the filter is widened.
      sum += samples[static_cast<std::size_t>(n)] * cutoff * sinc * window;
    }
    // The filter can overshoot near loud peaks, hence the clamp.
    out[m] = clamp16(static_cast<int>(std::lround(sum)));
  }
  return out;
}

}  // namespace brackleton::test
