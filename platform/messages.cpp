#include "platform/messages.h"

#include "platform/sdl_internal.h"
#include "platform/tool_hooks.h"

namespace brackleton {

namespace {

constexpr int kKeyCount = static_cast<int>(Key::FullScreen) + 1;
// Room kept beyond the ordinary messages for what must never be lost: the key-up of every key
// whose key-down was queued or taken (each key held by the keyboard and up to eight pads), and
// two focus changes.
constexpr int kMostHeld = 9;
constexpr int kFocusRoom = 2;
// A kept key-up follows a key-down still queued (ordinary) or one already taken (held, at most
// kMostHeld a key), so this bounds everything at once.
constexpr int kStorage = 2 * kMessageQueueCapacity + kKeyCount * kMostHeld + kFocusRoom;

// A queued message and the room it takes: ordinary, a focus change, or a kept key-up.
enum class Room : std::uint8_t { Ordinary, Focus, KeyUp };
struct Slot {
  Message message;
  Room room;
};

struct MessageQueue {
  Slot queue[kStorage];
  int head;      // oldest message
  int count;     // messages waiting
  int ordinary;  // of them, the ones held to kMessageQueueCapacity
  int focus;     // of them, focus changes
  bool close;    // asked to close: taken ahead of anything queued
  // Per key: key-downs queued or taken whose key-up has not been queued (its room is kept),
  // and key-downs dropped whose key-up is to be dropped with them.
  int held[kKeyCount];
  int dropped[kKeyCount];
  bool scriptedEvents;
};

MessageQueue q;

int keyIndex(Key key) {
  return static_cast<int>(key);
}

Slot& at(int i) {
  return q.queue[(q.head + i) % kStorage];
}

// Whether a message is one the room is kept for.
bool keptFor(const Message& m) {
  return m.kind == MessageKind::Activate ||
         (m.kind == MessageKind::KeyUp && q.held[keyIndex(m.key)] > 0);
}

void append(const Message& m) {
  Room room = Room::Ordinary;
  if (m.kind == MessageKind::Activate) {
    room = Room::Focus;
    ++q.focus;
  } else if (m.kind == MessageKind::KeyUp && q.held[keyIndex(m.key)] > 0) {
    room = Room::KeyUp;
    --q.held[keyIndex(m.key)];
  } else {
    ++q.ordinary;
    if (m.kind == MessageKind::KeyDown && !m.repeat && q.held[keyIndex(m.key)] < kMostHeld)
      ++q.held[keyIndex(m.key)];
  }
  at(q.count) = Slot{m, room};
  ++q.count;
}

void release(Room room) {
  if (room == Room::Ordinary) --q.ordinary;
  if (room == Room::Focus) --q.focus;
}

// Removes the i-th message, keeping the order of the others.
void removeAt(int i) {
  release(at(i).room);
  for (int j = i; j + 1 < q.count; ++j) at(j) = at(j + 1);
  --q.count;
}

// Makes room for one ordinary message by dropping the oldest auto-repeat; false when there is
// none.
bool dropOldestRepeat() {
  for (int i = 0; i < q.count; ++i) {
    const Message& m = at(i).message;
    if (m.kind == MessageKind::KeyDown && m.repeat) {
      removeAt(i);
      return true;
    }
  }
  return false;
}

// Two focus changes are queued already: the newer gives way, the newest state being the one
// that counts.
void dropNewestFocusChange() {
  for (int i = q.count - 1; i >= 0; --i) {
    if (at(i).message.kind == MessageKind::Activate) {
      removeAt(i);
      return;
    }
  }
}

}  // namespace

void queueWindowMessage(const Message& message) {
  if (message.kind == MessageKind::Close) {
    q.close = true;
    return;
  }
  if (q.count == kStorage) return;  // cannot happen: see kStorage
  const int key = keyIndex(message.key);
  if (message.kind == MessageKind::KeyUp && q.held[key] == 0 && q.dropped[key] > 0) {
    --q.dropped[key];  // the game never saw it go down
    return;
  }
  if (message.kind == MessageKind::Activate && q.focus == kFocusRoom) dropNewestFocusChange();
  if (!keptFor(message) && q.ordinary == kMessageQueueCapacity && !dropOldestRepeat()) {
    if (message.kind == MessageKind::KeyDown && !message.repeat && q.dropped[key] < kMostHeld)
      ++q.dropped[key];
    return;
  }
  append(message);
}

// A scripted close keeps its place among the script's messages, as a script reads.
bool postMessage(const Message& message) {
  if (q.count == kStorage) return false;
  if (message.kind == MessageKind::Activate && q.focus == kFocusRoom) return false;
  if (!keptFor(message) && q.ordinary == kMessageQueueCapacity) return false;
  append(message);
  return true;
}

bool takeMessage(Message* message, std::uint32_t now) {
  pumpWindowEvents(!q.scriptedEvents, now);
  if (q.close) {
    q.close = false;
    *message = Message{MessageKind::Close, Key::Other, false};
    return true;
  }
  if (q.count == 0) return false;
  *message = at(0).message;
  release(at(0).room);
  q.head = (q.head + 1) % kStorage;
  --q.count;
  return true;
}

int queuedMessageCount() {
  return q.count + (q.close ? 1 : 0);
}

void clearMessages() {
  const bool scripted = q.scriptedEvents;
  q = MessageQueue{};
  q.scriptedEvents = scripted;
}

void setScriptedEvents(bool scripted) {
  q.scriptedEvents = scripted;
}

}  // namespace brackleton
