/*
 * Turns PNG bytes into colour-keyed pixels, either copied to the caller or uploaded as a texture.
 * Both routes go through decodeKeyedSurface, so they treat the key alike. Textures sit in a table
 * indexed by TextureId, which the renderer reads through textureSize and sdlTexture until
 * forgetTextures empties it.
 */
#include "platform/picture.h"

#include <SDL_image.h>

#include <cstring>

#include "platform/sdl_internal.h"

namespace brackleton {
namespace {

struct TextureSlot {
  SDL_Texture* texture;
  int width;
  int height;
};

// Slot 0 stands for kNoTexture and stays empty.
TextureSlot textures[kMaxTextures];
// The next id to hand out, and so one past the last valid id; the lookups compare against it.
int textureCount = 1;

}  // namespace

void applyColourKey(std::uint32_t* pixels, std::size_t count, std::uint32_t colourKey) {
  for (std::size_t i = 0; i < count; ++i) {
    // The key is compared with its alpha: 0xFFFF00FF clears opaque magenta but leaves 0x80FF00FF
    // alone.
    if ((pixels[i] >> 24) == 0 || (colourKey != 0 && pixels[i] == colourKey)) pixels[i] = 0;
  }
}

SDL_Surface* decodeKeyedSurface(const unsigned char* data, std::size_t size,
                                std::uint32_t colourKey) {
  // SDL takes the size as an int, so anything above its largest value is refused before the cast.
  if (data == nullptr || size == 0 || size > 0x7FFFFFFF) return nullptr;
  SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (stream == nullptr) return nullptr;
  // The 1 hands the stream to SDL_image, which closes it even when decoding fails.
  SDL_Surface* decoded = IMG_LoadTyped_RW(stream, 1, "PNG");
  if (decoded == nullptr) return nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(decoded);
  if (argb == nullptr) return nullptr;
  // Callers treat the pixels as one unbroken run of w * h, so rows with padding are refused.
  if (argb->pitch != argb->w * 4) {
    SDL_FreeSurface(argb);
    return nullptr;
  }
  applyColourKey(static_cast<std::uint32_t*>(argb->pixels),
                 static_cast<std::size_t>(argb->w) * static_cast<std::size_t>(argb->h), colourKey);
  return argb;
}

bool decodePng(const unsigned char* data, std::size_t size, std::uint32_t colourKey,
               std::uint32_t* pixels, std::size_t capacity, int* width, int* height) {
  SDL_Surface* surface = decodeKeyedSurface(data, size, colourKey);
  if (surface == nullptr) return false;
  const std::size_t count =
      static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h);
  // When the picture does not fit, pixels, width and height are left as they were.
  const bool fits = count <= capacity;
  if (fits) {
    std::memcpy(pixels, surface->pixels, count * 4);
    *width = surface->w;
    *height = surface->h;
  }
  SDL_FreeSurface(surface);
  return fits;
}

TextureId loadTexture(const unsigned char* data, std::size_t size, std::uint32_t colourKey,
                      int* width, int* height) {
  *width = 0;
  *height = 0;
  SDL_Renderer* renderer = currentRenderer();
  // Checked before decoding, so a full table costs no work; with slot 0 reserved, 63 textures fit.
  if (renderer == nullptr || textureCount == kMaxTextures) return kNoTexture;
  SDL_Surface* surface = decodeKeyedSurface(data, size, colourKey);
  if (surface == nullptr) return kNoTexture;
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STATIC, surface->w, surface->h);
  // SDL_UpdateTexture returns nonzero on failure, and the empty texture is then destroyed.
  if (texture != nullptr && SDL_UpdateTexture(texture, nullptr, surface->pixels, surface->pitch)) {
    SDL_DestroyTexture(texture);
    texture = nullptr;
  }
  if (texture == nullptr) {
    SDL_FreeSurface(surface);
    return kNoTexture;
  }
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  // The id is taken only once the upload has worked, so a failed load uses up no slot.
  const TextureId id = static_cast<TextureId>(textureCount++);
  textures[id] = TextureSlot{texture, surface->w, surface->h};
  *width = surface->w;
  *height = surface->h;
  SDL_FreeSurface(surface);
  return id;
}

bool textureSize(TextureId texture, int* width, int* height) {
  if (texture == kNoTexture || texture >= textureCount) return false;
  *width = textures[texture].width;
  *height = textures[texture].height;
  return true;
}

SDL_Texture* sdlTexture(TextureId texture) {
  if (texture == kNoTexture || texture >= textureCount) return nullptr;
  return textures[texture].texture;
}

// Has to run while the renderer still exists, since destroying a renderer frees its textures too.
// Ids handed out earlier are invalid afterwards and will be given out again.
void forgetTextures() {
  for (int i = 1; i < textureCount; ++i) {
    if (textures[i].texture != nullptr) SDL_DestroyTexture(textures[i].texture);
    textures[i] = TextureSlot{};
  }
  textureCount = 1;
}

}  // namespace brackleton
