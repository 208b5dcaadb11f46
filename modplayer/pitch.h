#pragma once
#include <cstdint>

#include "modplayer/module_format.h"
#include "modplayer/module_player.h"

namespace brackleton {

// About 6,848 x 2^(-x / 3,072) in truncating table arithmetic; only the low 16 bits of
// x + 32,768 are used.
std::uint32_t PeriodToFactor(std::int32_t x);

// The period limited to the module's lowest and highest period (signed).
std::int32_t ClampPeriod(const ModulePlayer& player, std::int32_t period);

// Which of the two period systems a module's pitches live in (header flag kLinearPeriods).
enum class PeriodSystem : std::uint8_t { kInverse, kLinear };

constexpr PeriodSystem PeriodSystemOf(std::uint16_t flags) {
  return flags & kLinearPeriods ? PeriodSystem::kLinear : PeriodSystem::kInverse;
}

// The period of note 1..96 for a sample of the given relative pitch. The forms without a
// player are for code that works out pitches before any module is loaded (the XM import).
std::int32_t NotePeriod(PeriodSystem system, unsigned note, std::int16_t relativePitch);
std::int32_t NotePeriod(const ModulePlayer& player, unsigned note, std::int16_t relativePitch);

// Under the MOD rules a note's Amiga period is a whole ProTracker period (16 of the replayer's
// units), as ProTracker's tables hold them.
std::int32_t AmigaNotePeriod(unsigned note, std::int16_t relativePitch);

// How a period's step is rounded: the MXM rules keep whole 1/512 samples (bit 0 clear), the
// XM and S3M rules the nearest 1/1024 sample.
enum class StepRounding : std::uint8_t { kWholeHalfSamples, kNearest };

constexpr StepRounding StepRoundingOf(std::uint16_t flags) {
  return TrackersRules(RulesOf(flags)) ? StepRounding::kNearest : StepRounding::kWholeHalfSamples;
}

// The mixer step (6.10 fixed point) of a working period, for a sample stored at 2^rateShift
// times the rate its relative pitch names (sample::kRateShift).
std::uint16_t PeriodToStep(PeriodSystem system, StepRounding rounding, std::int32_t period,
                           unsigned rateShift = 0);
std::uint16_t PeriodToStep(const ModulePlayer& player, std::int32_t period, unsigned rateShift = 0);

// The step of a working period under the MOD rules, rounded to the nearest 1/1024 sample.
std::uint16_t PalPeriodToStep(std::int32_t period, unsigned rateShift = 0);

// The inverse period whose step plays a sample's own values at `hertz` a second (0 taken as
// 1), for imports whose samples each name the rate of one note.
std::int64_t InversePeriodOfRate(std::uint32_t hertz);

// Entry n of the semitone table: 32,768 x 2^(-n / 12), n = 0..15.
std::uint16_t SemitoneFactor(unsigned n);

}  // namespace brackleton
