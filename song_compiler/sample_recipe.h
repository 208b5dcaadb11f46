#pragma once
// Sample data made from a recipe: an oscillator, optional noise, filters and a volume shape.
// Only + - x / go into the values, so every machine computes the same bytes.
#include <cstdint>
#include <vector>

namespace brackleton::song_compiler {

enum class Wave {
  kSine,    // with harmonics: partials 1x, 2x, 3x ... of the cycle
  kSquare,  // with duty; no DC whatever the duty
  kSaw,
  kTriangle,
  kNoise,  // white, from the seed
  kPluck,  // a plucked string: a delay line of `cycle` values, pulled aside at `duty` of its
           // length with `noise` added, that damps a little on every pass
  kDrum,   // a sine whose cycle glides from `cycle` to `cycleEnd`
};

struct SampleRecipe {
  Wave wave = Wave::kSine;
  double cycle = 32;                   // values per cycle; at C-4 32 values sound about C4
  double cycleEnd = 0;                 // drum: the cycle it glides towards
  double glide = 1000;                 // drum: half-life of the glide, in values
  double duty = 0.5;                   // square: part of the cycle that is high; pluck: where
                                       // along the string it is pulled
  std::vector<double> harmonics{1.0};  // sine: amplitude of each partial
  double damping = 0.996;              // pluck: kept per pass through the string, 0..1
  double noise = 0;                    // white noise mixed in, 0..1 of full scale (pluck: into
                                       // the string)
  std::uint32_t seed = 1;              // noise and pluck
  std::uint32_t length = 0;            // values
  std::uint32_t attack = 0;            // values of linear fade-in
  double decay = 0;                    // half-life of the fade-out, in values; 0 none
  double lowpass = 1;                  // one-pole smoothing per value, 0..1: 1 passes all
  double highpass = 0;                 // smoothing of the part taken away, 0..1: 0 none
  double amplitude = 1;                // of full scale, after normalizing
  bool normalize = false;              // scale the loudest value to the amplitude first
  bool wide = false;                   // 16-bit values, else 8-bit
};

// The recipe's `length` values, signed 8-bit or 16-bit.
std::vector<int> Synthesize(const SampleRecipe& recipe);

}  // namespace brackleton::song_compiler
