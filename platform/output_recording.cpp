#include "platform/output_recording.h"

#include <algorithm>
#include <cstring>

#include "platform/audio_device.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#define BRACKLETON_EXPORT extern "C" EMSCRIPTEN_KEEPALIVE
#else
#define BRACKLETON_EXPORT extern "C"
#endif

namespace brackleton {
namespace {

// Taken at the first start only: a page that does not record carries none of it.
std::int16_t* recording = nullptr;
int recorded = 0;

// On the audio thread: the observer stays, and copies nothing once the recording is full.
void record(void*, const std::int16_t* frames, int frameCount) {
  const int taken = std::min(frameCount, kRecordedFrames - recorded);
  std::memcpy(recording + 2 * recorded, frames, sizeof(std::int16_t) * 2 * taken);
  recorded += taken;
}

}  // namespace

void startOutputRecording() {
  if (recording == nullptr) recording = new std::int16_t[2 * kRecordedFrames];
  recorded = 0;
  AudioDevice& device = audioDevice();
  hookRefill(false);
  device.observer = record;
  device.observerUser = nullptr;
  hookRefill(true);
}

}  // namespace brackleton

BRACKLETON_EXPORT const std::int16_t* brackletonRecording() {
  return brackleton::recording;
}

BRACKLETON_EXPORT int brackletonRecordedFrames() {
  return brackleton::recorded;
}
