/*
 * Turns a PlayView into the text mxm play shows, without touching the terminal itself. StatusLine
 * and PlainLine share Times and Position, so both word the song's place alike; StatusLine and
 * MeterLine end in Cut, which keeps them within the width. The view's levels are borrowed and read
 * only by MeterLine, which needs one for each channel it draws.
 */
#include "mxm/play_screen.h"

#include <algorithm>
#include <cstdio>

namespace brackleton::mxm {
namespace {

constexpr std::uint64_t kRate = 44100;

// At most `width` - 1 columns, a UTF-8 character taken as one column and never cut in two.
std::string Cut(std::string line, int width) {
  // Clamped before the cast, so a zero or negative width gives one column, not a huge unsigned
  // number.
  const auto room = static_cast<std::size_t>(std::max(width - 1, 1));
  std::size_t columns = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;  // inside a character
    // At width 80 the 80th character's first byte stops the loop, and the 79 before it stay whole.
    if (columns++ == room) {
      line.resize(i);
      break;
    }
  }
  return line;
}

std::string Position(const PlayView& v) {
  // Exactly enough: 35 fixed characters, six numbers of up to 10 digits and the final null make
  // 96.
  char text[96];
  std::snprintf(text, sizeof text, "order %u/%u pattern %u row %u speed %u tempo %u", v.order,
                v.orders, v.pattern, v.row, v.speed, v.tempo);
  return text;
}

std::string Times(const PlayView& v) {
  if (v.loop) return ClockText(v.frames) + " of " + ClockText(v.passFrames) + ", looping";
  // Past the pass's end the time left stays 0; the unsigned subtraction would wrap.
  const std::uint64_t left = v.passFrames > v.frames ? v.passFrames - v.frames : 0;
  return ClockText(v.frames) + " -" + ClockText(left);
}

}  // namespace

std::string ClockText(std::uint64_t frames) {
  // Whole seconds, rounded down: 5,512,500 frames are 125 seconds, shown as 2:05.
  const std::uint64_t seconds = frames / kRate;
  char text[32];
  std::snprintf(text, sizeof text, "%u:%02u", static_cast<unsigned>(seconds / 60),
                static_cast<unsigned>(seconds % 60));
  return text;
}

std::string StatusLine(const PlayView& v, int width) {
  std::string line = v.paused ? "PAUSED " : "";
  line += Times(v) + "  " + Position(v) + " vol " + std::to_string(v.volume);
  if (v.muted != 0) {
    // As ranges, "muted 1 3-12", so that a solo in many channels still fits.
    line += " muted";
    // The mask has 32 bits, and a shift by 32 or more is undefined.
    const std::uint32_t channels = std::min<std::uint32_t>(v.channels, 32);
    for (std::uint32_t c = 0; c < channels; ++c) {
      if (!(v.muted >> c & 1)) continue;
      std::uint32_t last = c;
      while (last + 1 < channels && (v.muted >> (last + 1) & 1)) ++last;
      line += ' ' + std::to_string(c + 1);
      if (last > c) line += '-' + std::to_string(last + 1);
      // Resumes after the range: bits 0, 2 and 3 set give " 1 3-4".
      c = last;
    }
  }
  if (!v.title.empty()) line += "  " + v.title;
  return Cut(line, width);
}

std::string MeterLine(const PlayView& v, int width) {
  const int room = std::max(width - 1, 1);
  const int channels = static_cast<int>(std::min<std::uint32_t>(v.channels, 32));
  if (channels == 0 || v.levels == nullptr) return "";
  // Each meter takes its bar and a separator, and one bar closes the line; below two columns
  // a meter is one character.
  const int each = std::min((room - 1) / channels, 9);
  std::string line;
  for (int c = 0; c < channels; ++c) {
    const int level = v.levels[c];
    const bool muted = v.muted >> c & 1;
    if (each >= 2) {
      const int bar = each - 1;
      // Rounds up so that a faint channel still shows: with 8 columns, level 1 fills one, 128
      // fills all and 0 none.
      const int filled = muted ? 0 : (level * bar + 127) / 128;
      line += '|';
      line += muted ? std::string(1, 'm') + std::string(static_cast<std::size_t>(bar - 1), ' ')
                    : std::string(static_cast<std::size_t>(filled), '#') +
                          std::string(static_cast<std::size_t>(bar - filled), ' ');
    } else {
      // Eight steps, also rounded up: level 0 picks the space, 1 the dot and 128 the '#'.
      static constexpr char kGlyphs[] = " .:-=+*#";
      line += muted ? 'm' : kGlyphs[(level * 7 + 127) / 128];
    }
  }
  if (each >= 2) line += '|';
  // Shortens the line only when there are more channels than columns.
  return Cut(line, width);
}

std::string PlainLine(const PlayView& v) {
  return Times(v) + "  " + Position(v) + (v.paused ? "  paused" : "");
}

}  // namespace brackleton::mxm
