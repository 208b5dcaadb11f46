// Writes a short module that exercises much of the replayer (8- and 16-bit samples, both
// loop kinds, envelopes, fade-out, auto-vibrato, effects and the volume column), for comparing
// renders across builds beside the game's own songs.
//   write_test_module OUT.mxm
#include <cmath>
#include <cstdio>
#include <vector>

#include "modfile/module_writer.h"
#include "modplayer/effect_numbers.h"
#include "modplayer/module_player.h"

namespace {

using namespace brackleton;
using namespace brackleton::modfile;

// One full cycle, without repeating the starting value at the end, so a loop over the whole list
// joins smoothly. With length 64 and amplitude 24000, index 16 gives 24000 and index 48 gives
// -24000. The amplitude has to fit the sample width the caller chooses.
std::vector<int> Sine(int length, int amplitude) {
  std::vector<int> values(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) {
    values[static_cast<std::size_t>(i)] =
        static_cast<int>(std::lround(amplitude * std::sin(2 * 3.14159265358979 * i / length)));
  }
  return values;
}

// The orders play pattern 0, then 1, then 0 again, 20 rows in all, so the first pattern also
// starts from the state the second one leaves behind.
Song TestSong() {
  Song song;
  song.channelCount = 4;
  song.speed = 3;
  song.tempo = 140;
  song.orders = {0, 1, 0};

  // Needs kSample16Bit, since 24000 does not fit in 8 bits.
  Instrument lead{
      .samples = {Sample{.data = Sine(64, 24000), .flags = kSample16Bit | kForwardLoop}}};
  // The sustain point holds the envelope until a key-off, which also starts the fade-out. The
  // kKeyOffNote entries on channel 0 are therefore needed for either to be heard.
  lead.volumeEnvelope = Envelope{.points = {{6, 64}, {24, 40}, {1, 0}}, .sustainPoint = 1};
  lead.fadeout = 2048;
  lead.autoVibratoSweep = 8;
  lead.autoVibratoDepth = 6;
  lead.autoVibratoRate = 20;
  // An 8-bit sample, so its amplitude of 100 stays below 127. The loop starts at 8, which leaves
  // the first eight values outside it.
  Instrument bass{.samples = {Sample{
                      .data = Sine(32, 100), .loopStart = 8, .flags = kPingPongLoop, .pan = 90}}};
  bass.panningEnvelope = Envelope{.points = {{12, 0}, {1, 64}}, .loopStart = 0, .loopEnd = 1};
  // No flags: 8-bit and unlooped, so it sounds once and ends by itself.
  Instrument click{.samples = {Sample{.data = {0, 90, -90, 60, -60, 30, -30, 0}}}};
  // Pattern entries number these from 1, so changing the order changes which sound each note
  // plays.
  song.instruments = {lead, bass, click};

  // rowCount must agree with the number of row lists. A row lists only the channels that have
  // something to do, and an empty row leaves all of them running.
  song.patterns.push_back(
      Pattern{.rowCount = 8,
              .rows = {{Entry{.channel = 0, .note = 61, .instrument = 1},
                        Entry{.channel = 1, .note = 37, .instrument = 2},
                        Entry{.channel = 2, .note = 49, .instrument = 3}},
                       {Entry{.channel = 0, .effect = effect::kVibrato, .parameter = 0x46}},
                       {Entry{.channel = 1, .note = 44, .instrument = 2, .volume = 0x30},
                        Entry{.channel = 2, .note = 49, .instrument = 3}},
                       {Entry{.channel = 0, .note = kKeyOffNote}},
                       {Entry{.channel = 0,
                              .note = 65,
                              .instrument = 1,
                              .effect = effect::kVolumeSlide,
                              .parameter = 0x02},
                        Entry{.channel = 3, .note = 73, .instrument = 1, .volume = 0x20}},
                       {Entry{.channel = 2,
                              .note = 52,
                              .instrument = 3,
                              .effect = effect::kSampleOffset,
                              .parameter = 0x01}},
                       {Entry{.channel = 1,
                              .note = 40,
                              .instrument = 2,
                              .effect = effect::kTonePortamento,
                              .parameter = 0x10}},
                       {Entry{.channel = 3, .note = kKeyOffNote}}}});
  song.patterns.push_back(
      Pattern{.rowCount = 4,
              .rows = {{Entry{.channel = 0,
                              .note = 68,
                              .instrument = 1,
                              .effect = effect::kArpeggio,
                              .parameter = 0x37},
                        Entry{.channel = 1, .note = 32, .instrument = 2}},
                       {},
                       {Entry{.channel = 2, .note = 56, .instrument = 3, .volume = 0x18}},
                       {Entry{.channel = 0, .note = kKeyOffNote}}}});
  return song;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_test_module OUT.mxm\n");
    return 2;
  }
  // The whole image is built before the file is opened, because opening with "wb" empties an
  // existing one.
  const std::vector<std::uint8_t> image = Write(TestSong());
  std::FILE* out = std::fopen(argv[1], "wb");
  // fclose is part of the check because buffered bytes may reach the disk only then, so a full
  // disk can show up that late.
  if (out == nullptr || std::fwrite(image.data(), 1, image.size(), out) != image.size() ||
      std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
