// The queue as scripts and tests fill and look at it.
#include "platform/message_queue.h"
#include "platform/tool_hooks.h"

namespace brackleton {

bool postMessage(const Message& message) {
  return queueOwnMessage(message);
}

int queuedMessageCount() {
  const MessageQueue& q = messageQueue();
  return q.count + (q.close ? 1 : 0);
}

void clearMessages() {
  MessageQueue& q = messageQueue();
  const bool scripted = q.scriptedEvents;
  q = MessageQueue{};
  q.scriptedEvents = scripted;
}

void setScriptedEvents(bool scripted) {
  messageQueue().scriptedEvents = scripted;
}

}  // namespace brackleton
