#pragma once
// The same XM module rendered by our player (through mxm import) and by libopenmpt, at
// 44,100 Hz stereo with linear interpolation, with the frame at which every row starts.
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
};

struct Rendering {
  std::vector<float> left;  // full scale 1.0
  std::vector<float> right;
  std::vector<RowStart> rows;  // when asked for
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
