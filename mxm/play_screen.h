#pragma once
// What mxm play shows: a status line and a line of level meters, each cut to the terminal's
// width (less one column, so that no terminal wraps them), and the plain line a second it
// writes to a pipe.
#include <cstdint>
#include <string>

namespace brackleton::mxm {

struct PlayView {
  std::uint64_t frames = 0;      // played in this pass, 44,100 a second
  std::uint64_t passFrames = 0;  // one pass
  std::uint32_t order = 0;       // order list entry, from 0
  std::uint32_t orders = 0;      // entries in the order list
  std::uint32_t pattern = 0;
  std::uint32_t row = 0;
  std::uint32_t speed = 0;
  std::uint32_t tempo = 0;
  std::uint32_t volume = 64;   // master volume 0..64
  std::uint32_t muted = 0;     // bit c: channel c muted
  std::uint32_t channels = 0;  // channels the song uses
  std::string title;           // the module's, UTF-8; empty for none
  bool paused = false;
  bool loop = false;
  const std::uint8_t* levels = nullptr;  // `channels` final volumes 0..128
};

// m:ss.
std::string ClockText(std::uint64_t frames);

// The status line: the position first, then what the keys changed, then the title, cut to
// `width` - 1 columns (at least 1 column shown), never inside a character.
std::string StatusLine(const PlayView& view, int width);

// One meter a channel, each as wide as the width allows (a bar between two, or one level
// character each when they are many), cut to `width` - 1 columns; a muted channel shows `m`.
std::string MeterLine(const PlayView& view, int width);

// The line a second for a pipe: no meters, no cutting.
std::string PlainLine(const PlayView& view);

}  // namespace brackleton::mxm
