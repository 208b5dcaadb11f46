#pragma once
#include <cstdint>

#include "assets/blob.h"

namespace brackleton {

// The picture the game draws is always this size; the window shows it scaled.
inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// Starts SDL video and opens the visible, resizable window with the icon decoded from the PNG
// bytes. Headless uses SDL's offscreen driver (no display needed, still OpenGL through Mesa).
// False when no window can be opened; one line saying why has then gone to stderr.
bool openWindow(const char* title, const Blob& iconPng, bool headless);

// A modal Yes/No box over the window: Return means Yes, Escape means No. A box that cannot be
// shown counts as No. A page shows none and answers No: the game plays in its canvas, and the
// page's own button goes full screen. SIGINT or SIGTERM while the box is up ends the program
// at once with exit status 0 (the box's own loop would hold them until it is answered).
bool askYesNo(const char* title, const char* text);

// Full screen and a resized window alike keep the 640 x 480 picture's shape, with black bars
// where the shape differs. Returns whether the window is now full screen (as
// it was, when the change fails). Any time after openWindow. In a page it does nothing and
// returns false: the page's own keys (the same F11 and Alt+Enter) and button go full screen.
bool setFullScreen(bool fullScreen);
void showCursor(bool visible);

// Before a frame reads the clock: while the window is minimised or hidden, draws nothing and
// waits for events (a close among them ends the wait). True when the window came back since
// the last call (on the desktop from a wait, in a page from a hidden tab, whose frames simply
// stop): the clock has jumped, and the caller restarts its frame clock. Main thread.
bool waitWhileHidden();

// Milliseconds since the platform started, wrapping from 0xFFFFFFFF to 0.
std::uint32_t clockMilliseconds();

// Leaves full screen, shows the cursor, closes the window and shuts SDL down.
void closeWindow();

}  // namespace brackleton
