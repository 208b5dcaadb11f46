#include "modplayer/pitch.h"

#include <algorithm>

#include "modplayer/module_format.h"
#include "modplayer/output_rate.h"

namespace brackleton {
namespace {

// 6,848 x 2^((32,768 - 4,096 i) / 3,072): steps of 16 semitones.
constexpr std::uint32_t kOctave[16] = {11131415, 4417505, 1753088, 695713, 276094, 109568,
                                       43482,    17256,   6848,    2718,   1078,   428,
                                       170,      67,      27,      11};
// 32,768 x 2^(-i / 12): semitones.
constexpr std::uint16_t kSemitone[16] = {32768, 30929, 29193, 27554, 26008, 24548, 23170, 21870,
                                         20643, 19484, 18390, 17358, 16384, 15464, 14596, 13777};
// 32,768 x 2^(-i / 192): sixteenths of a semitone.
constexpr std::uint16_t kSixteenth[16] = {32768, 32650, 32532, 32415, 32298, 32182, 32066, 31950,
                                          31835, 31720, 31606, 31492, 31379, 31266, 31153, 31041};
// 32,768 x 2^(-i / 3,072): 1/256 semitone.
constexpr std::uint16_t kFine[16] = {32768, 32761, 32753, 32746, 32738, 32731, 32724, 32716,
                                     32709, 32702, 32694, 32687, 32679, 32672, 32665, 32657};

// Multiplies by a 1.15 factor; the product is 64-bit, the truncated result keeps its low 32 bits.
std::uint32_t Scale(std::uint32_t r, std::uint16_t factor) {
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(r) * factor) >> 15);
}

constexpr std::uint32_t kLinearStepNumerator = 14;
constexpr std::uint32_t kLinearStepDenominator = 494;
constexpr std::uint32_t kInverseStepNumerator = 1329006;
constexpr std::uint32_t kLowestInversePeriod = 100;
// Under the MOD rules periods count the PAL Amiga's clock, 3,546,895 Hz, as MOD players take
// it: 3,546,895 x 16 x 1,024 / 44,100.
constexpr std::uint32_t kPalStepNumerator = 1317741;
constexpr std::int32_t kAmigaPeriodUnit = 16;  // below it the period itself is the step

}  // namespace

std::uint32_t PeriodToFactor(std::int32_t x) {
  const std::uint32_t u = (static_cast<std::uint32_t>(x) + 32768u) & 0xFFFFu;
  std::uint32_t r = kOctave[u >> 12];
  r = Scale(r, kSemitone[(u >> 8) & 15]);
  r = Scale(r, kSixteenth[(u >> 4) & 15]);
  return Scale(r, kFine[u & 15]);
}

std::int32_t ClampPeriod(const ModulePlayer& player, std::int32_t period) {
  if (period <= player.header.lowestPeriod) period = player.header.lowestPeriod;
  if (period >= player.header.highestPeriod) period = player.header.highestPeriod;
  return period;
}

std::int32_t NotePeriod(PeriodSystem system, unsigned note, std::int16_t relativePitch) {
  // 12,288 is 48 semitones: note 49 sits at period 0. The sum wraps as a signed 16-bit value.
  const auto q =
      static_cast<std::int16_t>(12288 - (256 * (static_cast<int>(note) - 1) + relativePitch));
  if (system == PeriodSystem::kLinear) return q;
  return static_cast<std::int32_t>(PeriodToFactor(-static_cast<std::int32_t>(q)));
}

std::int32_t NotePeriod(const ModulePlayer& player, unsigned note, std::int16_t relativePitch) {
  // ProTracker's table holds whole periods; other trackers' files play the exact ones.
  if (player.rules == kRulesMod && !(player.header.flags & kOtherTrackersMod))
    return AmigaNotePeriod(note, relativePitch);
  return NotePeriod(PeriodSystemOf(player.header.flags), note, relativePitch);
}

std::int32_t AmigaNotePeriod(unsigned note, std::int16_t relativePitch) {
  const std::int32_t period = NotePeriod(PeriodSystem::kInverse, note, relativePitch);
  return (period + kAmigaPeriodUnit / 2) / kAmigaPeriodUnit * kAmigaPeriodUnit;
}

std::uint16_t PeriodToStep(PeriodSystem system, StepRounding rounding, std::int32_t period,
                           unsigned rateShift) {
  // The MXM rules truncate to whole 1/512 samples; the XM rules round to the nearest 1/1024, the
  // mixer's own grid, which keeps low notes four times nearer the pitch XM players play.
  const bool nearest = rounding == StepRounding::kNearest;
  std::uint32_t step;
  if (system == PeriodSystem::kLinear) {
    // 64-bit: the largest factor times 14 is near 2^28, shifted by up to 4.
    const std::uint64_t n = std::uint64_t{PeriodToFactor(period) * kLinearStepNumerator}
                            << rateShift;
    step = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        (n + (nearest ? kLinearStepDenominator / 2 : 0)) / kLinearStepDenominator, 0xFFFFFFFFu));
  } else {
    const auto p = static_cast<std::uint32_t>(period);
    step = p < kLowestInversePeriod
               ? p
               : ((kInverseStepNumerator << rateShift) + (nearest ? p / 2 : 0)) / p;
  }
  if (nearest) return static_cast<std::uint16_t>(std::min<std::uint32_t>(step, 0xFFFF));
  return static_cast<std::uint16_t>(step & 0xFFFEu);
}

std::uint16_t PeriodToStep(const ModulePlayer& player, std::int32_t period, unsigned rateShift) {
  if (player.rules == kRulesMod) return PalPeriodToStep(period, rateShift);
  return PeriodToStep(PeriodSystemOf(player.header.flags), StepRoundingOf(player.header.flags),
                      period, rateShift);
}

std::uint16_t PalPeriodToStep(std::int32_t period, unsigned rateShift) {
  const auto p = static_cast<std::uint32_t>(period);
  const std::uint32_t step =
      p < kLowestInversePeriod ? p : ((kPalStepNumerator << rateShift) + p / 2) / p;
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(step, 0xFFFF));
}

std::int64_t InversePeriodOfRate(std::uint32_t hertz) {
  // step = numerator / period in 1/1024 sample per output frame; hertz = step x rate / 1024.
  const std::int64_t h = std::max<std::uint32_t>(hertz, 1);
  const std::int64_t numerator = std::int64_t{kInverseStepNumerator} * kOutputRate;
  return (numerator + 512 * h) / (1024 * h);
}

std::uint16_t SemitoneFactor(unsigned n) {
  return kSemitone[n & 15];
}

}  // namespace brackleton
