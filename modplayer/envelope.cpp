/*
 * Turns an envelope position, a point index and a tick held by the caller, into a value read
 * straight from the instrument record. EnvelopeTick reads and advances, EnvelopeValue only reads,
 * and SetEnvelopePosition seeks from the start. They all take their upper limit from
 * EnvelopeLastPoint.
 */
#include "modplayer/envelope.h"

#include <algorithm>

#include "modplayer/module_format.h"

namespace brackleton {
namespace {

unsigned PointTicks(const std::uint8_t* envelope, unsigned point) {
  return ReadU16(envelope + envelope::kPoints + point * envelope::kPointSize);
}

// The signed result lets falling segments give a negative difference.
std::int64_t PointValue(const std::uint8_t* envelope, unsigned point) {
  return ReadU16(envelope + envelope::kPoints + point * envelope::kPointSize + 2);
}

}  // namespace

unsigned EnvelopeLastPoint(const std::uint8_t* envelope) {
  return std::min<unsigned>(envelope[envelope::kLastPoint], envelope::kMaxPoints - 1);
}

std::int64_t EnvelopeTick(const std::uint8_t* envelope, bool keyHeld, std::uint32_t& point,
                          std::uint16_t& tick) {
  const unsigned last = EnvelopeLastPoint(envelope);
  // The jump waits for a non-zero tick, so the loop end first gives its own value. The tick
  // carries over into the loop start's segment.
  if (tick != 0 && point == envelope[envelope::kLoopEnd]) point = envelope[envelope::kLoopStart];
  if (point >= last) {
    // A loop start beyond the last point holds the last value, as the last point itself does.
    if (point > last) tick = 0;
    point = last;
    return PointValue(envelope, last);
  }

  const unsigned ticks = PointTicks(envelope, point);
  const std::int64_t from = PointValue(envelope, point);
  std::int64_t value = from;
  // From 0 to 64 over 8 ticks, tick 3 gives 64 * 3 / 8 = 24.
  if (ticks != 0) value += (PointValue(envelope, point + 1) - from) * tick / ticks;

  if (tick == 0 && keyHeld && point == envelope[envelope::kSustainPoint]) return value;
  // ">=" rather than "==": a loop back into a shorter segment must not run the tick away.
  if (tick + 1u >= ticks) {
    tick = 0;
    ++point;
  } else {
    ++tick;
  }
  return value;
}

std::int64_t EnvelopeValue(const std::uint8_t* envelope, std::uint32_t point, std::uint16_t tick) {
  const unsigned last = EnvelopeLastPoint(envelope);
  if (point >= last) return PointValue(envelope, last);
  const unsigned ticks = PointTicks(envelope, point);
  const std::int64_t from = PointValue(envelope, point);
  if (ticks == 0) return from;
  // Limiting the tick keeps the value from running past the next point.
  return from + (PointValue(envelope, point + 1) - from) * std::min<unsigned>(tick, ticks) / ticks;
}

void SetEnvelopePosition(const std::uint8_t* envelope, unsigned ticks, std::uint32_t& point,
                         std::uint16_t& tick) {
  const unsigned last = EnvelopeLastPoint(envelope);
  unsigned remaining = ticks;
  unsigned p = 0;
  while (p != last) {
    const unsigned segment = PointTicks(envelope, p);
    // With segments of 10 and 20 ticks, 15 ticks lead to point 1, tick 5.
    if (remaining < segment) break;
    remaining -= segment;
    ++p;
  }
  point = p;
  tick = static_cast<std::uint16_t>(p == last ? 0 : remaining);
}

}  // namespace brackleton
