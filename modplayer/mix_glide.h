#pragma once
// Under the XM rules a voice's gains glide instead of stepping at a tick's first frame, as XM
// players mix. For a song of the trackers whose mixing they copy (header flag
// kSquareRootMixing): a change from one audible level to another glides over the tick (up to
// kLongestGlide frames), and a quick change (a new note, a set volume or pan, silence or
// sound from silence) over kQuickGlide frames, a new note overlapping the one it cuts off for
// that long; a set global volume in a few frames; pans follow the square-root law. For other
// songs every change glides over kShortGlideUp or kShortGlideDown frames and pans are straight.
// Rules 0 step and pan straight, untouched.
// Audio thread.
#include <cstdint>

#include "modplayer/module_format.h"
#include "modplayer/module_player.h"

namespace brackleton {

inline constexpr int kGlideShift = 12;                // glide gains in 1/4096 of a gain
inline constexpr std::uint32_t kQuickGlide = 221;     // 5 ms at 44,100 Hz, rounded
inline constexpr std::uint32_t kLongestGlide = 2048;  // a slow tick's glide stops there
// XM players' short glide: every change in other trackers' songs, and a set global volume in
// all: 16 frames up, 42 down.
inline constexpr std::uint32_t kShortGlideUp = 16;
inline constexpr std::uint32_t kShortGlideDown = 42;

// Whether the module's voices glide: the one place the mixer reads the rules.
inline bool GlidesVoices(const ModulePlayer& player) {
  return BuildsOnXm(RulesOf(player.header.flags));
}

// Called by a command that sets a channel's volume or pan outright: the change glides
// quickly rather than over the tick. Harmless, and unread, under rules 0.
inline void GlideQuickly(Channel& channel) {
  channel.quickGlide = 1;
}

// Called by a command that sets the global volume outright: voices glide to it in
// kShortGlideUp or kShortGlideDown frames. Harmless, and unread, under rules 0.
inline void GlideGlobalQuickly(ModulePlayer& player) {
  player.quickGlobalGlide = 1;
}

struct GlideGains {
  std::int32_t left;
  std::int32_t right;
};

// The square-root pan law: a final volume (0..128) and pan (0..255) as 16-bit mix gains,
// as loud as the straight law's at the centre and 3 dB softer at either edge.
GlideGains SquareRootGains(std::uint32_t finalVolume, std::uint8_t finalPan);
// The straight law's gains in the same units, as rules 0 mix them.
GlideGains StraightGains(std::uint32_t finalVolume, std::uint8_t finalPan);

// After ProcessTick, before the tick's frames mix: starts each channel's glide toward the
// gains of its new volume and pan, and hands a note that a new one cuts off to its fading
// voice. `tickFrames` is how long the tick lasts. Called by RenderFrames only.
void StartGlides(ModulePlayer& player, std::uint32_t tickFrames);

}  // namespace brackleton
