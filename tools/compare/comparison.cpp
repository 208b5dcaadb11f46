#include "tools/compare/comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "import/module_import.h"
#include "modfile/module_reader.h"
#include "modfile/module_writer.h"
#include "modplayer/module_format.h"
#include "tools/compare/measures.h"
#include "tools/compare/renderings.h"
#include "tools/compare/rules.h"
#include "xm/xm_export.h"
#include "xm/xm_mapping.h"
#include "xm/xm_reader.h"
#include "xm/xm_writer.h"

namespace brackleton::compare {
namespace {

struct Span {
  std::size_t begin;
  std::size_t end;
};

// A row the players played, with the frames each gave it and the ticks it holds (ours: its
// tick starts; the peers' ticks within a row all last the same whole number of frames).
struct Row {
  int order;
  int row;
  Span ours;
  Span theirs;  // libopenmpt
  Span xmp;     // libxmp, when `withXmp`
  bool withXmp;
  std::size_t firstTick;  // in ours.ticks
  int ticks;
};

bool SamePlace(const RowStart& a, const RowStart& b) {
  return a.order == b.order && a.row == b.row;
}

// Rows in the order ours and libopenmpt played them, up to the first that differs or the last
// both hold whole: libopenmpt stops at the song's end, ours plays on from the restart. libxmp's
// rows stand beside them as long as it played the same ones.
std::vector<Row> Align(const Rendering& ours, const Rendering& theirs, const Rendering& xmp,
                       std::size_t frames) {
  std::vector<Row> rows;
  const std::size_t n = std::min(ours.rows.size(), theirs.rows.size());
  bool xmpAlong = true;
  for (std::size_t i = 0; i < n; ++i) {
    const RowStart& a = ours.rows[i];
    const RowStart& b = theirs.rows[i];
    if (!SamePlace(a, b)) break;
    // Only rows both renderings hold whole: the last one's end is not known.
    if (i + 1 >= ours.rows.size() || i + 1 >= theirs.rows.size()) break;
    const std::size_t aEnd = ours.rows[i + 1].frame, bEnd = theirs.rows[i + 1].frame;
    if (aEnd > frames || bEnd > frames) break;
    const std::size_t lastTick =
        i + 1 < ours.rows.size() ? ours.rows[i + 1].firstTick : ours.ticks.size();
    xmpAlong = xmpAlong && i + 1 < xmp.rows.size() && SamePlace(xmp.rows[i], a) &&
               xmp.rows[i + 1].frame <= frames && xmp.rows[i + 1].frame > xmp.rows[i].frame;
    Row r{a.order,
          a.row,
          {a.frame, std::min(aEnd, frames)},
          {b.frame, std::min(bEnd, frames)},
          xmpAlong ? Span{xmp.rows[i].frame, xmp.rows[i + 1].frame} : Span{0, 0},
          xmpAlong,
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

// Tick k of a peer's row.
Span PeerTick(const Span& row, int ticks, int k) {
  const std::size_t length = row.end - row.begin;
  const auto n = static_cast<std::size_t>(ticks);
  return {row.begin + length * static_cast<std::size_t>(k) / n,
          row.begin + length * static_cast<std::size_t>(k + 1) / n};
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

// Who departs, where ours and libopenmpt differ: from whether libxmp differs from ours and
// from libopenmpt there.
Departure Judge(bool withXmp, bool xmpDiffersFromOurs, bool peersDiffer) {
  if (!withXmp) return Departure::kOpenMptOnlyHeard;
  if (!xmpDiffersFromOurs) return Departure::kOpenMptAlone;
  return peersDiffer ? Departure::kPeersApart : Departure::kOurs;
}

void CompareRowStarts(const Rendering& ours, const Rendering& theirs, const Rendering& xmp,
                      Report& report) {
  const std::size_t n = std::min(ours.rows.size(), theirs.rows.size());
  bool xmpAlong = true;
  // Under the MXM rules a tick carries the fraction of a frame that XM players drop; under
  // XM's, ticks of whole frames keep the rows together.
  const double drift = report.rules == kRulesMxm ? kRowStartDrift : 0;
  const auto apart = [drift](std::size_t a, std::size_t b) {
    const double delta = std::fabs(static_cast<double>(a) - static_cast<double>(b));
    return delta > kRowStartFrames + drift * static_cast<double>(std::min(a, b));
  };
  for (std::size_t i = 0; i < n; ++i) {
    const RowStart& a = ours.rows[i];
    const RowStart& b = theirs.rows[i];
    const bool withXmp = xmpAlong && i < xmp.rows.size();
    const RowStart* x = withXmp ? &xmp.rows[i] : nullptr;
    if (!SamePlace(a, b)) {
      Difference d{"row order",
                   a.order,
                   a.row,
                   -1,
                   -1,
                   static_cast<double>(a.order * 1000 + a.row),
                   static_cast<double>(b.order * 1000 + b.row),
                   ""};
      d.departure =
          Judge(withXmp, x == nullptr || !SamePlace(*x, a), x == nullptr || !SamePlace(*x, b));
      if (x != nullptr) d.xmp = x->order * 1000 + x->row;
      report.differences.push_back(d);
      return;
    }
    xmpAlong = withXmp && SamePlace(*x, a);
    const double delta = std::fabs(static_cast<double>(a.frame) - static_cast<double>(b.frame));
    report.largestStartFrames = std::max(report.largestStartFrames, delta);
    if (apart(a.frame, b.frame)) {
      Difference d{"row start",
                   a.order,
                   a.row,
                   -1,
                   -1,
                   static_cast<double>(a.frame),
                   static_cast<double>(b.frame),
                   ""};
      d.departure = Judge(xmpAlong, xmpAlong && apart(a.frame, x->frame),
                          xmpAlong && apart(b.frame, x->frame));
      if (xmpAlong) d.xmp = static_cast<double>(x->frame);
      report.differences.push_back(d);
    }
  }
}

// A measure of every tick of every row in one rendering: [row][tick]; a row libxmp did not
// play in the same place holds no ticks.
using Ticks = std::vector<std::vector<double>>;

// Loudness (dB) and balance of every tick of every row, in the three renderings.
struct TickLoudness {
  Ticks ours, theirs, xmp;
  Ticks oursBalance, theirsBalance, xmpBalance;
};

TickLoudness MeasureTicks(const Rendering& ours, const Rendering& theirs, const Rendering& xmp,
                          const Rendering& oursTimeline, const std::vector<Row>& rows) {
  TickLoudness t;
  for (const Row& r : rows) {
    std::vector<double> a, b, x, balanceA, balanceB, balanceX;
    for (int k = 0; k < r.ticks; ++k) {
      const Span sa = OurTick(oursTimeline, r, k), sb = PeerTick(r.theirs, r.ticks, k);
      a.push_back(LoudnessDb(ours.left, ours.right, sa.begin, sa.end));
      b.push_back(LoudnessDb(theirs.left, theirs.right, sb.begin, sb.end));
      balanceA.push_back(Balance(ours.left, ours.right, sa.begin, sa.end));
      balanceB.push_back(Balance(theirs.left, theirs.right, sb.begin, sb.end));
      if (r.withXmp) {
        const Span sx = PeerTick(r.xmp, r.ticks, k);
        x.push_back(LoudnessDb(xmp.left, xmp.right, sx.begin, sx.end));
        balanceX.push_back(Balance(xmp.left, xmp.right, sx.begin, sx.end));
      }
    }
    t.ours.push_back(a);
    t.theirs.push_back(b);
    t.xmp.push_back(x);
    t.oursBalance.push_back(balanceA);
    t.theirsBalance.push_back(balanceB);
    t.xmpBalance.push_back(balanceX);
  }
  return t;
}

// One channel alone in the three players, and the loudness of its ticks.
struct Channel {
  Rendering ours, theirs, xmp;
  TickLoudness loudness;
};

// What the three players play, and how each plays one channel alone.
struct Players {
  std::vector<std::uint8_t> peers;  // the file libopenmpt and libxmp load
  // An XM module: a channel alone is the module with the other channels' cells rewritten
  // (Solo). Null for a module file: the other channels are muted in each player.
  const xm::Module* cells;
  const std::vector<std::uint8_t>& ours;  // the MXM image
};

// The three renderings of the whole song, or of channel `channel` alone (-1: the whole song).
struct Three {
  Rendering ours, theirs, xmp;
};
Three Render(const Players& p, int channel, std::size_t frames, bool rows) {
  if (channel >= 0 && p.cells != nullptr) {
    const xm::Module solo = Solo(*p.cells, channel);
    return {RenderWithOurs(Solo(p.ours, channel), frames, rows),
            RenderWithOpenMpt(solo, frames, frames, rows),
            RenderWithXmp(solo, frames, frames, rows)};
  }
  return {RenderWithOurs(p.ours, frames, rows, channel >= 0 ? AllChannelsBut(channel) : 0),
          RenderFileWithOpenMpt(p.peers, channel, frames, frames, rows),
          RenderFileWithXmp(p.peers, channel, frames, frames, rows, true)};
}

Channel RenderChannel(const Players& players, int channel, const Rendering& timeline,
                      const std::vector<Row>& rows, std::size_t frames) {
  Three three = Render(players, channel, frames, false);
  Channel c{std::move(three.ours), std::move(three.theirs), std::move(three.xmp), {}};
  c.loudness = MeasureTicks(c.ours, c.theirs, c.xmp, timeline, rows);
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
  double offset;  // a peer's loudness minus ours, the two mixers' constant difference of gains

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
double Before(const Ticks& ticks, std::size_t i, int k, double silence) {
  if (k > 0) return ticks[i][static_cast<std::size_t>(k - 1)];
  return i > 0 && !ticks[i - 1].empty() ? ticks[i - 1].back() : silence;
}

// The loudest tick of ours and libopenmpt, and the constant difference of gains of libopenmpt
// (or with `ofXmp`, libxmp) against ours.
Levels LevelsOf(const std::vector<const TickLoudness*>& all, bool ofXmp) {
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
    const Ticks& peer = ofXmp ? t->xmp : t->theirs;
    for (std::size_t i = 0; i < t->ours.size(); ++i) {
      for (std::size_t k = 0; k < peer[i].size(); ++k) {
        if (!l.loud(t->ours[i][k]) || !l.loud(peer[i][k])) continue;
        deltas.push_back(peer[i][k] - t->ours[i][k]);
        if (std::fabs(t->oursBalance[i][k]) < kCentred) centred.push_back(deltas.back());
      }
    }
  }
  l.offset = Median(centred.size() >= kEnoughTicks ? centred : deltas);
  return l;
}

// The gains of the three players against each other.
struct Gains {
  Levels openMpt;  // libopenmpt against ours
  Levels xmp;      // libxmp against ours
  // libxmp against libopenmpt taken onto our scale
  Levels peers() const { return {openMpt.loudest, xmp.offset}; }
};

// Whether a tick's loudness differs from ours in libopenmpt, and who departs.
struct TickVerdict {
  bool differs = false;
  Departure departure = Departure::kOurs;
};

TickVerdict JudgeLoudness(const TickLoudness& t, const Gains& g, std::size_t i, int k) {
  const auto at = [&](const Ticks& ticks) { return ticks[i][static_cast<std::size_t>(k)]; };
  const double a = at(t.ours), b = at(t.theirs);
  const double aBefore = Before(t.ours, i, k, kSilenceDb);
  const double bBefore = Before(t.theirs, i, k, kSilenceDb);
  TickVerdict v;
  v.differs = g.openMpt.differ(aBefore, a, bBefore, b);
  if (!v.differs) return v;
  const bool withXmp = !t.xmp[i].empty();
  if (!withXmp) {
    v.departure = Departure::kOpenMptOnlyHeard;
    return v;
  }
  const double x = at(t.xmp), xBefore = Before(t.xmp, i, k, kSilenceDb);
  const double o = g.openMpt.offset;
  v.departure = Judge(true, g.xmp.differ(aBefore, a, xBefore, x),
                      g.peers().differ(bBefore - o, b - o, xBefore, x));
  return v;
}

bool BalancesDiffer(double a, double aBefore, double b, double bBefore) {
  // Gains glide over a tick in XM players, the left and right one each: a tick's balance
  // may lie anywhere between the player's previous tick and the other player's.
  const auto between = [](double x, double p, double q) {
    return x >= std::min(p, q) - kBalance && x <= std::max(p, q) + kBalance;
  };
  return !between(b, aBefore, a) && !between(a, bBefore, b);
}

// A difference at tick k of a row: the first tick that is ours to answer for, else the first
// that differs at all.
struct FirstDifference {
  int tick = -1;
  Departure departure = Departure::kOurs;

  void see(int k, Departure d) {
    const bool ours = d == Departure::kOurs || d == Departure::kOpenMptOnlyHeard;
    const bool wasOurs = departure == Departure::kOurs || departure == Departure::kOpenMptOnlyHeard;
    if (tick < 0 || (ours && !wasOurs)) {
      tick = k;
      departure = d;
    }
  }
};

// Loudness and balance of each tick of one channel alone (so notes of the same pitch in two
// channels cannot cancel or add by their phases), and the pitch of each row: one difference per
// row and measure, at its first tick that is ours to answer for.
void CompareChannel(const Channel& c, int channel, const Rendering& timeline,
                    const std::vector<Row>& rows, const Gains& gains, bool squareRootPans,
                    Report& report) {
  const Levels& levels = gains.openMpt;
  const TickLoudness& t = c.loudness;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    bool loudRow = false;
    FirstDifference loudness, balance;
    for (int k = 0; k < r.ticks; ++k) {
      const auto ki = static_cast<std::size_t>(k);
      const double a = t.ours[i][ki];
      const double b = t.theirs[i][ki];
      const TickVerdict v = JudgeLoudness(t, gains, i, k);
      if (v.differs) loudness.see(k, v.departure);
      if (!levels.loud(a) || !levels.loud(b)) continue;
      loudRow = true;
      const double ba = t.oursBalance[i][ki], bb = t.theirsBalance[i][ki];
      const double baBefore = Before(t.oursBalance, i, k, 0);
      const double bbBefore = Before(t.theirsBalance, i, k, 0);
      if (BalancesDiffer(ba, baBefore, bb, bbBefore)) {
        Departure d = Departure::kOpenMptOnlyHeard;
        if (r.withXmp) {
          const double bx = t.xmpBalance[i][ki], bxBefore = Before(t.xmpBalance, i, k, 0);
          // A peer too quiet to measure has no balance to go by.
          const bool xmpHeard = gains.xmp.loud(t.xmp[i][ki] - gains.xmp.offset);
          d = Judge(true, !xmpHeard || BalancesDiffer(ba, baBefore, bx, bxBefore),
                    !xmpHeard || BalancesDiffer(bb, bbBefore, bx, bxBefore));
        }
        balance.see(k, d);
      }
    }
    if (loudness.tick >= 0) {
      const int k = loudness.tick;
      const auto ki = static_cast<std::size_t>(k);
      const double a = t.ours[i][ki], b = t.theirs[i][ki];
      // Under XM players' square-root pan law a voice of balance x is 10 log10(1 + x^2) dB
      // softer than a centred one; under the replayer's straight law as loud.
      const double x = t.oursBalance[i][ki];
      const double softer = 10 * std::log10(1 + x * x);
      const double apart = b - levels.offset - a;
      const bool panLaw =
          squareRootPans && softer > 0.5 && apart < 0 && apart >= -softer - 2 * kLoudnessDb;
      // Near the quiet end the replayer's whole-number volumes are coarse.
      const bool quiet = std::max(a, b - levels.offset) < levels.loudest + kQuietDb &&
                         (std::fabs(apart) <= kQuietStepDb || levels.silent(a));
      Difference d{"loudness",
                   r.order,
                   r.row,
                   channel,
                   k,
                   a,
                   b - levels.offset,
                   panLaw  ? kPanLawRule
                   : quiet ? kQuietVolumeRule
                           : ""};
      d.departure = loudness.departure;
      if (r.withXmp) d.xmp = t.xmp[i][ki] - gains.xmp.offset;
      report.differences.push_back(d);
    }
    if (balance.tick >= 0) {
      const auto ki = static_cast<std::size_t>(balance.tick);
      Difference d{"balance",
                   r.order,
                   r.row,
                   channel,
                   balance.tick,
                   t.oursBalance[i][ki],
                   t.theirsBalance[i][ki],
                   ""};
      d.departure = balance.departure;
      if (r.withXmp) d.xmp = t.xmpBalance[i][ki];
      report.differences.push_back(d);
    }
    if (!loudRow) continue;
    // The pitch of the part of the row in which our channel sounds above the quiet end: a
    // quiet tail's strongest harmonic turns with small differences of level.
    int first = r.ticks, last = -1;
    for (int k = 0; k < r.ticks; ++k) {
      if (t.ours[i][static_cast<std::size_t>(k)] > levels.loudest + kQuietDb) {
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
    // The same stretch of a peer's row.
    const auto peerPart = [&](const Span& row) {
      const std::size_t end = std::min(row.begin + sounding.end, row.end);
      return Span{std::min(row.begin + sounding.begin, end), end};
    };
    const Span theirPart = peerPart(r.theirs);
    if (theirPart.end - theirPart.begin < 64) continue;
    const Spectrum sa = MidSpectrum(c.ours.left, c.ours.right, r.ours.begin + sounding.begin,
                                    r.ours.begin + sounding.end);
    const Spectrum sb = MidSpectrum(c.theirs.left, c.theirs.right, theirPart.begin, theirPart.end);
    if (!sa.pitched() || !sb.pitched()) continue;  // noise: no pitch
    ++report.pitchesCompared;
    // Several pitches in one row (arpeggio, vibrato, a slide) may peak differently by a
    // hair: then each spectrum must be strong at the other's peak.
    const auto agree = [](const Spectrum& p, const Spectrum& q) {
      const double fp = p.peakHz(), fq = q.peakHz();
      return std::fabs(Cents(fp, fq)) <= kPitchCents ||
             (p.relativeAt(fq) > 0.7 && q.relativeAt(fp) > 0.7);
    };
    if (agree(sa, sb)) continue;
    Difference d{"pitch", r.order, r.row, channel, -1, sa.peakHz(), sb.peakHz(), ""};
    d.departure = Departure::kOpenMptOnlyHeard;
    if (r.withXmp) {
      const Span xmpPart = peerPart(r.xmp);
      if (xmpPart.end - xmpPart.begin >= 64) {
        const Spectrum sx = MidSpectrum(c.xmp.left, c.xmp.right, xmpPart.begin, xmpPart.end);
        // A peer with no pitch there departs from both.
        const bool pitched = sx.pitched();
        d.departure = Judge(true, !pitched || !agree(sa, sx), !pitched || !agree(sb, sx));
        d.xmp = sx.peakHz();
      }
    }
    report.differences.push_back(d);
  }
}

// The whole mix, tick by tick, where no channel alone differs in the row: what only the
// channels together show (phases of notes that sound together, the sum's level).
void CompareMix(const TickLoudness& mix, const std::vector<Channel>& channels,
                const Levels& channelLevels, const std::vector<Row>& rows, const Gains& gains,
                Report& report) {
  std::vector<std::pair<int, int>> channelRows;
  for (const Difference& d : report.differences)
    if (d.channel >= 0) channelRows.emplace_back(d.order, d.row);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    if (std::find(channelRows.begin(), channelRows.end(), std::make_pair(r.order, r.row)) !=
        channelRows.end())
      continue;
    FirstDifference first;
    for (int k = 0; k < r.ticks; ++k) {
      const TickVerdict v = JudgeLoudness(mix, gains, i, k);
      if (v.differs) first.see(k, v.departure);
    }
    if (first.tick < 0) continue;
    const int k = first.tick;
    const auto ki = static_cast<std::size_t>(k);
    const auto sounding = std::count_if(channels.begin(), channels.end(), [&](const Channel& c) {
      return channelLevels.loud(c.loudness.ours[i][ki]);
    });
    Difference d{"mix loudness",
                 r.order,
                 r.row,
                 -1,
                 k,
                 mix.ours[i][ki],
                 mix.theirs[i][ki] - gains.openMpt.offset,
                 sounding >= 2 ? kPhaseRule : ""};
    d.departure = first.departure;
    if (r.withXmp) d.xmp = mix.xmp[i][ki] - gains.xmp.offset;
    report.differences.push_back(d);
  }
}

}  // namespace

int Report::unexplained() const {
  return static_cast<int>(
      std::count_if(differences.begin(), differences.end(),
                    [](const Difference& d) { return d.oursToAnswer() && d.rule.empty(); }));
}

int Report::peersDepart() const {
  return static_cast<int>(std::count_if(differences.begin(), differences.end(),
                                        [](const Difference& d) { return !d.oursToAnswer(); }));
}

namespace {

// `explained` is what Explain reads the commands from (what the peers play when `peersPlayXm`),
// `channels` how many are compared.
Report CompareWith(const std::string& name, const Players& players, const OurModule& our,
                   const xm::Module& explained, bool peersPlayXm, int channels,
                   double limitSeconds) {
  Report report;
  report.module = name;
  report.rules = RulesOf(our.image);
  const auto limit = static_cast<std::size_t>(limitSeconds * kRate);
  const Rendering theirs = RenderFileWithOpenMpt(players.peers, -1, 0, limit, true);
  const std::size_t frames = theirs.left.size();
  const Rendering ours = RenderWithOurs(our.image, frames, true);
  const Rendering xmp = RenderFileWithXmp(players.peers, -1, frames, frames, true, true);
  CompareRowStarts(ours, theirs, xmp, report);
  const std::vector<Row> rows = Align(ours, theirs, xmp, frames);
  report.rows = static_cast<int>(rows.size());
  for (const Row& r : rows) {
    report.ticks += r.ticks;
    report.rowsWithXmp += r.withXmp ? 1 : 0;
  }
  std::vector<Channel> channelRenderings;
  for (int c = 0; c < std::min(channels, 32); ++c)
    channelRenderings.push_back(RenderChannel(players, c, ours, rows, frames));
  std::vector<const TickLoudness*> all;
  for (const Channel& c : channelRenderings) all.push_back(&c.loudness);
  const Gains gains{LevelsOf(all, false), LevelsOf(all, true)};
  report.offsetDb = gains.openMpt.offset;
  for (std::size_t c = 0; c < channelRenderings.size(); ++c)
    CompareChannel(channelRenderings[c], static_cast<int>(c), ours, rows, gains,
                   peersPlayXm && xm::SquareRootPans(explained), report);
  const TickLoudness mix = MeasureTicks(ours, theirs, xmp, ours, rows);
  const Gains mixGains{LevelsOf({&mix}, false), LevelsOf({&mix}, true)};
  CompareMix(mix, channelRenderings, gains.openMpt, rows, mixGains, report);
  Explain(explained, report.rules, our.warnings, report.differences, peersPlayXm);
  return report;
}

// The commands of a module file as Explain reads them: an XM file's own; another format's
// import exported to XM, the same orders, rows and channels in XM's effect numbers (where the
// export refuses the song, no commands).
xm::Module Explained(const std::vector<std::uint8_t>& bytes, bool xmFile, const OurModule& our) {
  if (xmFile) return xm::ReadXm(bytes.data(), bytes.size());
  modfile::Warnings ignored;
  const modfile::Song song = modfile::ReadModule(our.image.data(), our.image.size(), ignored);
  try {
    return xm::ExportXm(song, ignored);
  } catch (const std::exception&) {
    xm::Module m;
    m.channels = static_cast<int>(song.channelCount);
    return m;
  }
}

}  // namespace

Report Compare(const std::string& name, const xm::Module& module, double limitSeconds) {
  return Compare(name, module, Imported(module), limitSeconds);
}

Report Compare(const std::string& name, const xm::Module& module, const OurModule& our,
               double limitSeconds) {
  const Players players{xm::WriteXm(module), &module, our.image};
  return CompareWith(name, players, our, module, true, module.channels, limitSeconds);
}

OurModule ImportedFile(const std::vector<std::uint8_t>& bytes) {
  modfile::Warnings warnings;
  OurModule m{modfile::Write(import::ImportModule(bytes.data(), bytes.size(), warnings)), {}};
  m.warnings = warnings.lines();
  return m;
}

Report CompareFile(const std::string& name, const std::vector<std::uint8_t>& bytes,
                   double limitSeconds) {
  return CompareFile(name, bytes, ImportedFile(bytes), limitSeconds);
}

Report CompareFile(const std::string& name, const std::vector<std::uint8_t>& bytes,
                   const OurModule& our, double limitSeconds) {
  const bool xmFile =
      import::DetectFormat(bytes.data(), bytes.size()).format == import::Format::kXm;
  const xm::Module explained = Explained(bytes, xmFile, our);
  modfile::Warnings ignored;
  const auto channels = static_cast<int>(
      modfile::ReadModule(our.image.data(), our.image.size(), ignored).channelCount);
  const Players players{bytes, nullptr, our.image};
  return CompareWith(name, players, our, explained, xmFile, channels, limitSeconds);
}

namespace {

const char* DepartureLabel(Departure d) {
  switch (d) {
    case Departure::kOpenMptAlone:
      return "libopenmpt alone departs: libxmp plays it as ours";
    case Departure::kPeersApart:
      return "the peers part: libxmp plays it neither as libopenmpt nor as ours";
    case Departure::kOpenMptOnlyHeard:
      return "libxmp played other rows here: libopenmpt's word stands";
    case Departure::kOurs:
      break;
  }
  return "";
}

}  // namespace

std::string Describe(const Report& r, bool everyDifference) {
  char line[768];
  std::snprintf(line, sizeof line,
                "%s: rules %d, %d rows (%d beside libxmp), %d ticks, %d pitches; row starts "
                "within %.0f frames; gain offset %+.2f dB; %zu differences, %d not ours, %d "
                "unexplained\n",
                r.module.c_str(), r.rules, r.rows, r.rowsWithXmp, r.ticks, r.pitchesCompared,
                r.largestStartFrames, r.offsetDb, r.differences.size(), r.peersDepart(),
                r.unexplained());
  std::string text = line;
  for (const Difference& d : r.differences) {
    if (!everyDifference && (!d.rule.empty() || !d.oursToAnswer())) continue;
    std::string where = "order " + std::to_string(d.order) + " row " + std::to_string(d.row);
    if (d.channel >= 0) where += " channel " + std::to_string(d.channel + 1);
    if (d.tick >= 0) where += " tick " + std::to_string(d.tick);
    std::string xmp;
    if (!std::isnan(d.xmp)) {
      char value[64];
      std::snprintf(value, sizeof value, ", libxmp %.2f", d.xmp);
      xmp = value;
    }
    const std::string why = !d.oursToAnswer() ? DepartureLabel(d.departure) : d.rule;
    std::snprintf(line, sizeof line, "  %s: %s ours %.2f, libopenmpt %.2f%s%s%s%s\n", where.c_str(),
                  d.measure.c_str(), d.ours, d.theirs, xmp.c_str(), why.empty() ? "" : " -- ",
                  why.c_str(),
                  d.departure == Departure::kOpenMptOnlyHeard && !d.rule.empty()
                      ? " (libxmp played other rows)"
                      : "");
    text += line;
  }
  return text;
}

}  // namespace brackleton::compare

namespace brackleton::compare {

namespace {

std::string Trace(const Players& players, int order, int row, int channel, double limitSeconds) {
  const Rendering theirsFull = RenderFileWithOpenMpt(
      players.peers, -1, 0, static_cast<std::size_t>(limitSeconds * kRate), true);
  const std::size_t frames = theirsFull.left.size();
  const Rendering oursFull = RenderWithOurs(players.ours, frames, true);
  const Rendering xmpFull = RenderFileWithXmp(players.peers, -1, frames, frames, true, true);
  const Three three = Render(players, channel, frames, false);
  const Rendering& ours = three.ours;
  const Rendering& theirs = three.theirs;
  const Rendering& xmp = three.xmp;
  std::string text;
  for (const Row& r : Align(oursFull, theirsFull, xmpFull, frames)) {
    if (r.order != order || r.row != row) continue;
    for (int k = 0; k < r.ticks; ++k) {
      const Span a = OurTick(oursFull, r, k), b = PeerTick(r.theirs, r.ticks, k);
      const auto measure = [](const Rendering& x, const Span& s) {
        char part[96];
        std::snprintf(part, sizeof part, "%zu %.1f Hz %.1f dB bal %.2f", s.begin,
                      MidSpectrum(x.left, x.right, s.begin, s.end).peakHz(),
                      LoudnessDb(x.left, x.right, s.begin, s.end),
                      Balance(x.left, x.right, s.begin, s.end));
        return std::string(part);
      };
      text += "  tick " + std::to_string(k) + ": ours " + measure(ours, a) + " | libopenmpt " +
              measure(theirs, b);
      if (r.withXmp) text += " | libxmp " + measure(xmp, PeerTick(r.xmp, r.ticks, k));
      text += "\n";
    }
  }
  return text;
}

}  // namespace

std::string TraceRow(const xm::Module& module, const OurModule& our, int order, int row,
                     int channel, double limitSeconds) {
  return Trace({xm::WriteXm(module), &module, our.image}, order, row, channel, limitSeconds);
}

std::string TraceFileRow(const std::vector<std::uint8_t>& bytes, const OurModule& our, int order,
                         int row, int channel, double limitSeconds) {
  return Trace({bytes, nullptr, our.image}, order, row, channel, limitSeconds);
}

}  // namespace brackleton::compare
