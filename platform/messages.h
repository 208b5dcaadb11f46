#pragma once
#include <cstdint>

namespace brackleton {

// What the window tells the game. Every message waits in one fixed queue; the frame loop takes
// at most one per frame, a close ahead of all the others. Main thread only.
enum class MessageKind : std::uint8_t { KeyDown, KeyUp, Activate, Close };

// The keys the game knows; every other key arrives as Other. The sound keys go by their place
// on the keyboard, whatever its layout: MusicDown and MusicUp are the two keys left of
// Backspace (- and = on a US keyboard), EffectsDown and EffectsUp the two right of P ([ and ]),
// VolumeDown and VolumeUp the keypad's - and + (both at once); Mute is the letter M. FullScreen
// is F11 or Alt+Enter. A gamepad sends the arrows, Space (A), Start and Escape (Back).
enum class Key : std::uint8_t {
  Other,
  Left,
  Right,
  Up,
  Down,
  Space,
  Escape,
  Start,
  MusicDown,
  MusicUp,
  EffectsDown,
  EffectsUp,
  VolumeDown,
  VolumeUp,
  Mute,
  FullScreen,
};

struct Message {
  MessageKind kind;
  Key key;              // KeyDown and KeyUp
  bool active;          // Activate: the window gained (true) or lost (false) the focus
  bool repeat = false;  // KeyDown: an auto-repeat of a key held down
};

// Key-downs, auto-repeats and scripted messages the queue holds; room is kept beyond them for
// the key-ups of keys held and for focus changes, and a close is never queued at all.
inline constexpr int kMessageQueueCapacity = 256;

// Moves pending window and gamepad events into the queue (unless the events are scripted),
// with the repeats of held gamepad buttons due by now (the frame's clock reading, ms), then
// takes a close if one was asked for, else the oldest message. False when there is none.
bool takeMessage(Message* message, std::uint32_t now);

}  // namespace brackleton
