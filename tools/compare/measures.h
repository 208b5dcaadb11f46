#pragma once
// What the comparison measures in a stretch of a rendering: loudness, balance and pitch.
#include <cstddef>
#include <vector>

namespace brackleton::compare {

// RMS of the mid signal (left + right) / 2, in dB of full scale; -200 for silence.
double LoudnessDb(const std::vector<float>& left, const std::vector<float>& right,
                  std::size_t begin, std::size_t end);

// (R - L) / (R + L) of the two channels' RMS: -1 all left, 0 centre, +1 all right.
double Balance(const std::vector<float>& left, const std::vector<float>& right, std::size_t begin,
               std::size_t end);

// The magnitude spectrum of the mid signal over [begin, end), Hann-windowed and zero-padded
// to at least four times its length, so peaks fall within a few cents.
struct Spectrum {
  std::vector<double> magnitude;
  double binHz = 0;

  // The frequency of the strongest peak between 30 Hz and 12 kHz, refined between bins.
  double peakHz() const;
  // The magnitude near `hz` (the largest of the three nearest bins), relative to the peak's.
  double relativeAt(double hz) const;
  // How far the strongest peak stands out: its magnitude over the mean between 30 Hz and
  // 12 kHz. Noise and drums stand out little and have no pitch to compare.
  double clarity() const;
  // Whether the spectrum holds a pitch to compare: its strongest peak stands clear of the
  // rest (kClarity), which noise and drums do not.
  bool pitched() const;
};
Spectrum MidSpectrum(const std::vector<float>& left, const std::vector<float>& right,
                     std::size_t begin, std::size_t end);

}  // namespace brackleton::compare
