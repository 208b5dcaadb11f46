/*
 * Converts names between single code page 437 bytes and UTF-8, with one table serving both ways.
 * Import indexes the table by byte and encodes the character found; export decodes one code point
 * at a time and searches the table for it. ASCII from 0x20 to 0x7E bypasses the table in both
 * directions.
 */
#include "xm/name_text.h"

#include <cstdint>

namespace brackleton::xm {
namespace {

// The characters of code page 437's bytes 0x80..0xFF.
constexpr char32_t kHighHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Three bytes are enough, as the table's highest character is 0x25A0. For example, 0xE9 becomes C3
// A9 and 0x2588 becomes E2 96 88.
void PutUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The code point at name[i], moving i past it. The name is UTF-8 text (the module writer and
// reader see to it); a stray byte is taken as one character nothing can write.
char32_t NextCodePoint(const std::string& name, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(name[i++]);
  if (lead < 0x80) return lead;
  const unsigned more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  // Only the stray byte has been consumed, so decoding resumes at the very next one.
  if (more == 0) return 0xFFFD;
  // The mask keeps the lead byte's payload: five bits with one byte to follow, four with two,
  // three with three.
  char32_t c = lead & (0x3F >> more);
  // The size check ends a sequence cut short by the end of the name.
  for (unsigned k = 0; k < more && i < name.size(); ++k)
    c = c << 6 | (static_cast<unsigned char>(name[i++]) & 0x3F);
  return c;
}

}  // namespace

std::string NameFromXm(const std::string& bytes) {
  std::string out;
  for (const char ch : bytes) {
    // Plain char may be signed; without the cast, bytes from 0x80 up could compare as below 0x20
    // and turn into spaces.
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x20 || b == 0x7F) {
      out += ' ';
    } else {
      PutUtf8(out, b < 0x80 ? char32_t{b} : kHighHalf[b - 0x80]);
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string NameToXm(const std::string& name, std::size_t width, NameLoss& loss) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    // Tested before the next character is read, so a name of exactly `width` characters is not
    // reported as cut.
    if (out.size() == width) {
      loss.cut = true;
      break;
    }
    const char32_t c = NextCodePoint(name, i);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      continue;
    }
    // '?' can double as the "not found" mark: a real one was already written above, and the table
    // yields only bytes from 0x80 up.
    char byte = '?';
    for (unsigned k = 0; k < 128; ++k) {
      if (kHighHalf[k] == c) byte = static_cast<char>(0x80 + k);
    }
    if (byte == '?') loss.unwritable = true;
    out += byte;
  }
  return out;
}

}  // namespace brackleton::xm
