#pragma once

namespace brackleton {

// The game's frame, run once per displayed frame; false ends the game. The same function on
// every platform: only the driver below differs.
using FrameFunction = bool (*)(void* context);
// Run once after the last frame.
using FinishFunction = void (*)(void* context);

// Runs frame(context) until it returns false, then finish(context). On the desktop a plain
// loop, presenting paces it, and the call returns after finish. In a browser a page cannot
// block: the call returns at once and the page runs one frame per animation frame, then finish,
// then tells the page the game has ended (it says thanks and offers to play again). Main thread,
// once, after start-up; context must outlive the frames.
void runFrames(FrameFunction frame, FinishFunction finish, void* context);

}  // namespace brackleton
