#pragma once
// Compares our player with libopenmpt on one XM module: when every row starts, how loud and how
// far left or right every tick is, for the whole mix and for every channel alone, and the pitch
// of every channel in every row. Each rendering is measured on its own timeline: a row or tick
// spans the frames that player gave it.
#include <string>
#include <vector>

#include "xm/xm_module.h"

namespace brackleton::compare {

// Tolerances. Row starts: libopenmpt counts whole samples per tick where we carry the
// fraction, which drifts by up to a frame per tick (432 frames at tempo 255). Loudness: after the
// constant difference of the two mixers' gains is taken out. Pitch: a few cents is the FFT's reach
// over one row.
inline constexpr double kRowStartFrames = 16;
inline constexpr double kRowStartDrift = 1.0 / 432;
inline constexpr double kLoudnessDb = 1.5;
inline constexpr double kBalance = 0.08;
inline constexpr double kPitchCents = 10;
// Pitches are compared where the spectrum's strongest peak stands this many times above its
// mean (Spectrum::clarity): not for noise and drums.
inline constexpr double kClarity = 15;
inline constexpr double kLoudDb =
    -40;  // rows quieter than this (below the song's loudest) are not measured
inline constexpr double kSilentDb = -70;  // and are silent when quieter than this
// Ticks quieter than this below the song's loudest may differ by whole volume steps, up to
// kQuietStepDb, or one be silent where the other is not.
inline constexpr double kQuietDb = -30;
inline constexpr double kQuietStepDb = 3;

struct Difference {
  std::string measure;  // "row start", "row order", "loudness", "balance", "pitch", "mix loudness"
  int order = 0;
  int row = 0;
  int channel = -1;  // -1: the whole mix, or the song's timing
  int tick = -1;     // the row's first tick that differs; -1 for a whole row
  double ours = 0;
  double theirs = 0;
  std::string rule;  // the rule of our player that explains it; empty when unexplained
};

struct Report {
  std::string module;
  int rows = 0;         // rows compared
  int ticks = 0;        // ticks compared
  double offsetDb = 0;  // their loudness minus ours, taken out before comparing
  double largestStartFrames = 0;
  int pitchesCompared = 0;
  std::vector<Difference> differences;

  int unexplained() const;
};

// Renders one pass of `module` (at most `limitSeconds`) with both players and compares them.
Report Compare(const std::string& name, const xm::Module& module, double limitSeconds = 120);

// The report as text: a summary line, then one line per difference.
std::string Describe(const Report& report, bool everyDifference);

}  // namespace brackleton::compare

namespace brackleton::compare {
// For looking into a difference: pitch, loudness and balance of each tick-long stretch of one
// row, both players, channel alone (or all channels with -1).
std::string TraceRow(const xm::Module& module, int order, int row, int channel,
                     double limitSeconds = 120);
}  // namespace brackleton::compare
