/*
 * Turns a span [begin, end) of a stereo rendering into the numbers the comparison weighs: a level,
 * a left-right balance and a spectrum with its strongest peak. Level and spectrum start from the
 * mid signal, balance from each side's own RMS. MidSpectrum runs the transform once, and the
 * Spectrum methods then only read its magnitudes, with clarity and relativeAt finding the peak
 * again through peakHz. The caller must keep `end` within both vectors.
 */
#include "tools/compare/measures.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>

#include "tools/compare/comparison.h"
#include "tools/compare/renderings.h"

namespace brackleton::compare {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLowestHz = 30;
constexpr double kHighestHz = 12000;

double Mid(const std::vector<float>& l, const std::vector<float>& r, std::size_t i) {
  return 0.5 * (static_cast<double>(l[i]) + r[i]);
}

double Rms(const std::vector<float>& x, std::size_t begin, std::size_t end) {
  double sum = 0;
  for (std::size_t i = begin; i < end; ++i) sum += static_cast<double>(x[i]) * x[i];
  return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0;
}

}  // namespace

double LoudnessDb(const std::vector<float>& left, const std::vector<float>& right,
                  std::size_t begin, std::size_t end) {
  double sum = 0;
  for (std::size_t i = begin; i < end; ++i) sum += Mid(left, right, i) * Mid(left, right, i);
  if (end <= begin || sum <= 0) return -200;
  // Ten times the log of the mean square equals twenty times the log of the RMS: a steady mid of
  // 0.5 has mean square 0.25 and gives about -6 dB. Opposite sides cancel in the mid and so count
  // as silence.
  return 10 * std::log10(sum / static_cast<double>(end - begin));
}

double Balance(const std::vector<float>& left, const std::vector<float>& right, std::size_t begin,
               std::size_t end) {
  const double l = Rms(left, begin, end);
  const double r = Rms(right, begin, end);
  // With l = 0.1 and r = 0.3 this is 0.2 / 0.4 = 0.5. Two silent sides count as centred, which
  // avoids dividing by zero.
  return l + r > 0 ? (r - l) / (r + l) : 0;
}

Spectrum MidSpectrum(const std::vector<float>& left, const std::vector<float>& right,
                     std::size_t begin, std::size_t end) {
  const std::size_t length = end - begin;
  std::size_t n = 1;
  while (n < 4 * length) n *= 2;
  std::vector<double> in(n, 0.0);
  for (std::size_t i = 0; i < length; ++i) {
    // The window falls to zero at the edges, so cutting the span out of a longer sound does not
    // smear its peaks across distant bins.
    const double window =
        0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(length));
    in[i] = window * Mid(left, right, begin + i);
  }
  fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
  fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(n), in.data(), out, FFTW_ESTIMATE);
  fftw_execute(plan);
  Spectrum s;
  s.binHz = static_cast<double>(kRate) / static_cast<double>(n);
  s.magnitude.resize(n / 2 + 1);
  // A real input needs only bins 0 to n/2. The magnitudes are not scaled by length, which is
  // harmless because the methods below use them only in comparisons and ratios.
  for (std::size_t k = 0; k <= n / 2; ++k) s.magnitude[k] = std::hypot(out[k][0], out[k][1]);
  fftw_destroy_plan(plan);
  fftw_free(out);
  return s;
}

double Spectrum::peakHz() const {
  // The limits stay one bin inside the spectrum, so the neighbours k - 1 and k + 1 exist.
  const std::size_t first = std::max<std::size_t>(1, static_cast<std::size_t>(kLowestHz / binHz));
  const std::size_t last =
      std::min(magnitude.size() - 2, static_cast<std::size_t>(kHighestHz / binHz));
  // A peak is a bin at least as strong as both neighbours: a spectrum that only falls from
  // below the range (a sound that decays to nothing, a slow offset) has none at the edge.
  std::size_t best = 0;
  for (std::size_t k = first; k <= last; ++k) {
    const bool peak = magnitude[k] >= magnitude[k - 1] && magnitude[k] >= magnitude[k + 1];
    // Bin 0 is never a candidate, so 0 can mean that nothing was found yet. Of equal peaks the
    // lowest stays.
    if (peak && (best == 0 || magnitude[k] > magnitude[best])) best = k;
  }
  if (best == 0) return static_cast<double>(first) * binHz;
  // Parabola through the peak and its neighbours, on the log magnitude; its vertex lies
  // within half a bin of a true peak.
  const double a = std::log(magnitude[best - 1] + 1e-30), b = std::log(magnitude[best] + 1e-30),
               c = std::log(magnitude[best + 1] + 1e-30);
  const double denominator = a - 2 * b + c;
  // For log magnitudes 1, 3, 2 the denominator is -3 and the offset about 0.17, towards the
  // stronger right neighbour. The 1e-30 above keeps the log of an empty bin finite.
  const double offset = denominator == 0 ? 0 : std::clamp(0.5 * (a - c) / denominator, -0.5, 0.5);
  return (static_cast<double>(best) + offset) * binHz;
}

double Spectrum::clarity() const {
  const std::size_t first = std::max<std::size_t>(1, static_cast<std::size_t>(kLowestHz / binHz));
  const std::size_t last =
      std::min(magnitude.size() - 2, static_cast<std::size_t>(kHighestHz / binHz));
  double sum = 0;
  for (std::size_t k = first; k <= last; ++k) sum += magnitude[k];
  const double mean = sum / static_cast<double>(last - first + 1);
  const double peak = magnitude[static_cast<std::size_t>(std::lround(peakHz() / binHz))];
  // Silence has a zero mean and gives 0, so pitched() is false for it.
  return mean > 0 ? peak / mean : 0;
}

bool Spectrum::pitched() const {
  return clarity() >= kClarity;
}

double Spectrum::relativeAt(double hz) const {
  const double peak = magnitude[static_cast<std::size_t>(std::lround(peakHz() / binHz))];
  const auto k = static_cast<std::size_t>(std::lround(hz / binHz));
  if (k < 1 || k + 1 >= magnitude.size() || peak <= 0) return 0;
  return std::max({magnitude[k - 1], magnitude[k], magnitude[k + 1]}) / peak;
}

}  // namespace brackleton::compare
