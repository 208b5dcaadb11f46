#pragma once
#include <cstdint>

#include "modplayer/output_rate.h"

namespace brackleton {

// The first second of the game's audio output as it goes to the device (44,100 Hz 16-bit
// stereo, effects over the music), kept so that the browser test can compare the music with
// the desktop's render. It reads them through the page: brackletonRecording() is where the
// frames are (null until a recording starts), brackletonRecordedFrames() how many are there.
// Only the web build records, and only when the page's address asks for it (`?record`).
inline constexpr int kRecordedFrames = kOutputRate;

// Records from the next refill on; the first call takes the recording's memory, once. Main
// thread, with the audio output open.
void startOutputRecording();

}  // namespace brackleton
