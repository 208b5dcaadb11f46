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
// page's own button goes full screen.
bool askYesNo(const char* title, const char* text);

// Full screen keeps the 640 x 480 picture's shape, with black bars where the screen differs.
void setFullScreen(bool fullScreen);
void showCursor(bool visible);

// Milliseconds since the platform started, wrapping from 0xFFFFFFFF to 0.
std::uint32_t clockMilliseconds();

// Leaves full screen, shows the cursor, closes the window and shuts SDL down.
void closeWindow();

}  // namespace brackleton
