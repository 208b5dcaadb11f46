/*
 * Builds whole PNG files in memory from plain lists of pixels or palette indices. The public
 * functions differ in how they lay a picture out as scanline bytes; each then hands its rows to
 * png, which writes the signature and the chunks in the order the format asks for. chunk frames
 * one block with its length and checksum, and put32 writes the numbers in both. Callers must pass
 * at least width * height pixels or indices, row by row from the top.
 */
#include "tests/support/png_fixture.h"

#include <zlib.h>

#include <string>

namespace brackleton::test {

namespace {

// Most significant byte first, as PNG stores its numbers: 640 is 0x280 and becomes 00 00 02 80.
void put32(std::vector<unsigned char>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<unsigned char>(value >> shift));
}

void chunk(std::vector<unsigned char>& png, const char* type,
           const std::vector<unsigned char>& data) {
  put32(png, static_cast<std::uint32_t>(data.size()));
  // The length written above counts the data alone, but the checksum covers the type too, so both
  // are joined first. IEND has length 0 and a checksum over its four letters.
  std::vector<unsigned char> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  put32(png, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

std::vector<unsigned char> png(int width, int height, int colourType,
                               const std::vector<unsigned char>& rows,
                               const std::vector<unsigned char>& palette,
                               const std::vector<unsigned char>& transparency) {
  std::vector<unsigned char> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> header;
  put32(header, static_cast<std::uint32_t>(width));
  put32(header, static_cast<std::uint32_t>(height));
  // Eight bits per sample or index, the colour type, then deflate, the standard filter method and
  // no interlacing.
  header.insert(header.end(), {8, static_cast<unsigned char>(colourType), 0, 0, 0});
  chunk(out, "IHDR", header);
  if (!palette.empty()) chunk(out, "PLTE", palette);
  if (!transparency.empty()) chunk(out, "tRNS", transparency);
  // compress needs the worst-case room and then sets size to the bytes used; without the resize,
  // unused zeros would end up in IDAT.
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  std::vector<unsigned char> packed(size);
  compress(packed.data(), &size, rows.data(), static_cast<uLong>(rows.size()));
  packed.resize(size);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", {});
  return out;
}

}  // namespace

std::vector<unsigned char> rgbPng(int width, int height, const std::vector<std::uint32_t>& pixels) {
  std::vector<unsigned char> rows;
  for (int y = 0; y < height; ++y) {
    rows.push_back(0);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
      rows.insert(rows.end(), {static_cast<unsigned char>(p >> 16),
                               static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p)});
    }
  }
  return png(width, height, 2, rows, {}, {});
}

std::vector<unsigned char> rgbaPng(int width, int height,
                                   const std::vector<std::uint32_t>& pixels) {
  std::vector<unsigned char> rows;
  for (int y = 0; y < height; ++y) {
    rows.push_back(0);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
      // Alpha is the top byte of a pixel but the last in the file: 0x80112233 is written as 11 22
      // 33 80.
      rows.insert(rows.end(),
                  {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                   static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 24)});
    }
  }
  return png(width, height, 6, rows, {}, {});
}

std::vector<unsigned char> palettePng(int width, int height,
                                      const std::vector<std::uint8_t>& indices,
                                      const std::vector<std::uint32_t>& palette,
                                      const std::vector<std::uint8_t>& transparency) {
  std::vector<unsigned char> rows;
  for (int y = 0; y < height; ++y) {
    rows.push_back(0);
    for (int x = 0; x < width; ++x)
      rows.push_back(indices[static_cast<std::size_t>(y * width + x)]);
  }
  std::vector<unsigned char> entries;
  for (std::uint32_t c : palette) {
    entries.insert(entries.end(),
                   {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                    static_cast<unsigned char>(c)});
  }
  // The list may be shorter than the palette: PNG takes the remaining entries as opaque.
  return png(width, height, 3, rows, entries, {transparency.begin(), transparency.end()});
}

}  // namespace brackleton::test
