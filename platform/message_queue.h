#pragma once
// The message queue as the platform's own files and the tools' hooks share it; the game reaches
// it only through takeMessage. Main thread.
#include <cstdint>

#include "platform/messages.h"

namespace brackleton {

constexpr int kQueuedKeyCount = static_cast<int>(Key::FullScreen) + 1;
// QueueRoom kept beyond the ordinary messages for what must never be lost: the key-up of every key
// whose key-down was queued or taken (each key held by the keyboard and up to eight pads), and
// two focus changes.
constexpr int kMostHeld = 9;
constexpr int kFocusRoom = 2;
// A kept key-up follows a key-down still queued (ordinary) or one already taken (held, at most
// kMostHeld a key), so this bounds everything at once.
constexpr int kQueueStorage = 2 * kMessageQueueCapacity + kQueuedKeyCount * kMostHeld + kFocusRoom;

// A queued message and the room it takes: ordinary, a focus change, or a kept key-up.
enum class QueueRoom : std::uint8_t { Ordinary, Focus, KeyUp };
struct QueuedMessage {
  Message message;
  QueueRoom room;
};

struct MessageQueue {
  QueuedMessage queue[kQueueStorage];
  int head;      // oldest message
  int count;     // messages waiting
  int ordinary;  // of them, the ones held to kMessageQueueCapacity
  int focus;     // of them, focus changes
  bool close;    // asked to close: taken ahead of anything queued
  // Per key: key-downs queued or taken whose key-up has not been queued (its room is kept),
  // and key-downs dropped whose key-up is to be dropped with them.
  int held[kQueuedKeyCount];
  int dropped[kQueuedKeyCount];
  bool scriptedEvents;
};

// The one queue.
MessageQueue& messageQueue();

// A window or gamepad event's message into the queue, as events.cpp and gamepad.cpp send them
// (and tests of the rules). The close is a flag taken ahead of anything queued; room is kept
// for focus changes and for the key-up of every key whose key-down was queued or taken; a full
// queue drops auto-repeats first (the oldest), then new key-downs, and later the key-up of a
// key-down it dropped.
void queueWindowMessage(const Message& message);

// Appends a message of the platform's own (a window hidden or shown again) or a script's, never
// dropping one silently: false when the queue cannot take it (its ordinary room is full, or two
// focus changes wait). A key-up of a key whose key-down was queued or taken always fits. A close
// waits its turn like the other messages (the window's goes ahead of them all).
bool queueOwnMessage(const Message& message);

}  // namespace brackleton
