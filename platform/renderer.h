#pragma once
#include "platform/draw_command.h"

namespace brackleton {

// Creates the renderer (SDL's default, OpenGL) and the 640 x 480 picture it draws into, after
// openWindow. False, with one line on stderr, when it cannot.
bool createRenderer();

// Clears the picture to opaque black; drawing goes into it until endFrame.
void beginFrame();
// Shows the finished picture, scaled to the window with its shape kept (headless: only keeps
// it for readLastFrame).
void endFrame();

// Renders draws into the current frame (beginFrame); does nothing without a renderer.
// SpriteBatch::end calls it for each finished batch.
void renderDrawList(const DrawCommand* draws, int count);

}  // namespace brackleton
