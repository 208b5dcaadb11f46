/*
 * A fixed ring buffer of messages, filled by postMessage and emptied oldest first by takeMessage,
 * which pumps the window's events in before it looks.
 */
#include "platform/messages.h"

#include "platform/sdl_internal.h"
#include "platform/tool_hooks.h"

namespace brackleton {

namespace {

Message queue[kMessageQueueCapacity];
int head = 0;   // oldest message
int count = 0;  // messages waiting
bool scriptedEvents = false;

}  // namespace

bool postMessage(const Message& message) {
  // A full queue refuses the new message and keeps those already waiting.
  if (count == kMessageQueueCapacity) return false;
  // With head 250 and count 10 the new message goes to slot 4, past the wrap.
  queue[(head + count) % kMessageQueueCapacity] = message;
  ++count;
  return true;
}

bool takeMessage(Message* message) {
  // Scripted events still need the pump: it then empties SDL's queue without posting anything.
  pumpWindowEvents(!scriptedEvents);
  if (count == 0) return false;
  *message = queue[head];
  head = (head + 1) % kMessageQueueCapacity;
  --count;
  return true;
}

int queuedMessageCount() {
  return count;
}

void clearMessages() {
  head = 0;
  count = 0;
}

void setScriptedEvents(bool scripted) {
  scriptedEvents = scripted;
}

}  // namespace brackleton
