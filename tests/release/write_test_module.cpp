// Writes a short module that exercises much of the replayer (8- and 16-bit samples, both
// loop kinds, envelopes, auto-vibrato, effects and the volume column), for comparing renders
// across builds while the game has no song of its own.
//   write_test_module OUT.mxm
#include <cmath>
#include <cstdio>
#include <vector>

#include "modplayer/module_player.h"
#include "tests/modplayer/module_builder.h"

namespace {

using namespace brackleton;
using namespace brackleton::test;

std::vector<int> Sine(int length, int amplitude) {
  std::vector<int> values(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) {
    values[static_cast<std::size_t>(i)] =
        static_cast<int>(std::lround(amplitude * std::sin(2 * 3.14159265358979 * i / length)));
  }
  return values;
}

std::vector<std::uint8_t> Song() {
  ModuleBuilder b;
  b.speed(3).tempo(140).channels(4).orders({0, 1, 0}).flags(kLinearPeriods | kDeltaCoded);

  InstrumentSpec lead =
      Instrument({SampleSpec{.data = Sine(64, 24000), .flags = kSample16Bit | kForwardLoop}});
  lead.volumeEnvelope =
      EnvelopeSpec{.lastPoint = 2, .sustainPoint = 1, .points = {{0, 64}, {6, 40}, {30, 0}}};
  lead.fadeout = 2048;
  lead.autoVibratoWaveform = 0;
  lead.autoVibratoSweep = 8;
  lead.autoVibratoDepth = 6;
  lead.autoVibratoRate = 20;
  InstrumentSpec bass = Instrument(
      {SampleSpec{.data = Sine(32, 100), .loopStart = 8, .flags = kPingPongLoop, .pan = 90}});
  bass.panningEnvelope =
      EnvelopeSpec{.lastPoint = 1, .loopStart = 0, .loopEnd = 1, .points = {{0, 0}, {12, 64}}};
  InstrumentSpec click = Instrument({SampleSpec{.data = {0, 90, -90, 60, -60, 30, -30, 0}}});
  b.addInstrument(lead);
  b.addInstrument(bass);
  b.addInstrument(click);

  b.addPattern(
      8, {{Entry{.channel = 0, .note = 61, .instrument = 1},
           Entry{.channel = 1, .note = 37, .instrument = 2},
           Entry{.channel = 2, .note = 49, .instrument = 3}},
          {Entry{.channel = 0, .effect = 0x04, .parameter = 0x46}},
          {Entry{.channel = 1, .note = 44, .instrument = 2, .volume = 0x30},
           Entry{.channel = 2, .note = 49, .instrument = 3}},
          {Entry{.channel = 0, .note = 97}},
          {Entry{.channel = 0, .note = 65, .instrument = 1, .effect = 0x0A, .parameter = 0x02},
           Entry{.channel = 3, .note = 73, .instrument = 1, .volume = 0x20}},
          {Entry{.channel = 2, .note = 52, .instrument = 3, .effect = 0x09, .parameter = 0x01}},
          {Entry{.channel = 1, .note = 40, .instrument = 2, .effect = 0x03, .parameter = 0x10}},
          {Entry{.channel = 3, .note = 97}}});
  b.addPattern(
      4, {{Entry{.channel = 0, .note = 68, .instrument = 1, .effect = 0x00, .parameter = 0x37},
           Entry{.channel = 1, .note = 32, .instrument = 2}},
          {},
          {Entry{.channel = 2, .note = 56, .instrument = 3, .volume = 0x18}},
          {Entry{.channel = 0, .note = 97}}});
  return b.build();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_test_module OUT.mxm\n");
    return 2;
  }
  const std::vector<std::uint8_t> image = Song();
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr || std::fwrite(image.data(), 1, image.size(), out) != image.size() ||
      std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
