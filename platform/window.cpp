#include "platform/window.h"

#include <SDL_image.h>

#include <cstdio>

#include "platform/sdl_internal.h"

namespace brackleton {
namespace {

SDL_Window* window = nullptr;
bool fullScreen = false;
bool headlessWindow = false;

// Where a display is named in the environment (X11, Wayland), its absence says there is none.
bool displayNamed() {
#if defined(_WIN32) || defined(__APPLE__) || defined(__EMSCRIPTEN__)
  return true;
#else
  return SDL_getenv("DISPLAY") != nullptr || SDL_getenv("WAYLAND_DISPLAY") != nullptr;
#endif
}

}  // namespace

SDL_Window* currentWindow() {
  return window;
}

bool windowIsHeadless() {
  return headlessWindow;
}

void reportStartFailure(const char* what, const char* why) {
  std::fprintf(stderr, "brackleton: %s%s%s\n", what, why[0] != '\0' ? ": " : "", why);
#ifdef _WIN32
  char text[512];
  std::snprintf(text, sizeof text, "%s%s%s", what, why[0] != '\0' ? ": " : "", why);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Brackleton", text, nullptr);
#endif
}

bool openWindow(const char* title, const Blob& iconPng, bool headless) {
  headlessWindow = headless;
  if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // Nowhere to show a window, unless a driver was chosen on purpose: say so before the display
  // libraries print their own complaints.
  if (!headless && SDL_getenv("SDL_VIDEODRIVER") == nullptr && !displayNamed()) {
    reportStartFailure("no display to open a window on (is DISPLAY set?)", "");
    return false;
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    reportStartFailure("cannot open a display", SDL_GetError());
    return false;
  }
  // With no display SDL falls back on drivers that show nothing; a game nobody sees would run on
  // for ever.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!headless && driver != nullptr &&
      (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
    reportStartFailure("no display to open a window on (is DISPLAY set?)", "");
    SDL_Quit();
    return false;
  }
  // OpenGL from the start: the renderer would otherwise re-create the window under the box.
  // A page's canvas keeps its 640 x 480 pixels: the page scales it to the browser's window.
#ifdef __EMSCRIPTEN__
  const Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_OPENGL;
#else
  const Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL;
#endif
  window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kScreenWidth,
                            kScreenHeight, flags);
  if (window == nullptr) {
    reportStartFailure("cannot open a window", SDL_GetError());
    SDL_Quit();
    return false;
  }
  if (SDL_Surface* icon = decodeKeyedSurface(iconPng.data, iconPng.size, 0xFF000000u)) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
  // Without controller support the keyboard still plays.
  openGamepads();
  return true;
}

bool askYesNo(const char* title, const char* text) {
#ifdef __EMSCRIPTEN__
  // A page asks nothing: the game plays in its canvas, and the page's button goes full screen.
  static_cast<void>(title);
  static_cast<void>(text);
  return false;
#else
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
  };
  const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                               window,
                               title,
                               text,
                               2,
                               buttons,
                               nullptr};
  int answer = 0;
  if (SDL_ShowMessageBox(&box, &answer) != 0) return false;
  return answer == 1;
#endif
}

bool setFullScreen(bool on) {
#ifdef __EMSCRIPTEN__
  // The page's own keys and button take the whole page full screen, keeping its letterbox; SDL's
  // way would resize the canvas under it.
  static_cast<void>(on);
#else
  if (window != nullptr &&
      SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
    fullScreen = on;
  }
#endif
  return fullScreen;
}

void showCursor(bool visible) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

std::uint32_t clockMilliseconds() {
  return static_cast<std::uint32_t>(SDL_GetTicks64());
}

void closeWindow() {
  if (window != nullptr && fullScreen) SDL_SetWindowFullscreen(window, 0);
  fullScreen = false;
  showCursor(true);
  closeRenderer();
  closeGamepads();
  if (window != nullptr) SDL_DestroyWindow(window);
  window = nullptr;
  IMG_Quit();
  SDL_Quit();
}

}  // namespace brackleton
