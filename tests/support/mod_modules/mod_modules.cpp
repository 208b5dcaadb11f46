#include "tests/support/mod_modules/mod_modules.h"

#include "tests/support/mod_modules/mod_builder.h"

namespace brackleton::testing {
namespace {

// Effect numbers as ProTracker writes them.
constexpr int kArpeggio = 0x0, kPortaUp = 0x1, kPortaDown = 0x2, kTonePorta = 0x3, kVibrato = 0x4,
              kToneVolume = 0x5, kVibratoVolume = 0x6, kTremolo = 0x7, kSetPan = 0x8, kOffset = 0x9,
              kVolumeSlide = 0xA, kJump = 0xB, kVolume = 0xC, kBreak = 0xD, kExtended = 0xE,
              kSpeed = 0xF;

constexpr int C2 = 428, E2 = 339, G2 = 285, C3 = 214, C1 = 856;

GeneratedFile File(const std::string& family, const ModBuilder& b) {
  return {"mod_" + family, "mod", b.bytes()};
}

ModCell Note(int period, int sample, int effect = 0, int parameter = 0) {
  return {period, sample, effect, parameter};
}
ModCell Effect(int effect, int parameter) {
  return {0, 0, effect, parameter};
}

// Fine tunes on notes, slides that run into ProTracker's limits, tone portamento with and
// without glissando, and after its target was reached.
GeneratedFile Finetune() {
  ModBuilder b("M.K.", 4);
  b.title("finetune and limits");
  const int tunes[] = {-8, -1, 1, 7};
  int samples[4];
  for (int i = 0; i < 4; ++i) {
    ModSample s = LoopedSaw(32, 8);
    s.name = "tune " + std::to_string(tunes[i]);
    s.finetune = tunes[i];
    samples[i] = b.sample(s);
  }
  for (int i = 0; i < 4; ++i) b.cell(0, i * 4, 0, Note(C2, samples[i]));
  b.cell(0, 16, 0, Note(Period(2, 9), samples[0], kPortaUp, 0x30));  // past 113
  for (int r = 17; r < 24; ++r) b.cell(0, r, 0, Effect(kPortaUp, 0x30));
  b.cell(0, 24, 0, Note(Period(0, 2), samples[3], kPortaDown, 0x40));  // past 856
  for (int r = 25; r < 32; ++r) b.cell(0, r, 0, Effect(kPortaDown, 0x40));
  b.cell(0, 32, 0, Note(C2, samples[1]));
  b.cell(0, 33, 0, Note(C3, 0, kTonePorta, 0x08));
  for (int r = 34; r < 40; ++r) b.cell(0, r, 0, Effect(kTonePorta, 0));
  b.cell(0, 40, 0, Effect(kExtended, 0x31));  // glissando on
  b.cell(0, 41, 0, Note(C1, 0, kTonePorta, 0x10));
  for (int r = 42; r < 48; ++r) b.cell(0, r, 0, Effect(kTonePorta, 0));
  b.cell(0, 48, 0, Note(Period(1, 11), samples[2], kPortaUp, 0));  // 100: no memory
  // C#2 is reached and so forgotten: after the next note, 300 slides nowhere.
  b.cell(0, 8, 1, Note(C2, samples[1]));
  b.cell(0, 9, 1, Note(Period(1, 1), 0, kTonePorta, 0x40));
  b.cell(0, 10, 1, Effect(kTonePorta, 0));
  b.cell(0, 11, 1, Note(E2, samples[1]));
  for (int r = 12; r < 15; ++r) b.cell(0, r, 1, Effect(kTonePorta, 0));
  b.cell(0, 52, 0, Effect(kBreak, 0));
  return File("finetune", b);
}

// E1/E2 fine slides, E5 fine tune, E9 retrigger, EA/EB fine volume, EC cut, ED delay, and E0
// and EF, which play nothing.
GeneratedFile ExtendedCommands() {
  ModBuilder b("M.K.", 4);
  b.title("extended commands");
  const int saw = b.sample(LoopedSaw(32, 8));
  ModSample drum = Sweep(3000);
  drum.name = "sweep";
  const int sweep = b.sample(drum);
  int r = 0;
  b.cell(0, r++, 0, Note(C2, saw));
  for (int i = 0; i < 3; ++i) b.cell(0, r++, 0, Effect(kExtended, 0x14));
  b.cell(0, r++, 0, Effect(kExtended, 0x10));  // E10: nothing
  for (int i = 0; i < 3; ++i) b.cell(0, r++, 0, Effect(kExtended, 0x26));
  b.cell(0, r++, 0, Note(C2, saw, kExtended, 0x57));
  b.cell(0, r++, 0, Note(C2, saw, kExtended, 0x58));
  b.cell(0, r++, 0, Note(G2, sweep, kExtended, 0x92));
  b.cell(0, r++, 0, Effect(kExtended, 0x93));
  b.cell(0, r++, 0, Effect(kExtended, 0x90));
  b.cell(0, r++, 0, Note(C2, saw, kVolume, 0x20));
  for (int i = 0; i < 3; ++i) b.cell(0, r++, 0, Effect(kExtended, 0xA5));
  b.cell(0, r++, 0, Effect(kExtended, 0xA0));
  for (int i = 0; i < 3; ++i) b.cell(0, r++, 0, Effect(kExtended, 0xB7));
  b.cell(0, r++, 0, Note(E2, saw, kExtended, 0xC3));
  b.cell(0, r++, 0, Note(E2, saw, kExtended, 0xC0));
  b.cell(0, r++, 0, Note(G2, sweep, kExtended, 0xD2));
  b.cell(0, r++, 0, Note(C2, sweep, kExtended, 0xD9));  // past the row's ticks
  b.cell(0, r++, 0, Effect(kExtended, 0xD3));           // no note to delay
  b.cell(0, r++, 0, Note(C2, saw, kExtended, 0x01));
  b.cell(0, r++, 0, Effect(kExtended, 0xF5));
  b.cell(0, r++, 0, Effect(kBreak, 0));
  return File("extended", b);
}

// 9xx inside a one-shot sample, past its end, past a looped sample's end, and 900's memory.
GeneratedFile SampleOffset() {
  ModBuilder b("M.K.", 4);
  b.title("sample offsets");
  ModSample oneShot = Sweep(4000);
  oneShot.name = "one shot";
  const int shot = b.sample(oneShot);
  ModSample looped = Sweep(2048);
  looped.loopStart = 1024;
  looped.loopLength = 1024;
  looped.name = "looped";
  const int loop = b.sample(looped);
  b.cell(0, 0, 0, Note(C2, shot, kOffset, 0x08));
  b.cell(0, 4, 0, Note(C2, shot, kOffset, 0x00));  // memory: 0x08 again
  b.cell(0, 8, 0, Note(C2, shot, kOffset, 0x20));  // past the end
  b.cell(0, 12, 0, Note(C2, loop, kOffset, 0x06));
  b.cell(0, 16, 0, Note(C2, loop, kOffset, 0x10));  // past a looped end
  b.cell(0, 20, 0, Note(E2, shot, kOffset, 0x0C));
  b.cell(0, 22, 0, Effect(kOffset, 0x04));  // without a note
  b.cell(0, 24, 0, Note(C2, shot));
  b.cell(0, 28, 0, Effect(kBreak, 0));
  return File("offset", b);
}

// Vibrato and tremolo in each waveform, at several depths and speeds, with and without the
// waveform's retrigger on a new note.
GeneratedFile Waveforms() {
  ModBuilder b("M.K.", 4);
  b.title("waveforms");
  const int saw = b.sample(LoopedSaw(32, 8));
  int r = 0;
  // Waveform 3, ProTracker's second square, libopenmpt plays as a random wave.
  for (int wave = 0; wave < 3; ++wave) {
    b.cell(0, r++, 0, Note(C2, saw, kExtended, 0x40 | wave));
    b.cell(0, r++, 0, Note(C2, saw, kVibrato, 0x48));
    b.cell(0, r++, 0, Effect(kVibrato, 0x8F));
    b.cell(0, r++, 0, Effect(kVibrato, 0x00));
    b.cell(0, r++, 0, Effect(kVibratoVolume, 0x02));
  }
  for (int wave = 0; wave < 3; ++wave) {
    b.cell(0, r++, 0, Note(C2, saw, kExtended, 0x70 | wave));
    b.cell(0, r++, 0, Note(C2, saw, kTremolo, 0x4C));
    b.cell(0, r++, 0, Effect(kTremolo, 0xA8));
    b.cell(0, r++, 0, Effect(kTremolo, 0x00));
  }
  b.cell(0, r++, 0, Note(C2, saw, kExtended, 0x44));  // sine kept across notes
  b.cell(0, r++, 0, Effect(kVibrato, 0x6A));
  b.cell(0, r++, 0, Note(E2, saw, kVibrato, 0x00));
  b.cell(0, r++, 0, Effect(kBreak, 0));
  return File("waveforms", b);
}

// E6x loops (one inside another's row range, a loop on row 0), EEx delays beside notes and
// beside fine slides.
GeneratedFile LoopAndDelay() {
  ModBuilder b("M.K.", 4);
  b.title("loop and delay");
  const int saw = b.sample(LoopedSaw(32, 8));
  b.cell(0, 0, 0, Note(C2, saw, kExtended, 0x60));
  b.cell(0, 1, 0, Note(E2, saw));
  b.cell(0, 2, 0, Note(G2, saw, kExtended, 0x62));
  b.cell(0, 3, 0, Note(C3, saw, kExtended, 0xE2));
  b.cell(0, 4, 0, Note(C2, saw, kExtended, 0x60));
  b.cell(0, 5, 1, Note(G2, saw, kExtended, 0xE1));
  b.cell(0, 6, 0, Note(E2, saw, kExtended, 0x61));
  b.cell(0, 7, 0, Note(C2, saw, kBreak, 0x10));
  b.cell(1, 10, 0, Note(E2, saw, kExtended, 0x60));
  b.cell(1, 11, 0, Note(G2, saw, kExtended, 0x61));
  // Fine slides beside a pattern delay slide again on each of its repeats.
  b.cell(1, 12, 1, Note(C2, saw, kExtended, 0xB8));
  b.cell(1, 12, 2, Note(E2, saw, kExtended, 0x14));
  b.cell(1, 12, 3, Effect(kExtended, 0xE3));
  b.cell(1, 13, 1, Effect(kExtended, 0xA4));
  b.cell(1, 13, 2, Effect(kExtended, 0x24));
  b.cell(1, 13, 3, Effect(kExtended, 0xE2));
  b.cell(1, 14, 0, Effect(kBreak, 0));
  b.orders({0, 1});
  return File("loop_delay", b);
}

// Speed and tempo: F1F is a speed, F20 a tempo, F00 as ProTracker plays it last.
GeneratedFile SpeedTempo() {
  ModBuilder b("M.K.", 4);
  b.title("speed and tempo");
  const int saw = b.sample(LoopedSaw(32, 8));
  const int values[] = {0x03, 0x1F, 0x01, 0x20, 0xFF, 0x7D, 0x06, 0x40};
  int r = 0;
  for (const int v : values) {
    b.cell(0, r++, 0, Note(C2, saw, kSpeed, v));
    b.cell(0, r++, 0, Note(E2, saw));
  }
  b.cell(0, r++, 1, Note(G2, saw, kSpeed, 0x00));
  b.cell(0, r++, 0, Note(C3, saw, kBreak, 0));
  return File("speed", b);
}

// The Amiga's pans, LRRL, on 4 channels, then 8xx and E8x.
GeneratedFile Pans() {
  ModBuilder b("M.K.", 4);
  b.title("pans");
  const int saw = b.sample(LoopedSaw(32, 8));
  for (int c = 0; c < 4; ++c) b.cell(0, c * 2, c, Note(C2 >> (c & 1), saw));
  b.cell(0, 10, 0, Note(C2, saw, kSetPan, 0x80));
  b.cell(0, 12, 1, Note(E2, saw, kExtended, 0x84));
  b.cell(0, 16, 0, Effect(kBreak, 0));
  return File("pans", b);
}

// Cxx above 64, Axy slides (both halves set: up wins), A00 without memory, Bxx and Dxx on one
// row, Dxx with a row past 63.
GeneratedFile VolumeAndJumps() {
  ModBuilder b("M.K.", 4);
  b.title("volume and jumps");
  const int saw = b.sample(LoopedSaw(32, 8));
  b.cell(0, 0, 0, Note(C2, saw, kVolume, 0x50));
  b.cell(0, 1, 0, Effect(kVolumeSlide, 0x0F));
  b.cell(0, 2, 0, Effect(kVolumeSlide, 0x00));
  b.cell(0, 3, 0, Effect(kVolumeSlide, 0x43));
  b.cell(0, 4, 0, Note(E2, saw, kToneVolume, 0x04));
  b.cell(0, 5, 0, Effect(kToneVolume, 0x00));
  b.cell(0, 6, 0, Note(C2, saw, kJump, 0x01));
  b.cell(0, 6, 1, Effect(kBreak, 0x12));
  b.cell(1, 12, 0, Note(G2, saw, kBreak, 0x70));
  b.cell(2, 0, 0, Note(C3, saw, kVolume, 0x10));
  b.cell(2, 2, 0, Effect(kBreak, 0));
  b.orders({0, 1, 2});
  return File("volume_jumps", b);
}

// Arpeggio on rows of several speeds: ProTracker counts its three steps from each row's first
// tick.
GeneratedFile Arpeggio() {
  ModBuilder b("M.K.", 4);
  b.title("arpeggio");
  const int saw = b.sample(LoopedSaw(32, 8));
  b.cell(0, 0, 0, Note(C2, saw, kArpeggio, 0x37));
  b.cell(0, 1, 0, Effect(kArpeggio, 0x47));
  b.cell(0, 2, 0, Effect(kSpeed, 0x05));
  b.cell(0, 3, 0, Effect(kArpeggio, 0x0C));
  b.cell(0, 4, 0, Note(G2, saw, kArpeggio, 0xF1));
  b.cell(0, 5, 0, Effect(kSpeed, 0x04));
  b.cell(0, 6, 0, Effect(kArpeggio, 0x35));
  b.cell(0, 8, 0, Effect(kBreak, 0));
  return File("arpeggio", b);
}

// A one-shot sample written with ProTracker's one-word loop, and sample numbers without a
// note: the volume reset, and another sample taking over.
GeneratedFile LoopsAndLoneSamples() {
  ModBuilder b("M.K.", 4);
  b.title("loops and lone samples");
  ModSample shot = Sweep(2000);
  shot.loopStart = 0;
  shot.loopLength = 2;  // one word: no loop
  const int oneShot = b.sample(shot);
  ModSample quiet = LoopedSaw(64, 4);
  quiet.volume = 20;
  const int soft = b.sample(quiet);
  const int loud = b.sample(LoopedSaw(16, 16));
  b.cell(0, 0, 0, Note(C2, oneShot));
  b.cell(0, 8, 0, Note(C2, loud, kVolume, 0x10));
  b.cell(0, 10, 0, {0, loud, 0, 0});  // volume back to 64
  b.cell(0, 12, 0, {0, soft, 0, 0});  // another sample, no note
  b.cell(0, 16, 0, Effect(kBreak, 0));
  return File("lone_samples", b);
}

// The untagged 15-sample layout: its loop start counts bytes.
GeneratedFile Soundtracker() {
  ModBuilder b("", 4);
  b.title("soundtracker");
  ModSample looped = Sweep(1024);
  looped.loopStart = 512;
  looped.loopLength = 512;
  looped.name = "st-01:loop";
  const int loop = b.sample(looped);
  const int saw = b.sample(LoopedSaw(32, 8));
  b.cell(0, 0, 0, Note(C2, loop));
  b.cell(0, 4, 1, Note(E2, saw, kVolume, 0x30));
  b.cell(0, 8, 2, Note(G2, saw, kPortaDown, 0x04));
  b.cell(0, 12, 3, Note(C3, loop));
  b.cell(0, 16, 0, Effect(kBreak, 0));
  return File("soundtracker", b);
}

// Eight channels (8CHN), pans repeating LRRL beyond channel 4.
GeneratedFile MultiChannel() {
  ModBuilder b("8CHN", 8);
  b.title("eight channels");
  const int saw = b.sample(LoopedSaw(32, 8));
  const int periods[] = {C2, E2, G2, C3, C1, C2, E2, G2};
  for (int c = 0; c < 8; ++c) b.cell(0, c * 2, c, Note(periods[c], saw, kVolume, 0x20));
  b.cell(0, 20, 7, Effect(kBreak, 0));
  return File("multichannel", b);
}

// Files of trackers other than ProTracker: a 6CHN one, and an M.K. one that another tracker
// saved (its unlooped sample has a loop length of 0). A tempo comes in on its row's first
// tick, the first row's too, and slides run past ProTracker's limits, up to period 14 and down
// past C-1.
GeneratedFile OtherTrackers(const std::string& tag, int channels, const std::string& family) {
  ModBuilder b(tag, channels);
  b.title("other trackers");
  const int saw = b.sample(LoopedSaw(32, 8));
  ModSample unlooped = Sweep(2000);
  unlooped.zeroLoopLength = true;
  const int sweep = b.sample(unlooped);
  b.cell(0, 0, 0, Note(C2, saw, kSpeed, 0xA0));
  b.cell(0, 2, 1, Note(C2, sweep));
  b.cell(0, 4, 0, Note(E2, saw, kSpeed, 0x40));
  b.cell(0, 8, 0, Note(G2, saw, kSpeed, 0xF0));
  b.cell(0, 12, 0, Note(120, saw, kPortaUp, 0x08));
  for (int r = 13; r < 20; ++r) b.cell(0, r, 0, Effect(kPortaUp, 0x08));
  b.cell(0, 20, 0, Note(C1, saw, kPortaDown, 0x40));
  for (int r = 21; r < 28; ++r) b.cell(0, r, 0, Effect(kPortaDown, 0x40));
  b.cell(0, 28, channels - 1, Note(C2, saw, kBreak, 0));
  return File(family, b);
}

}  // namespace

std::vector<GeneratedFile> ModModules() {
  return {Finetune(),
          ExtendedCommands(),
          SampleOffset(),
          Waveforms(),
          LoopAndDelay(),
          SpeedTempo(),
          Pans(),
          VolumeAndJumps(),
          Arpeggio(),
          LoopsAndLoneSamples(),
          Soundtracker(),
          MultiChannel(),
          OtherTrackers("6CHN", 6, "other_tracker_tag"),
          OtherTrackers("M.K.", 4, "other_tracker_loops")};
}

}  // namespace brackleton::testing
