/*
 * Turns one token of a pattern cell, such as `vibrato:4,8` or `v40`, into the bytes a module
 * stores. EncodeEffect splits the token at its first colon, finds the name in the kEffects table,
 * and lets that row's Args value tell EncodeArguments how to check and pack the text after the
 * colon. EncodeVolumeColumn works the same way for the volume byte, with a smaller table of its
 * own. Nothing is kept between calls: a failure comes back as false with a message in `why`, and
 * an outer function may put the command's name in front of the message from an inner one.
 */
#include "song_compiler/song_commands.h"

#include <cstdlib>

#include "modplayer/effect_numbers.h"
#include "song_compiler/quoted_word.h"

namespace brackleton::song_compiler {
namespace {

// How a command's arguments become its parameter byte.
enum class Args {
  kByte,       // n: 0..255
  kNibbles,    // x,y: 0..15 each, x in the high nibble
  kSlide,      // +n up (high nibble) or -n down (low nibble), n 0..15
  kPanSlide,   // -n left (high nibble) or +n right (low nibble)
  kSpeed,      // 1..31
  kTempo,      // 32..255
  kRow,        // 0..99, written as two decimal digits
  kVolume,     // 0..64
  kNibble,     // 0..15
  kWaveform,   // sine, ramp-up, square, ramp-down
  kOnOff,      // on or off
  kTremor,     // on,off ticks, 1..16 each
  kRetrigger,  // interval,volume-code: 0..15 each, the code in the high nibble
};

struct EffectRow {
  const char* name;
  std::uint8_t number;
  Args args;
  std::uint8_t high;      // fixed high nibble (extra-fine portamento), else 0
  const char* arguments;  // as the error for a missing argument shows them
};

// One row per command, in effect-number order.
const EffectRow kEffects[] = {
    {"arpeggio", effect::kArpeggio, Args::kNibbles, 0, "SEMITONES,SEMITONES"},
    {"porta-up", effect::kPortamentoUp, Args::kByte, 0, "SPEED"},
    {"porta-down", effect::kPortamentoDown, Args::kByte, 0, "SPEED"},
    {"tone-porta", effect::kTonePortamento, Args::kByte, 0, "SPEED"},
    {"vibrato", effect::kVibrato, Args::kNibbles, 0, "SPEED,DEPTH"},
    {"tone-porta-vslide", effect::kTonePortamentoVolumeSlide, Args::kSlide, 0, "+N|-N"},
    {"vibrato-vslide", effect::kVibratoVolumeSlide, Args::kSlide, 0, "+N|-N"},
    {"tremolo", effect::kTremolo, Args::kNibbles, 0, "SPEED,DEPTH"},
    {"pan", effect::kSetPan, Args::kByte, 0, "0..255"},
    {"offset", effect::kSampleOffset, Args::kByte, 0, "N (x 256 values)"},
    {"vslide", effect::kVolumeSlide, Args::kSlide, 0, "+N|-N"},
    {"jump", effect::kPositionJump, Args::kByte, 0, "ORDER"},
    {"volume", effect::kSetVolume, Args::kVolume, 0, "0..64"},
    {"break", effect::kPatternBreak, Args::kRow, 0, "ROW"},
    {"speed", effect::kSetSpeedOrTempo, Args::kSpeed, 0, "1..31"},
    {"tempo", effect::kSetSpeedOrTempo, Args::kTempo, 0, "32..255"},
    {"global-volume", effect::kSetGlobalVolume, Args::kVolume, 0, "0..64"},
    {"global-vslide", effect::kGlobalVolumeSlide, Args::kSlide, 0, "+N|-N"},
    {"key-off", effect::kKeyOffAtTick, Args::kByte, 0, "TICK"},
    {"envelope-position", effect::kSetEnvelopePosition, Args::kByte, 0, "TICK"},
    {"pan-slide", effect::kPanSlide, Args::kPanSlide, 0, "-N (left)|+N (right)"},
    {"multi-retrigger", effect::kMultiRetrigger, Args::kRetrigger, 0, "INTERVAL,VOLUME-CODE"},
    {"sync", effect::kSetSyncValue, Args::kByte, 0, "0..255"},
    {"tremor", effect::kTremor, Args::kTremor, 0, "ON,OFF"},
    {"extra-fine-porta-up", effect::kExtraFinePortamento, Args::kNibble, 0x10, "0..15"},
    {"extra-fine-porta-down", effect::kExtraFinePortamento, Args::kNibble, 0x20, "0..15"},
    {"fine-porta-up", effect::kFinePortamentoUp, Args::kByte, 0, "SPEED"},
    {"fine-porta-down", effect::kFinePortamentoDown, Args::kByte, 0, "SPEED"},
    {"glissando", effect::kGlissandoControl, Args::kOnOff, 0, "on|off"},
    {"vibrato-waveform", effect::kVibratoWaveform, Args::kWaveform, 0,
     "sine|ramp-up|square|ramp-down"},
    {"pattern-loop", effect::kPatternLoop, Args::kByte, 0, "0 (start)|TIMES"},
    {"tremolo-waveform", effect::kTremoloWaveform, Args::kWaveform, 0,
     "sine|ramp-up|square|ramp-down"},
    {"coarse-pan", effect::kSetCoarsePan, Args::kNibble, 0, "0..15"},
    {"retrigger", effect::kRetrigger, Args::kByte, 0, "TICKS"},
    {"fine-vslide", effect::kFineVolumeUp, Args::kSlide, 0, "+N|-N"},
    {"note-cut", effect::kNoteCutAtTick, Args::kByte, 0, "TICK"},
    {"note-delay", effect::kNoteDelay, Args::kByte, 0, "TICK"},
    {"pattern-delay", effect::kPatternDelay, Args::kByte, 0, "ROWS"},
};

// The position in this list is the parameter value, so the order matters: `square` encodes as 2.
constexpr const char* kWaveforms[] = {"sine", "ramp-up", "square", "ramp-down"};

// A whole decimal number, with an optional sign, or 0x and hexadecimal digits.
bool ParseNumber(const std::string& text, long& out) {
  if (text.empty()) return false;
  // Only one sign is skipped here. It is applied to the result at the end, since strtol starts
  // reading after it and after any 0x.
  std::size_t at = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  const bool hex = text.compare(at, 2, "0x") == 0;
  if (hex) at += 2;
  // Refuses a bare sign or prefix, and more than nine characters of digits. Nine decimal digits
  // fit a 32-bit long; a longer hexadecimal value that does not fit comes back from strtol as
  // LONG_MAX, which the ranges used here all refuse, so errno needs no check.
  if (at >= text.size() || at + 9 < text.size()) return false;
  char* end = nullptr;
  const long magnitude = std::strtol(text.c_str() + at, &end, hex ? 16 : 10);
  // strtol accepts a sign of its own, so without the second test "+-5" would pass as a number.
  if (*end != '\0' || text[at] == '+' || text[at] == '-') return false;
  out = text[0] == '-' ? -magnitude : magnitude;
  return true;
}

// `out` is written before the range is checked, so after a false return it may hold the refused
// value.
bool InRange(const std::string& text, long low, long high, long& out, std::string& why) {
  if (!ParseNumber(text, out)) {
    why = Quoted(text) + " is not a number";
    return false;
  }
  if (out < low || out > high) {
    why = text + " is not " + std::to_string(low) + ".." + std::to_string(high);
    return false;
  }
  return true;
}

// "+n" gives up = true, "-n" up = false; a bare 0 means "the remembered slide".
bool ParseSigned(const std::string& text, bool& up, long& amount, std::string& why) {
  if (text == "0") {
    up = false;
    amount = 0;
    return true;
  }
  if (text.empty() || (text[0] != '+' && text[0] != '-')) {
    why = Quoted(text) + " needs a sign: +N or -N";
    return false;
  }
  // The sign is cut off before the range check, so the error for "+20" reads "20 is not 0..15".
  up = text[0] == '+';
  return InRange(text.substr(1), 0, 15, amount, why);
}

// Splits at the first comma. A further comma stays in `second`, where the number check then
// refuses it: "1,2,3" fails on "2,3".
bool SplitPair(const std::string& text, std::string& first, std::string& second, std::string& why) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) {
    why = Quoted(text) + " needs two values: A,B";
    return false;
  }
  first = text.substr(0, comma);
  second = text.substr(comma + 1);
  return true;
}

// Checks `text` by the row's kind and packs it into one byte. Each case either returns false with
// `why` set or leaves a value of 0..255 in `a`, so the cast at the end loses nothing.
bool EncodeArguments(const EffectRow& row, const std::string& text, std::uint8_t& out,
                     std::string& why) {
  long a = 0;
  long b = 0;
  bool up = false;
  std::string first;
  std::string second;
  switch (row.args) {
    case Args::kByte:
      if (!InRange(text, 0, 255, a, why)) return false;
      break;
    case Args::kNibble:
      if (!InRange(text, 0, 15, a, why)) return false;
      // Puts the fixed nibble above the value: `extra-fine-porta-up:5` gives 0x10 | 5 = 0x15. Rows
      // without a fixed nibble have 0 here and keep the plain value.
      a |= row.high;
      break;
    case Args::kVolume:
      if (!InRange(text, 0, 64, a, why)) return false;
      break;
    case Args::kSpeed:
      if (!InRange(text, 1, 31, a, why)) return false;
      break;
    case Args::kTempo:
      if (!InRange(text, 32, 255, a, why)) return false;
      break;
    case Args::kRow:
      if (!InRange(text, 0, 99, a, why)) return false;
      // Tens go in the high nibble and units in the low one, so `break:37` gives 0x37, which is 55
      // as a plain number.
      a = (a / 10) << 4 | a % 10;
      break;
    case Args::kNibbles:
    case Args::kTremor:
    case Args::kRetrigger: {
      if (!SplitPair(text, first, second, why)) return false;
      // Tremor counts are written 1..16 but stored less one, so that 16 fits a nibble:
      // `tremor:3,2` gives 0x21.
      const long low = row.args == Args::kTremor ? 1 : 0;
      const long high = row.args == Args::kTremor ? 16 : 15;
      if (!InRange(first, low, high, a, why) || !InRange(second, low, high, b, why)) return false;
      if (row.args == Args::kTremor) a = (a - 1) << 4 | (b - 1);
      if (row.args == Args::kNibbles) a = a << 4 | b;
      // The retrigger pair is stored in the opposite order to the way it is written:
      // `multi-retrigger:4,9` gives 0x94, with the interval in the low nibble.
      if (row.args == Args::kRetrigger) a = b << 4 | a;
      break;
    }
    case Args::kSlide:
    case Args::kPanSlide:
      if (!ParseSigned(text, up, a, why)) return false;
      // Effect slides raise with the high nibble; the pan slide moves left with it.
      if (up == (row.args == Args::kSlide)) a <<= 4;
      break;
    case Args::kOnOff:
      if (text != "on" && text != "off") {
        why = Quoted(text) + " is not on or off";
        return false;
      }
      a = text == "on";
      break;
    case Args::kWaveform:
      // -1 marks a name not found, since 0 is a valid waveform.
      a = -1;
      for (long w = 0; w < 4; ++w) {
        if (text == kWaveforms[w]) a = w;
      }
      if (a < 0) {
        why = Quoted(text) + " is not sine, ramp-up, square or ramp-down";
        return false;
      }
      break;
  }
  out = static_cast<std::uint8_t>(a);
  return true;
}

}  // namespace

bool EncodeEffect(const std::string& token, EncodedEffect& out, std::string& why) {
  const std::size_t colon = token.find(':');
  const std::string name = token.substr(0, colon);
  // The text is empty both for `speed` and for `speed:`. The test on `colon` below tells them
  // apart, so the first gets the hint about its arguments and the second an error about the value.
  const std::string text = colon == std::string::npos ? "" : token.substr(colon + 1);
  for (const EffectRow& row : kEffects) {
    if (name != row.name) continue;
    if (colon == std::string::npos) {
      why = Quoted(name) + " needs its arguments: " + name + ":" + row.arguments;
      return false;
    }
    std::uint8_t parameter = 0;
    if (!EncodeArguments(row, text, parameter, why)) {
      why = name + ": " + why;
      return false;
    }
    // The fine volume slide is two commands: up and down.
    std::uint8_t number = row.number;
    // kSlide has put an upward amount in the high nibble and a downward one in the low nibble, so
    // a non-zero low nibble means down. A bare 0 keeps the up command.
    if (number == effect::kFineVolumeUp && (parameter & 0x0F) != 0)
      number = effect::kFineVolumeDown;
    if (number == effect::kFineVolumeUp || number == effect::kFineVolumeDown) {
      // Each of the two commands takes a plain amount, so whichever nibble holds it moves to the
      // low one: `fine-vslide:+3` goes from 0x30 to 0x03, and `fine-vslide:-3` is 0x03 already.
      parameter = static_cast<std::uint8_t>(parameter >> 4 | (parameter & 0x0F));
    }
    out = {number, parameter};
    return true;
  }
  why = "unknown effect " + Quoted(name);
  return false;
}

bool EncodeVolumeColumn(const std::string& token, std::uint8_t& out, std::string& why) {
  long n = 0;
  // The digit after the `v` keeps `vibrato` and `vibrato-speed` out of this branch and leaves them
  // to the table below.
  if (token.size() > 1 && token[0] == 'v' && token[1] >= '0' && token[1] <= '9') {
    if (!InRange(token.substr(1), 0, 64, n, why)) return false;
    // Volumes 0..64 take the bytes 0x10..0x50: `v40` gives 0x10 + 40 = 0x38.
    out = static_cast<std::uint8_t>(0x10 + n);
    return true;
  }
  const std::size_t colon = token.find(':');
  const std::string name = token.substr(0, colon);
  const std::string text = colon == std::string::npos ? "" : token.substr(colon + 1);
  // A zero in `up` does double duty: it marks an argument without a sign, and it selects the hint
  // and the parser used below.
  struct Row {
    const char* name;
    std::uint8_t down;  // command for -n (or the only one)
    std::uint8_t up;    // command for +n; 0 when the argument has no sign
  };
  static const Row kRows[] = {
      {"slide", volume_column::kSlideDown, volume_column::kSlideUp},
      {"fine", volume_column::kFineDown, volume_column::kFineUp},
      {"vibrato-speed", volume_column::kVibratoSpeed, 0},
      {"vibrato", volume_column::kVibrato, 0},
      {"pan", volume_column::kSetPan, 0},
      {"pan-slide", volume_column::kPanSlideLeft, volume_column::kPanSlideRight},
      {"tone-porta", volume_column::kTonePortamento, 0},
  };
  for (const Row& row : kRows) {
    if (name != row.name) continue;
    if (colon == std::string::npos) {
      why = Quoted(name) + " needs its argument: " + name + (row.up ? ":+N|-N" : ":0..15");
      return false;
    }
    bool up = false;
    if (row.up != 0 ? !ParseSigned(text, up, n, why) : !InRange(text, 0, 15, n, why)) {
      why = "volume column " + name + ": " + why;
      return false;
    }
    // `n` is 0..15 and fills the low nibble, so the command constants must leave that nibble
    // clear. For a row without a sign `up` stays false, which selects `down`, its single command.
    out = static_cast<std::uint8_t>((up ? row.up : row.down) | n);
    return true;
  }
  why = "unknown volume-column command " + Quoted(token);
  return false;
}

}  // namespace brackleton::song_compiler
