// Renders the same songs (8 and 32 channels, effects on every row) with our player, libxmp and
// libopenmpt, all at 44,100 Hz 16-bit stereo with linear interpolation, in refills of 1,102
// frames (about 25 ms), and prints for each, with how many times better ours is:
// - inside the render calls: seconds of audio per CPU second (the best of three runs) and
//   instructions per channel-frame counted by callgrind over the render calls only;
// - for a whole render: ours is the whole `mxm render` process, a long render minus a short
//   one so that start-up cancels (callgrind: 12 s minus 2 s; CPU time: 202 s minus 2 s, the
//   best of three each); the peers are their play calls over the same seconds of the song.
// The songs are saved files (songs/, see docs/benchmarks.md), the peers reading the XM and ours the
// same song imported as MXM, so neither a change to the song generator nor to `mxm import` moves
// the figures.
//   bench_peers                                  everything, running itself under callgrind
//   bench_peers --callgrind PLAYER N FROM UNTIL  (under valgrind) renders N channels' song to
//                                                UNTIL seconds, collecting from FROM seconds
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <valgrind/callgrind.h>
#include <xmp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <memory>
#include <string>
#include <vector>

#include "modplayer/loader.h"
#include "modplayer/mix_path.h"
#include "modplayer/mixer.h"
#include "modplayer/output_rate.h"
#include "modplayer/sequencer.h"

extern char** environ;

namespace {

using namespace brackleton;

constexpr int kRate = kOutputRate;
constexpr std::uint32_t kRefill = 1102;
constexpr double kSpeedSeconds = 20;  // each of three runs inside the render calls
constexpr int kRuns = 3;
constexpr double kCallgrindSeconds = 5;  // inside the render calls, from the song's start
// A whole render: the stretch from kLead to kCountedUntil is counted, from kLead to
// kTimedUntil timed.
constexpr double kLead = 2;
constexpr double kCountedUntil = 12;
constexpr double kTimedUntil = 202;
constexpr int kChannelCounts[] = {8, 32};
const char* const kPlayers[] = {"ours", "libxmp", "libopenmpt", "ours, XM"};
constexpr int kPlayerCount = 4;
constexpr int kOursXm = 3;  // the same song under the XM rules (gliding gains, square-root pans)

std::int16_t gPcm[2 * kRefill];
std::int32_t gMix[2 * kRefill];

std::string SongPath(int channels, const char* extension) {
  return std::string(BRACKLETON_BENCH_SONGS) + "/bench" + std::to_string(channels) + extension;
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  if (!in.good() && !in.eof()) bytes.clear();
  if (bytes.empty()) {
    std::fprintf(stderr, "bench_peers: cannot read %s\n", path.c_str());
    std::exit(1);
  }
  return bytes;
}

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Whole refills that cover `seconds` of audio.
std::uint64_t Refills(double seconds) {
  return (static_cast<std::uint64_t>(seconds * kRate) + kRefill - 1) / kRefill;
}

// One player on one song, loaded; only RenderOnce is measured.
struct Player {
  int which = 0;                      // index into kPlayers
  std::vector<std::uint8_t> image{};  // ours: the module, which the player reads in place
  std::unique_ptr<ModulePlayer> ours{};
  xmp_context xmp = nullptr;
  std::unique_ptr<openmpt::module> openmpt{};

  Player() = default;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;
  ~Player() {
    if (xmp != nullptr) {
      xmp_end_player(xmp);
      xmp_release_module(xmp);
      xmp_free_context(xmp);
    }
  }
};

// Ours reads the MXM song, under the XM rules the copy saved with that rules field.
const char* OursSong(int which) {
  return which == kOursXm ? "_xm_rules.mxm" : ".mxm";
}

void Load(Player& p, int which, int channels) {
  p.which = which == kOursXm ? 0 : which;
  if (which == 0 || which == kOursXm) {
    p.image = ReadFile(SongPath(channels, OursSong(which)));
    p.ours = std::make_unique<ModulePlayer>();
    if (!LoadModule(*p.ours, p.image.data(), p.image.size()).accepted) std::abort();
    StartPlayback(*p.ours, 0);
    return;
  }
  const std::vector<std::uint8_t> file = ReadFile(SongPath(channels, ".xm"));
  if (which == 1) {
    p.xmp = xmp_create_context();
    if (xmp_load_module_from_memory(p.xmp, file.data(), static_cast<long>(file.size())) != 0)
      std::abort();
    if (xmp_start_player(p.xmp, kRate, 0) != 0) std::abort();
    xmp_set_player(p.xmp, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
    xmp_set_player(p.xmp, XMP_PLAYER_MIX, 100);
  } else {
    p.openmpt = std::make_unique<openmpt::module>(file);
    p.openmpt->set_repeat_count(-1);
    p.openmpt->set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 2);
  }
}

// One refill of 16-bit stereo.
void RenderOnce(Player& p) {
  switch (p.which) {
    case 0:
      RenderFrames(*p.ours, kRefill, gMix);
      ClipToPcm16(gMix, gPcm, 4 * kRefill);
      break;
    case 1:
      // Loops for ever (0); a song that ends would start over.
      if (xmp_play_buffer(p.xmp, gPcm, static_cast<int>(sizeof gPcm), 0) != 0)
        xmp_restart_module(p.xmp);
      break;
    default:
      p.openmpt->read_interleaved_stereo(kRate, kRefill, gPcm);
      break;
  }
}

// Renders up to `until` seconds and returns the CPU seconds spent in the render calls from
// `from` seconds on, collecting callgrind's counts over those calls when asked.
double Render(Player& player, double from, double until, bool callgrind) {
  double spent = 0;
  const std::uint64_t first = Refills(from), end = Refills(until);
  for (std::uint64_t n = 0; n < end; ++n) {
    const bool measured = n >= first;
    const double start = CpuSeconds();
    if (callgrind && measured) CALLGRIND_TOGGLE_COLLECT;
    RenderOnce(player);
    if (callgrind && measured) CALLGRIND_TOGGLE_COLLECT;
    if (measured) spent += CpuSeconds() - start;
  }
  return spent;
}

// Audio seconds per CPU second of one player's render calls from `from` to `until` seconds,
// the best of three runs: other work on the machine only ever slows a run down.
double CallSpeed(int which, int channels, double from, double until) {
  double best = 0;
  for (int run = 0; run < kRuns; ++run) {
    Player player;
    Load(player, which, channels);
    const double seconds = static_cast<double>((Refills(until) - Refills(from)) * kRefill) / kRate;
    best = std::max(best, seconds / Render(player, from, until, false));
  }
  return best;
}

// Runs a program to its end; returns its CPU seconds (user and system), or -1 when it failed.
double RunProgram(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The collected instruction count of a callgrind output file ("totals:" or "summary:").
std::uint64_t CallgrindTotal(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::uint64_t total = 0;
  while (std::getline(in, line)) {
    if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
      total = std::strtoull(line.c_str() + line.find(':') + 1, nullptr, 10);
  }
  return total;
}

// Instructions a program run under callgrind executes (collected from its start, or only
// between its own toggles with `atStart` false); 0 when valgrind is not there.
std::uint64_t CountInstructions(const std::vector<std::string>& program, bool atStart) {
  const std::string out = "/tmp/bench_peers.callgrind." + std::to_string(getpid());
  std::vector<std::string> command = {"valgrind", "--tool=callgrind",
                                      atStart ? "--collect-atstart=yes" : "--collect-atstart=no",
                                      "--callgrind-out-file=" + out};
  command.insert(command.end(), program.begin(), program.end());
  const std::uint64_t total = RunProgram(command) >= 0 ? CallgrindTotal(out) : 0;
  std::remove(out.c_str());
  return total;
}

double PerChannelFrame(std::uint64_t instructions, double seconds, int channels) {
  return static_cast<double>(instructions) / (seconds * kRate * channels);
}

// Instructions per channel-frame of one player's render calls from `from` to `until`.
double CallInstructions(const char* self, int which, int channels, double from, double until) {
  const std::uint64_t total =
      CountInstructions({self, "--callgrind", std::to_string(which), std::to_string(channels),
                         std::to_string(from), std::to_string(until)},
                        false);
  const double seconds = static_cast<double>((Refills(until) - Refills(from)) * kRefill) / kRate;
  return PerChannelFrame(total, seconds, channels);
}

// `mxm render` of the song for `seconds`, into a file of its own.
std::vector<std::string> MxmRender(int which, int channels, double seconds,
                                   const std::string& wav) {
  return {
      BRACKLETON_MXM,         "render", SongPath(channels, OursSong(which)), "-o", wav, "--seconds",
      std::to_string(seconds)};
}

struct Figures {
  double speed = 0;         // audio seconds per CPU second
  double instructions = 0;  // per channel-frame
};

// Our whole render: the long render's cost minus the short one's.
Figures WholeRender(int which, int channels) {
  const std::string wav = "/tmp/bench_peers." + std::to_string(getpid()) + ".wav";
  Figures f;
  double lead = 1e9, timed = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    lead = std::min(lead, RunProgram(MxmRender(which, channels, kLead, wav)));
    timed = std::min(timed, RunProgram(MxmRender(which, channels, kTimedUntil, wav)));
  }
  if (lead >= 0 && timed > lead) f.speed = (kTimedUntil - kLead) / (timed - lead);
  const std::uint64_t counted =
      CountInstructions(MxmRender(which, channels, kCountedUntil, wav), true);
  const std::uint64_t start = CountInstructions(MxmRender(which, channels, kLead, wav), true);
  if (counted > start)
    f.instructions = PerChannelFrame(counted - start, kCountedUntil - kLead, channels);
  std::remove(wav.c_str());
  return f;
}

// Peers as times ours; ours under the XM rules as times ours under rules 0.
void PrintTable(const char* title, const Figures (&figures)[2][kPlayerCount]) {
  std::printf("%s\n", title);
  std::printf("%-9s %-11s %18s %8s %27s %8s\n", "channels", "player", "audio s per CPU s", "ours x",
              "instructions/channel-frame", "ours x");
  for (int c = 0; c < 2; ++c) {
    const Figures& ours = figures[c][0];
    for (int which = 0; which < kPlayerCount; ++which) {
      const Figures& f = figures[c][which];
      std::printf("%-9d %-11s %18.0f", kChannelCounts[c], kPlayers[which], f.speed);
      if (which == 0) {
        std::printf(" %8s %27.1f\n", "", f.instructions);
      } else {
        std::printf(" %7.1fx %27.1f %7.1fx\n", ours.speed / f.speed, f.instructions,
                    f.instructions / ours.instructions);
      }
    }
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "--callgrind") == 0) {
    Player player;
    Load(player, std::atoi(argv[2]), std::atoi(argv[3]));
    Render(player, std::atof(argv[4]), std::atof(argv[5]), true);
    return 0;
  }
  std::printf(
      "Peer benchmark: the saved 8- and 32-channel songs, effects on every row (%s),\n"
      "44,100 Hz 16-bit stereo, linear interpolation, refills of %u frames. Ours mixes with its\n"
      "%s path; \"ours, XM\" is the same songs under the XM rules, its \"ours x\" how far\n"
      "ahead rules 0 are.\n\n",
      BRACKLETON_BENCH_SONGS, kRefill, MixPathName(WidestMixPath()));
  Figures calls[2][kPlayerCount], whole[2][kPlayerCount];
  for (int c = 0; c < 2; ++c) {
    const int channels = kChannelCounts[c];
    for (int which = 0; which < kPlayerCount; ++which) {
      calls[c][which] = {CallSpeed(which, channels, 0, kSpeedSeconds),
                         CallInstructions(argv[0], which, channels, 0, kCallgrindSeconds)};
      whole[c][which] =
          which == 0 || which == kOursXm
              ? WholeRender(which, channels)
              : Figures{CallSpeed(which, channels, kLead, kTimedUntil),
                        CallInstructions(argv[0], which, channels, kLead, kCountedUntil)};
    }
  }
  PrintTable(
      "Inside the render calls (CPU time: the best of three 20-second runs; callgrind: the first "
      "5 seconds):",
      calls);
  PrintTable(
      "A whole render (ours: the mxm render process, 202 s minus 2 s timed and 12 s minus 2 s\n"
      "under callgrind; the peers: their play calls over the same seconds of the song):",
      whole);
  return 0;
}
