#pragma once
// The keys of mxm play, read from a terminal in raw mode: bytes in, one action a key out.
#include <cstddef>
#include <cstdint>

namespace brackleton::mxm {

enum class KeyAction : std::uint8_t {
  kNone,
  kPause,          // Space
  kPreviousOrder,  // Left
  kNextOrder,      // Right
  kBack,           // , : ten seconds back
  kForward,        // . : ten seconds on
  kMute,           // 1-9, 0: channel 1-10 muted or heard again
  kSolo,           // ! @ # $ % ^ & * ( ): channel 1-10 alone, or every channel again
  kLoop,           // l
  kLouder,         // + or =
  kSofter,         // -
  kQuit,           // q
};

struct Key {
  KeyAction action = KeyAction::kNone;
  int channel = 0;  // from 0, for kMute and kSolo
};

// Decodes the key at `bytes` (`size` bytes); sets `used` to the bytes it took (at least one
// when size > 0). An escape sequence that is not an arrow is taken whole and ignored. Any
// thread.
Key DecodeKey(const std::uint8_t* bytes, std::size_t size, std::size_t& used);

// The muted channels after `key` on `muted` for a song of `channels` channels: a mute toggles
// its channel; a solo mutes every other channel, or, when the channel already plays alone,
// unmutes them all.
std::uint32_t AfterMuteKey(Key key, std::uint32_t muted, std::uint32_t channels);

}  // namespace brackleton::mxm
