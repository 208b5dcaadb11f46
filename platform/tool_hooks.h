#pragma once
// Ways in for brackleton-shot, the benchmarks and the tests: scripted messages, the finished
// picture, the audio output as it leaves. The game itself never calls these. Main thread.
#include <cstdint>

#include "platform/audio.h"
#include "platform/messages.h"

namespace brackleton {

// Appends a message to the queue; false when the queue is full and the message is dropped.
bool postMessage(const Message& message);

// How many messages wait in the queue, window events not yet moved in excluded.
int queuedMessageCount();

// Empties the queue.
void clearMessages();

// With scripted events only postMessage fills the queue: window events are discarded, so that a
// headless run sees exactly the messages of its script.
void setScriptedEvents(bool scripted);

// Reads back the last finished picture: 640 x 480 pixels, 0xAARRGGBB, rows top down, valid
// until the next call. Null before the first endFrame or when it cannot be read.
const std::uint32_t* readLastFrame();

// Writes pixels (0xAARRGGBB, rows top down) as an RGB PNG. False when the file cannot be made.
bool savePng(const char* path, const std::uint32_t* pixels, int width, int height);

// The clip's samples as played: `frames` interleaved left/right pairs; null when not loaded.
const std::int16_t* audioClipSamples(const AudioClip& clip);

// How many voices are sounding now.
int audioVoicesPlaying();

// Sees every finished output buffer (interleaved stereo frames) just before it goes to the
// device, on the audio thread. For measurements; null removes it.
using AudioOutputObserver = void (*)(void* user, const std::int16_t* frames, int frameCount);
void setAudioOutputObserver(AudioOutputObserver observer, void* user);

}  // namespace brackleton
