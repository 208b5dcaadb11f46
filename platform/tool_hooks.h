#pragma once
// Ways in for brackleton-shot, the benchmarks and the tests: scripted messages, the finished
// picture, the audio output as it leaves. They live in a library of their own,
// platform_tool_hooks (platform/tool_hooks/), which the game does not link. Main thread.
#include <cstdint>

#include "platform/audio.h"
#include "platform/message_queue.h"  // queueWindowMessage, for tests of the rules

namespace brackleton {

// Appends a message to the queue as a script's, never dropping one silently: false when the
// queue cannot take it (its ordinary room is full, or two focus changes wait). A key-up of a
// key whose key-down was queued or taken always fits. A scripted close waits its turn like the
// script's other messages (the window's goes ahead of them all).
bool postMessage(const Message& message);

// How many messages wait in the queue (a close asked for counting as one), window events not
// yet moved in excluded.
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
void setAudioOutputObserver(AudioOutputObserver observer, void* user);

// Asks SDL for the settings folder again at the next read or write of the settings file, for
// tests that move it (XDG_DATA_HOME).
void forgetSettingsFolder();

// A stand-in gamepad (SDL's virtual joystick, as a game controller), for tests of the pad
// without a device. After openWindow; the pad arrives with the next message taken, and so do
// its changes. False when SDL cannot make it.
bool attachVirtualGamepad();
enum class GamepadButton { A, B, Start, Back, Left, Right, Up, Down };
bool setVirtualGamepadButton(GamepadButton button, bool down);
// The left stick, -32768..32767 on each axis (y grows downwards).
bool setVirtualGamepadStick(int x, int y);
// Unplugs the stand-in; closeWindow does it too.
void detachVirtualGamepad();

}  // namespace brackleton
