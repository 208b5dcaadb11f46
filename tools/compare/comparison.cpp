#include "tools/compare/comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/compare/measures.h"
#include "tools/compare/renderings.h"
#include "tools/compare/rules.h"
#include "xm/xm_mapping.h"

namespace brackleton::compare {
namespace {

struct Span {
  std::size_t begin;
  std::size_t end;
};

// A row both players played, with the frames each gave it and the ticks it holds (ours: its
// tick starts; libopenmpt's ticks within a row all last the same whole number of frames).
struct Row {
  int order;
  int row;
  Span ours;
  Span theirs;
  std::size_t firstTick;  // in ours.ticks
  int ticks;
};

// Rows in the order both played them, up to the first that differs or the last both hold
// whole: libopenmpt stops at the song's end, ours plays on from the restart.
std::vector<Row> Align(const Rendering& ours, const Rendering& theirs, std::size_t frames) {
  std::vector<Row> rows;
  const std::size_t n = std::min(ours.rows.size(), theirs.rows.size());
  for (std::size_t i = 0; i < n; ++i) {
    const RowStart& a = ours.rows[i];
    const RowStart& b = theirs.rows[i];
    if (a.order != b.order || a.row != b.row) break;
    // Only rows both renderings hold whole: the last one's end is not known.
    if (i + 1 >= ours.rows.size() || i + 1 >= theirs.rows.size()) break;
    const std::size_t aEnd = ours.rows[i + 1].frame, bEnd = theirs.rows[i + 1].frame;
    if (aEnd > frames || bEnd > frames) break;
    const std::size_t lastTick =
        i + 1 < ours.rows.size() ? ours.rows[i + 1].firstTick : ours.ticks.size();
    Row r{a.order,
          a.row,
          {a.frame, std::min(aEnd, frames)},
          {b.frame, std::min(bEnd, frames)},
          a.firstTick,
          static_cast<int>(lastTick - a.firstTick)};
    if (r.ours.end <= r.ours.begin || r.theirs.end <= r.theirs.begin || r.ticks <= 0) break;
    rows.push_back(r);
  }
  return rows;
}

Span OurTick(const Rendering& ours, const Row& r, int k) {
  const std::size_t begin = ours.ticks[r.firstTick + static_cast<std::size_t>(k)];
  const std::size_t end =
      k + 1 < r.ticks ? ours.ticks[r.firstTick + static_cast<std::size_t>(k) + 1] : r.ours.end;
  return {std::min(begin, r.ours.end), std::min(end, r.ours.end)};
}

// The frame at which tick k of a row starts in ours; the row's end for k = its tick count.
std::size_t OurTickStart(const Rendering& ours, const Row& r, int k) {
  return k < r.ticks ? OurTick(ours, r, k).begin : r.ours.end;
}

Span TheirTick(const Row& r, int k) {
  const std::size_t length = r.theirs.end - r.theirs.begin;
  const auto ticks = static_cast<std::size_t>(r.ticks);
  return {r.theirs.begin + length * static_cast<std::size_t>(k) / ticks,
          r.theirs.begin + length * static_cast<std::size_t>(k + 1) / ticks};
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                   values.end());
  return values[values.size() / 2];
}

double Cents(double a, double b) {
  return 1200 * std::log2(a / b);
}

void CompareRowStarts(const Rendering& ours, const Rendering& theirs, Report& report) {
  const std::size_t n = std::min(ours.rows.size(), theirs.rows.size());
  for (std::size_t i = 0; i < n; ++i) {
    const RowStart& a = ours.rows[i];
    const RowStart& b = theirs.rows[i];
    if (a.order != b.order || a.row != b.row) {
      report.differences.push_back({"row order", a.order, a.row, -1, -1,
                                    static_cast<double>(a.order * 1000 + a.row),
                                    static_cast<double>(b.order * 1000 + b.row), ""});
      return;
    }
    const double delta = std::fabs(static_cast<double>(a.frame) - static_cast<double>(b.frame));
    report.largestStartFrames = std::max(report.largestStartFrames, delta);
    if (delta > kRowStartFrames + kRowStartDrift * static_cast<double>(a.frame))
      report.differences.push_back({"row start", a.order, a.row, -1, -1,
                                    static_cast<double>(a.frame), static_cast<double>(b.frame),
                                    ""});
  }
}

// Loudness of every tick of every row, in both renderings.
struct TickLoudness {
  std::vector<std::vector<double>> ours, theirs;                // [row][tick], dB
  std::vector<std::vector<double>> oursBalance, theirsBalance;  // likewise
};

TickLoudness MeasureTicks(const Rendering& ours, const Rendering& theirs,
                          const Rendering& oursTimeline, const std::vector<Row>& rows) {
  TickLoudness t;
  for (const Row& r : rows) {
    std::vector<double> a, b, balanceA, balanceB;
    for (int k = 0; k < r.ticks; ++k) {
      const Span sa = OurTick(oursTimeline, r, k), sb = TheirTick(r, k);
      a.push_back(LoudnessDb(ours.left, ours.right, sa.begin, sa.end));
      b.push_back(LoudnessDb(theirs.left, theirs.right, sb.begin, sb.end));
      balanceA.push_back(Balance(ours.left, ours.right, sa.begin, sa.end));
      balanceB.push_back(Balance(theirs.left, theirs.right, sb.begin, sb.end));
    }
    t.ours.push_back(a);
    t.theirs.push_back(b);
    t.oursBalance.push_back(balanceA);
    t.theirsBalance.push_back(balanceB);
  }
  return t;
}

// One channel alone in both players, and the loudness of its ticks.
struct Channel {
  Rendering ours, theirs;
  TickLoudness loudness;
};

Channel RenderChannel(const xm::Module& module, int channel, const Rendering& timeline,
                      const std::vector<Row>& rows, std::size_t frames) {
  const xm::Module solo = Solo(module, channel);
  Channel c{
      RenderWithOurs(solo, frames, false), RenderWithOpenMpt(solo, frames, frames, false), {}};
  c.loudness = MeasureTicks(c.ours, c.theirs, timeline, rows);
  return c;
}

// The frames of a row in which our channel sounds, as offsets from the row's start. Our mixer
// is silent to the frame once a voice stops; libopenmpt lets the last value of a stopped voice
// die away over a few hundred frames to avoid a click, a slow offset whose spectrum would
// outweigh a quiet note's tail.
Span Sounding(const Rendering& ours, const Span& row) {
  Span s = row;
  while (s.begin < s.end && ours.left[s.begin] == 0 && ours.right[s.begin] == 0) ++s.begin;
  while (s.end > s.begin && ours.left[s.end - 1] == 0 && ours.right[s.end - 1] == 0) --s.end;
  return {s.begin - row.begin, s.end - row.begin};
}

constexpr double kSilenceDb = -200;  // what LoudnessDb gives for silence
constexpr double kCentred = 0.1;     // a balance this near 0 is the centre
constexpr std::size_t kEnoughTicks = 50;

struct Levels {
  double loudest;
  double offset;  // their loudness minus ours, the two mixers' constant difference of gains

  bool loud(double db) const { return db > loudest + kLoudDb; }
  bool silent(double db) const { return db < loudest + kSilentDb; }
  // Loud in both and apart by more than the tolerance, or loud in one and silent in the other.
  // XM players glide to a new volume over a tick where ours steps at its start, so a tick may
  // lie anywhere between the player's previous tick and the other player's.
  bool differ(double oursBefore, double ours, double theirsBefore, double theirs) const {
    theirs -= offset;
    theirsBefore -= offset;
    const auto between = [](double x, double a, double b) {
      return x >= std::min(a, b) - kLoudnessDb && x <= std::max(a, b) + kLoudnessDb;
    };
    if (between(theirs, oursBefore, ours) || between(ours, theirsBefore, theirs)) return false;
    const bool loudA = loud(ours), loudB = loud(theirs + offset);
    const bool silentA = silent(ours), silentB = silent(theirs + offset);
    return (loudA && loudB) || (loudA && silentB) || (silentA && loudB);
  }
};

// A measure of the tick before tick k of row i, in one rendering: the last of the row before;
// before the song, `silence`.
double Before(const std::vector<std::vector<double>>& ticks, std::size_t i, int k, double silence) {
  if (k > 0) return ticks[i][static_cast<std::size_t>(k - 1)];
  return i > 0 && !ticks[i - 1].empty() ? ticks[i - 1].back() : silence;
}

Levels LevelsOf(const std::vector<const TickLoudness*>& all) {
  Levels l{-200, 0};
  for (const TickLoudness* t : all) {
    for (std::size_t i = 0; i < t->ours.size(); ++i) {
      for (std::size_t k = 0; k < t->ours[i].size(); ++k)
        l.loudest = std::max({l.loudest, t->ours[i][k], t->theirs[i][k]});
    }
  }
  // Centred voices alone where there are enough: a pan law may make the others softer.
  std::vector<double> deltas, centred;
  for (const TickLoudness* t : all) {
    for (std::size_t i = 0; i < t->ours.size(); ++i) {
      for (std::size_t k = 0; k < t->ours[i].size(); ++k) {
        if (!l.loud(t->ours[i][k]) || !l.loud(t->theirs[i][k])) continue;
        deltas.push_back(t->theirs[i][k] - t->ours[i][k]);
        if (std::fabs(t->oursBalance[i][k]) < kCentred) centred.push_back(deltas.back());
      }
    }
  }
  l.offset = Median(centred.size() >= kEnoughTicks ? centred : deltas);
  return l;
}

// Loudness and balance of each tick of one channel alone (so notes of the same pitch in two
// channels cannot cancel or add by their phases), and the pitch of each row: one difference per
// row and measure, at its first tick.
void CompareChannel(const Channel& c, int channel, const Rendering& timeline,
                    const std::vector<Row>& rows, const Levels& levels, bool squareRootPans,
                    Report& report) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    bool loudRow = false, loudnessFound = false, balanceFound = false;
    for (int k = 0; k < r.ticks; ++k) {
      const double a = c.loudness.ours[i][static_cast<std::size_t>(k)];
      const double b = c.loudness.theirs[i][static_cast<std::size_t>(k)];
      if (!loudnessFound && levels.differ(Before(c.loudness.ours, i, k, kSilenceDb), a,
                                          Before(c.loudness.theirs, i, k, kSilenceDb), b)) {
        // Under XM players' square-root pan law a voice of balance x is 10 log10(1 + x^2) dB
        // softer than a centred one; under the replayer's straight law as loud.
        const double x = c.loudness.oursBalance[i][static_cast<std::size_t>(k)];
        const double softer = 10 * std::log10(1 + x * x);
        const double apart = b - levels.offset - a;
        const bool panLaw =
            squareRootPans && softer > 0.5 && apart < 0 && apart >= -softer - 2 * kLoudnessDb;
        // Near the quiet end the replayer's whole-number volumes are coarse.
        const bool quiet = std::max(a, b - levels.offset) < levels.loudest + kQuietDb &&
                           (std::fabs(apart) <= kQuietStepDb || levels.silent(a));
        report.differences.push_back({"loudness", r.order, r.row, channel, k, a, b - levels.offset,
                                      panLaw  ? kPanLawRule
                                      : quiet ? kQuietVolumeRule
                                              : ""});
        loudnessFound = true;
      }
      if (!levels.loud(a) || !levels.loud(b)) continue;
      loudRow = true;
      // Gains glide over a tick in XM players, the left and right one each: a tick's balance
      // may lie anywhere between the player's previous tick and the other player's.
      const double ba = c.loudness.oursBalance[i][static_cast<std::size_t>(k)];
      const double bb = c.loudness.theirsBalance[i][static_cast<std::size_t>(k)];
      const double baBefore = Before(c.loudness.oursBalance, i, k, 0);
      const double bbBefore = Before(c.loudness.theirsBalance, i, k, 0);
      const auto between = [](double x, double p, double q) {
        return x >= std::min(p, q) - kBalance && x <= std::max(p, q) + kBalance;
      };
      if (!balanceFound && !between(bb, baBefore, ba) && !between(ba, bbBefore, bb)) {
        report.differences.push_back({"balance", r.order, r.row, channel, k, ba, bb, ""});
        balanceFound = true;
      }
    }
    if (!loudRow) continue;
    // The pitch of the part of the row in which our channel sounds above the quiet end: a
    // quiet tail's strongest harmonic turns with small differences of level.
    int first = r.ticks, last = -1;
    for (int k = 0; k < r.ticks; ++k) {
      if (c.loudness.ours[i][static_cast<std::size_t>(k)] > levels.loudest + kQuietDb) {
        first = std::min(first, k);
        last = k;
      }
    }
    if (last < 0) continue;
    const std::size_t from = OurTickStart(timeline, r, first) - r.ours.begin;
    const std::size_t to = OurTickStart(timeline, r, last + 1) - r.ours.begin;
    Span sounding = Sounding(c.ours, r.ours);
    sounding = {std::max(sounding.begin, from), std::min(sounding.end, to)};
    if (sounding.end <= sounding.begin) continue;
    const std::size_t theirEnd = std::min(r.theirs.begin + sounding.end, r.theirs.end);
    const std::size_t theirBegin = std::min(r.theirs.begin + sounding.begin, theirEnd);
    if (theirEnd - theirBegin < 64) continue;
    const Spectrum sa = MidSpectrum(c.ours.left, c.ours.right, r.ours.begin + sounding.begin,
                                    r.ours.begin + sounding.end);
    const Spectrum sb = MidSpectrum(c.theirs.left, c.theirs.right, theirBegin, theirEnd);
    const double fa = sa.peakHz(), fb = sb.peakHz();
    if (std::min(sa.clarity(), sb.clarity()) < kClarity) continue;  // noise: no pitch
    ++report.pitchesCompared;
    // Several pitches in one row (arpeggio, vibrato, a slide) may peak differently by a
    // hair: then each spectrum must be strong at the other's peak.
    const bool close = std::fabs(Cents(fa, fb)) <= kPitchCents;
    const bool shared = sa.relativeAt(fb) > 0.7 && sb.relativeAt(fa) > 0.7;
    if (!close && !shared)
      report.differences.push_back({"pitch", r.order, r.row, channel, -1, fa, fb, ""});
  }
}

// The whole mix, tick by tick, where no channel alone differs in the row: what only the
// channels together show (phases of notes that sound together, the sum's level).
void CompareMix(const TickLoudness& mix, const std::vector<Channel>& channels,
                const Levels& channelLevels, const std::vector<Row>& rows, const Levels& levels,
                Report& report) {
  std::vector<std::pair<int, int>> channelRows;
  for (const Difference& d : report.differences)
    if (d.channel >= 0) channelRows.emplace_back(d.order, d.row);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    if (std::find(channelRows.begin(), channelRows.end(), std::make_pair(r.order, r.row)) !=
        channelRows.end())
      continue;
    for (int k = 0; k < r.ticks; ++k) {
      const double a = mix.ours[i][static_cast<std::size_t>(k)];
      const double b = mix.theirs[i][static_cast<std::size_t>(k)];
      if (levels.differ(Before(mix.ours, i, k, kSilenceDb), a, Before(mix.theirs, i, k, kSilenceDb),
                        b)) {
        const auto sounding =
            std::count_if(channels.begin(), channels.end(), [&](const Channel& c) {
              return channelLevels.loud(c.loudness.ours[i][static_cast<std::size_t>(k)]);
            });
        report.differences.push_back({"mix loudness", r.order, r.row, -1, k, a, b - levels.offset,
                                      sounding >= 2 ? kPhaseRule : ""});
        break;
      }
    }
  }
}

}  // namespace

int Report::unexplained() const {
  return static_cast<int>(std::count_if(differences.begin(), differences.end(),
                                        [](const Difference& d) { return d.rule.empty(); }));
}

Report Compare(const std::string& name, const xm::Module& module, double limitSeconds) {
  Report report;
  report.module = name;
  const auto limit = static_cast<std::size_t>(limitSeconds * kRate);
  const Rendering theirs = RenderWithOpenMpt(module, 0, limit, true);
  const std::size_t frames = theirs.left.size();
  const Rendering ours = RenderWithOurs(module, frames, true);
  CompareRowStarts(ours, theirs, report);
  const std::vector<Row> rows = Align(ours, theirs, frames);
  report.rows = static_cast<int>(rows.size());
  for (const Row& r : rows) report.ticks += r.ticks;
  std::vector<Channel> channels;
  for (int c = 0; c < std::min(module.channels, 32); ++c)
    channels.push_back(RenderChannel(module, c, ours, rows, frames));
  std::vector<const TickLoudness*> all;
  for (const Channel& c : channels) all.push_back(&c.loudness);
  const Levels levels = LevelsOf(all);
  report.offsetDb = levels.offset;
  for (std::size_t c = 0; c < channels.size(); ++c)
    CompareChannel(channels[c], static_cast<int>(c), ours, rows, levels, xm::SquareRootPans(module),
                   report);
  const TickLoudness mix = MeasureTicks(ours, theirs, ours, rows);
  CompareMix(mix, channels, levels, rows, LevelsOf({&mix}), report);
  Explain(module, report.differences);
  return report;
}

std::string Describe(const Report& r, bool everyDifference) {
  char line[512];
  std::snprintf(line, sizeof line,
                "%s: %d rows, %d ticks, %d pitches; row starts within %.0f frames; gain offset "
                "%+.2f dB; %zu differences, %d unexplained\n",
                r.module.c_str(), r.rows, r.ticks, r.pitchesCompared, r.largestStartFrames,
                r.offsetDb, r.differences.size(), r.unexplained());
  std::string text = line;
  for (const Difference& d : r.differences) {
    if (!everyDifference && !d.rule.empty()) continue;
    std::string where = "order " + std::to_string(d.order) + " row " + std::to_string(d.row);
    if (d.channel >= 0) where += " channel " + std::to_string(d.channel + 1);
    if (d.tick >= 0) where += " tick " + std::to_string(d.tick);
    std::snprintf(line, sizeof line, "  %s: %s ours %.2f, libopenmpt %.2f%s%s\n", where.c_str(),
                  d.measure.c_str(), d.ours, d.theirs, d.rule.empty() ? "" : " -- ",
                  d.rule.c_str());
    text += line;
  }
  return text;
}

}  // namespace brackleton::compare

namespace brackleton::compare {

std::string TraceRow(const xm::Module& module, int order, int row, int channel,
                     double limitSeconds) {
  const Rendering theirsFull =
      RenderWithOpenMpt(module, 0, static_cast<std::size_t>(limitSeconds * kRate), true);
  const std::size_t frames = theirsFull.left.size();
  const Rendering oursFull = RenderWithOurs(module, frames, true);
  const xm::Module solo = channel >= 0 ? Solo(module, channel) : module;
  const Rendering ours = RenderWithOurs(solo, frames, false);
  const Rendering theirs = RenderWithOpenMpt(solo, frames, frames, false);
  std::string text;
  for (const Row& r : Align(oursFull, theirsFull, frames)) {
    if (r.order != order || r.row != row) continue;
    for (int k = 0; k < r.ticks; ++k) {
      const Span a = OurTick(oursFull, r, k), b = TheirTick(r, k);
      char line[256];
      std::snprintf(line, sizeof line,
                    "  tick %d: ours %zu %.1f Hz %.1f dB bal %.2f | theirs %zu %.1f Hz %.1f dB bal "
                    "%.2f\n",
                    k, a.begin, MidSpectrum(ours.left, ours.right, a.begin, a.end).peakHz(),
                    LoudnessDb(ours.left, ours.right, a.begin, a.end),
                    Balance(ours.left, ours.right, a.begin, a.end), b.begin,
                    MidSpectrum(theirs.left, theirs.right, b.begin, b.end).peakHz(),
                    LoudnessDb(theirs.left, theirs.right, b.begin, b.end),
                    Balance(theirs.left, theirs.right, b.begin, b.end));
      text += line;
    }
  }
  return text;
}

}  // namespace brackleton::compare
