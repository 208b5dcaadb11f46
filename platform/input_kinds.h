#pragma once

namespace brackleton {

// Whether a game controller is plugged in now. Main thread, after openWindow; cheap enough for
// every frame.
bool gamepadConnected();

// Whether the page plays by touch (its on-screen buttons are showing); false on the desktop.
// Main thread.
bool touchControlsShown();

}  // namespace brackleton
