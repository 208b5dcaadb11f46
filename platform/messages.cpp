#include "platform/messages.h"

#include "platform/message_queue.h"
#include "platform/sdl_internal.h"

namespace brackleton {

namespace {

MessageQueue q;

int keyIndex(Key key) {
  return static_cast<int>(key);
}

QueuedMessage& at(int i) {
  return q.queue[(q.head + i) % kQueueStorage];
}

// Whether a message is one the room is kept for.
bool keptFor(const Message& m) {
  return m.kind == MessageKind::Activate ||
         (m.kind == MessageKind::KeyUp && q.held[keyIndex(m.key)] > 0);
}

void append(const Message& m) {
  QueueRoom room = QueueRoom::Ordinary;
  if (m.kind == MessageKind::Activate) {
    room = QueueRoom::Focus;
    ++q.focus;
  } else if (m.kind == MessageKind::KeyUp && q.held[keyIndex(m.key)] > 0) {
    room = QueueRoom::KeyUp;
    --q.held[keyIndex(m.key)];
  } else {
    ++q.ordinary;
    if (m.kind == MessageKind::KeyDown && !m.repeat && q.held[keyIndex(m.key)] < kMostHeld)
      ++q.held[keyIndex(m.key)];
  }
  at(q.count) = QueuedMessage{m, room};
  ++q.count;
}

void release(QueueRoom room) {
  if (room == QueueRoom::Ordinary) --q.ordinary;
  if (room == QueueRoom::Focus) --q.focus;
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
  if (q.count == kQueueStorage) return;  // cannot happen: see kQueueStorage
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
bool queueOwnMessage(const Message& message) {
  if (q.count == kQueueStorage) return false;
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
  q.head = (q.head + 1) % kQueueStorage;
  --q.count;
  return true;
}

MessageQueue& messageQueue() {
  return q;
}

}  // namespace brackleton
