#pragma once
#include <cstdint>

namespace brackleton {

// What the window tells the game. Every message waits in one fixed queue; the frame loop takes
// at most one per frame. Main thread only.
enum class MessageKind : std::uint8_t { KeyDown, KeyUp, Activate, Close };

// The keys the game knows; every other key arrives as Other.
enum class Key : std::uint8_t { Other, Left, Right, Up, Down, Space, Escape };

struct Message {
  MessageKind kind;
  Key key;      // KeyDown and KeyUp
  bool active;  // Activate: the window gained (true) or lost (false) the focus
};

inline constexpr int kMessageQueueCapacity = 256;

// Moves pending window events into the queue (unless the events are scripted), then takes the
// oldest message. False when there is none.
bool takeMessage(Message* message);

}  // namespace brackleton
