/*
 * Turns raw terminal bytes into player actions and works out which channels are muted. DecodeKey
 * takes one key a call, and the caller advances by `used` before the next. AfterMuteKey returns
 * the new mask, channel 0 in the lowest bit. Neither keeps state between calls.
 */
#include "mxm/play_keys.h"

#include <cstring>

namespace brackleton::mxm {

Key DecodeKey(const std::uint8_t* bytes, std::size_t size, std::size_t& used) {
  used = size == 0 ? 0 : 1;
  if (size == 0) return {};
  const std::uint8_t b = bytes[0];
  if (b == 0x1B) {
    // CSI or SS3: ESC [ or ESC O, parameters, then a final byte from @ to ~.
    if (size < 2 || (bytes[1] != '[' && bytes[1] != 'O')) return {};
    // Parameters are skipped unread: ESC [ 1 ; 5 C stops at i = 5, uses 6 bytes and counts as a
    // plain Right.
    std::size_t i = 2;
    while (i < size && (bytes[i] < 0x40 || bytes[i] > 0x7E)) ++i;
    if (i == size) {
      used = size;
      return {};
    }
    used = i + 1;
    if (bytes[i] == 'C') return {KeyAction::kNextOrder};
    if (bytes[i] == 'D') return {KeyAction::kPreviousOrder};
    return {};
  }
  if (b >= '1' && b <= '9') return {KeyAction::kMute, b - '1'};
  if (b == '0') return {KeyAction::kMute, 9};
  static constexpr char kSolos[] = "!@#$%^&*()";
  // strchr would match a zero byte to the string's terminator and give channel 10.
  if (b != 0) {
    if (const char* at = std::strchr(kSolos, b))
      return {KeyAction::kSolo, static_cast<int>(at - kSolos)};
  }
  switch (b) {
    case ' ':
      return {KeyAction::kPause};
    case ',':
      return {KeyAction::kBack};
    case '.':
      return {KeyAction::kForward};
    case 'l':
    case 'L':
      return {KeyAction::kLoop};
    case '+':
    case '=':
      return {KeyAction::kLouder};
    case '-':
    case '_':
      return {KeyAction::kSofter};
    case 'q':
    case 'Q':
      return {KeyAction::kQuit};
    default:
      return {};
  }
}

std::uint32_t AfterMuteKey(Key key, std::uint32_t muted, std::uint32_t channels) {
  if (key.channel < 0 || static_cast<std::uint32_t>(key.channel) >= channels || key.channel >= 32)
    return muted;
  const std::uint32_t bit = std::uint32_t{1} << key.channel;
  // Shifting a 32-bit value by 32 is undefined, hence the separate case.
  const std::uint32_t all = channels >= 32 ? ~0u : (std::uint32_t{1} << channels) - 1;
  if (key.action == KeyAction::kMute) return muted ^ bit;
  // With 4 channels, solo on channel 1 gives 1111 without 0010, so 1101; pressed again, the mask
  // matches and becomes 0.
  if (key.action == KeyAction::kSolo) return (muted & all) == (all & ~bit) ? 0 : all & ~bit;
  return muted;
}

}  // namespace brackleton::mxm
