/*
 * Reduces a stereo rendering to a flat vector of decibel values, either mel-band powers or 20 ms
 * block powers, and measures how closely two such vectors move together. AlignedTo shifts samples,
 * so it has to run before the measurements to affect them. Both measurements mix to mono, drop an
 * incomplete last window and end in ToDecibels. Lengths are taken from the left channel, so the
 * right must be at least as long.
 */
#include "tools/corpus/listening.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>

#include "modplayer/output_rate.h"

namespace brackleton::corpus {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = kOutputRate;
constexpr std::size_t kWindow = 2048;
constexpr std::size_t kHop = 1024;
constexpr int kBands = 40;
constexpr double kLowestHz = 40;
constexpr double kHighestHz = 16000;
constexpr std::size_t kEnvelopeFrames = 882;  // 20 ms
constexpr double kRangeDb = 80;

double Mono(const Stereo& s, std::size_t i) {
  return 0.5 * (static_cast<double>(s.left[i]) + s.right[i]);
}

double Mel(double hz) {
  return 2595 * std::log10(1 + hz / 700);
}
double Hz(double mel) {
  return 700 * (std::pow(10, mel / 2595) - 1);
}

// Triangular filters, band b rising from edge b to edge b + 1 and falling to edge b + 2, on
// the bins of a kWindow-point spectrum.
std::vector<std::vector<double>> MelFilters() {
  // Edges are evenly spaced in mel, so bands widen with frequency. Band 0 runs from 40 Hz through
  // a peak near 98 Hz to about 161 Hz; with bins about 21.5 Hz apart, it covers bins 2 to 7.
  std::vector<double> edges;
  for (int i = 0; i < kBands + 2; ++i)
    edges.push_back(Hz(Mel(kLowestHz) + (Mel(kHighestHz) - Mel(kLowestHz)) * i / (kBands + 1)));
  std::vector<std::vector<double>> filters(kBands, std::vector<double>(kWindow / 2 + 1, 0.0));
  for (int b = 0; b < kBands; ++b) {
    for (std::size_t k = 0; k <= kWindow / 2; ++k) {
      const double hz = static_cast<double>(k) * kRate / kWindow;
      const double lo = edges[b], mid = edges[b + 1], hi = edges[b + 2];
      if (hz > lo && hz < hi)
        filters[b][k] = hz <= mid ? (hz - lo) / (mid - lo) : (hi - hz) / (hi - mid);
    }
  }
  return filters;
}

// In dB, no lower than kRangeDb under the largest value.
void ToDecibels(std::vector<double>& powers) {
  double loudest = 1e-20;
  for (double& p : powers) {
    // The clamp keeps log10 away from zero: a silent value becomes -200 dB here instead of minus
    // infinity.
    p = 10 * std::log10(std::max(p, 1e-20));
    loudest = std::max(loudest, p);
  }
  for (double& p : powers) p = std::max(p, loudest - kRangeDb);
}

}  // namespace

std::vector<double> LogMelSpectrogram(const Stereo& sound) {
  static const std::vector<std::vector<double>> filters = MelFilters();
  std::vector<double> window(kWindow);
  for (std::size_t i = 0; i < kWindow; ++i)
    window[i] = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / kWindow);
  std::vector<double> in(kWindow);
  fftw_complex* out = fftw_alloc_complex(kWindow / 2 + 1);
  // The plan is tied to these two buffers, so `in` is refilled in place for each window and must
  // not be resized.
  fftw_plan plan = fftw_plan_dft_r2c_1d(kWindow, in.data(), out, FFTW_ESTIMATE);
  std::vector<double> bands;
  std::vector<double> power(kWindow / 2 + 1);
  // 4,096 frames give windows at 0, 1,024 and 2,048, so 120 values; fewer than 2,048 frames give
  // none.
  for (std::size_t at = 0; at + kWindow <= sound.left.size(); at += kHop) {
    for (std::size_t i = 0; i < kWindow; ++i) in[i] = window[i] * Mono(sound, at + i);
    fftw_execute(plan);
    for (std::size_t k = 0; k <= kWindow / 2; ++k)
      power[k] = out[k][0] * out[k][0] + out[k][1] * out[k][1];
    for (const std::vector<double>& filter : filters) {
      double sum = 0;
      for (std::size_t k = 0; k <= kWindow / 2; ++k) sum += filter[k] * power[k];
      bands.push_back(sum);
    }
  }
  fftw_destroy_plan(plan);
  fftw_free(out);
  ToDecibels(bands);
  return bands;
}

std::vector<double> LoudnessEnvelope(const Stereo& sound) {
  std::vector<double> envelope;
  for (std::size_t at = 0; at + kEnvelopeFrames <= sound.left.size(); at += kEnvelopeFrames) {
    double sum = 0;
    for (std::size_t i = at; i < at + kEnvelopeFrames; ++i) sum += Mono(sound, i) * Mono(sound, i);
    // The square root is left out because 10 * log10 of a mean square equals 20 * log10 of its
    // RMS.
    envelope.push_back(sum / kEnvelopeFrames);
  }
  ToDecibels(envelope);
  return envelope;
}

Stereo AlignedTo(const Stereo& sound, const Stereo& timeline) {
  const std::size_t frames = sound.left.size();
  Stereo out{std::vector<float>(frames), std::vector<float>(frames), timeline.rows};
  std::size_t rows = 0;
  while (rows < std::min(sound.rows.size(), timeline.rows.size()) &&
         sound.rows[rows].order == timeline.rows[rows].order &&
         sound.rows[rows].row == timeline.rows[rows].row)
    ++rows;
  std::size_t to = 0, from = 0;
  // The last matched row runs on to the end of the output. The extra pass at i == rows matters
  // when no row matches: it copies everything unshifted.
  for (std::size_t i = 0; i <= rows; ++i) {
    if (i < rows) {
      to = timeline.rows[i].frame;
      from = sound.rows[i].frame;
    }
    // With row 1 at frame 880 in `sound` and 882 in `timeline`, row 0 also takes frames 880 and
    // 881, then row 1 starts again from 880. A row shorter in `timeline` loses its tail instead.
    const std::size_t end = i + 1 < rows ? timeline.rows[i + 1].frame : frames;
    for (; to < std::min(end, frames) && from < frames; ++to, ++from) {
      out.left[to] = sound.left[from];
      out.right[to] = sound.right[from];
    }
  }
  return out;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  if (n == 0) return 0;
  double meanA = 0, meanB = 0;
  for (std::size_t i = 0; i < n; ++i) {
    meanA += a[i];
    meanB += b[i];
  }
  meanA /= static_cast<double>(n);
  meanB /= static_cast<double>(n);
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ab += (a[i] - meanA) * (b[i] - meanB);
    aa += (a[i] - meanA) * (a[i] - meanA);
    bb += (b[i] - meanB) * (b[i] - meanB);
  }
  // One of the sums is zero here, so aa == bb holds only when both are; this also avoids dividing
  // by zero.
  if (aa == 0 || bb == 0) return aa == bb && meanA == meanB ? 1 : 0;
  return ab / std::sqrt(aa * bb);
}

}  // namespace brackleton::corpus
