#pragma once

namespace brackleton {

// What the game saves between runs goes in the user's data folder (SDL_GetPrefPath). In a
// browser that folder lives in the page's memory: the page loads it from the browser's
// IndexedDB storage before the game starts, and this stores it back. Call it after each file
// written there (renamed into place); it returns at once, the browser storing in the background.
// On the desktop the file is already on disk and this does nothing. Main thread.
void savedFileWritten();

}  // namespace brackleton
