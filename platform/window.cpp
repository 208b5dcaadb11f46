#include "platform/window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

#include "platform/frame_pacing.h"
#include "platform/letterbox.h"
#include "platform/messages.h"
#include "platform/sprite_batch.h"

namespace brackleton {

SDL_Surface* decodeKeyedSurface(const unsigned char* data, std::size_t size,
                                std::uint32_t colourKey);
SDL_Texture* sdlTexture(TextureId texture);
void forgetTextures();

namespace {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* picture = nullptr;  // the 640 x 480 frame, shown scaled by endFrame
bool fullScreen = false;
bool headlessWindow = false;  // nobody sees it: frames stay in the picture
bool frameDrawn = false;      // the picture holds a finished frame
std::uint32_t captured[kScreenWidth * kScreenHeight];

// Says why the game cannot start: one line on stderr. A Windows program started from its icon
// has no console, so there the line also comes up in a message box.
void reportStartFailure(const char* what, const char* why) {
  std::fprintf(stderr, "brackleton: %s%s%s\n", what, why[0] != '\0' ? ": " : "", why);
#ifdef _WIN32
  char text[512];
  std::snprintf(text, sizeof text, "%s%s%s", what, why[0] != '\0' ? ": " : "", why);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Brackleton", text, nullptr);
#endif
}

// Where a display is named in the environment (X11, Wayland), its absence says there is none.
bool displayNamed() {
#if defined(_WIN32) || defined(__APPLE__) || defined(__EMSCRIPTEN__)
  return true;
#else
  return SDL_getenv("DISPLAY") != nullptr || SDL_getenv("WAYLAND_DISPLAY") != nullptr;
#endif
}

Key keyOf(SDL_Keycode code) {
  switch (code) {
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_ESCAPE:
      return Key::Escape;
    default:
      return Key::Other;
  }
}

SDL_Color colourOf(std::uint32_t argb) {
  return SDL_Color{static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8),
                   static_cast<Uint8>(argb), static_cast<Uint8>(argb >> 24)};
}

// Where the 640 x 480 picture goes in the output: all of it in a window, which may have been
// resized; in full screen letterboxed.
SDL_Rect pictureRect(int outputWidth, int outputHeight) {
  if (!fullScreen) return SDL_Rect{0, 0, outputWidth, outputHeight};
  const OutputRect place = letterbox(outputWidth, outputHeight);
  return SDL_Rect{place.x, place.y, place.width, place.height};
}

}  // namespace

SDL_Renderer* currentRenderer() {
  return renderer;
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

void setFullScreen(bool on) {
  if (window == nullptr) return;
  if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullScreen = on;
}

void showCursor(bool visible) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool createRenderer() {
  if (window == nullptr) return false;
  // Sprites are sampled linearly, as scaled and turned pictures need.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (renderer != nullptr) {
    picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                kScreenWidth, kScreenHeight);
  }
  if (renderer == nullptr || picture == nullptr) {
    reportStartFailure("cannot draw into the window", SDL_GetError());
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    return false;
  }
  SDL_DisplayMode mode{};
  startPacing(SDL_GetWindowDisplayMode(window, &mode) == 0 ? mode.refresh_rate : 0);
  return true;
}

bool hasRenderer() {
  return renderer != nullptr;
}

std::uint32_t clockMilliseconds() {
  return static_cast<std::uint32_t>(SDL_GetTicks64());
}

void beginFrame() {
  if (renderer == nullptr) return;
  SDL_SetRenderTarget(renderer, picture);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
}

void endFrame() {
  if (renderer == nullptr) return;
  frameDrawn = true;
  if (headlessWindow) return;
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer, &width, &height);
  const SDL_Rect place = pictureRect(width, height);
  SDL_RenderCopy(renderer, picture, nullptr, &place);
  SDL_RenderPresent(renderer);
  paceAfterPresent();
}

const std::uint32_t* readLastFrame() {
  if (renderer == nullptr || !frameDrawn) return nullptr;
  // The picture keeps the last frame until the next beginFrame clears it.
  SDL_SetRenderTarget(renderer, picture);
  const bool read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, captured,
                                         kScreenWidth * 4) == 0;
  SDL_SetRenderTarget(renderer, nullptr);
  return read ? captured : nullptr;
}

bool savePng(const char* path, const std::uint32_t* pixels, int width, int height) {
  SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(pixels), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (argb == nullptr) return false;
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(argb, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(argb);
  if (rgb == nullptr) return false;
  const bool saved = IMG_SavePNG(rgb, path) == 0;
  SDL_FreeSurface(rgb);
  return saved;
}

void pumpWindowEvents(bool keep) {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (!keep) continue;
    switch (event.type) {
      case SDL_KEYDOWN:
        postMessage(Message{MessageKind::KeyDown, keyOf(event.key.keysym.sym), false});
        break;
      case SDL_KEYUP:
        postMessage(Message{MessageKind::KeyUp, keyOf(event.key.keysym.sym), false});
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          postMessage(Message{MessageKind::Activate, Key::Other, true});
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          postMessage(Message{MessageKind::Activate, Key::Other, false});
        }
        break;
      case SDL_QUIT:  // the close box, Alt+F4, or a termination signal
        postMessage(Message{MessageKind::Close, Key::Other, false});
        break;
      default:
        break;
    }
  }
}

void renderDrawList(const DrawCommand* draws, int count) {
  if (renderer == nullptr) return;
  static const int kIndices[6] = {0, 1, 2, 2, 1, 3};
  for (int i = 0; i < count; ++i) {
    const DrawCommand& d = draws[i];
    SDL_Texture* texture = sdlTexture(d.texture);
    int width = 0;
    int height = 0;
    if (texture == nullptr || !textureSize(d.texture, &width, &height)) continue;
    const SDL_Color colour = colourOf(d.colour);
    SDL_Vertex corners[4];
    for (int c = 0; c < 4; ++c) {
      const float u = static_cast<float>(c & 1);
      const float v = static_cast<float>(c >> 1);
      const float x = u * static_cast<float>(width) - d.centreX;
      const float y = v * static_cast<float>(height) - d.centreY;
      const Affine& m = d.transform;
      corners[c].position =
          SDL_FPoint{x * m.m11 + y * m.m21 + m.m41, x * m.m12 + y * m.m22 + m.m42};
      corners[c].color = colour;
      corners[c].tex_coord = SDL_FPoint{u, v};
    }
    SDL_SetTextureBlendMode(texture, d.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(renderer, texture, corners, 4, kIndices, 6);
  }
}

void closeWindow() {
  if (window != nullptr && fullScreen) SDL_SetWindowFullscreen(window, 0);
  fullScreen = false;
  showCursor(true);
  forgetTextures();
  if (picture != nullptr) SDL_DestroyTexture(picture);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (window != nullptr) SDL_DestroyWindow(window);
  picture = nullptr;
  renderer = nullptr;
  window = nullptr;
  frameDrawn = false;
  IMG_Quit();
  SDL_Quit();
}

}  // namespace brackleton
