#pragma once
#include <cstdint>

namespace brackleton {

// The millisecond clock wraps after 49.7 days and reads negative as a signed value after 24.8,
// so sums and differences of time stamps wrap in two's complement instead of overflowing.
inline std::int32_t wrappingAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline std::int32_t wrappingSubtract(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

inline std::int32_t wrappingMultiply(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// ⌊a ÷ 2^shift⌋ mod m, never negative: an index that stays inside its array whatever the clock
// reads.
inline std::int32_t timeIndex(std::int32_t a, int shift, std::int32_t m) {
  const std::int32_t remainder = (a >> shift) % m;
  return remainder < 0 ? remainder + m : remainder;
}

}  // namespace brackleton
