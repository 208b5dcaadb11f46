// mxm play's keys as a terminal sends them, and what the mute keys make of the mutes.
#include "mxm/play_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace brackleton::mxm {
namespace {

// Every key of a typed run of bytes, with how many bytes each took.
std::vector<std::pair<Key, std::size_t>> Keys(const std::string& typed) {
  std::vector<std::pair<Key, std::size_t>> keys;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(typed.data());
  for (std::size_t at = 0, used = 0; at < typed.size(); at += used) {
    const Key key = DecodeKey(bytes + at, typed.size() - at, used);
    EXPECT_GT(used, 0u);
    keys.push_back({key, used});
  }
  return keys;
}

TEST(PlayKeys, BytesBecomeKeys) {
  const struct {
    const char* typed;
    KeyAction action;
    int channel;
  } cases[] = {
      {" ", KeyAction::kPause, 0},
      {"\x1b[C", KeyAction::kNextOrder, 0},
      {"\x1bOD", KeyAction::kPreviousOrder, 0},  // the application cursor keys' form
      {",", KeyAction::kBack, 0},
      {".", KeyAction::kForward, 0},
      {"1", KeyAction::kMute, 0},
      {"9", KeyAction::kMute, 8},
      {"0", KeyAction::kMute, 9},
      {"!", KeyAction::kSolo, 0},
      {")", KeyAction::kSolo, 9},
      {"l", KeyAction::kLoop, 0},
      {"+", KeyAction::kLouder, 0},
      {"=", KeyAction::kLouder, 0},
      {"-", KeyAction::kSofter, 0},
      {"q", KeyAction::kQuit, 0},
      {"\x1b[A", KeyAction::kNone, 0},          // up: nothing
      {"\x1b[1;5C", KeyAction::kNextOrder, 0},  // with Ctrl, still right
      {"\x1b[15~", KeyAction::kNone, 0},        // F5: taken whole, nothing
      {"x", KeyAction::kNone, 0},
  };
  for (const auto& c : cases) {
    const auto keys = Keys(c.typed);
    ASSERT_EQ(keys.size(), 1u) << testing::PrintToString(c.typed);
    EXPECT_EQ(keys[0].first.action, c.action) << testing::PrintToString(c.typed);
    EXPECT_EQ(keys[0].first.channel, c.channel) << testing::PrintToString(c.typed);
  }
  // Keys typed fast arrive together, a lone Escape among them.
  const auto run = Keys("\x1b[D1\x1bq");
  ASSERT_EQ(run.size(), 4u);
  EXPECT_EQ(run[0].first.action, KeyAction::kPreviousOrder);
  EXPECT_EQ(run[1].first.action, KeyAction::kMute);
  EXPECT_EQ(run[2].first.action, KeyAction::kNone);
  EXPECT_EQ(run[3].first.action, KeyAction::kQuit);
}

TEST(PlayKeys, MuteAndSolo) {
  const Key mute3{KeyAction::kMute, 2};
  const Key solo2{KeyAction::kSolo, 1};
  const struct {
    Key key;
    std::uint32_t muted;
    std::uint32_t channels;
    std::uint32_t after;
  } cases[] = {
      {mute3, 0, 4, 0b0100},      {mute3, 0b0100, 4, 0},
      {mute3, 0, 2, 0},                                   // no third channel: nothing
      {solo2, 0, 4, 0b1101},      {solo2, 0b1101, 4, 0},  // again: every channel
      {solo2, 0b0100, 4, 0b1101},                         // from other mutes: alone
      {solo2, 0, 32, 0xFFFFFFFD}, {solo2, 0xFFFFFFFD, 32, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AfterMuteKey(c.key, c.muted, c.channels), c.after)
        << static_cast<int>(c.key.action) << " " << c.key.channel << " on " << c.muted;
}

}  // namespace
}  // namespace brackleton::mxm
