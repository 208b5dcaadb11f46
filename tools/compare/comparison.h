#pragma once
// Compares our player with libopenmpt and libxmp on one module (an XM module, or a file in any
// format mxm import reads): when every row starts, how loud
// and how far left or right every tick is, for the whole mix and for every channel alone, and
// the pitch of every channel in every row. Each rendering is measured on its own timeline: a
// row or tick spans the frames that player gave it. A difference from libopenmpt is ours only
// where libxmp departs from us the same way.
#include <cmath>
#include <string>
#include <vector>

#include "tools/compare/renderings.h"
#include "xm/xm_module.h"

namespace brackleton::compare {

// Tolerances. Row starts: libopenmpt counts whole samples per tick where the MXM rules carry
// the fraction, which drifts by up to a frame per tick (432 frames at tempo 255); under XM's
// rules ours counts whole samples too, and the drift is not allowed. Loudness: after the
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

// Who departs from whom where ours and libopenmpt differ.
enum class Departure {
  kOurs,             // libxmp plays it as libopenmpt does: ours departs from both
  kOpenMptAlone,     // libxmp plays it as ours does: not ours
  kPeersApart,       // libxmp plays it neither as libopenmpt nor as ours: not ours
  kOpenMptOnlyHeard  // libxmp played other rows there: libopenmpt's word stands
};

struct Difference {
  std::string measure;  // "row start", "row order", "loudness", "balance", "pitch", "mix loudness"
  int order = 0;
  int row = 0;
  int channel = -1;  // -1: the whole mix, or the song's timing
  int tick = -1;     // the row's first tick that differs; -1 for a whole row
  double ours = 0;
  double theirs = 0;
  std::string rule;  // the rule of our player, or mxm import's warning, that explains it
  Departure departure = Departure::kOurs;
  double xmp = NAN;  // libxmp's measure, where it played the row

  bool oursToAnswer() const {
    return departure == Departure::kOurs || departure == Departure::kOpenMptOnlyHeard;
  }
};

struct Report {
  std::string module;
  int rules = 0;        // the rules of the MXM module our player played
  int rows = 0;         // rows compared
  int ticks = 0;        // ticks compared
  double offsetDb = 0;  // their loudness minus ours, taken out before comparing
  double largestStartFrames = 0;
  int pitchesCompared = 0;
  int rowsWithXmp = 0;  // of `rows`, those libxmp played in the same place
  std::vector<Difference> differences;

  // Ours and not explained.
  int unexplained() const;
  // Not ours: where libopenmpt departs alone or the two peers apart.
  int peersDepart() const;
};

// Renders one pass of `module` (at most `limitSeconds`) with the three players and compares
// them; ours plays the module's mxm import.
Report Compare(const std::string& name, const xm::Module& module, double limitSeconds = 120);

// The same with ours playing `ours` (an MXM file as it is, the peers its export).
Report Compare(const std::string& name, const xm::Module& module, const OurModule& ours,
               double limitSeconds = 120);

// The module in a file's `bytes`, in any format mxm import reads (MOD, S3M, XM; the format
// from the bytes), as mxm import converts it, with its warnings. Throws what the import throws.
OurModule ImportedFile(const std::vector<std::uint8_t>& bytes);

// Renders one pass of the module in `bytes` with the three players and compares them: the peers
// play the file as it is, ours its mxm import (or `ours`). Each channel alone is heard through
// the players' own channel mutes, so the other channels' commands all still play. Explanations
// read the commands of the import's export to XM. Throws what the import throws.
Report CompareFile(const std::string& name, const std::vector<std::uint8_t>& bytes,
                   double limitSeconds = 120);
Report CompareFile(const std::string& name, const std::vector<std::uint8_t>& bytes,
                   const OurModule& ours, double limitSeconds = 120);

// The report as text: a summary line, then one line per unexplained difference (with
// `everyDifference`, every difference with what explains it or who departs).
std::string Describe(const Report& report, bool everyDifference);

}  // namespace brackleton::compare

namespace brackleton::compare {
// For looking into a difference: pitch, loudness and balance of each tick-long stretch of one
// row, in the three players, channel alone (or all channels with -1).
std::string TraceRow(const xm::Module& module, const OurModule& ours, int order, int row,
                     int channel, double limitSeconds = 120);
// The same for a module file as CompareFile plays it.
std::string TraceFileRow(const std::vector<std::uint8_t>& bytes, const OurModule& ours, int order,
                         int row, int channel, double limitSeconds = 120);
}  // namespace brackleton::compare
