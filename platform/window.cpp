#include "platform/window.h"

#include <SDL_image.h>

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <signal.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <pthread.h>
#include <sys/prctl.h>
#endif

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

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
// SDL_ShowMessageBox runs a loop of its own, which never looks at the quit SDL's handlers note
// for SIGINT and SIGTERM: while the question is up they end the program here instead. Nothing
// has been saved or started yet (no sound, no changed settings), so leaving at once loses
// nothing.
extern "C" void endAtTheQuestion(int) {
  _exit(0);
}

struct EndSignals {
  struct sigaction interrupt, terminate;
};

#ifdef __linux__
// SDL shows the box from a child process of its own (X11 errors then cannot hurt the game's
// connection), which would live on, box and all, after the game ended at a signal: it dies
// with the game.
pid_t askingProcess = 0;  // the game, while it asks

extern "C" void boxDiesWithTheGame() {
  if (askingProcess == 0) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != askingProcess) _exit(0);  // the game ended before the line above
}
#endif

void endAtSignalsWhileAsking(EndSignals& saved) {
#ifdef __linux__
  static const bool watched = pthread_atfork(nullptr, nullptr, boxDiesWithTheGame) == 0;
  askingProcess = watched ? getpid() : 0;
#endif
  struct sigaction end {};
  end.sa_handler = endAtTheQuestion;
  sigemptyset(&end.sa_mask);
  sigaction(SIGINT, nullptr, &saved.interrupt);
  sigaction(SIGTERM, nullptr, &saved.terminate);
  // One ignored when the game started stays ignored.
  if (saved.interrupt.sa_handler != SIG_IGN) sigaction(SIGINT, &end, nullptr);
  if (saved.terminate.sa_handler != SIG_IGN) sigaction(SIGTERM, &end, nullptr);
}

void restoreSignals(const EndSignals& saved) {
#ifdef __linux__
  askingProcess = 0;
#endif
  sigaction(SIGINT, &saved.interrupt, nullptr);
  sigaction(SIGTERM, &saved.terminate, nullptr);
}
#endif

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
#if !defined(_WIN32)
  EndSignals saved;
  endAtSignalsWhileAsking(saved);
#endif
  const bool shown = SDL_ShowMessageBox(&box, &answer) == 0;
#if !defined(_WIN32)
  restoreSignals(saved);
#endif
  return shown && answer == 1;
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
