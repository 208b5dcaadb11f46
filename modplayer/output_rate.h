#pragma once

namespace brackleton {

// The one output rate: the replayer renders 44,100 stereo frames a second, and the game's audio
// device, mxm's files and every comparison and benchmark run at it.
inline constexpr int kOutputRate = 44100;

}  // namespace brackleton
