#pragma once
#include <cstdint>

#include "game/shell.h"
#include "gameplay/game.h"
#include "platform/sprite_batch.h"

namespace brackleton {

enum class FullScreenAnswer { Ask, Yes, No };

// Start-up up to the frame loop: the window, the full-screen question (asked, or answered in
// advance by a tool), the renderer, the title shown while everything else loads, the sound bank
// and the actors of game; shell keeps whether the game went full screen. Headless draws with no
// display. False, with one line on stderr, when no window or renderer can be made.
bool startGame(Game& game, Shell& shell, FullScreenAnswer answer, bool headless);

// Takes now as the previous frame's clock reading; last step of start-up.
void startFrameClock(Shell& shell, std::uint32_t now);

// The top of a frame: frameTime, frameDelta and the shell's stateTimer for the clock reading now.
void advanceFrameClock(Game& game, Shell& shell, std::uint32_t now);

// One frame with the clock reading now: clock, at most one message, both batches, present.
// False when the message ended the game; that frame draws nothing, and counts the score of a
// game in progress (playing, or left with Escape) toward the best.
bool runFrame(Game& game, Shell& shell, std::uint32_t now);

// The batch every frame draws with; its draw list holds the last frame's pictures.
SpriteBatch& frameBatch();

// Leaves full screen and closes the window. After a false runFrame.
void leaveGame();

// The process entry: the settings file read, start-up (the full-screen question asked, or
// answered by the command line), frames until the game ends (the settings
// file written whenever the sound levels or the best score change), then leaving. Exit code 0,
// or 1 when the game cannot start. In a browser it returns 0 once the frames are handed to the
// page.
int gameMain(FullScreenAnswer answer);

}  // namespace brackleton
