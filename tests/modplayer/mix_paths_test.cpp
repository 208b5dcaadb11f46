// The vector paths against the scalar loop: voices of every kind, and a song that plays them,
// mixed through each vector path the processor offers give the same frames and leave the same
// voice state as the scalar loop. A path the processor lacks is reported as skipped.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "modfile/module_writer.h"
#include "modplayer/effect_numbers.h"
#include "modplayer/loader.h"
#include "modplayer/mix_glide.h"
#include "modplayer/mix_path.h"
#include "modplayer/mixer.h"
#include "modplayer/sequencer.h"
#include "tests/modplayer/mix_path_params.h"

namespace brackleton {
namespace {

constexpr MixPath kVectorPaths[] = {MixPath::kSse41, MixPath::kAvx2};

class VectorPath : public OnEachMixPath {
 protected:
  void EveryKindOfVoice(std::uint8_t rules);
  void SongOfEveryKind(std::uint8_t rules);

  static ModulePlayer reference_;  // mixed by the scalar loop
  static ModulePlayer tried_;      // mixed by the path under test
};

ModulePlayer VectorPath::reference_;
ModulePlayer VectorPath::tried_;

// Bytes between two unreadable pages, against the lower one or the upper one: a read before
// the first byte or past the last faults, whatever instruction makes it (AddressSanitizer does
// not see the gathers).
class Guarded {
 public:
  Guarded(std::size_t size, bool againstUpper) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    length_ = (size + page - 1) / page * page + 2 * page;
    void* map = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) throw std::bad_alloc();
    map_ = static_cast<std::uint8_t*>(map);
    mprotect(map_, page, PROT_NONE);
    mprotect(map_ + length_ - page, page, PROT_NONE);
    bytes_ = againstUpper ? map_ + length_ - page - size : map_ + page;
  }
  ~Guarded() { munmap(map_, length_); }
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;
  std::uint8_t* bytes() const { return bytes_; }

 private:
  std::uint8_t* map_;
  std::size_t length_;
  std::uint8_t* bytes_;
};

// Sample values of one voice, exactly end + 1 of them, against an unreadable page; a third of
// them at the extremes, so neighbours can differ by the most.
struct Data {
  Data(std::uint32_t values, bool againstUpper, std::mt19937& random)
      : narrow(values, againstUpper), wide(2 * std::size_t{values}, againstUpper) {
    std::uniform_int_distribution<int> pick(-32768, 32767);
    for (std::uint32_t i = 0; i < values; ++i) {
      int x = pick(random);
      if (i % 3 == 1) x = x < 0 ? -32768 : 32767;
      const auto value = static_cast<std::int16_t>(x);
      std::memcpy(wide.bytes() + 2 * i, &value, sizeof value);
      narrow.bytes()[i] = static_cast<std::uint8_t>(x >> 8);
    }
  }
  const std::uint8_t* bytes(bool sixteen) const { return sixteen ? wide.bytes() : narrow.bytes(); }

  Guarded narrow, wide;
};

std::vector<std::int32_t> Mix(ModulePlayer& player, std::uint32_t frames) {
  std::vector<std::int32_t> out(2 * frames + 2, 0x5A5A5A5A);
  EXPECT_EQ(MixVoices(player, frames, out.data()), out.data() + 2 * frames);
  EXPECT_EQ(out[2 * frames], 0x5A5A5A5A) << "wrote past the request";
  out.resize(2 * frames);
  return out;
}

void ExpectSameVoice(const Channel& tried, const Channel& reference, const std::string& where) {
  EXPECT_EQ(tried.active, reference.active) << where;
  EXPECT_EQ(tried.position, reference.position) << where;
  EXPECT_EQ(tried.flags, reference.flags) << where;
  EXPECT_EQ(tried.end, reference.end) << where;
  EXPECT_EQ(tried.loopStart, reference.loopStart) << where;
  EXPECT_EQ(tried.pendingStart, reference.pendingStart) << where;
  EXPECT_EQ(tried.glideGains[0], reference.glideGains[0]) << where;
  EXPECT_EQ(tried.glideGains[1], reference.glideGains[1]) << where;
  EXPECT_EQ(tried.glideFrames, reference.glideFrames) << where;
  EXPECT_EQ(tried.fading.active, reference.fading.active) << where;
  EXPECT_EQ(tried.fading.position, reference.fading.position) << where;
  EXPECT_EQ(tried.fading.glideGains[0], reference.fading.glideGains[0]) << where;
  EXPECT_EQ(tried.fading.glideFrames, reference.fading.glideFrames) << where;
}

// Voice kinds: sample width and loop, each at steps below one sample a frame, between one and
// two (a block's values still in one window), just past two and far past it (read value by
// value), on loops too short for a block, near a window's size, and long, with the data
// against either unreadable page. Requests of odd sizes cut the runs anywhere; restarts,
// volumes and pans change between them as ticks would. Under the XM rules every change
// glides, quickly or over the request, and a restart fades the cut-off note out beside it.
TEST_P(VectorPath, EveryKindOfVoiceMatchesTheScalarLoop) {
  for (std::uint8_t rules : {kRulesMxm, kRulesXm, kRulesMod, kRulesS3m}) {
    SCOPED_TRACE("rules " + std::to_string(rules));
    EveryKindOfVoice(rules);
    if (::testing::Test::HasFailure()) return;
  }
}

void VectorPath::EveryKindOfVoice(std::uint8_t rules) {
  const struct {
    bool sixteen;
    std::uint8_t loop;
  } kinds[] = {{false, 0}, {false, kForwardLoop}, {false, kPingPongLoop},
               {true, 0},  {true, kForwardLoop},  {true, kPingPongLoop}};
  // Odd steps as well: the XM rules take every 1/1024 sample.
  const std::uint16_t steps[] = {298, 1022, 1023, 1024, 1536, 2047, 2048, 2050, 2051, 9000, 65534};
  struct Shape {
    std::uint32_t end, loopStart;
  };
  const Shape shapes[] = {{6, 2}, {19, 0}, {24, 9}, {700, 0}, {700, 650}};
  const std::uint32_t requests[] = {1, 7, 13, 64, 333, 1102, 5, 8, 16};
  std::vector<std::pair<Shape, bool>> placements;  // the data against either unreadable page
  for (const Shape& shape : shapes) {
    for (bool againstUpper : {false, true}) placements.emplace_back(shape, againstUpper);
  }
  std::mt19937 random(20);
  const auto pick = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  for (const auto& kind : kinds) {
    for (std::uint16_t step : steps) {
      for (const auto& [shape, againstUpper] : placements) {
        const Data data(shape.end + 1, againstUpper, random);
        std::memset(&reference_, 0, sizeof reference_);
        reference_.header.flags = WithRules(0, rules);
        // Channel 0 stores its frames, channel 1 adds to them; both of this kind.
        for (int c = 0; c < 2; ++c) {
          Channel& v = reference_.channels[c];
          v.active = 1;
          v.sampleData = data.bytes(kind.sixteen);
          v.end = shape.end;
          v.loopStart = shape.loopStart;
          v.flags = static_cast<std::uint8_t>(kind.loop | (kind.sixteen ? kSample16Bit : 0));
          v.pendingStart = kNoPendingStart;
          v.step = step;
          // Anywhere on the 1/1024 grid, past the end too.
          v.position = std::int64_t{pick(0, static_cast<int>(shape.end + 40) * 1024)}
                       << (kPositionFractionBits - kStepFractionBits);
          if (kind.loop == kPingPongLoop && c == 1) {  // already on its way back
            v.flags |= kBackwards;
            std::swap(v.end, v.loopStart);
          }
        }
        std::memcpy(&tried_, &reference_, sizeof tried_);
        tried_.mixPath = GetParam();
        for (int n = 0; n < 24; ++n) {
          const std::uint32_t frames = requests[n % std::size(requests)];
          for (int c = 0; c < 2; ++c) {
            const auto volume = static_cast<std::uint16_t>(n % 5 == 4 ? 0 : pick(1, 128));
            const auto pan =
                static_cast<std::uint8_t>(n % 4 == 0 ? 255 * (c ^ (n & 1)) : pick(0, 255));
            const std::uint32_t restart =
                n % 7 == 6 ? static_cast<std::uint32_t>(pick(0, static_cast<int>(shape.end)))
                           : kNoPendingStart;
            for (ModulePlayer* p : {&reference_, &tried_}) {
              p->channels[c].finalVolume = volume;
              p->channels[c].finalPan = pan;
              if (restart != kNoPendingStart) p->channels[c].pendingStart = restart;
              if (n % 3 == 1) GlideQuickly(p->channels[c]);
            }
          }
          if (BuildsOnXm(rules)) {
            for (ModulePlayer* p : {&reference_, &tried_}) StartGlides(*p, frames);
          }
          const std::string where =
              std::string(kind.sixteen ? "16" : "8") + "-bit, loop " + std::to_string(kind.loop) +
              ", step " + std::to_string(step) + ", end " + std::to_string(shape.end) +
              (againstUpper ? " against the upper page" : "") + ", request " + std::to_string(n);
          ASSERT_EQ(Mix(tried_, frames), Mix(reference_, frames)) << where;
          for (int c = 0; c < 2; ++c)
            ExpectSameVoice(tried_.channels[c], reference_.channels[c], where);
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

// A song of every kind of voice on 32 channels: 8- and 16-bit samples, one-shot, forward and
// ping-pong loops from a few values to thousands, notes from the lowest to the highest with
// sample offsets, retriggers, vibrato, portamento, pans and volumes, rendered in the output
// thread's refills.
modfile::Song EveryKindSong() {
  using modfile::Entry;
  modfile::Song song;
  song.channelCount = 32;
  song.speed = 3;
  song.tempo = 147;
  std::mt19937 random(7);
  const auto pick = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  const std::uint32_t lengths[] = {3, 17, 40, 2500};
  for (int n = 0; n < 24; ++n) {
    const bool sixteen = n % 2 == 1;
    const std::uint8_t loop =
        std::array<std::uint8_t, 3>{0, kForwardLoop, kPingPongLoop}[n / 2 % 3];
    const std::uint32_t length = lengths[n / 6];
    modfile::Sample s{.flags = static_cast<std::uint8_t>(loop | (sixteen ? kSample16Bit : 0)),
                      .pan = static_cast<std::uint8_t>(pick(0, 255)),
                      .relativePitch = static_cast<std::int16_t>(pick(-3000, 3000))};
    for (std::uint32_t i = 0; i < length; ++i)
      s.data.push_back(sixteen ? pick(-32768, 32767) : pick(-128, 127));
    if (loop != 0) s.loopStart = static_cast<std::uint32_t>(pick(0, static_cast<int>(length) - 1));
    song.instruments.push_back(modfile::Instrument{.samples = {s}});
  }
  const int effects[] = {effect::kSampleOffset, effect::kRetrigger,    effect::kMultiRetrigger,
                         effect::kVibrato,      effect::kPortamentoUp, effect::kPortamentoDown,
                         effect::kSetPan,       effect::kSetVolume};
  modfile::Pattern pattern{.rowCount = 48};
  for (int r = 0; r < 48; ++r) {
    modfile::Row row;
    for (int c = 0; c < 32; ++c) {
      Entry e{.channel = c};
      if ((r + c) % 3 == 0) {
        e.note = 1 + (r * 7 + c * 13) % 96;
        e.instrument = 1 + (r + c) % 24;
      }
      e.effect = effects[(r + 2 * c) % 8];
      e.parameter = e.effect == effect::kSetVolume ? pick(0, 64) : pick(0, 255);
      row.push_back(e);
    }
    pattern.rows.push_back(row);
  }
  song.patterns = {pattern};
  return song;
}

TEST_P(VectorPath, RendersASongOfEveryKindAsTheScalarLoop) {
  for (std::uint8_t rules : {kRulesMxm, kRulesXm, kRulesMod, kRulesS3m}) {
    SCOPED_TRACE("rules " + std::to_string(rules));
    SongOfEveryKind(rules);
    if (::testing::Test::HasFailure()) return;
  }
}

void VectorPath::SongOfEveryKind(std::uint8_t rules) {
  constexpr std::uint32_t kRefill = 1102, kRefills = 400;  // ten seconds
  modfile::Song song = EveryKindSong();
  // The MOD rules play Amiga periods only.
  if (rules == kRulesMod) song.flags &= static_cast<std::uint16_t>(~kLinearPeriods);
  song.flags = WithRules(song.flags, rules);
  std::vector<std::uint8_t> referenceImage = modfile::Write(song);
  std::vector<std::uint8_t> triedImage = referenceImage;
  ASSERT_TRUE(LoadModule(reference_, referenceImage.data(), referenceImage.size()).accepted);
  ASSERT_TRUE(LoadModule(tried_, triedImage.data(), triedImage.size()).accepted);
  reference_.mixPath = MixPath::kScalar;
  tried_.mixPath = GetParam();
  StartPlayback(reference_, 0);
  StartPlayback(tried_, 0);
  std::vector<std::int32_t> expected(2 * kRefill), got(2 * kRefill);
  for (std::uint32_t n = 0; n < kRefills; ++n) {
    RenderFrames(reference_, kRefill, expected.data());
    RenderFrames(tried_, kRefill, got.data());
    ASSERT_EQ(got, expected) << "refill " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, VectorPath, ::testing::ValuesIn(kVectorPaths), MixPathTestName);

}  // namespace
}  // namespace brackleton
