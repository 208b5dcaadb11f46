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

// The ticks on the note cost the same whatever the parameter; those on + x depend on x alone
// and those on + y on y alone. So each nibble is the offset the replayer plays most often on
// the ticks it takes (the lowest of equals), and the parameter the first of the fewest
// mismatches, with no search over all 256.
std::uint8_t ArpeggioMap::toXm(std::uint8_t parameter, int step, int ticks, int speed,
                               bool& exact) {
  int onNote = 0;          // ticks on the note that play an offset here
  int wanted[3][16] = {};  // per XM slot 1 and 2: how often each offset is played
  int slotTicks[3] = {};
  for (int t = 0; t < ticks; ++t) {
    const int slot = XmArpeggioSlot(t, speed);
    const int offset = Offset(parameter, (step + t) % 3);
    if (slot == 0) {
      onNote += offset != 0;
    } else {
      ++wanted[slot][offset];
      ++slotTicks[slot];
    }
  }
  int nibble[3] = {};
  for (int slot = 1; slot <= 2; ++slot) {
    for (int v = 1; v < 16; ++v)
      if (wanted[slot][v] > wanted[slot][nibble[slot]]) nibble[slot] = v;
  }
  exact =
      onNote == 0 && wanted[1][nibble[1]] == slotTicks[1] && wanted[2][nibble[2]] == slotTicks[2];
  return static_cast<std::uint8_t>(nibble[1] << 4 | nibble[2]);
}

std::uint8_t PanSlideToXm(std::uint8_t parameter) {
  const unsigned left = parameter >> 4, right = parameter & 0x0F;
  return static_cast<std::uint8_t>(left != 0 ? left : right << 4);
}

}  // namespace brackleton::xm
