#include "song_compiler/sample_recipe.h"

#include <algorithm>
#include <cmath>

namespace brackleton::song_compiler {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLn2 = 0.69314718055994530942;

// sin(2 pi turns) by a Taylor series after folding into [-pi/2, pi/2]: no library rounding.
double Sine(double turns) {
  double x = 2 * kPi * (turns - std::floor(turns + 0.5));
  if (x > kPi / 2) x = kPi - x;
  if (x < -kPi / 2) x = -kPi - x;
  const double x2 = x * x;
  double sum = 0;
  double term = x;
  for (int n = 1; n < 20; n += 2) {
    sum += term;
    term *= -x2 / ((n + 1) * (n + 2));
  }
  return sum;
}

// e^x by halving until small, a Taylor series, then squaring back.
double Exp(double x) {
  int halvings = 0;
  while (std::fabs(x) > 0.125) {
    x /= 2;
    ++halvings;
  }
  double sum = 1;
  double term = 1;
  for (int n = 1; n < 14; ++n) {
    term *= x / n;
    sum += term;
  }
  for (; halvings > 0; --halvings) sum *= sum;
  return sum;
}

// A value in [-1, 1) from a 32-bit linear congruential generator.
struct Noise {
  std::uint32_t state;
  double next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }
};

double Oscillator(const SampleRecipe& r, double phase) {
  const double t = phase - std::floor(phase);
  switch (r.wave) {
    case Wave::kSquare:  // levels chosen so the wave has no DC, whatever its duty
      return t < r.duty ? 2 * (1 - r.duty) : -2 * r.duty;
    case Wave::kSaw:
      return 2 * t - 1;
    case Wave::kTriangle:
      return t < 0.5 ? 4 * t - 1 : 3 - 4 * t;
    default: {
      double sum = 0;
      for (std::size_t k = 0; k < r.harmonics.size(); ++k)
        sum += r.harmonics[k] * Sine(phase * static_cast<double>(k + 1));
      return sum;
    }
  }
}

// A plucked string (Karplus-Strong): a delay line of noise averaged pass by pass, tuned to
// the cycle with a first-order all-pass for the fraction the line cannot hold.
std::vector<double> Pluck(const SampleRecipe& r) {
  const double delay = std::max(r.cycle - 0.5, 2.0);  // the averaging adds half a value
  const auto line = static_cast<std::size_t>(std::floor(delay));
  const double fraction = delay - static_cast<double>(line);
  const double c = (1 - fraction) / (1 + fraction);
  Noise noise{r.seed};
  std::vector<double> string(line);
  // The string's shape when let go: pulled aside at `duty` of its length, with some noise.
  const double apex = std::clamp(r.duty, 0.01, 0.99) * static_cast<double>(line);
  double mean = 0;
  for (std::size_t k = 0; k < line; ++k) {
    const double x = static_cast<double>(k);
    const double shape =
        x < apex ? x / apex : (static_cast<double>(line) - x) / (static_cast<double>(line) - apex);
    string[k] = shape + r.noise * noise.next();
    mean += string[k];
  }
  // The averaging keeps a DC offset for ever: start from none.
  mean /= static_cast<double>(line);
  for (double& v : string) v -= mean;
  std::vector<double> out(r.length);
  double previousIn = 0;
  double previousOut = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::size_t at = i % line;
    out[i] = string[at];
    const double averaged = r.damping * 0.5 * (string[at] + string[(at + 1) % line]);
    const double tuned = c * averaged + previousIn - c * previousOut;
    previousIn = averaged;
    previousOut = tuned;
    string[at] = tuned;
  }
  return out;
}

std::vector<double> Source(const SampleRecipe& r) {
  if (r.wave == Wave::kPluck) return Pluck(r);
  std::vector<double> out(r.length);
  Noise noise{r.seed};
  const double glide = r.cycleEnd > 0 ? Exp(-kLn2 / std::max(r.glide, 1.0)) : 1.0;
  double cycle = r.cycle;
  double phase = 0;
  for (double& v : out) {
    v = r.wave == Wave::kNoise ? noise.next() : Oscillator(r, phase);
    if (r.noise > 0 && r.wave != Wave::kNoise) v += r.noise * noise.next();
    phase += 1 / std::max(cycle, 1.0);
    if (r.wave == Wave::kDrum && r.cycleEnd > 0) cycle = r.cycleEnd + (cycle - r.cycleEnd) * glide;
  }
  return out;
}

}  // namespace

std::vector<int> Synthesize(const SampleRecipe& r) {
  std::vector<double> v = Source(r);
  double low = 0;
  double removed = 0;
  for (double& x : v) {
    low += r.lowpass * (x - low);
    x = low;
    removed += r.highpass * (x - removed);
    if (r.highpass > 0) x -= removed;
  }
  const double decay = r.decay > 0 ? Exp(-kLn2 / r.decay) : 1.0;
  double fade = 1;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i < r.attack) v[i] *= static_cast<double>(i) / r.attack;
    v[i] *= fade;
    fade *= decay;
  }
  double scale = r.amplitude;
  if (r.normalize) {
    double peak = 0;
    for (double x : v) peak = std::max(peak, std::fabs(x));
    if (peak > 0) scale /= peak;
  }
  const double full = r.wide ? 32767.0 : 127.0;
  std::vector<int> values(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    const double x = std::clamp(v[i] * scale * full, -full - 1, full);
    values[i] = static_cast<int>(std::lround(x));
  }
  return values;
}

}  // namespace brackleton::song_compiler
