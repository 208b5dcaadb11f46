#include "tools/compare/comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/compare/measures.h"
#include "tools/compare/renderings.h"
#include "tools/compare/rules.h"

namespace brackleton::compare {
namespace {

// A row's span in frames, by our row starts.
struct Span {
  int order;
  int row;
  std::size_t begin;
  std::size_t end;
};

// Rows both players played: libopenmpt stops at the song's end, ours plays on from the restart.
std::vector<Span> Spans(const std::vector<RowStart>& rows, std::size_t common, std::size_t frames) {
  std::vector<Span> spans;
  for (std::size_t i = 0; i < std::min(common, rows.size()); ++i) {
    const std::size_t end = i + 1 < rows.size() ? std::min(rows[i + 1].frame, frames) : frames;
    if (end > rows[i].frame) spans.push_back({rows[i].order, rows[i].row, rows[i].frame, end});
  }
  return spans;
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
      report.differences.push_back({"row order", a.order, a.row, -1,
                                    static_cast<double>(a.order * 1000 + a.row),
                                    static_cast<double>(b.order * 1000 + b.row), ""});
      return;
    }
    const double delta = std::fabs(static_cast<double>(a.frame) - static_cast<double>(b.frame));
    report.largestStartFrames = std::max(report.largestStartFrames, delta);
    if (delta > kRowStartFrames + kRowStartDrift * static_cast<double>(a.frame))
      report.differences.push_back({"row start", a.order, a.row, -1, static_cast<double>(a.frame),
                                    static_cast<double>(b.frame), ""});
  }
}

// One channel alone, row by row, in both players.
struct ChannelRows {
  std::vector<double> oursDb, theirsDb;
  Rendering ours, theirs;
};

ChannelRows RenderChannel(const xm::Module& module, int channel, const std::vector<Span>& spans,
                          std::size_t frames) {
  const xm::Module solo = Solo(module, channel);
  ChannelRows c{
      {}, {}, RenderWithOurs(solo, frames, false), RenderWithOpenMpt(solo, frames, frames, false)};
  for (const Span& s : spans) {
    c.oursDb.push_back(LoudnessDb(c.ours.left, c.ours.right, s.begin, s.end));
    c.theirsDb.push_back(LoudnessDb(c.theirs.left, c.theirs.right, s.begin, s.end));
  }
  return c;
}

// The part of a row in which our channel sounds. Our mixer is silent to the frame once a voice
// stops; libopenmpt lets the last value of a stopped voice die away over a few hundred frames
// to avoid a click, a slow offset whose spectrum would outweigh a quiet note's tail.
Span Sounding(const Rendering& ours, const Span& row) {
  Span s = row;
  while (s.begin < s.end && ours.left[s.begin] == 0 && ours.right[s.begin] == 0) ++s.begin;
  while (s.end > s.begin && ours.left[s.end - 1] == 0 && ours.right[s.end - 1] == 0) --s.end;
  return s;
}

// Loudness and balance of each channel in each row (channels alone, so notes of the same
// pitch in two channels cannot cancel or add by their phases), and the pitch of each.
void CompareChannel(const ChannelRows& c, int channel, const std::vector<Span>& spans,
                    double loudest, Report& report) {
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const Span& s = spans[i];
    const double a = c.oursDb[i], b = c.theirsDb[i];
    const bool loudA = a > loudest + kLoudDb, loudB = b > loudest + kLoudDb;
    const bool silentA = a < loudest + kSilentDb, silentB = b < loudest + kSilentDb;
    if ((loudA && loudB && std::fabs(b - a - report.offsetDb) > kLoudnessDb) ||
        (loudA && silentB) || (silentA && loudB))
      report.differences.push_back(
          {"loudness", s.order, s.row, channel, a, b - report.offsetDb, ""});
    if (!loudA || !loudB) continue;
    const double ba = Balance(c.ours.left, c.ours.right, s.begin, s.end);
    const double bb = Balance(c.theirs.left, c.theirs.right, s.begin, s.end);
    if (std::fabs(ba - bb) > kBalance)
      report.differences.push_back({"balance", s.order, s.row, channel, ba, bb, ""});
    const Span sounding = Sounding(c.ours, s);
    const Spectrum sa = MidSpectrum(c.ours.left, c.ours.right, sounding.begin, sounding.end);
    const Spectrum sb = MidSpectrum(c.theirs.left, c.theirs.right, sounding.begin, sounding.end);
    const double fa = sa.peakHz(), fb = sb.peakHz();
    ++report.pitchesCompared;
    // Several pitches in one row (arpeggio, vibrato, a slide) may peak differently by a
    // hair: then each spectrum must be strong at the other's peak.
    const bool close = std::fabs(Cents(fa, fb)) <= kPitchCents;
    const bool shared = sa.relativeAt(fb) > 0.7 && sb.relativeAt(fa) > 0.7;
    if (!close && !shared)
      report.differences.push_back({"pitch", s.order, s.row, channel, fa, fb, ""});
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
  const std::vector<Span> spans = Spans(ours.rows, theirs.rows.size(), frames);
  report.rows = static_cast<int>(spans.size());
  std::vector<ChannelRows> channels;
  for (int c = 0; c < std::min(module.channels, 32); ++c)
    channels.push_back(RenderChannel(module, c, spans, frames));
  // The two mixers' gains differ by a constant: the median difference of loud rows.
  double loudest = -200;
  for (const ChannelRows& c : channels) {
    for (std::size_t i = 0; i < spans.size(); ++i)
      loudest = std::max({loudest, c.oursDb[i], c.theirsDb[i]});
  }
  std::vector<double> deltas;
  for (const ChannelRows& c : channels) {
    for (std::size_t i = 0; i < spans.size(); ++i) {
      if (c.oursDb[i] > loudest + kLoudDb && c.theirsDb[i] > loudest + kLoudDb)
        deltas.push_back(c.theirsDb[i] - c.oursDb[i]);
    }
  }
  report.offsetDb = Median(deltas);
  for (std::size_t c = 0; c < channels.size(); ++c)
    CompareChannel(channels[c], static_cast<int>(c), spans, loudest, report);
  for (Difference& d : report.differences) Explain(module, d);
  return report;
}

std::string Describe(const Report& r, bool everyDifference) {
  char line[512];
  std::snprintf(line, sizeof line,
                "%s: %d rows, %d pitches; row starts within %.0f frames; gain offset %+.2f dB; %zu "
                "differences, %d unexplained\n",
                r.module.c_str(), r.rows, r.pitchesCompared, r.largestStartFrames, r.offsetDb,
                r.differences.size(), r.unexplained());
  std::string text = line;
  for (const Difference& d : r.differences) {
    if (!everyDifference && !d.rule.empty()) continue;
    if (d.channel >= 0) {
      std::snprintf(line, sizeof line,
                    "  order %d row %d channel %d: %s ours %.2f, libopenmpt %.2f%s%s\n", d.order,
                    d.row, d.channel + 1, d.measure.c_str(), d.ours, d.theirs,
                    d.rule.empty() ? "" : " -- ", d.rule.c_str());
    } else {
      std::snprintf(line, sizeof line, "  order %d row %d: %s ours %.2f, libopenmpt %.2f%s%s\n",
                    d.order, d.row, d.measure.c_str(), d.ours, d.theirs,
                    d.rule.empty() ? "" : " -- ", d.rule.c_str());
    }
    text += line;
  }
  return text;
}

}  // namespace brackleton::compare

namespace brackleton::compare {

std::string TraceRow(const xm::Module& module, int order, int row, int channel) {
  const Rendering theirsFull = RenderWithOpenMpt(module, 0, 120 * kRate, true);
  const std::size_t frames = theirsFull.left.size();
  const Rendering oursFull = RenderWithOurs(module, frames, true);
  const xm::Module solo = channel >= 0 ? Solo(module, channel) : module;
  const Rendering ours = RenderWithOurs(solo, frames, false);
  const Rendering theirs = RenderWithOpenMpt(solo, frames, frames, false);
  std::string text;
  for (std::size_t i = 0; i + 1 < oursFull.rows.size(); ++i) {
    if (oursFull.rows[i].order != order || oursFull.rows[i].row != row) continue;
    const std::size_t begin = oursFull.rows[i].frame, end = oursFull.rows[i + 1].frame;
    const std::size_t step =
        (end - begin) / static_cast<std::size_t>(module.speed == 0 ? 1 : module.speed);
    for (std::size_t at = begin; at + step <= end; at += step) {
      char line[256];
      std::snprintf(
          line, sizeof line,
          "  frame %zu: ours %.1f Hz %.1f dB bal %.2f | theirs %.1f Hz %.1f dB bal %.2f\n", at,
          MidSpectrum(ours.left, ours.right, at, at + step).peakHz(),
          LoudnessDb(ours.left, ours.right, at, at + step),
          Balance(ours.left, ours.right, at, at + step),
          MidSpectrum(theirs.left, theirs.right, at, at + step).peakHz(),
          LoudnessDb(theirs.left, theirs.right, at, at + step),
          Balance(theirs.left, theirs.right, at, at + step));
      text += line;
    }
  }
  return text;
}

}  // namespace brackleton::compare
