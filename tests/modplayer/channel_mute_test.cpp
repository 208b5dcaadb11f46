// A muted channel is silent in the mix while its voice runs on exactly as if heard: the
// channels' mixes add up to the whole, and unmuting mid-song rejoins the unmuted output.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "modfile/module_writer.h"
#include "modplayer/effect_numbers.h"
#include "modplayer/loader.h"
#include "modplayer/mixer.h"
#include "modplayer/module_format.h"
#include "modplayer/sequencer.h"

namespace brackleton {
namespace {

using modfile::Entry;
using modfile::Instrument;
using modfile::Sample;

constexpr std::uint32_t kFrames = 20000;

// Three channels that overlap: a looped 8-bit note that slides down in volume, a ping-pong
// 16-bit note panned left, and notes cut off by new ones (the XM rules' fading voices).
std::vector<std::uint8_t> ThreeChannels(std::uint8_t rules) {
  modfile::Song song;
  song.speed = 3;
  song.tempo = 125;
  song.channelCount = 3;
  song.orders = {0};
  song.flags = static_cast<std::uint16_t>(WithRules(kLinearPeriods | kDeltaCoded, rules));
  song.instruments = {
      Instrument{
          .samples = {Sample{.data = {0, 50, 100, 50, 0, -50, -100, -50}, .flags = kForwardLoop}}},
      Instrument{.samples = {Sample{.data = {9000, -4000, 12000, -12000, 3000},
                                    .loopStart = 1,
                                    .flags = kSample16Bit | kPingPongLoop,
                                    .pan = 40}}},
  };
  song.patterns = {
      {.rowCount = 8,
       .rows = {{Entry{.channel = 0, .note = 49, .instrument = 1},
                 Entry{.channel = 1, .note = 37, .instrument = 2},
                 Entry{.channel = 2, .note = 61, .instrument = 1}},
                {Entry{.channel = 0, .effect = effect::kVolumeSlide, .parameter = 0x04}},
                {Entry{.channel = 2, .note = 56, .instrument = 2}},
                {Entry{.channel = 1, .note = 44, .instrument = 1}},
                {},
                {Entry{.channel = 2, .note = 30, .instrument = 1, .volume = 0x30}}}}};
  return modfile::Write(song);
}

std::vector<std::int32_t> Mix(std::vector<std::uint8_t> image, std::uint32_t muted,
                              std::uint32_t unmuteAt = kFrames) {
  static ModulePlayer player;
  EXPECT_TRUE(LoadModule(player, image.data(), image.size()).accepted);
  StartPlayback(player, 0);
  player.mutedChannels = muted;
  std::vector<std::int32_t> out(2 * kFrames);
  RenderFrames(player, unmuteAt, out.data());
  player.mutedChannels = 0;
  RenderFrames(player, kFrames - unmuteAt, out.data() + 2 * unmuteAt);
  return out;
}

class ChannelMute : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(ChannelMute, TheChannelsAloneAddUpToTheWhole) {
  const std::vector<std::uint8_t> image = ThreeChannels(GetParam());
  const std::vector<std::int32_t> whole = Mix(image, 0);
  std::vector<std::int32_t> sum(whole.size(), 0);
  for (int c = 0; c < 3; ++c) {
    const std::vector<std::int32_t> alone = Mix(image, ~(1u << c));
    EXPECT_NE(alone, std::vector<std::int32_t>(alone.size(), 0)) << "channel " << c << " plays";
    for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += alone[i];
  }
  EXPECT_EQ(sum, whole);
  EXPECT_EQ(Mix(image, ~0u), std::vector<std::int32_t>(whole.size(), 0));
}

TEST_P(ChannelMute, UnmutingRejoinsTheOutputUnmuted) {
  const std::vector<std::uint8_t> image = ThreeChannels(GetParam());
  const std::vector<std::int32_t> whole = Mix(image, 0);
  constexpr std::uint32_t kAt = 7777;  // within a tick, a glide and a note's fade
  const std::vector<std::int32_t> rejoined = Mix(image, 0b101, kAt);
  EXPECT_NE(std::vector<std::int32_t>(rejoined.begin(), rejoined.begin() + 2 * kAt),
            std::vector<std::int32_t>(whole.begin(), whole.begin() + 2 * kAt));
  EXPECT_EQ(std::vector<std::int32_t>(rejoined.begin() + 2 * kAt, rejoined.end()),
            std::vector<std::int32_t>(whole.begin() + 2 * kAt, whole.end()));
}

INSTANTIATE_TEST_SUITE_P(Rules, ChannelMute, ::testing::Values(kRulesMxm, kRulesXm),
                         [](const auto& info) { return info.param == kRulesXm ? "Xm" : "Mxm"; });

}  // namespace
}  // namespace brackleton
