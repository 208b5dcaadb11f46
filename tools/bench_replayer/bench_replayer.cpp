// Renders an 8-channel and a 32-channel module with a looping sample on every channel and
// prints: seconds of audio per CPU second, and instructions per channel-frame as counted by
// callgrind over the render calls only, with the heap allocations made inside them. Then the
// mixer alone, voice kind by voice kind (8- and 16-bit data, no loop, forward and ping-pong
// loops, steps below and above one sample a frame, long loops and short ones), on every mix
// path the processor offers: seconds of audio per CPU second for eight voices, and
// instructions per voice-frame. Then the library's API: rendering through mxm_render_s16 in
// calls of 256 frames against the internal path (RenderFrames and ClipToPcm16) on the same
// songs, and the time mxm_open_memory takes to open each XM song of a folder (the corpus's,
// build/cache/corpus/xm, when it is there; else tools/bench_peers/songs): median and slowest.
//   bench_replayer [--open-from DIR]  measures speed, then runs itself under callgrind
//   bench_replayer --api [--open-from DIR]
//                                     the library's figures alone
//   bench_replayer --callgrind-api VARIANT api|internal
//                                     (under valgrind) renders song VARIANT (0..7) one way
//   bench_replayer --callgrind N plain|effects [xm|mod|s3m]
//                                     (under valgrind) renders with collection around the renders,
//                                     under the XM rules with xm, MOD's with mod, S3M's
//                                     with s3m
//   bench_replayer --callgrind-kinds  (under valgrind) mixes every kind on every path, one
//                                     dump of the counts for each
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "libmxm/include/mxm.h"
#include "modfile/module_writer.h"
#include "modplayer/loader.h"
#include "modplayer/mix_path.h"
#include "modplayer/mixer.h"
#include "modplayer/module_format.h"
#include "modplayer/output_rate.h"
#include "modplayer/sequencer.h"

namespace {

using brackleton::kForwardLoop;
using brackleton::kPingPongLoop;
using brackleton::ModulePlayer;
using namespace brackleton::modfile;

constexpr std::uint32_t kRefillFrames = 1102;  // about 25 ms, as the output thread asks
constexpr std::uint32_t kRate = brackleton::kOutputRate;

std::uint64_t gAllocations = 0;  // operator new calls while rendering

ModulePlayer gPlayer;
std::int32_t gMix[2 * kRefillFrames];

// The rules' flags; the MOD rules play Amiga periods, within the bounds imported songs get.
void SetRules(Song& song, std::uint8_t rules) {
  const bool amiga = rules == brackleton::kRulesMod;
  song.flags = brackleton::WithRules(amiga ? 0 : brackleton::kLinearPeriods, rules);
  if (amiga) {
    song.lowestPeriod = 100;
    song.highestPeriod = 131072;
  }
}

// A song of `channels` channels: one note on every channel on row 0, each a different pitch
// of a looping sample (8-bit and 16-bit, forward and ping-pong loops), then 63 empty rows.
std::vector<std::uint8_t> PlainSong(int channels, std::uint8_t rules) {
  Song song;
  song.channelCount = static_cast<std::uint32_t>(channels);
  song.speed = 6;
  SetRules(song, rules);
  std::vector<int> wave8, wave16;
  for (int i = 0; i < 2000; ++i) {
    wave8.push_back((i * 37) % 255 - 127);
    wave16.push_back((i * 9973) % 65535 - 32767);
  }
  const std::uint8_t loops[] = {0x08, 0x10, 0x04 | 0x08, 0x04 | 0x10};
  for (int n = 0; n < 4; ++n) {
    const bool wide = loops[n] & 0x04;
    song.instruments.push_back(Instrument{
        .samples = {Sample{.data = wide ? wave16 : wave8, .loopStart = 500, .flags = loops[n]}}});
  }
  Row row;
  for (int c = 0; c < channels; ++c)
    row.push_back(Entry{.channel = c, .note = 40 + (c * 7) % 48, .instrument = 1 + c % 4});
  song.patterns = {{.rowCount = 64, .rows = {row}}};
  return Write(song);
}

// The same voices with something on every row of every channel: effects and volume-column
// commands in turn, notes and key-offs, and instruments with envelopes and auto-vibrato.
std::vector<std::uint8_t> EffectSong(int channels, std::uint8_t rules) {
  Song song;
  song.channelCount = static_cast<std::uint32_t>(channels);
  song.speed = 6;
  SetRules(song, rules);
  std::vector<int> wave8;
  for (int i = 0; i < 2000; ++i) wave8.push_back((i * 37) % 255 - 127);
  for (int n = 0; n < 4; ++n) {
    Instrument spec{.samples = {Sample{.data = wave8, .loopStart = 500, .flags = 0x08}}};
    spec.volumeEnvelope = {{{6, 64}, {10, 40}, {8, 56}, {12, 30}, {0, 20}}, 2, 1, 3};
    spec.panningEnvelope = {{{9, 20}, {7, 44}, {5, 32}, {0, 32}}, 255, 0, 2};
    spec.fadeout = 300;
    spec.autoVibratoDepth = 9;
    spec.autoVibratoRate = 30;
    spec.autoVibratoSweep = 12;
    song.instruments.push_back(spec);
  }
  // Effect, parameter, volume byte (-1 none).
  const int commands[][3] = {{0x04, 0x46, 0x64}, {0x0A, 0x03, -1},   {0x00, 0x37, 0xB3},
                             {0x03, 0x08, -1},   {0x07, 0x54, 0xD2}, {0x01, 0x02, -1},
                             {0x06, 0x20, 0xA4}, {0x05, 0x01, 0xF3}, {0x1B, 0x92, -1},
                             {0x1D, 0x31, 0x72}, {0x19, 0x03, -1},   {0x27, 0x01, 0xE1}};
  std::vector<Row> rows(64);
  for (int r = 0; r < 64; ++r) {
    for (int c = 0; c < channels; ++c) {
      const int* command = commands[(r + c) % 12];
      Entry e{.channel = c, .volume = command[2], .effect = command[0], .parameter = command[1]};
      if ((r + c) % 8 == 0) {
        e.note = 30 + (c * 7 + r) % 48;
        e.instrument = 1 + c % 4;
      } else if ((r + c) % 8 == 6) {
        e.note = 97;
      }
      rows[static_cast<std::size_t>(r)].push_back(e);
    }
  }
  song.patterns = {{.rowCount = 64, .rows = rows}};
  return Write(song);
}

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Renders `frames` frames in refills; returns the CPU seconds spent in the render calls.
double Render(std::vector<std::uint8_t>& image, std::uint64_t frames, bool callgrind) {
  if (!brackleton::LoadModule(gPlayer, image.data(), image.size()).accepted) std::abort();
  brackleton::StartPlayback(gPlayer, 0);
  double spent = 0;
  for (std::uint64_t done = 0; done < frames; done += kRefillFrames) {
    const double start = CpuSeconds();
    const std::uint64_t before = gAllocations;
    if (callgrind) CALLGRIND_TOGGLE_COLLECT;
    brackleton::RenderFrames(gPlayer, kRefillFrames, gMix);
    if (callgrind) CALLGRIND_TOGGLE_COLLECT;
    if (gAllocations != before) std::fprintf(stderr, "heap allocation while rendering\n");
    spent += CpuSeconds() - start;
  }
  return spent;
}

// The collected instruction count of a callgrind output file ("totals:" or "summary:").
std::uint64_t CallgrindTotal(const std::string& path, bool& allocates) {
  std::ifstream in(path);
  std::string line;
  std::uint64_t total = 0;
  allocates = false;
  while (std::getline(in, line)) {
    if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
      total = std::strtoull(line.c_str() + line.find(':') + 1, nullptr, 10);
    if (line.rfind("fn=", 0) == 0 && (line.find("malloc") != std::string::npos ||
                                      line.find("operator new") != std::string::npos))
      allocates = true;
  }
  return total;
}

constexpr int kChannelCounts[] = {8, 32};
constexpr std::uint64_t kSpeedFrames = 60 * kRate;     // one minute of audio
constexpr std::uint64_t kCallgrindFrames = 5 * kRate;  // five seconds under callgrind

// The mixer alone, one kind of voice at a time: eight voices of the kind, each at its own
// place, pan and volume and a slightly different step. Voices without a loop start again at
// every refill, as notes would, so they never fall silent.
struct VoiceKind {
  const char* name;
  bool sixteen;
  std::uint8_t loop;  // 0 (the sample starts again when it ends), forward or ping-pong
  std::uint32_t loopStart, end;
  std::uint16_t step;  // 1/1024 sample a frame
};

constexpr std::uint32_t kLong = 4000;  // values in a long sample, its loop 500..4000
constexpr std::uint32_t kShort = 12;   // values in a short loop: runs of a few frames
constexpr VoiceKind kKinds[] = {
    {"8-bit  no loop    step 0.29", false, 0, 0, kLong, 300},
    {"8-bit  no loop    step 1.5", false, 0, 0, kLong, 1536},
    {"8-bit  no loop    step 2.9", false, 0, 0, kLong, 3000},
    {"8-bit  forward    step 0.29", false, kForwardLoop, 500, kLong, 300},
    {"8-bit  forward    step 1.5", false, kForwardLoop, 500, kLong, 1536},
    {"8-bit  forward    step 2.9", false, kForwardLoop, 500, kLong, 3000},
    {"8-bit  ping-pong  step 0.29", false, kPingPongLoop, 500, kLong, 300},
    {"8-bit  ping-pong  step 1.5", false, kPingPongLoop, 500, kLong, 1536},
    {"8-bit  ping-pong  step 2.9", false, kPingPongLoop, 500, kLong, 3000},
    {"16-bit no loop    step 0.29", true, 0, 0, kLong, 300},
    {"16-bit no loop    step 1.5", true, 0, 0, kLong, 1536},
    {"16-bit no loop    step 2.9", true, 0, 0, kLong, 3000},
    {"16-bit forward    step 0.29", true, kForwardLoop, 500, kLong, 300},
    {"16-bit forward    step 1.5", true, kForwardLoop, 500, kLong, 1536},
    {"16-bit forward    step 2.9", true, kForwardLoop, 500, kLong, 3000},
    {"16-bit ping-pong  step 0.29", true, kPingPongLoop, 500, kLong, 300},
    {"16-bit ping-pong  step 1.5", true, kPingPongLoop, 500, kLong, 1536},
    {"16-bit ping-pong  step 2.9", true, kPingPongLoop, 500, kLong, 3000},
    {"8-bit  short fwd  step 0.29", false, kForwardLoop, 0, kShort, 300},
    {"8-bit  short fwd  step 1.5", false, kForwardLoop, 0, kShort, 1536},
    {"8-bit  short p-p  step 0.29", false, kPingPongLoop, 0, kShort, 300},
    {"8-bit  short p-p  step 1.5", false, kPingPongLoop, 0, kShort, 1536},
    {"16-bit short fwd  step 0.29", true, kForwardLoop, 0, kShort, 300},
    {"16-bit short fwd  step 1.5", true, kForwardLoop, 0, kShort, 1536},
    {"16-bit short p-p  step 0.29", true, kPingPongLoop, 0, kShort, 300},
    {"16-bit short p-p  step 1.5", true, kPingPongLoop, 0, kShort, 1536},
};
constexpr int kKindVoices = 8;
constexpr std::uint64_t kKindSpeedFrames = 20 * kRate;
constexpr std::uint64_t kKindCallgrindFrames = kRate / 2;

// Sample data for the kinds, with the value after the end every sample stores.
std::int8_t gData8[kLong + 1];
std::int16_t gData16[kLong + 1];

void FillKindData() {
  for (std::uint32_t i = 0; i <= kLong; ++i) {
    gData8[i] = static_cast<std::int8_t>((i * 37) % 255 - 127);
    gData16[i] = static_cast<std::int16_t>((i * 9973) % 65535 - 32767);
  }
}

// Where voice c starts: spread over a loop; early in a sample without one, so a refill at the
// fastest step stays inside it.
std::uint32_t KindStart(const VoiceKind& kind, int c) {
  return (kind.loop != 0 ? kind.end / kKindVoices : 50) * static_cast<std::uint32_t>(c);
}

void StartKind(const VoiceKind& kind, brackleton::MixPath path) {
  std::memset(&gPlayer, 0, sizeof gPlayer);
  gPlayer.mixPath = path;
  for (int c = 0; c < kKindVoices; ++c) {
    brackleton::Channel& v = gPlayer.channels[c];
    v.sampleData = kind.sixteen ? reinterpret_cast<const std::uint8_t*>(gData16)
                                : reinterpret_cast<const std::uint8_t*>(gData8);
    v.end = kind.end;
    v.loopStart = kind.loopStart;
    v.active = 1;
    v.flags = static_cast<std::uint8_t>(kind.loop | (kind.sixteen ? brackleton::kSample16Bit : 0));
    v.pendingStart = KindStart(kind, c);
    v.step = static_cast<std::uint16_t>(kind.step + 2 * c);
    v.finalVolume = static_cast<std::uint16_t>(100 + c);
    v.finalPan = static_cast<std::uint8_t>(32 * c + 16);
  }
}

// Mixes `frames` frames of the kind's voices in refills. Returns the CPU seconds.
double MixKind(const VoiceKind& kind, std::uint64_t frames, bool callgrind) {
  const double start = CpuSeconds();
  if (callgrind) CALLGRIND_TOGGLE_COLLECT;
  for (std::uint64_t done = 0; done < frames; done += kRefillFrames) {
    for (int c = 0; c < kKindVoices && kind.loop == 0; ++c)
      gPlayer.channels[c].pendingStart = KindStart(kind, c);
    brackleton::MixVoices(gPlayer, kRefillFrames, gMix);
  }
  if (callgrind) CALLGRIND_TOGGLE_COLLECT;
  return CpuSeconds() - start;
}

// Under valgrind: every kind on every path, each counted in a dump of its own (an absent path
// dumps nothing counted).
void CountKinds() {
  FillKindData();
  for (const VoiceKind& kind : kKinds) {
    for (brackleton::MixPath path : brackleton::kMixPaths) {
      CALLGRIND_ZERO_STATS;
      if (brackleton::MixPathAvailable(path)) {
        StartKind(kind, path);
        MixKind(kind, kKindCallgrindFrames, true);
      }
      CALLGRIND_DUMP_STATS_AT(kind.name);
    }
  }
}

void PrintKinds(const char* self) {
  using brackleton::kMixPaths;
  using brackleton::MixPathAvailable;
  using brackleton::MixPathName;
  constexpr std::size_t kPaths = std::size(kMixPaths);
  std::printf(
      "\nThe mixer by voice kind: %d voices, refills of %u frames; a long sample holds %u values\n"
      "and loops from 500, a short loop %u values from 0\n\n",
      kKindVoices, kRefillFrames, kLong, kShort);
  std::printf("%-28s %-26s %s\n", "", "audio s per CPU s", "instructions/voice-frame");
  std::printf("%-28s", "kind");
  for (int measure = 0; measure < 2; ++measure) {
    for (brackleton::MixPath path : kMixPaths) std::printf(" %8s", MixPathName(path));
    std::printf("  ");
  }
  std::printf("\n");

  const std::string out = "/tmp/bench_replayer.kinds." + std::to_string(getpid());
  const std::string command =
      "valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=" + out + " '" + self +
      "' --callgrind-kinds >/dev/null 2>&1";
  const bool counted = std::system(command.c_str()) == 0;
  FillKindData();
  std::size_t dump = 0;
  for (const VoiceKind& kind : kKinds) {
    double speed[kPaths] = {}, instructions[kPaths] = {};
    for (std::size_t p = 0; p < kPaths; ++p) {
      const std::string file = out + "." + std::to_string(++dump);
      if (counted) {
        bool allocates = false;
        instructions[p] = static_cast<double>(CallgrindTotal(file, allocates)) /
                          static_cast<double>((kKindCallgrindFrames + kRefillFrames - 1) /
                                              kRefillFrames * kRefillFrames * kKindVoices);
      }
      std::remove(file.c_str());
      if (!MixPathAvailable(kMixPaths[p])) continue;
      for (int run = 0; run < 3; ++run) {  // the best of three
        StartKind(kind, kMixPaths[p]);
        speed[p] = std::max(speed[p], static_cast<double>(kKindSpeedFrames) / kRate /
                                          MixKind(kind, kKindSpeedFrames, false));
      }
    }
    std::printf("%-28s", kind.name);
    for (double x : speed) x > 0 ? std::printf(" %8.0f", x) : std::printf(" %8s", "-");
    std::printf("  ");
    for (double x : instructions) x > 0 ? std::printf(" %8.2f", x) : std::printf(" %8s", "-");
    std::printf("\n");
  }
  std::remove(out.c_str());
  for (brackleton::MixPath path : kMixPaths) {
    if (!MixPathAvailable(path))
      std::printf("(%s: not offered by this processor)\n", MixPathName(path));
  }
  if (!counted) std::printf("(valgrind not found: no instruction counts)\n");
}

}  // namespace

// The array forms are replaced too, so every allocation and release pairs malloc with free;
// with only the plain forms replaced, GCC's sanitizer builds report a mismatch.
static void* countedAllocate(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size) {
  return countedAllocate(size);
}
void* operator new[](std::size_t size) {
  return countedAllocate(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

// The library against the internal path, in calls of kApiCallFrames: CPU seconds for `frames`
// frames of `image`, the best of kApiRounds each, the two measured in turn.
constexpr std::uint32_t kApiCallFrames = 256;
constexpr int kApiRounds = 5;
std::int16_t gPcm[2 * kApiCallFrames];

// With `callgrind`, collection is on around the render calls only.
double RenderInternal(std::vector<std::uint8_t> image, std::uint64_t frames, bool callgrind) {
  if (!brackleton::LoadModule(gPlayer, image.data(), image.size()).accepted) std::abort();
  brackleton::StartPlayback(gPlayer, 0);
  const double start = CpuSeconds();
  for (std::uint64_t done = 0; done < frames; done += kApiCallFrames) {
    if (callgrind) CALLGRIND_TOGGLE_COLLECT;
    brackleton::RenderFrames(gPlayer, kApiCallFrames, gMix);
    brackleton::ClipToPcm16(gMix, gPcm, 4 * kApiCallFrames);
    if (callgrind) CALLGRIND_TOGGLE_COLLECT;
  }
  return CpuSeconds() - start;
}

double RenderThroughApi(const std::vector<std::uint8_t>& image, std::uint64_t frames,
                        bool callgrind) {
  mxm_player* player = nullptr;
  if (mxm_open_memory(image.data(), image.size(), &player, nullptr, 0) != MXM_OK) std::abort();
  const double start = CpuSeconds();
  for (std::uint64_t done = 0; done < frames; done += kApiCallFrames) {
    if (callgrind) CALLGRIND_TOGGLE_COLLECT;
    mxm_render_s16(player, gPcm, kApiCallFrames);
    if (callgrind) CALLGRIND_TOGGLE_COLLECT;
  }
  const double spent = CpuSeconds() - start;
  mxm_close(player);
  return spent;
}

std::vector<std::uint8_t> ApiSong(int variant) {
  const int channels = kChannelCounts[variant % 2];
  const std::uint8_t rules = variant >= 4 ? brackleton::kRulesXm : brackleton::kRulesMxm;
  return variant % 4 >= 2 ? EffectSong(channels, rules) : PlainSong(channels, rules);
}

// Instructions callgrind counts in the render calls of one path ("api" or "internal") for
// variant `variant`, or 0 without valgrind.
std::uint64_t ApiInstructions(const char* self, int variant, const char* path) {
  const std::string out = "/tmp/bench_replayer.callgrind." + std::to_string(getpid());
  const std::string command =
      "valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=" + out + " '" + self +
      "' --callgrind-api " + std::to_string(variant) + " " + path + " >/dev/null 2>&1";
  bool allocates = false;
  const std::uint64_t total =
      std::system(command.c_str()) == 0 ? CallgrindTotal(out, allocates) : 0;
  std::remove(out.c_str());
  return total;
}

void PrintApiCost(const char* self) {
  std::printf(
      "\nThe library's API: mxm_render_s16 in calls of %u frames against RenderFrames and "
      "ClipToPcm16 (CPU time: best of %d; instructions: callgrind over %u s)\n",
      kApiCallFrames, kApiRounds, static_cast<unsigned>(kCallgrindFrames / kRate));
  std::printf("%-13s %18s %18s %10s %16s\n", "channels", "internal audio s/s", "API audio s/s",
              "API costs", "API instructions");
  for (int variant = 0; variant < 8; ++variant) {
    const std::vector<std::uint8_t> image = ApiSong(variant);
    double internal = 1e30, api = 1e30;
    for (int round = 0; round < kApiRounds; ++round) {
      internal = std::min(internal, RenderInternal(image, kSpeedFrames, false));
      api = std::min(api, RenderThroughApi(image, kSpeedFrames, false));
    }
    const double audio = static_cast<double>(kSpeedFrames) / kRate;
    const std::uint64_t internalCount = ApiInstructions(self, variant, "internal");
    const std::uint64_t apiCount = ApiInstructions(self, variant, "api");
    char counted[32] = "(no valgrind)";
    if (internalCount > 0 && apiCount > 0)
      std::snprintf(counted, sizeof counted, "%+.2f%%",
                    (static_cast<double>(apiCount) / static_cast<double>(internalCount) - 1) * 100);
    const int channels = kChannelCounts[variant % 2];
    std::printf("%-13s %18.0f %18.0f %+9.1f%% %16s\n",
                (std::to_string(channels) + (variant % 4 >= 2 ? " + fx" : "") +
                 (variant >= 4 ? ", XM" : ""))
                    .c_str(),
                audio / internal, audio / api, (api / internal - 1) * 100, counted);
  }
}

// Wall-clock milliseconds mxm_open_memory takes for each XM file in `folder` (the best of
// five opens each): the median and the slowest.
void PrintOpenTimes(const std::string& folder) {
  std::vector<double> times;
  std::string slowest;
  double most = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() != ".xm") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
      timespec a, b;
      mxm_player* player = nullptr;
      clock_gettime(CLOCK_MONOTONIC, &a);
      const mxm_error opened = mxm_open_memory(bytes.data(), bytes.size(), &player, nullptr, 0);
      clock_gettime(CLOCK_MONOTONIC, &b);
      mxm_close(player);
      if (opened != MXM_OK) break;
      best = std::min(best, static_cast<double>(b.tv_sec - a.tv_sec) * 1e3 +
                                static_cast<double>(b.tv_nsec - a.tv_nsec) * 1e-6);
    }
    if (best == 1e30) continue;
    times.push_back(best);
    if (best > most) {
      most = best;
      slowest = entry.path().filename().string();
    }
  }
  std::printf(
      "\nOpening XM songs with mxm_open_memory (import, write, load, one pass counted): "
      "%s\n",
      folder.c_str());
  if (times.empty()) {
    std::printf("(no XM song opened there)\n");
    return;
  }
  std::sort(times.begin(), times.end());
  std::printf("%zu songs: median %.2f ms, slowest %.2f ms (%s)\n", times.size(),
              times[times.size() / 2], most, slowest.c_str());
}

void PrintLibraryFigures(int argc, char** argv) {
  PrintApiCost(argv[0]);
  std::string folder = std::filesystem::is_directory("build/cache/corpus/xm")
                           ? "build/cache/corpus/xm"
                           : "tools/bench_peers/songs";
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--open-from") == 0) folder = argv[i + 1];
  PrintOpenTimes(folder);
}

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--callgrind-api") == 0) {
    const std::vector<std::uint8_t> image = ApiSong(std::atoi(argv[2]));
    if (std::strcmp(argv[3], "api") == 0) {
      RenderThroughApi(image, kCallgrindFrames, true);
    } else {
      RenderInternal(image, kCallgrindFrames, true);
    }
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--api") == 0) {
    PrintLibraryFigures(argc, argv);
    return 0;
  }
  if (argc >= 4 && std::strcmp(argv[1], "--callgrind") == 0) {
    const int channels = std::atoi(argv[2]);
    const bool effects = std::strcmp(argv[3], "effects") == 0;
    const std::uint8_t rules = argc < 5                           ? brackleton::kRulesMxm
                               : std::strcmp(argv[4], "s3m") == 0 ? brackleton::kRulesS3m
                               : std::strcmp(argv[4], "mod") == 0 ? brackleton::kRulesMod
                                                                  : brackleton::kRulesXm;
    std::vector<std::uint8_t> image =
        effects ? EffectSong(channels, rules) : PlainSong(channels, rules);
    Render(image, kCallgrindFrames, true);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--callgrind-kinds") == 0) {
    CountKinds();
    return 0;
  }

  std::printf(
      "Replayer benchmark: every channel plays a looping sample, refills of %u frames, mix path "
      "%s\n\n",
      kRefillFrames, brackleton::MixPathName(brackleton::WidestMixPath()));
  std::printf("%-13s %22s %26s %22s\n", "channels", "audio s per CPU s",
              "instructions/channel-frame", "heap allocations");
  // The same songs again under the XM rules (gains that glide, the square-root pan law), the
  // MOD rules (glides, Amiga periods at the PAL clock) and S3M's (its own command table, steps
  // to the nearest 1/1024 sample).
  constexpr std::uint8_t kRules[] = {brackleton::kRulesMxm, brackleton::kRulesXm,
                                     brackleton::kRulesMod, brackleton::kRulesS3m};
  constexpr const char* kRulesLabel[] = {"", ", XM", ", MOD", ", S3M"};
  constexpr const char* kRulesArgument[] = {"", " xm", " mod", " s3m"};
  for (int variant = 0; variant < 16; ++variant) {
    const int channels = kChannelCounts[variant % 2];
    const bool effects = variant % 4 >= 2;
    const int kind = variant / 4;
    const std::uint8_t rules = kRules[kind];
    std::vector<std::uint8_t> image =
        effects ? EffectSong(channels, rules) : PlainSong(channels, rules);
    const std::uint64_t before = gAllocations;
    const double cpu = Render(image, kSpeedFrames, false);
    const std::uint64_t allocations = gAllocations - before;
    const double realtime = static_cast<double>(kSpeedFrames) / kRate / cpu;

    std::string perFrame = "(valgrind not found)";
    bool allocates = false;
    const std::string out = "/tmp/bench_replayer.callgrind." + std::to_string(getpid());
    const std::string command =
        "valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=" + out + " '" +
        argv[0] + "' --callgrind " + std::to_string(channels) + (effects ? " effects" : " plain") +
        kRulesArgument[kind] + " >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) {
      const std::uint64_t total = CallgrindTotal(out, allocates);
      char text[64];
      std::snprintf(
          text, sizeof text, "%.2f",
          static_cast<double>(total) / (static_cast<double>(kCallgrindFrames + kRefillFrames - 1) /
                                        kRefillFrames * kRefillFrames * channels));
      perFrame = text;
    }
    std::remove(out.c_str());
    std::printf(
        "%-13s %22.0f %26s %22s\n",
        (std::to_string(channels) + (effects ? " + fx" : "") + kRulesLabel[kind]).c_str(), realtime,
        perFrame.c_str(),
        allocations == 0 && !allocates
            ? "0"
            : (std::to_string(allocations) + (allocates ? " (callgrind saw one)" : "")).c_str());
  }
  PrintKinds(argv[0]);
  PrintLibraryFigures(argc, argv);
  return 0;
}
