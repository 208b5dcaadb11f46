#pragma once
// Volume and panning envelopes of an instrument record: up to 12 points of (ticks to the next
// point, value), a sustain point and a loop. Audio thread only.
#include <cstdint>

namespace brackleton {

// The envelope's last point index; an index beyond the 12 stored points counts as point 11.
unsigned EnvelopeLastPoint(const std::uint8_t* envelope);

// One tick of an envelope at (point, tick): takes the loop, returns this tick's value
// (interpolated between points) and advances, waiting on the sustain point while the key is
// held. A point with 0 ticks to the next one shows its own value and is left after one tick.
std::int64_t EnvelopeTick(const std::uint8_t* envelope, bool keyHeld, std::uint32_t& point,
                          std::uint16_t& tick);

// The envelope's value at (point, tick), which stays where it is.
std::int64_t EnvelopeValue(const std::uint8_t* envelope, std::uint32_t point, std::uint16_t tick);

// Moves (point, tick) `ticks` ticks from the envelope's start, stopping at the last point.
void SetEnvelopePosition(const std::uint8_t* envelope, unsigned ticks, std::uint32_t& point,
                         std::uint16_t& tick);

}  // namespace brackleton
