#include "tests/support/xm_modules/generated_modules.h"

#include <algorithm>
#include <cmath>

namespace brackleton::xm {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kPatternRows = 32;

// Instruments, by number.
enum : std::uint8_t {
  kSine = 1,            // 8-bit sine, forward loop
  kTriangle16 = 2,      // 16-bit ramp, ping-pong loop: a triangle
  kDecay = 3,           // 16-bit decaying sine, one-shot
  kEnvelope = 4,        // sine with volume and panning envelopes, sustain, loop, fadeout
  kVibrato = 5,         // 5..8: auto-vibrato of XM type 0..3
  kTuned = 9,           // relative note, fine tune, default volume and pan of its own
  kRamp8 = 10,          // 8-bit ramp, ping-pong loop
  kSine16 = 11,         // 16-bit sine, forward loop
  kShortEnvelope = 12,  // one-shot decay with a volume envelope and no sustain, fast fadeout
};

std::vector<int> SineCycles(int period, int cycles, double amplitude) {
  std::vector<int> data;
  for (int i = 0; i < period * cycles; ++i)
    data.push_back(static_cast<int>(std::lround(amplitude * std::sin(2 * kPi * i / period))));
  return data;
}

Sample Looped(std::vector<int> data, std::uint8_t type) {
  Sample s;
  s.loopLength = static_cast<std::uint32_t>(data.size());
  s.data = std::move(data);
  s.type = type;
  return s;
}

Instrument WithSample(Sample sample, const std::string& name) {
  Instrument n;
  n.name = name;
  n.samples.push_back(std::move(sample));
  return n;
}

std::vector<Instrument> Instruments() {
  std::vector<Instrument> all;
  all.push_back(WithSample(Looped(SineCycles(32, 8, 100), kForwardLoopType), "sine"));
  std::vector<int> ramp16;
  for (int i = 0; i <= 16; ++i) ramp16.push_back(-24000 + 3000 * i);
  all.push_back(WithSample(Looped(ramp16, kPingPongLoopType | kSixteenBitType), "triangle 16"));
  std::vector<int> decay;
  for (int i = 0; i < 9000; ++i)
    decay.push_back(
        static_cast<int>(std::lround(26000 * std::exp(-i / 3000.0) * std::sin(2 * kPi * i / 32))));
  Sample d;
  d.data = decay;
  d.type = kSixteenBitType;
  all.push_back(WithSample(d, "decay"));

  Instrument env = WithSample(Looped(SineCycles(32, 8, 100), kForwardLoopType), "envelopes");
  env.volume = {{{0, 64}, {8, 32}, {20, 56}, {40, 20}, {60, 48}, {90, 0}},
                2,
                3,
                4,
                kEnvelopeOn | kEnvelopeSustain | kEnvelopeLoop};
  env.panning = {{{0, 32}, {10, 0}, {30, 64}, {50, 16}, {70, 32}},
                 1,
                 2,
                 3,
                 kEnvelopeOn | kEnvelopeSustain | kEnvelopeLoop};
  env.fadeout = 0x300;
  all.push_back(env);

  for (std::uint8_t type = 0; type < 4; ++type) {
    Instrument v = WithSample(Looped(SineCycles(32, 8, 100), kForwardLoopType), "auto-vibrato");
    v.vibratoType = type;
    v.vibratoDepth = 10;
    v.vibratoRate = static_cast<std::uint8_t>(12 + 4 * type);
    v.vibratoSweep = type == 1 ? 0 : static_cast<std::uint8_t>(24 * type + 12);
    all.push_back(v);
  }
  Sample tuned = Looped(SineCycles(32, 8, 100), kForwardLoopType);
  tuned.relativeNote = 7;
  tuned.finetune = -40;
  tuned.volume = 48;
  tuned.pan = 60;
  all.push_back(WithSample(tuned, "tuned"));
  std::vector<int> ramp8;
  for (int i = 0; i <= 16; ++i) ramp8.push_back(-96 + 12 * i);
  all.push_back(WithSample(Looped(ramp8, kPingPongLoopType), "ramp 8"));
  all.push_back(
      WithSample(Looped(SineCycles(64, 4, 20000), kForwardLoopType | kSixteenBitType), "sine 16"));

  Instrument shortEnvelope = WithSample(d, "short envelope");
  shortEnvelope.volume = {{{0, 64}, {30, 40}, {100, 10}}, 0, 0, 0, kEnvelopeOn};
  shortEnvelope.fadeout = 0x800;
  all.push_back(shortEnvelope);
  // Notes 1..48 play a second, shorter sample: the note map.
  all[kTuned - 1].samples.push_back(Looped(SineCycles(16, 16, 90), kForwardLoopType));
  for (int n = 0; n < 48; ++n) all[kTuned - 1].sampleMap[static_cast<std::size_t>(n)] = 1;
  return all;
}

// One channel's rows; a case is a short run of rows that starts with its own note.
using Track = std::vector<Cell>;

Cell Note(std::uint8_t note, std::uint8_t instrument, std::uint8_t volume = 0,
          std::uint8_t effect = 0, std::uint8_t parameter = 0) {
  return {note, instrument, volume, effect, parameter};
}
Cell Fx(std::uint8_t effect, std::uint8_t parameter, std::uint8_t volume = 0) {
  return {0, 0, volume, effect, parameter};
}
Cell Vol(std::uint8_t volume) {
  return {0, 0, volume, 0, 0};
}
Cell Empty() {
  return {};
}

constexpr std::uint8_t C4 = 49;
constexpr std::uint8_t E4 = 53;
constexpr std::uint8_t G4 = 56;
constexpr std::uint8_t C5 = 61;
constexpr std::uint8_t C3 = 37;
constexpr std::uint8_t kExtended = 0x0E;

// Every effect and volume command that acts on one channel, as cases of a few rows.
std::vector<Track> EffectCases() {
  return {
      {Note(C4, kSine, 0, 0x0, 0x37), Fx(0x0, 0x47), Fx(0x0, 0x0C), Empty()},  // 0 arpeggio
      {Note(C4, kSine, 0, 0x1, 0x08), Fx(0x1, 0x00), Fx(0x1, 0x10), Empty()},  // 1 portamento up
      {Note(C4, kSine, 0, 0x2, 0x06), Fx(0x2, 0x00), Fx(0x2, 0x18), Empty()},  // 2 portamento down
      {Note(C4, kSine), Note(G4, kSine, 0, 0x3, 0x10), Fx(0x3, 0x00), Note(C3, 0, 0, 0x3, 0x40),
       Fx(0x3, 0x00)},  // 3 tone portamento
      {Note(C4, kSine, 0, 0x4, 0x48), Fx(0x4, 0x00), Fx(0x4, 0xC4), Fx(0x4, 0x2F)},  // 4 vibrato
      {Note(C4, kSine), Note(E4, kSine, 0, 0x5, 0x00), Fx(0x3, 0x08), Fx(0x5, 0x04),
       Fx(0x5, 0x20)},  // 5 tone porta + slide
      {Note(C4, kSine, 0, 0x4, 0x46), Fx(0x6, 0x03), Fx(0x6, 0x00),
       Fx(0x6, 0x40)},                                                         // 6 vibrato + slide
      {Note(C4, kSine, 0, 0x7, 0x48), Fx(0x7, 0x00), Fx(0x7, 0xC8), Empty()},  // 7 tremolo
      {Note(C4, kSine, 0, 0x8, 0x00), Fx(0x8, 0xFF), Fx(0x8, 0x40), Fx(0x8, 0x80)},  // 8 set pan
      {Note(C4, kDecay, 0, 0x9, 0x20), Note(C4, kDecay, 0, 0x9, 0x00),
       Note(C4, kDecay, 0, 0x9, 0x40), Empty()},  // 9 sample offset
      {Note(C4, kSine, 0, 0xA, 0x04), Fx(0xA, 0x00), Fx(0xA, 0x30),
       Fx(0xA, 0x0F)},  // A volume slide
      {Note(C4, kSine, 0, 0xC, 0x20), Fx(0xC, 0x40), Fx(0xC, 0x08), Fx(0xC, 0x30)},  // C set volume
      {Note(C4, kEnvelope), Fx(0x14, 0x03), Empty(), Empty(), Empty()},  // K key-off at tick
      {Note(C4, kEnvelope, 0, 0x15, 0x30), Empty(), Fx(0x15, 0x10),
       Empty()},  // L envelope position
      {Note(C4, kSine, 0, 0x19, 0x08), Fx(0x19, 0x00), Fx(0x19, 0x60),
       Fx(0x19, 0x03)},  // P pan slide
      {Note(C4, kDecay, 0, 0x1B, 0x82), Fx(0x1B, 0x00), Fx(0x1B, 0x33),
       Fx(0x1B, 0xA1)},  // R multi-retrigger
      {Note(C4, kSine, 0, 0x1D, 0x21), Fx(0x1D, 0x00), Fx(0x1D, 0x13), Empty()},  // T tremor
      {Note(C4, kSine, 0, 0x21, 0x18), Fx(0x21, 0x10), Fx(0x21, 0x2F),
       Fx(0x21, 0x20)},  // X extra-fine porta
      {Note(C4, kSine, 0, kExtended, 0x1F), Fx(kExtended, 0x10), Fx(kExtended, 0x2C),
       Fx(kExtended, 0x20)},  // E1x E2x fine porta
      {Note(C4, kSine, 0, kExtended, 0x31), Note(C5, 0, 0, 0x3, 0x04), Fx(0x3, 0),
       Fx(kExtended, 0x30)},  // E3x glissando
      {Note(C4, kSine, 0, kExtended, 0x41), Fx(0x4, 0x4C), Fx(kExtended, 0x42),
       Fx(0x4, 0)},  // E4x vibrato waveform
      {Note(C4, kSine, 0, kExtended, 0x71), Fx(0x7, 0x4C), Fx(kExtended, 0x72),
       Fx(0x7, 0)},                                                          // E7x tremolo waveform
      {Note(C4, kSine, 0, kExtended, 0x82), Fx(kExtended, 0x8D), Empty()},   // E8x coarse pan
      {Note(C4, kDecay, 0, kExtended, 0x92), Fx(kExtended, 0x93), Empty()},  // E9x retrigger
      {Note(C4, kSine, 0, 0xC, 0x20), Fx(kExtended, 0xA8), Fx(kExtended, 0xA0),
       Fx(kExtended, 0xBF)},  // EAx EBx fine volume
      {Note(C4, kSine, 0, kExtended, 0xC3), Note(C4, kSine), Fx(kExtended, 0xC0),
       Empty()},  // ECx note cut
      {Note(C4, kSine), Note(G4, kSine, 0, kExtended, 0xD3), Note(C5, kSine, 0x20, kExtended, 0xD2),
       Empty()},                                                            // EDx note delay
      {Note(C4, kSine, 0x30), Vol(0x50), Vol(0x1A), Vol(0x40)},             // vol set
      {Note(C4, kSine, 0x64), Vol(0x60), Vol(0x72), Vol(0x83), Vol(0x9F)},  // vol slides, fine
      {Note(C4, kSine, 0xA4), Vol(0xB8), Vol(0xB0), Vol(0xA8)},             // vol vibrato
      {Note(C4, kSine, 0xC2), Vol(0xCD), Vol(0xD4), Vol(0xE8), Vol(0xD0)},  // vol pan, pan slides
      {Note(C4, kSine), Note(C5, 0, 0xF4), Vol(0xF0), Note(C3, 0, 0xFF),
       Empty()},  // vol tone porta
  };
}

// Cases laid out on `channels` channels, one after the other on each, in patterns of 32 rows.
Module Lay(const std::vector<Track>& cases, int channels, std::uint16_t flags) {
  Module m;
  m.channels = channels;
  m.flags = flags;
  m.instruments = Instruments();
  std::vector<Track> tracks(static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Track& t = tracks[i % tracks.size()];
    t.insert(t.end(), cases[i].begin(), cases[i].end());
    t.push_back(Note(kKeyOff, 0));  // a key-off between cases cuts the note (no envelope)
  }
  std::size_t rows = 0;
  for (const Track& t : tracks) rows = std::max(rows, t.size());
  const int patterns = static_cast<int>((rows + kPatternRows - 1) / kPatternRows);
  m.orders.clear();
  for (int p = 0; p < patterns; ++p) {
    Pattern pattern{.rowCount = kPatternRows};
    pattern.cells.resize(static_cast<std::size_t>(kPatternRows * channels));
    for (int r = 0; r < kPatternRows; ++r) {
      for (int c = 0; c < channels; ++c) {
        const std::size_t at = static_cast<std::size_t>(p * kPatternRows + r);
        const Track& t = tracks[static_cast<std::size_t>(c)];
        if (at < t.size()) pattern.cells[static_cast<std::size_t>(r * channels + c)] = t[at];
      }
    }
    m.patterns.push_back(pattern);
    m.orders.push_back(static_cast<std::uint8_t>(p));
  }
  return m;
}

// Envelopes, fadeout and key-off; instrument and note combinations of the note trigger.
std::vector<Track> EnvelopeCases() {
  return {
      {Note(C4, kEnvelope), Empty(), Empty(), Empty(), Empty(), Empty(), Note(kKeyOff, 0), Empty(),
       Empty(), Empty(), Empty(), Empty()},
      {Note(E4, kEnvelope), Empty(), Empty(), Note(kKeyOff, 0), Empty(), Note(0, kEnvelope),
       Empty(), Note(G4, kEnvelope), Empty(), Note(kKeyOff, kEnvelope), Empty(), Empty()},
      {Note(C3, kShortEnvelope), Empty(), Empty(), Note(kKeyOff, 0), Empty(), Empty(),
       Note(C4, kShortEnvelope), Fx(0x14, 0x02), Empty(), Empty()},
      {Note(G4, kSine), Empty(), Note(kKeyOff, 0), Note(C4, kTuned), Note(C3, kTuned), Note(C4, 0),
       Note(0, kTuned, 0x20), Empty()},
  };
}

std::vector<Track> VibratoCases() {
  std::vector<Track> cases;
  for (std::uint8_t n = 0; n < 4; ++n)
    cases.push_back({Note(C4, static_cast<std::uint8_t>(kVibrato + n)), Empty(), Empty(), Empty(),
                     Empty(), Empty()});
  return cases;
}

std::vector<Track> SampleCases() {
  return {
      {Note(C4, kTriangle16), Note(G4, kTriangle16), Empty()},
      {Note(C4, kRamp8), Note(C5, kRamp8), Empty()},
      {Note(C4, kSine16), Note(C3, kSine16), Empty()},
      {Note(C4, kDecay), Empty(), Empty(), Empty()},
      {Note(C5, kTuned), Note(C3, kTuned), Empty()},
  };
}

// Song flow: speed and tempo, pattern loop, pattern delay, break and jump, global volume.
Module FlowModule() {
  Module m;
  m.channels = 2;
  m.instruments = Instruments();
  m.speed = 4;
  m.bpm = 140;
  const auto pattern = [](std::vector<std::pair<int, std::pair<Cell, Cell>>> rows, int count) {
    Pattern p{.rowCount = count};
    p.cells.resize(static_cast<std::size_t>(count * 2));
    for (const auto& [row, cells] : rows) {
      p.cells[static_cast<std::size_t>(row * 2)] = cells.first;
      p.cells[static_cast<std::size_t>(row * 2 + 1)] = cells.second;
    }
    return p;
  };
  m.patterns.push_back(
      pattern({{0, {Note(C4, kSine, 0, 0xF, 0x06), Note(E4, kSine16, 0, 0x10, 0x30)}},
               {2, {Fx(kExtended, 0x60), Note(G4, kSine, 0, 0x11, 0x04)}},
               {4, {Note(C5, kSine), Fx(kExtended, 0x61)}},
               {5, {Fx(0xF, 0x60), Fx(0x11, 0x30)}},
               {7, {Note(C4, kSine, 0, kExtended, 0xE2), Fx(0xF, 0x03)}},
               {9, {Fx(0xD, 0x04), Note(E4, kSine16, 0, 0x10, 0x40)}}},
              16));
  m.patterns.push_back(pattern({{0, {Note(C3, kTriangle16), Empty()}},
                                {4, {Note(G4, kSine, 0, 0xF, 0x7D), Empty()}},
                                {6, {Note(C4, kSine), Fx(0xB, 0x03)}}},
                               12));
  m.patterns.push_back(pattern({{0, {Note(E4, kSine, 0, 0xF, 0x05), Empty()}}}, 8));
  m.patterns.push_back(pattern({{0, {Note(G4, kRamp8), Note(C4, kSine)}},
                                {3, {Fx(kExtended, 0x62), Empty()}},
                                {6, {Fx(0xD, 0x10), Empty()}}},
                               10));
  m.orders = {0, 2, 1, 2, 3};
  m.restart = 1;
  return m;
}

// One module per behaviour family where XM players and the MXM rules part: each family's cases
// laid on `channels` channels as the comparison set's are, at `speed` and `bpm`.
Module Family(const std::vector<Track>& cases, int channels, std::uint16_t speed = 6,
              std::uint16_t bpm = 125) {
  Module m = Lay(cases, channels, kLinearFrequencies);
  m.speed = speed;
  m.bpm = bpm;
  return m;
}

constexpr std::uint8_t D4 = 51;
constexpr std::uint8_t K = static_cast<std::uint8_t>(kKeyOff);

// Key-off without a volume envelope sets the volume to 0, which a volume or an instrument
// number brings back; K00 beside a note; === with an instrument; an instrument number alone
// after a key-off, with and without an envelope.
Module KeyOffFamily() {
  return Family({{Note(C4, kSine), Note(K, 0), Vol(0x40), Empty()},
                 {Note(E4, kSine), Note(K, 0), Note(0, kSine), Empty()},
                 {Note(G4, kSine), Note(K, kSine), Empty()},
                 {Note(C4, kSine), Note(E4, kSine, 0, 0x14, 0x00), Empty(),
                  Note(G4, 0, 0, 0x14, 0x00), Empty()},
                 {Note(C4, kEnvelope), Empty(), Note(K, 0), Empty(), Note(0, kEnvelope), Empty(),
                  Empty(), Empty()},
                 {Note(E4, kEnvelope), Note(K, 0), Empty(), Note(K, kEnvelope), Empty(), Empty()}},
                2);
}

// EDx: nothing on the row's first tick, then the note, the instrument's volume and the volume
// column; === delayed; ED0.
Module NoteDelayFamily() {
  return Family(
      {{Note(C4, kSine), Note(G4, kSine, 0, kExtended, 0xD3),
        Note(C5, kSine, 0x20, kExtended, 0xD2), Note(E4, 0, 0xC2, kExtended, 0xD4), Empty()},
       {Note(C4, kEnvelope), Note(K, 0, 0, kExtended, 0xD3), Empty(), Empty(),
        Note(E4, kSine, 0, kExtended, 0xD0), Fx(kExtended, 0xD2, 0x30), Empty()}},
      2);
}

// Sample offset at or past the end: the loop's end for a looped sample (sine: 256 frames,
// ping-pong triangle: 17), the data's for a one-shot one (decay: 9,000).
Module OffsetPastTheEndFamily() {
  return Family(
      {{Note(C4, kSine, 0, 0x9, 0x01), Empty(), Note(E4, kSine, 0, 0x9, 0x02), Empty()},
       {Note(C4, kTriangle16, 0, 0x9, 0x01), Empty()},
       {Note(C4, kDecay, 0, 0x9, 0x30), Empty(), Note(C4, kDecay, 0, 0x9, 0x23), Empty()}},
      2);
}

// Tremor counts across rows, keeps its parameter, T00 with no memory, and the note muted
// after the command until a volume is set.
Module TremorFamily() {
  return Family(
      {{Note(C4, kSine, 0, 0x1D, 0x21), Fx(0x1D, 0x00), Fx(0x1D, 0x13), Empty(), Empty(), Vol(0x40),
        Empty()},
       {Note(E4, kSine, 0, 0x1D, 0x00), Fx(0x1D, 0x00), Empty(), Note(G4, kSine), Empty()}},
      2);
}

// Rxy's count across rows, the volume column beside it, an instrument number resetting it;
// E9x with and without a note.
Module RetriggerFamily() {
  return Family(
      {{Note(C4, kDecay, 0, 0x1B, 0x03), Fx(0x1B, 0x00), Fx(0x1B, 0x00, 0x30),
        Note(0, kDecay, 0, 0x1B, 0x02), Empty()},
       {Note(C4, kDecay, 0, kExtended, 0x93), Fx(kExtended, 0x93), Fx(kExtended, 0x92), Empty()}},
      2);
}

// A pattern loop and a break in one row; two breaks in one row (the later channel's wins);
// two pattern delays in one row; loop counters across orders. Each row has its own note, so
// the row order shows in the pitch.
Module LoopAndBreakFamily() {
  Module m;
  m.channels = 2;
  m.instruments = Instruments();
  m.speed = 3;
  const auto pattern = [](std::vector<std::pair<int, std::pair<Cell, Cell>>> rows, int count) {
    Pattern p{.rowCount = count};
    p.cells.resize(static_cast<std::size_t>(count * 2));
    for (int r = 0; r < count; ++r)
      p.cells[static_cast<std::size_t>(r * 2)] = Note(static_cast<std::uint8_t>(C3 + 2 * r), kSine);
    for (const auto& [row, cells] : rows) {
      const std::uint8_t note = p.cells[static_cast<std::size_t>(row * 2)].note;
      p.cells[static_cast<std::size_t>(row * 2)] = cells.first;
      if (cells.first.note == 0) {
        p.cells[static_cast<std::size_t>(row * 2)].note = note;
        p.cells[static_cast<std::size_t>(row * 2)].instrument = kSine;
      }
      p.cells[static_cast<std::size_t>(row * 2 + 1)] = cells.second;
    }
    return p;
  };
  m.patterns.push_back(
      pattern({{1, {Fx(kExtended, 0x60), Empty()}}, {3, {Fx(kExtended, 0x61), Fx(0xD, 0x02)}}}, 6));
  m.patterns.push_back(pattern({{2, {Fx(0xD, 0x01), Fx(0xD, 0x04)}}}, 6));
  m.patterns.push_back(pattern({{1, {Fx(kExtended, 0xE1), Fx(kExtended, 0xE3)}},
                                {2, {Fx(kExtended, 0x60), Empty()}},
                                {4, {Fx(kExtended, 0x62), Empty()}}},
                               6));
  m.orders = {0, 1, 2, 2};
  return m;
}

// A plain note beside a running tone portamento does not move its target.
Module TonePortamentoTargetFamily() {
  return Family({{Note(C4, kSine), Note(G4, kSine, 0, 0x3, 0x08), Fx(0x3, 0x00), Note(E4, kSine),
                  Fx(0x3, 0x08), Fx(0x3, 0x00), Empty()},
                 {Note(C4, kSine), Note(C5, 0, 0xF4), Note(D4, kSine), Vol(0xF4), Empty()}},
                2);
}

// Arpeggio at speeds where its order shows (5 and 6 ticks a row), held across rows.
Module ArpeggioFamily() {
  return Family({{Note(C4, kSine, 0, 0x0, 0x47), Fx(0x0, 0x47), Fx(0x0, 0x37), Empty()},
                 {Note(C4, kSine, 0, 0x0, 0x0C), Fx(0x0, 0x0C), Fx(0x0, 0xC0), Empty()}},
                2, 5);
}

// Vibrato speeds across the nibble's range, in the effect and the volume column.
Module VibratoRateFamily() {
  return Family(
      {{Note(C4, kSine, 0, 0x4, 0x48), Fx(0x4, 0xC4), Fx(0x4, 0xF8), Fx(0x4, 0x00), Empty()},
       {Note(C4, kSine, 0xA6), Vol(0xB8), Vol(0xAC), Vol(0xB0), Empty()}},
      2);
}

// EC0 cuts the note on the row's first tick, with and without a note beside it.
Module NoteCutAtZeroFamily() {
  return Family({{Note(C4, kSine, 0, kExtended, 0xC0), Empty(), Note(E4, kSine), Empty(),
                  Fx(kExtended, 0xC0), Empty()}},
                1);
}

// The volume column's Cx pans x times 16, alone and beside an effect; near the right edge
// (x = 15) the two pans lie a balance of 0.12 apart, held over rows.
Module VolumeColumnPanFamily() {
  return Family({{Note(C4, kSine, 0xC3), Vol(0xCC), Vol(0xCF), Note(E4, kSine, 0xCF, 0xA, 0x01),
                  Empty(), Empty(), Vol(0xC1), Empty()},
                 {Note(G4, kSine, 0xCE, 0x4, 0x24), Fx(0x4, 0x00), Empty(), Empty()}},
                2);
}

// Lxx moves the volume envelope alone: the panning envelope goes on from where it is.
Module EnvelopePositionFamily() {
  return Family({{Note(C4, kEnvelope, 0, 0x15, 0x30), Empty(), Fx(0x15, 0x10), Empty(), Empty()},
                 {Note(E4, kEnvelope), Empty(), Empty(), Fx(0x15, 0x40), Empty(), Empty()}},
                2);
}

// Ticks of whole frames: at tempo 253 a tick lasts 435.77 frames at 44,100 Hz, which XM
// players round down to 435. Over 64 rows of 3 ticks the rows drift 145 frames apart unless
// ours rounds too; a note held throughout and one on every other row.
Module WholeFrameTicksFamily() {
  Track held{Note(C4, kSine16)};
  Track steps;
  for (int i = 0; i < 32; ++i) {
    held.push_back(Empty());
    held.push_back(Empty());
    steps.push_back(Note(static_cast<std::uint8_t>(C4 + i % 12), kSine));
    steps.push_back(Empty());
  }
  return Family({held, steps}, 2, 3, 253);
}

// Fade-out and envelope after a key-off, in the order XM players update them.
Module FadeAndEnvelopeFamily() {
  return Family(
      {{Note(C4, kEnvelope), Empty(), Note(K, 0), Empty(), Empty(), Empty(), Empty(), Empty()},
       {Note(C3, kShortEnvelope), Note(K, 0), Empty(), Empty(), Empty(), Empty()}},
      2);
}

// A channel's first instrument number on a row without a note, with and without a volume;
// the notes after it carry no instrument number. Then notes with instrument numbers on the
// same channels, which set the gains the comparison measures against.
Module LoneInstrumentFirstFamily() {
  return Family({{Note(0, kSine, 0x30), Empty(), Note(C4, 0), Empty(), Note(E4, 0), Empty()},
                 {Note(0, kSine), Note(C4, 0), Empty(), Note(G4, 0), Empty()},
                 {Note(C4, kSine), Empty(), Note(E4, 0), Empty(), Empty()},
                 {Note(G4, kSine), Empty(), Note(C5, 0), Empty(), Empty()},
                 {Note(E4, kSine), Empty(), Empty(), Empty()},
                 {Note(C4, kSine), Empty(), Empty(), Empty()}},
                2);
}

// The mixer's families, saved by the tracker whose mixing XM players copy: its pans follow the
// square-root law and its quick changes glide over 5 ms there.
constexpr char kSquareRootTracker[] = "FastTracker v2.00";
constexpr std::uint8_t C1 = 13;
constexpr std::uint8_t G1 = 20;
constexpr std::uint8_t C2 = 25;
constexpr std::uint8_t G2 = 32;

// Volume changes on slow waves held off zero, where a step would thump: set volumes in both
// columns, slides, a note cut, new notes over sounding ones.
Module MixerGlidesFamily() {
  return Family({{Note(C3, kSine16), Vol(0x20), Vol(0x50), Fx(0xA, 0x04), Empty(),
                  Note(G2, kSine16), Fx(0xC, 0x10), Fx(kExtended, 0xC2), Empty()},
                 {Note(C2, kTriangle16), Fx(0xC, 0x20), Fx(0xA, 0x40), Empty(),
                  Note(C2, kTriangle16, 0x30), Note(G2, kTriangle16), Empty()}},
                2);
}

// Pans across the field by the square-root law: set pans, the volume column's, a pan slide
// and a sample's own pan.
Module MixerPanLawFamily() {
  return Family({{Note(C4, kSine, 0, 0x8, 0x00), Fx(0x8, 0x40), Fx(0x8, 0xC0), Fx(0x8, 0xFF),
                  Vol(0xC2), Empty()},
                 {Note(E4, kSine16, 0, 0x8, 0x20), Fx(0x19, 0xF0), Fx(0x19, 0x0F), Empty()},
                 {Note(G4, kTuned), Empty(), Empty()}},
                2);
}

// Low notes in inverse (Amiga) periods, where whole steps would play them flat.
Module MixerLowNotesFamily() {
  Module m = Family({{Note(C1, kSine16), Empty(), Note(G1, kSine16), Empty()},
                     {Note(C2, kSine), Empty(), Note(G2, kSine), Empty()},
                     {Note(C3, kSine16), Empty(), Note(G1, kTriangle16), Empty()}},
                    2);
  m.flags = 0;
  return m;
}

struct FamilyCase {
  const char* name;
  Module (*make)();
  const char* tracker = nullptr;  // any tracker but mxm export and the square-root ones
};

const std::vector<FamilyCase>& Families() {
  static const std::vector<FamilyCase> families = {
      {"key_off", KeyOffFamily},
      {"note_delay", NoteDelayFamily},
      {"offset_past_the_end", OffsetPastTheEndFamily},
      {"tremor", TremorFamily},
      {"retrigger", RetriggerFamily},
      {"tone_portamento_target", TonePortamentoTargetFamily},
      {"arpeggio_order", ArpeggioFamily},
      {"vibrato_rate", VibratoRateFamily},
      {"note_cut_at_zero", NoteCutAtZeroFamily},
      {"volume_column_pan", VolumeColumnPanFamily},
      {"envelope_position", EnvelopePositionFamily},
      {"whole_frame_ticks", WholeFrameTicksFamily},
      {"fade_and_envelope", FadeAndEnvelopeFamily},
      {"lone_instrument_first", LoneInstrumentFirstFamily},
      {"mixer_glides", MixerGlidesFamily, kSquareRootTracker},
      {"mixer_pan_law", MixerPanLawFamily, kSquareRootTracker},
      {"mixer_low_notes", MixerLowNotesFamily},
      // Last: where the peers part on its row order, libxmp's rows stay apart from there on.
      {"loop_and_break", LoopAndBreakFamily},
  };
  return families;
}

// Every family's module one after the other: their patterns and orders in turn, two channels
// more than the widest, which set each family's speed and tempo on its first row (every
// family's first order plays a pattern of its own).
Module Combined(const std::vector<Module>& parts) {
  Module all;
  all.instruments = Instruments();
  for (const Module& m : parts) all.channels = std::max(all.channels, m.channels + 2);
  for (const Module& m : parts) {
    const auto base = static_cast<std::uint8_t>(all.patterns.size());
    for (std::size_t p = 0; p < m.patterns.size(); ++p) {
      const Pattern& from = m.patterns[p];
      Pattern to{.rowCount = from.rowCount};
      to.cells.resize(static_cast<std::size_t>(from.rowCount * all.channels));
      for (int r = 0; r < from.rowCount; ++r) {
        for (int c = 0; c < m.channels; ++c)
          to.cells[static_cast<std::size_t>(r * all.channels + c)] = from.at(r, c, m.channels);
      }
      if (p == m.orders.front()) {
        to.cells[static_cast<std::size_t>(all.channels - 2)] =
            Fx(0xF, static_cast<std::uint8_t>(m.speed));
        to.cells[static_cast<std::size_t>(all.channels - 1)] =
            Fx(0xF, static_cast<std::uint8_t>(m.bpm));
      }
      all.patterns.push_back(to);
    }
    for (std::uint8_t o : m.orders) all.orders.push_back(static_cast<std::uint8_t>(base + o));
  }
  all.speed = parts.front().speed;
  all.bpm = parts.front().bpm;
  return all;
}

}  // namespace

std::vector<GeneratedModule> ComparisonModules() {
  std::vector<GeneratedModule> all;
  all.push_back({"effects_linear", Lay(EffectCases(), 4, kLinearFrequencies)});
  all.push_back({"effects_amiga", Lay(EffectCases(), 4, 0)});
  all.push_back({"envelopes", Lay(EnvelopeCases(), 4, kLinearFrequencies)});
  all.push_back({"autovibrato_linear", Lay(VibratoCases(), 4, kLinearFrequencies)});
  all.push_back({"autovibrato_amiga", Lay(VibratoCases(), 4, 0)});
  all.push_back({"samples", Lay(SampleCases(), 5, kLinearFrequencies)});
  all.push_back({"flow", FlowModule()});
  for (GeneratedModule& g : all) {
    g.module.name = g.name;
    g.module.tracker = "Brackleton tests";  // any tracker but mxm export
  }
  return all;
}

std::vector<GeneratedModule> FamilyModules() {
  std::vector<GeneratedModule> all;
  std::vector<Module> parts;
  for (const FamilyCase& f : Families()) {
    parts.push_back(f.make());
    all.push_back({std::string("family_") + f.name, parts.back()});
  }
  all.push_back({"families_combined", Combined(parts)});
  for (std::size_t i = 0; i < all.size(); ++i) {
    all[i].module.name = all[i].name;
    const char* tracker = i < Families().size() ? Families()[i].tracker : nullptr;
    all[i].module.tracker = tracker != nullptr ? tracker : "Brackleton tests";
  }
  return all;
}

Module BenchmarkModule(int channels) {
  // Every case on every channel, started at a different case on each, so all rows are busy.
  const std::vector<Track> cases = EffectCases();
  std::vector<Track> shifted;
  for (int c = 0; c < channels; ++c) {
    Track t;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const Track& one = cases[(i + static_cast<std::size_t>(c) * 5) % cases.size()];
      t.insert(t.end(), one.begin(), one.end());
    }
    shifted.push_back(t);
  }
  Module m = Lay(shifted, channels, kLinearFrequencies);
  m.name = "benchmark " + std::to_string(channels);
  return m;
}

}  // namespace brackleton::xm
