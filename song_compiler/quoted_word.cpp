/*
 * Builds the quoted form of a word by walking its bytes once: printable ASCII and whole UTF-8
 * sequences are copied, anything else becomes an escape. SequenceLength decides which bytes from
 * 0x80 up belong to a valid sequence.
 */
#include "song_compiler/quoted_word.h"

#include <cstddef>
#include <cstdio>

namespace brackleton::song_compiler {
namespace {

constexpr int kMostCharacters = 40;

// The length of the UTF-8 sequence starting at text[at], or 0 when it is not one (overlong
// forms, surrogates and code points past U+10FFFF included).
std::size_t SequenceLength(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  std::size_t length = 0;
  unsigned low = 0x80;
  unsigned high = 0xBF;  // the range of the second byte
  // 0xC0 and 0xC1 are left out because they could only start overlong forms.
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    // Narrowing the second byte is enough to refuse the bad forms: E0 9F BF would be U+07FF, which
    // fits two bytes, and ED A0 80 would be the surrogate U+D800.
    if (first == 0xE0) low = 0xA0;
    if (first == 0xED) high = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must precede the reads below, as a word can end inside a sequence.
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  std::size_t at = 0;
  // Counts characters, not bytes: a sequence or an escape is one step.
  for (int shown = 0; at < text.size() && shown < kMostCharacters; ++shown) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c >= 0x20 && c < 0x7F) {
      quoted += text[at++];
      continue;
    }
    const std::size_t length = c >= 0x80 ? SequenceLength(text, at) : 0;
    if (length > 0) {
      quoted.append(text, at, length);
      at += length;
      continue;
    }
    // Four characters and the terminating zero.
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02X", c);
    quoted += escape;
    // Moves on by one byte only, so a valid character right after a stray byte is still shown.
    ++at;
  }
  if (at < text.size()) quoted += "\u2026";
  return quoted + "'";
}

}  // namespace brackleton::song_compiler
