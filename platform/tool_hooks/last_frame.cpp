// The finished picture read back and saved, for brackleton-shot and the tests.
#include <SDL_image.h>

#include "platform/sdl_internal.h"
#include "platform/tool_hooks.h"
#include "platform/window.h"

namespace brackleton {
namespace {

// One buffer for every call: the pointer readLastFrame returns sees its pixels overwritten by the
// next read.
std::uint32_t captured[kScreenWidth * kScreenHeight];

}  // namespace

const std::uint32_t* readLastFrame() {
  SDL_Renderer* renderer = currentRenderer();
  SDL_Texture* picture = finishedPicture();
  if (picture == nullptr) return nullptr;
  // SDL reads pixels from the current render target, so the picture becomes the target for the
  // read. The window is made the target again even when the read fails.
  SDL_SetRenderTarget(renderer, picture);
  const bool read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, captured,
                                         kScreenWidth * 4) == 0;
  SDL_SetRenderTarget(renderer, nullptr);
  return read ? captured : nullptr;
}

bool savePng(const char* path, const std::uint32_t* pixels, int width, int height) {
  // The surface borrows the caller's pixels without copying them, and is only read from, which
  // makes the const_cast harmless. Converting to RGB24 then drops the alpha.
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

}  // namespace brackleton
