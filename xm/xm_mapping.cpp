#include "xm/xm_mapping.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace brackleton::xm {
namespace {

// Tables: 0 sine, 1 ramp up, 2 square, 3 ramp down.
constexpr std::uint8_t kFromXm[4] = {0, 2, 3, 1};
constexpr std::uint8_t kToXm[4] = {0, 3, 1, 2};

// XM players' offset at tick t of a row: 0 the note, 1 + x, 2 + y. At 16 ticks or more to the
// row's end they read past their table of offsets.
int XmArpeggioSlot(int tick, int speed) {
  if (tick % speed == 0) return 0;
  const int position = speed - tick % speed;
  if (position > 16) return 2;
  if (position == 16) return 0;
  return position % 3;
}

int Offset(std::uint8_t parameter, int slot) {
  return slot == 0 ? 0 : slot == 1 ? parameter >> 4 : parameter & 0x0F;
}

// Ticks on which the two parameters play different offsets.
int Mismatches(std::uint8_t xm, std::uint8_t mxm, int step, int ticks, int speed) {
  int n = 0;
  for (int t = 0; t < ticks; ++t)
    n += Offset(xm, XmArpeggioSlot(t, speed)) != Offset(mxm, (step + t) % 3);
  return n;
}

}  // namespace

std::string CommandName(unsigned effect) {
  if (effect < 10) return std::string(1, static_cast<char>('0' + effect));
  if (effect < 36) return std::string(1, static_cast<char>('A' + effect - 10));
  // Appended piece by piece: GCC 12 warns falsely about a literal joined to a temporary.
  std::string name = "#";
  name += std::to_string(effect);
  return name;
}

std::uint8_t WaveformFromXm(std::uint8_t vibratoType) {
  return kFromXm[vibratoType & 3];
}
std::uint8_t WaveformToXm(std::uint8_t waveform) {
  return kToXm[waveform & 3];
}

bool SquareRootPans(const Module& m) {
  if (m.tracker == "FastTracker v2.00" || m.tracker == kExportTrackerSquareRoot) return true;
  const std::string milky = "MilkyTracker ";
  if (m.tracker.rfind(milky, 0) == 0 && m.tracker.size() > milky.size()) return true;
  int a = 0, b = 0, c = 0, d = 0;
  if (std::sscanf(m.tracker.c_str(), "OpenMPT %d.%d.%d.%d", &a, &b, &c, &d) == 4)
    return std::make_tuple(a, b, c, d) >= std::make_tuple(1, 22, 7, 19);
  return false;
}

const std::array<std::uint8_t, 256>& ArpeggioMap::exports(int step, int ticks, int speed) {
  const auto [at, added] = exports_.try_emplace({step, ticks, speed});
  if (added) {
    for (int mxm = 0; mxm < 256; ++mxm) {
      int best = 0, fewest = ticks + 1;
      for (int xm = 0; xm < 256 && fewest > 0; ++xm) {
        const int n = Mismatches(static_cast<std::uint8_t>(xm), static_cast<std::uint8_t>(mxm),
                                 step, ticks, speed);
        if (n < fewest) {
          fewest = n;
          best = xm;
        }
      }
      at->second[static_cast<std::size_t>(mxm)] = static_cast<std::uint8_t>(best);
    }
  }
  return at->second;
}

std::uint8_t ArpeggioMap::toXm(std::uint8_t parameter, int step, int ticks, int speed,
                               bool& exact) {
  const std::uint8_t xm = exports(step, ticks, speed)[parameter];
  exact = Mismatches(xm, parameter, step, ticks, speed) == 0;
  return xm;
}

std::uint8_t PanSlideToXm(std::uint8_t parameter) {
  const unsigned left = parameter >> 4, right = parameter & 0x0F;
  return static_cast<std::uint8_t>(left != 0 ? left : right << 4);
}

}  // namespace brackleton::xm
