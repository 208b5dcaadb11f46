#pragma once
// What the platform's SDL files share with each other; nothing outside platform/ includes it.
#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "platform/picture.h"

namespace brackleton {

// window.cpp: the one window, null before openWindow and after closeWindow.
SDL_Window* currentWindow();
// Nobody sees the window (brackleton-shot, tests): frames stay in the picture.
bool windowIsHeadless();
// One line on stderr saying why the game cannot start (and a box on Windows, which has no
// console for a program started from its icon).
void reportStartFailure(const char* what, const char* why);

// renderer.cpp: null before createRenderer and after closeRenderer.
SDL_Renderer* currentRenderer();
// Destroys the picture, every texture and the renderer; closeWindow calls it first.
void closeRenderer();
// The 640 x 480 picture holding the last finished frame (until the next beginFrame clears it);
// null before the first endFrame or without a renderer.
SDL_Texture* finishedPicture();

// picture.cpp
// The picture as a keyed ARGB8888 surface with rows packed tightly; the caller frees it.
SDL_Surface* decodeKeyedSurface(const unsigned char* data, std::size_t size,
                                std::uint32_t colourKey);
// The SDL texture behind an id, or null.
SDL_Texture* sdlTexture(TextureId texture);
// Textures die with their renderer; closeRenderer forgets them.
void forgetTextures();

// events.cpp: moves window and gamepad events into the message queue (or drops them when keep
// is false), with the gamepad's repeats due by now. Called by takeMessage.
void pumpWindowEvents(bool keep, std::uint32_t now);

// window_wait.cpp: a window minimised or hidden (a page's tab hidden) is inactive, as one
// that lost the focus; restored or shown, active again unless the focus went elsewhere
// meanwhile. Called by pumpWindowEvents for every window event.
void windowShownOrHidden(Uint8 windowEvent);

// settings_file.cpp: where the settings file is, asked of SDL once.
struct SettingsFile {
  bool located;  // SDL was asked for the folder
  char path[1024];
  char error[256];
};
SettingsFile& settingsFile();

// gamepad.cpp: game controllers as the arrows, Space, Start and Escape.
// Opens the game controller subsystem (and every pad already plugged in); false without it.
bool openGamepads();
// Turns a controller event into key messages; false when the event is not a controller's.
bool gamepadEvent(const SDL_Event& event, std::uint32_t now);
// Posts the auto-repeats of held buttons due by now.
void repeatGamepadKeys(std::uint32_t now);
// Closes every pad and the subsystem, calling first what was last asked for (the tools' stand-in
// pad unplugs itself so).
void closeGamepads();
void callBeforeClosingGamepads(void (*closing)());

}  // namespace brackleton
