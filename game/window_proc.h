#pragma once
#include "game/shell.h"
#include "gameplay/game.h"
#include "platform/messages.h"

namespace brackleton {

// Turns one message into key state, game-state changes, throws and activation in game and shell,
// and the sound and full-screen keys into their changes. Runs on the main thread, from the frame
// loop, one message per frame. Returns false when the message ends the game (a close, or Escape
// outside play); the caller then leaves at once.
bool windowProc(Game& game, Shell& shell, const Message& message);

}  // namespace brackleton
