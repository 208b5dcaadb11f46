#pragma once
// The same XM module rendered by our player (through mxm import) and by libopenmpt, at
// 44,100 Hz stereo with linear interpolation, with the frames at which every row starts, each
// measured in its own rendering.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "xm/xm_module.h"

namespace brackleton::compare {

inline constexpr int kRate = 44100;

struct RowStart {
  int order;
  int row;
  std::size_t frame;
  std::size_t firstTick = 0;  // ours: the row's first entry of `ticks`
};

struct Rendering {
  std::vector<float> left;  // full scale 1.0
  std::vector<float> right;
  std::vector<RowStart> rows;      // when asked for
  std::vector<std::size_t> ticks;  // ours, when rows are asked for: the frame of every tick
};

// libopenmpt: linear interpolation, no volume ramping, full stereo separation. `frames` 0
// plays one pass of the song (at most `limit` frames).
Rendering RenderWithOpenMpt(const xm::Module& module, std::size_t frames, std::size_t limit,
                            bool rows);

// Our player on the module as mxm import converts it (warnings are not looked at here).
Rendering RenderWithOurs(const xm::Module& module, std::size_t frames, bool rows);

// The module with channel `channel` alone: the other channels keep only what steers the song
// (speed and tempo, jumps, breaks, pattern loops and delays, global volume).
xm::Module Solo(const xm::Module& module, int channel);

}  // namespace brackleton::compare
