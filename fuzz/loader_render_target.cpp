// Fuzz target: arbitrary bytes through the checked loader, then a short render in refills of
// varying size. An accepted module must render without reading outside the image, dividing
// by zero or hanging: the loader's promise. A module with names is read by the module reader
// too, which walks the names block the loader checked.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "modfile/module_reader.h"
#include "modplayer/loader.h"
#include "modplayer/mixer.h"
#include "modplayer/module_format.h"
#include "modplayer/sequencer.h"

namespace {

constexpr std::uint32_t kFrames = 11025;  // a quarter of a second
constexpr std::uint32_t kLargestRefill = 2048;

brackleton::ModulePlayer gPlayer;
std::int32_t gMix[2 * kLargestRefill];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> image(data, data + size);  // the loader decodes in place
  if (!brackleton::LoadModule(gPlayer, image.data(), image.size()).accepted) return 0;
  if (brackleton::ReadU16(data + brackleton::header::kFlags) & brackleton::kHasNames) {
    brackleton::modfile::Warnings warnings;
    brackleton::modfile::ReadModule(data, size, warnings);
  }
  brackleton::StartPlayback(gPlayer, 0);
  // Refill sizes from a small generator seeded by the input, so they differ between inputs.
  std::uint32_t state = static_cast<std::uint32_t>(size) * 2654435761u + 1;
  for (std::uint32_t done = 0; done < kFrames;) {
    state = state * 1664525u + 1013904223u;
    const std::uint32_t k = (state >> 16) % kLargestRefill;  // 0 included
    brackleton::RenderFrames(gPlayer, k, gMix);
    done += k;
  }
  return 0;
}
