// The XM rules in the mixer, heard in rendered frames of songs built here: gains glide where
// rules 0 step (a quick glide for a new note, a set volume or pan and a cut; the tick for a
// slide, a set global volume in a few frames), a cut-off note fades out beside the new one, and
// pans follow the square-root law.
// Every test runs on every mix path.
#include "modplayer/mix_glide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "modfile/module_writer.h"
#include "modplayer/effect_numbers.h"
#include "modplayer/loader.h"
#include "modplayer/mixer.h"
#include "modplayer/sequencer.h"
#include "tests/modplayer/mix_path_params.h"

namespace brackleton {
namespace {

using modfile::Entry;
using modfile::Instrument;
using modfile::Row;
using modfile::Sample;
using modfile::Song;

constexpr std::uint32_t kTickFrames = 882;  // tempo 125
constexpr std::uint32_t kSpeed = 3;
constexpr std::uint32_t kRowFrames = kSpeed * kTickFrames;
constexpr int kLevel = 16384;  // the samples' one value, held off zero

// A looped 16-bit sample that holds `value`: every step of its gain is heard as a step.
Instrument Held(int value, std::uint8_t pan = 128) {
  return Instrument{
      .samples = {Sample{
          .data = std::vector<int>(64, value), .flags = kForwardLoop | kSample16Bit, .pan = pan}}};
}

// Under the XM rules the song is one of the trackers whose mixing XM players copy unless
// `trackerMixing` is false.
Song OneChannel(std::uint8_t rules, std::vector<Row> rows,
                std::vector<Instrument> instruments = {Held(kLevel)}, bool trackerMixing = true) {
  Song song;
  song.channelCount = 1;
  song.speed = kSpeed;
  song.tempo = 125;
  song.flags = WithRules(song.flags, rules);
  if (rules == kRulesXm && trackerMixing) song.flags |= kSquareRootMixing;
  song.instruments = std::move(instruments);
  rows.resize(16);
  song.patterns = {modfile::Pattern{.rowCount = 16, .rows = std::move(rows)}};
  song.orders = {0};
  return song;
}

class Glides : public OnEachMixPath {
 protected:
  // One side of `song`'s first `frames`, or the two sides' mean (at the centre the straight
  // law gives 127 and 128 of 255, the square-root law 127.5 each), rendered in refills of odd
  // sizes so glides cross the calls' edges.
  enum class Side { kLeft, kRight, kMean };
  std::vector<std::int32_t> Render(const Song& song, std::uint32_t frames,
                                   Side side = Side::kMean) {
    image_ = modfile::Write(song);
    const LoadResult loaded = LoadModule(*player_, image_.data(), image_.size());
    EXPECT_TRUE(loaded.accepted) << (loaded.reason ? loaded.reason : "");
    player_->mixPath = GetParam();
    StartPlayback(*player_, 0);
    std::vector<std::int32_t> out(2 * frames);
    for (std::uint32_t done = 0, n = 0; done < frames; ++n) {
      const std::uint32_t refill = std::min<std::uint32_t>(frames - done, n % 2 ? 97 : 1102);
      RenderFrames(*player_, refill, out.data() + 2 * done);
      done += refill;
    }
    std::vector<std::int32_t> picked;
    for (std::uint32_t i = 0; i < frames; ++i) {
      const std::int32_t left = out[2 * i], right = out[2 * i + 1];
      picked.push_back(side == Side::kLeft    ? left
                       : side == Side::kRight ? right
                                              : (left + right) / 2);
    }
    return picked;
  }

  std::unique_ptr<ModulePlayer> player_ = std::make_unique<ModulePlayer>();
  std::vector<std::uint8_t> image_;
};

// Frames from `from` on that differ from the frame before, as the first and the last.
struct Changes {
  std::int64_t first = -1;
  std::int64_t last = -1;
};
Changes ChangesFrom(const std::vector<std::int32_t>& f, std::uint32_t from, std::uint32_t until) {
  Changes c;
  for (std::uint32_t i = from; i < until; ++i) {
    if (f[i] == (i == 0 ? 0 : f[i - 1])) continue;
    if (c.first < 0) c.first = i - from;
    c.last = i - from;
  }
  return c;
}

const Entry kNote{.note = 49, .instrument = 1};

TEST_P(Glides, ANoteGlidesInOverFiveMillisecondsWhereRules0StartAtFullVolume) {
  const std::vector<std::int32_t> xm = Render(OneChannel(kRulesXm, {{kNote}}), kRowFrames);
  const std::vector<std::int32_t> mxm = Render(OneChannel(kRulesMxm, {{kNote}}), kRowFrames);
  const std::int32_t full = mxm[kRowFrames - 1];
  ASSERT_GT(full, 1000);
  EXPECT_EQ(mxm[0], full) << "rules 0 step at once";
  EXPECT_LT(xm[0], full / 100);
  for (std::uint32_t i = 1; i < kQuickGlide; ++i) ASSERT_GE(xm[i], xm[i - 1]) << "frame " << i;
  EXPECT_LT(xm[kQuickGlide - 2], full);
  // At the centre both laws give the same gain: the glide ends where rules 0 started.
  EXPECT_EQ(xm[kQuickGlide - 1], full);
  EXPECT_EQ(ChangesFrom(xm, 0, kRowFrames).last, kQuickGlide - 1);
}

// What row 1 does to a note started on row 0: how long its change glides from the tick it
// acts on, and the level it reaches, as a share of the note's.
TEST_P(Glides, EachChangeGlidesForItsOwnTime) {
  const struct {
    const char* what;
    Entry entry;
    std::uint32_t tick;    // the tick of row 1 the change acts on
    std::uint32_t frames;  // how long it glides
    double share;          // of the full level, where it ends up
  } cases[] = {
      {"set volume", {.effect = effect::kSetVolume, .parameter = 32}, 0, kQuickGlide, 0.5},
      {"volume column set volume", {.volume = 0x10 + 16}, 0, kQuickGlide, 0.25},
      {"instrument alone after a set", {.instrument = 1}, 0, kQuickGlide, 1.0},
      {"volume slide down",
       {.effect = effect::kVolumeSlide, .parameter = 0x08},
       1,
       kTickFrames,
       (64 - 8.0) / 64},
      {"note cut", {.effect = effect::kNoteCutAtTick, .parameter = 1}, 1, kQuickGlide, 0.0},
      {"set global volume",
       {.effect = effect::kSetGlobalVolume, .parameter = 32},
       0,
       kShortGlideDown,
       0.5},
      {"global volume slide down",
       {.effect = effect::kGlobalVolumeSlide, .parameter = 0x04},
       1,
       kTickFrames,
       (64 - 4.0) / 64},
  };
  for (const auto& c : cases) {
    Entry first = kNote;
    // The instrument byte restores the sample's volume: start it lower to hear that.
    if (std::string(c.what).rfind("instrument", 0) == 0) first.volume = 0x10 + 32;
    const std::vector<std::int32_t> f =
        Render(OneChannel(kRulesXm, {{first}, {c.entry}}), 2 * kRowFrames);
    const std::uint32_t at = kRowFrames + c.tick * kTickFrames;
    const std::int32_t before = f[at - 1];
    const Changes changes = ChangesFrom(f, at, at + kTickFrames);
    EXPECT_EQ(changes.first, 0) << c.what;
    // A slow glide's last steps may round to the same frame value.
    EXPECT_LE(changes.last, static_cast<std::int64_t>(c.frames) - 1) << c.what;
    EXPECT_GE(changes.last, static_cast<std::int64_t>(c.frames) - 1 - c.frames / 64) << c.what;
    // Rules 0's level on the same row is the level the glide is aiming for.
    const std::vector<std::int32_t> mxm =
        Render(OneChannel(kRulesMxm, {{first}, {c.entry}}), 2 * kRowFrames);
    EXPECT_EQ(f[at + c.frames - 1], mxm[at]) << c.what;
    const std::int32_t full = mxm[kRowFrames - 1] * (first.volume == modfile::kAbsent ? 1 : 2);
    EXPECT_NEAR(mxm[at], c.share * full, full / 64.0) << c.what;
    // Half way the glide stands about half way, not at either end.
    const std::int32_t middle = f[at + c.frames / 2];
    EXPECT_NEAR(middle, (before + f[at + c.frames - 1]) / 2.0, std::abs(before - mxm[at]) / 8.0)
        << c.what;
  }
}

// A new note on a playing one: the old note fades out over the quick glide while the new one
// fades in, so with opposite levels their sum crosses zero half way, where a cut would leave
// the new note's half.
TEST_P(Glides, ANewNoteOverlapsTheNoteItCutsOff) {
  const Song song = OneChannel(kRulesXm, {{kNote}, {{.note = 49, .instrument = 2}}},
                               {Held(kLevel), Held(-kLevel)});
  const std::vector<std::int32_t> f = Render(song, 2 * kRowFrames);
  const std::int32_t full = f[kRowFrames - 1];
  ASSERT_GT(full, 1000);
  EXPECT_GT(f[kRowFrames], full * 98 / 100) << "the old note is still there";
  EXPECT_NEAR(f[kRowFrames + kQuickGlide / 2], 0, full / 50.0);
  EXPECT_EQ(f[kRowFrames + kQuickGlide - 1], -full);
  for (std::uint32_t i = kRowFrames + 1; i < kRowFrames + kQuickGlide; ++i)
    ASSERT_LE(f[i], f[i - 1]) << "frame " << i;
  EXPECT_EQ(f[2 * kRowFrames - 1], -full);
}

// The same voice at pans from edge to edge, as a share of its level at the centre: the
// square-root law under the XM rules, the straight law under rules 0.
TEST_P(Glides, PansFollowTheSquareRootLawUnderTheXmRules) {
  const int pans[] = {0, 1, 32, 64, 96, 160, 192, 224, 255};
  const auto level = [&](std::uint8_t rules, int pan, bool right) {
    const std::vector<std::int32_t> f =
        Render(OneChannel(rules, {{kNote}}, {Held(kLevel, static_cast<std::uint8_t>(pan))}),
               kRowFrames, right ? Side::kRight : Side::kLeft);
    return static_cast<double>(f[kRowFrames - 1]);
  };
  const double xmCentre = level(kRulesXm, 128, false);
  const double mxmCentre = (level(kRulesMxm, 128, false) + level(kRulesMxm, 128, true)) / 2;
  EXPECT_NEAR(xmCentre, mxmCentre, 1) << "as loud at the centre";
  for (int pan : pans) {
    const double left = pan == 0 ? 256 : 256 - pan;
    EXPECT_NEAR(level(kRulesXm, pan, false) / xmCentre, std::sqrt(left / 128), 0.002) << pan;
    EXPECT_NEAR(level(kRulesXm, pan, true) / xmCentre, std::sqrt(pan / 128.0), 0.002) << pan;
    EXPECT_NEAR(level(kRulesMxm, pan, false) / mxmCentre, (255 - pan) / 127.5, 0.01) << pan;
  }
  // 3 dB softer at an edge than the straight law's, for the same centre.
  EXPECT_NEAR(20 * std::log10(level(kRulesXm, 0, false) / level(kRulesMxm, 0, false)), -3.0, 0.05);
}

// Songs of other trackers: XM players pan them straight, as rules 0 do, and glide every change,
// a new note and a slide alike, over their short glide: 16 frames up, 42 down.
TEST_P(Glides, OtherTrackersSongsPanStraightAndGlideShort) {
  constexpr bool kOtherTracker = false;
  for (int pan : {0, 64, 128, 224}) {
    const std::vector<Instrument> held = {Held(kLevel, static_cast<std::uint8_t>(pan))};
    for (Side side : {Side::kLeft, Side::kRight}) {
      const std::vector<std::int32_t> xm =
          Render(OneChannel(kRulesXm, {{kNote}}, held, kOtherTracker), kRowFrames, side);
      const std::vector<std::int32_t> mxm =
          Render(OneChannel(kRulesMxm, {{kNote}}, held), kRowFrames, side);
      EXPECT_EQ(xm[kRowFrames - 1], mxm[kRowFrames - 1]) << "pan " << pan;
    }
  }
  const std::vector<std::int32_t> start =
      Render(OneChannel(kRulesXm, {{kNote}}, {Held(kLevel)}, kOtherTracker), kRowFrames);
  EXPECT_EQ(ChangesFrom(start, 0, kRowFrames).last, kShortGlideUp - 1) << "a note glides in";
  const Entry slide{.effect = effect::kVolumeSlide, .parameter = 0x08};
  const std::vector<std::int32_t> slid = Render(
      OneChannel(kRulesXm, {{kNote}, {slide}}, {Held(kLevel)}, kOtherTracker), 2 * kRowFrames);
  const std::uint32_t at = kRowFrames + kTickFrames;  // the slide's first tick
  EXPECT_EQ(ChangesFrom(slid, at, at + kTickFrames).last, kShortGlideDown - 1)
      << "a slide glides down short, not over the tick";
}

INSTANTIATE_TEST_SUITE_P(Paths, Glides, ::testing::ValuesIn(kMixPaths), MixPathTestName);

}  // namespace
}  // namespace brackleton
