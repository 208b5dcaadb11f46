// mxm info FILE: the header, order list, patterns, instruments with their envelopes, and
// samples of a module, then its names, in a readable form.
#include <cstdio>
#include <string>

#include "libmxm/internal/one_pass.h"
#include "modplayer/module_format.h"
#include "modplayer/names_block.h"
#include "modplayer/pitch.h"
#include "mxm/commands.h"
#include "mxm/module_file.h"

namespace brackleton::mxm {
namespace {

// The module that Info loads. C4Rate, PassLength and PrintInstrument read it directly, so the load
// must come before them.
ModulePlayer gPlayer;
ModulePlayer gPassFinder;

// Notes count from 1, twelve to an octave, so C-4 is 4 * 12 + 1.
constexpr unsigned kNoteC4 = 49;
constexpr std::uint64_t kRate = 44100;

// What the replayer's step for C-4 makes of one second: the step is what plays, so this is the
// rate heard, rounding included, not the one a tracker would show.
unsigned C4Rate(std::int16_t relativePitch) {
  // The period is clamped to the song's range before the step is taken, so a sample tuned beyond
  // that range shows the rate at the limit.
  const std::uint32_t step =
      PeriodToStep(gPlayer, ClampPeriod(gPlayer, NotePeriod(gPlayer, kNoteC4, relativePitch)));
  // Adding 512 rounds to the nearest hertz, and kRate makes the product 64 bits wide. A step of
  // 194 gives 8,555,400 / 1024, printed as 8355; a step of 195 gives 8398, so neighbouring steps
  // lie about 43 Hz apart here.
  return static_cast<unsigned>((step * kRate + 512) / 1024);  // step: 1/1024 sample a frame
}

// m:ss of one pass, or "more than an hour".
std::string PassLength() {
  bool capped = false;
  // Half a second of frames is added to round to the nearest second: 5,534,550 frames are 125.5 s,
  // which becomes 126 and prints as 2:06.
  const std::uint64_t seconds =
      (libmxm::OnePassFrames(gPlayer, gPassFinder, capped) + kRate / 2) / kRate;
  if (capped) return "more than 60:00 (the song does not come back to an order it played)";
  char text[32];
  std::snprintf(text, sizeof text, "%u:%02u", static_cast<unsigned>(seconds / 60),
                static_cast<unsigned>(seconds % 60));
  return text;
}

// Indexed by the low two bits of the waveform byte, so the order must follow the format's values
// and four entries cover every index.
const char* const kWaveformNames[] = {"sine", "ramp up", "square", "ramp down"};

std::string Flags(std::uint16_t flags) {
  std::string text = flags & kLinearPeriods ? "linear periods" : "inverse periods";
  if (flags & kKeepChannelPan) text += ", notes keep the channel pan";
  if (flags & kDeltaCoded) text += ", delta-coded sample data";
  if (flags & kHasNames) text += ", names";
  return text;
}

// Reads the envelope in place from the instrument's record. The byte at kLastPoint is an index,
// not a count, so the number of points is one more. Each point holds two 16-bit fields: the ticks
// at byte 0 and the value at byte 2.
void PrintEnvelope(const char* name, const std::uint8_t* env) {
  const unsigned last = env[envelope::kLastPoint];
  const auto point = [env](unsigned i, unsigned field) {
    return ReadU16(env + envelope::kPoints + i * envelope::kPointSize + field);
  };
  if (last == 0) {
    std::printf("    %s envelope: constant %u\n", name, point(0, 2));
    return;
  }
  std::printf("    %s envelope: %u points (ticks to next, value):", name, last + 1);
  for (unsigned i = 0; i <= last; ++i) std::printf(" (%u, %u)", point(i, 0), point(i, 2));
  std::printf("\n");
  const unsigned sustain = env[envelope::kSustainPoint];
  const unsigned loopStart = env[envelope::kLoopStart];
  const unsigned loopEnd = env[envelope::kLoopEnd];
  // The temporary string lives until the printf call ends, so its c_str stays valid for the call.
  std::printf("      sustain %s, loop ",
              sustain == envelope::kNone ? "none" : std::to_string(sustain).c_str());
  // The loop's end alone decides whether there is a loop; the start is printed only with one.
  if (loopEnd == envelope::kNone) {
    std::printf("none\n");
  } else {
    std::printf("points %u..%u\n", loopStart, loopEnd);
  }
}

// The ping-pong bit is tested first, so a sample with both loop bits set is shown as ping-pong. A
// one-shot sample starts at 0, which makes its end its length.
std::string LoopText(std::uint8_t flags, std::uint32_t loopStart, std::uint32_t end) {
  if (flags & kPingPongLoop)
    return "ping-pong loop " + std::to_string(loopStart) + ".." + std::to_string(end);
  if (flags & kForwardLoop)
    return "forward loop " + std::to_string(loopStart) + ".." + std::to_string(end);
  return "one-shot, length " + std::to_string(end);
}

// Note ranges that play each sample: "1-48 -> 0, 49-96 -> 1".
std::string NoteMap(const std::uint8_t* map) {
  std::string text;
  unsigned first = 1;
  // Runs to 97, one past the last note, to write out the final range; the test for 96 comes first,
  // so the map is not read beyond its last note. With sample 0 up to note 48 and sample 1 after
  // it, note 49 writes "1-48 -> 0" and 97 writes "49-96 -> 1". A range of one note prints just
  // that note.
  for (unsigned note = 2; note <= 97; ++note) {
    if (note <= 96 && map[note - 1] == map[first - 1]) continue;
    if (!text.empty()) text += ", ";
    text += std::to_string(first);
    // Appended piece by piece: GCC 12 at -O3 takes "-" + std::to_string(...) for an
    // overlapping copy (-Wrestrict) and stops the build.
    if (note - 1 != first) {
      text += '-';
      text += std::to_string(note - 1);
    }
    text += " -> ";
    text += std::to_string(map[first - 1]);
    first = note;
  }
  return text;
}

void PrintInstrument(const ModuleHeader& h, unsigned n, const std::uint8_t* record, bool present) {
  // Must come before any read of the record, which an absent instrument does not have.
  if (!present) {
    std::printf("  %3u: absent\n", n);
    return;
  }
  const std::uint32_t samples = ReadU32(record + instrument::kSampleCount);
  std::printf("  %3u: %u sample%s, fadeout %u\n", n, samples, samples == 1 ? "" : "s",
              ReadU16(record + instrument::kFadeout));
  const unsigned depth = record[instrument::kAutoVibratoDepth];
  if (depth != 0) {
    std::printf("    auto-vibrato: %s, sweep %u, depth %u, rate %u\n",
                kWaveformNames[record[instrument::kAutoVibratoWaveform] & 3],
                record[instrument::kAutoVibratoSweep], depth, record[instrument::kAutoVibratoRate]);
  }
  PrintEnvelope("volume", record + instrument::kVolumeEnvelope);
  PrintEnvelope("panning", record + instrument::kPanningEnvelope);
  if (samples > 0)
    std::printf("    notes: %s\n", NoteMap(record + instrument::kNoteToSample).c_str());
  for (std::uint32_t s = 0; s < samples; ++s) {
    const std::uint8_t* sh =
        record + instrument::kSampleHeaders + s * instrument::kSampleHeaderSize;
    const std::uint8_t flags = sh[sample::kFlags];
    const std::int16_t pitch = ReadS16(sh + sample::kRelativePitch);
    const std::uint16_t item = ReadU16(sh + sample::kDataIndex);
    // Division truncates toward zero, so both parts of the pitch carry the same sign: -300 prints
    // as -1 semitones and -44/256. The data item's position is a pointer difference, which needs
    // the sample pointers to lie in gPlayer's own image.
    std::printf(
        "    sample %u: %s, %s, volume %u, pan %u, relative pitch %+d (%+d semitones %+d/256), "
        "C-4 at %u Hz, data item %u at %td\n",
        s, flags & kSample16Bit ? "16-bit" : "8-bit",
        LoopText(flags, ReadU32(sh + sample::kLoopStart), ReadU32(sh + sample::kEnd)).c_str(),
        sh[sample::kDefaultVolume], sh[sample::kDefaultPan], pitch, pitch / 256, pitch % 256,
        C4Rate(pitch), item, h.sampleData[item] - gPlayer.image);
  }
}

// The title and the names of the instruments and samples that have one, from the names block
// the loader checked: its names are UTF-8 without control characters, safe to print as they are.
void PrintNames(const std::uint8_t* image) {
  // The flag decides whether there is a block at all, so it is tested before the block's offset is
  // worked out.
  if ((ReadU16(image + header::kFlags) & kHasNames) == 0) {
    std::printf("Names: none\n");
    return;
  }
  const std::uint8_t* at = image + NamesBlockOffset(image) + names::kMagicSize;
  // Reads one name: a length byte, then that many bytes with no terminator, hence the bounded
  // %.*s. It moves `at` on even when the name is empty, so the calls must follow the block's
  // order: the title, then each instrument followed by its samples.
  const auto print = [&at](const std::string& label) {
    const int bytes = *at++;
    if (bytes != 0)
      std::printf("%s: %.*s\n", label.c_str(), bytes, reinterpret_cast<const char*>(at));
    at += bytes;
  };
  std::printf("Names:\n");
  print("  title");
  const std::uint32_t instruments = ReadU32(image + header::kInstrumentCount);
  for (std::uint32_t n = 1; n <= instruments; ++n) {
    print("  instrument " + std::to_string(n));
    const std::uint32_t offset = ReadU32(image + header::kInstrumentOffsets + 4 * (n - 1));
    // An absent instrument still has a name entry but no samples; reading a count at offset 0
    // would take the module's header for a record.
    const std::uint32_t samples =
        offset == 0 ? 0 : ReadU32(image + offset + instrument::kSampleCount);
    for (std::uint32_t s = 0; s < samples; ++s) print("    sample " + std::to_string(s));
  }
}

void Info(const std::string& path) {
  // Fills gPlayer for the helpers below. The image pointer leads into this object, so it must stay
  // alive until the names are printed.
  const ModuleFile module = LoadModuleFile(path, gPlayer);
  const ModuleHeader& h = gPlayer.header;
  const std::uint8_t* image = module.image.data();
  if (module.imported) {
    std::printf("%s: XM module, imported in memory as %zu bytes of MXM\n", path.c_str(),
                module.image.size());
  } else {
    std::printf("%s: MXM module, %zu bytes\n", path.c_str(), module.image.size());
  }
  std::printf("Song length %u, restart position %u, %u channels, %u patterns, %u instruments\n",
              h.songLength, h.restartPosition, h.channelCount, h.patternCount, h.instrumentCount);
  std::printf("Speed %u, tempo %u, flags 0x%04X (%s)\n", h.initialSpeed, h.initialTempo, h.flags,
              Flags(h.flags).c_str());
  std::printf("rules: %s\n", RulesOf(h.flags) == kRulesXm ? "XM" : "MXM");
  std::printf("Length %s (one pass through the order list)\n", PassLength().c_str());
  std::printf("Periods %d .. %d\n", h.lowestPeriod, h.highestPeriod);
  std::printf("Sample data at %u: %u bytes of 8-bit data, %u 16-bit values\n", h.sampleDataOffset,
              h.sampleData8Size, h.sampleData16Count);
  std::printf("Channel pans:");
  for (std::uint32_t c = 0; c < h.channelCount; ++c) std::printf(" %u", h.channelPans[c]);
  std::printf("\nOrder list:");
  for (std::uint32_t i = 0; i < h.songLength; ++i) std::printf(" %u", h.orderList[i]);
  std::printf("\nPatterns:\n");
  // The table has 256 slots of 4 bytes and 0 marks an empty one, so the numbers printed can have
  // gaps.
  for (unsigned p = 0; p < 256; ++p) {
    const std::size_t offset = ReadU32(image + header::kPatternOffsets + 4 * p);
    if (offset == 0) continue;
    // Checked before the row count is read, since the offset comes from the file; a pattern that
    // fails is reported and the listing goes on.
    if (offset + pattern::kRows > module.image.size()) {
      std::printf("  %3u: at %zu, outside the file\n", p, offset);
      continue;
    }
    std::printf("  %3u: %u rows at %zu\n", p, ReadU32(image + offset + pattern::kRowCount), offset);
  }
  std::printf("Instruments:\n");
  for (unsigned n = 1; n <= h.instrumentCount; ++n) {
    // Instruments count from 1 but their offsets from 0: instrument 3 has its offset at byte 8 of
    // the table.
    const bool present = ReadU32(image + header::kInstrumentOffsets + 4 * (n - 1)) != 0;
    PrintInstrument(h, n, h.instruments[n - 1], present);
  }
  PrintNames(image);
}

}  // namespace

void AddInfoCommand(CLI::App& app) {
  CLI::App* info = app.add_subcommand(
      "info", "Print a module's header, orders, patterns, instruments and samples");
  // Static because the callback captures nothing and runs after this function has returned.
  static std::string path;
  info->add_option("FILE", path, "The module (MXM, or XM converted as import does)")->required();
  info->callback([] { Info(path); });
}

}  // namespace brackleton::mxm
