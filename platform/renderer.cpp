/*
 * Draws each frame into an off-screen 640 x 480 picture, then copies that picture scaled to the
 * window. createRenderer comes first; after it each frame runs beginFrame, any number of
 * renderDrawList calls, then endFrame, which presents and paces. The renderer and picture pointers
 * are the shared state: with no renderer the frame calls return at once.
 */
#include "platform/renderer.h"

#include "platform/frame_pacing.h"
#include "platform/letterbox.h"
#include "platform/sdl_internal.h"
#include "platform/window.h"

namespace brackleton {
namespace {

SDL_Renderer* renderer = nullptr;
SDL_Texture* picture = nullptr;  // the 640 x 480 frame, shown scaled by endFrame
bool frameDrawn = false;         // the picture holds a finished frame

// Splits 0xAARRGGBB; each cast keeps the low eight bits, so 0x80FF4000 becomes red 255, green 64,
// blue 0, alpha 128.
SDL_Color colourOf(std::uint32_t argb) {
  return SDL_Color{static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8),
                   static_cast<Uint8>(argb), static_cast<Uint8>(argb >> 24)};
}

// Where the 640 x 480 picture goes in the output: letterboxed, in full screen and in a window
// of any size alike, so that a resized window never stretches it.
SDL_Rect pictureRect(int outputWidth, int outputHeight) {
  const OutputRect place = letterbox(outputWidth, outputHeight);
  return SDL_Rect{place.x, place.y, place.width, place.height};
}

}  // namespace

SDL_Renderer* currentRenderer() {
  return renderer;
}

bool createRenderer() {
  SDL_Window* window = currentWindow();
  if (window == nullptr) return false;
  // Sprites are sampled linearly, as scaled and turned pictures need.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (renderer != nullptr) {
    // SDL fixes a texture's filtering when it is created, so the hint has to be set before this.
    picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                kScreenWidth, kScreenHeight);
  }
  if (renderer == nullptr || picture == nullptr) {
    // Reported before the clean-up, while SDL_GetError still holds the failed call's text.
    reportStartFailure("cannot draw into the window", SDL_GetError());
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    return false;
  }
  SDL_DisplayMode mode{};
  // A display mode that cannot be read gives 0, which startPacing takes as 60 Hz.
  startPacing(SDL_GetWindowDisplayMode(window, &mode) == 0 ? mode.refresh_rate : 0);
  return true;
}

void closeRenderer() {
  forgetTextures();
  // Textures go before the renderer, since destroying a renderer frees the textures it still owns.
  if (picture != nullptr) SDL_DestroyTexture(picture);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  picture = nullptr;
  renderer = nullptr;
  frameDrawn = false;
}

void beginFrame() {
  if (renderer == nullptr) return;
  SDL_SetRenderTarget(renderer, picture);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
}

void endFrame() {
  if (renderer == nullptr) return;
  // Set ahead of the headless return, so finishedPicture has a frame without a window showing it.
  frameDrawn = true;
  if (windowIsHeadless()) return;
  SDL_SetRenderTarget(renderer, nullptr);
  // This clear paints the black bars around the picture.
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  int width = 0;
  int height = 0;
  // Asked anew each frame, so a resize takes effect at the next one.
  SDL_GetRendererOutputSize(renderer, &width, &height);
  const SDL_Rect place = pictureRect(width, height);
  SDL_RenderCopy(renderer, picture, nullptr, &place);
  SDL_RenderPresent(renderer);
  paceAfterPresent();
}

void renderDrawList(const DrawCommand* draws, int count) {
  if (renderer == nullptr) return;
  // Corners run top left, top right, bottom left, bottom right; the two triangles share the edge
  // from 1 to 2.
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
      // Measured from the sprite's centre, so the transform turns and scales about it. With a 64 x
      // 32 texture centred at (32, 16) and a plain move to (100, 50), corner 3 lands at (132, 66).
      const float x = u * static_cast<float>(width) - d.centreX;
      const float y = v * static_cast<float>(height) - d.centreY;
      const Affine& m = d.transform;
      corners[c].position =
          SDL_FPoint{x * m.m11 + y * m.m21 + m.m41, x * m.m12 + y * m.m22 + m.m42};
      corners[c].color = colour;
      corners[c].tex_coord = SDL_FPoint{u, v};
    }
    // Blending is the texture's state, not the draw's, so it is set for every command.
    SDL_SetTextureBlendMode(texture, d.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(renderer, texture, corners, 4, kIndices, 6);
  }
}

SDL_Texture* finishedPicture() {
  return renderer != nullptr && frameDrawn ? picture : nullptr;
}

}  // namespace brackleton
