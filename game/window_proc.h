#pragma once
#include <cstdint>

#include "platform/messages.h"

namespace brackleton {

// Turns one message into key state, game-state changes, throws and activation. Runs on the main
// thread, from the frame loop, one message per frame. Returns false when the message ends the
// game (a close, or Escape outside play); the caller then leaves at once.
bool windowProc(const Message& message);

// Where Space starts a throw. Until thrown items exist this only counts the decision, so tests
// can see which key-downs throw; that work replaces the body with the player's throw.
void startThrow();
extern std::int32_t throwDecisions;

}  // namespace brackleton
