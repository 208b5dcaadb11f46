#pragma once
#include <cstddef>
#include <cstdint>

namespace brackleton {

// A texture made by loadTexture; 0 is none.
using TextureId = std::uint16_t;
inline constexpr TextureId kNoTexture = 0;
inline constexpr int kMaxTextures = 64;

// Makes every pixel that equals the key (0xAARRGGBB, 0 for no key) and every pixel with alpha 0
// transparent black. A transparent pixel that kept its colour would bleed into its neighbours
// under linear filtering.
void applyColourKey(std::uint32_t* pixels, std::size_t count, std::uint32_t colourKey);

// Decodes PNG bytes into 0xAARRGGBB pixels, rows top down, with the colour key applied.
// False when the bytes are no picture or it has more than capacity pixels.
bool decodePng(const unsigned char* data, std::size_t size, std::uint32_t colourKey,
               std::uint32_t* pixels, std::size_t capacity, int* width, int* height);

// Decodes PNG bytes as decodePng does and makes a texture of the picture's own size on the
// renderer (createRenderer). kNoTexture, with width and height 0, when that fails.
// Start-up only: textures live until closeWindow.
TextureId loadTexture(const unsigned char* data, std::size_t size, std::uint32_t colourKey,
                      int* width, int* height);

// The size of a texture; false for kNoTexture or an unknown id.
bool textureSize(TextureId texture, int* width, int* height);

}  // namespace brackleton
