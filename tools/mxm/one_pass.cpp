#include "tools/mxm/one_pass.h"

#include <set>

#include "modplayer/sequencer.h"
#include "tools/mxm/module_file.h"

namespace brackleton::mxm {
namespace {

constexpr std::uint32_t kTickLengthNumerator = 28224000;  // as the render driver: 1/256 sample

ModulePlayer gPassFinder;

}  // namespace

std::uint64_t OnePassFrames(const std::string& path, bool& capped) {
  const ModuleFile copy = LoadModuleFile(path, gPassFinder);  // a fresh player on a copy of its own
  StartPlayback(gPassFinder, 0);
  std::set<std::uint32_t> played;
  std::uint64_t units = 0;  // 1/256 sample
  for (;;) {
    const std::uint32_t order = gPassFinder.orderPosition;
    const bool wasPlaying = !played.empty();
    ProcessTick(gPassFinder);
    if (gPassFinder.newRow && (!wasPlaying || gPassFinder.orderPosition != order)) {
      if (!played.insert(gPassFinder.orderPosition).second) break;
    }
    units += kTickLengthNumerator / (gPassFinder.tempo == 0 ? 1 : gPassFinder.tempo);
    if (units / 256 >= kLongestPass) {
      capped = true;
      return kLongestPass;
    }
  }
  return units / 256;
}

}  // namespace brackleton::mxm
