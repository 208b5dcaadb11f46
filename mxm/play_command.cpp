// mxm play FILE [--loop] [--quiet]: plays a module on the audio device, on a terminal with a
// status line, level meters and keys (play_keys.h), piped with a plain line a second, until
// q, Ctrl+C or the end of one pass through the order list.
//
// Moving in the song (an order back or on, ten seconds back or on) replays the pass from its
// start silently up to the new point and plays on from there: the replayer is a function of
// its state alone, so what is heard is exactly what an uninterrupted play reaches there, every
// effect's memory, tempo and global volume included. It costs a render of the song up to that
// point (a few milliseconds a minute of song).
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "libmxm/internal/one_pass.h"
#include "modplayer/mixer.h"
#include "modplayer/module_player.h"
#include "modplayer/names_block.h"
#include "modplayer/output_rate.h"
#include "modplayer/sequencer.h"
#include "mxm/cleanup_signals.h"
#include "mxm/commands.h"
#include "mxm/module_file.h"
#include "mxm/play_keys.h"
#include "mxm/play_options.h"
#include "mxm/play_output.h"
#include "mxm/play_screen.h"
#include "mxm/terminal_mode.h"
#include "platform/audio.h"

namespace brackleton::mxm {
namespace {

constexpr double kRate = kOutputRate;
constexpr int kRefreshMilliseconds = 50;
constexpr std::uint64_t kSeekFrames = 10 * kOutputRate;
// What the device still holds after the last frame was rendered: let it be heard.
constexpr auto kDrain = std::chrono::milliseconds(150);

std::atomic<bool> gInterrupted{false};
ModulePlayer gLoaded;  // as loaded: every move starts from it
std::string gTitle;    // the module's, for the status line
ModulePlayer gMoved;   // made ready on the main thread, then handed to the output
std::int32_t gScratch[2 * 4096];
libmxm::PassOrder gOrders[kMaxOrders];
ModulePlayer gPassFinder;

void OnInterrupt(int) {
  gInterrupted.store(true);
}

// m:ss.s, as the first and last lines have always said it.
std::string Clock(std::uint64_t frames) {
  const double seconds = static_cast<double>(frames) / kRate;
  char text[32];
  std::snprintf(text, sizeof text, "%d:%04.1f", static_cast<int>(seconds / 60),
                seconds - 60 * static_cast<int>(seconds / 60));
  return text;
}

struct Session {
  std::uint64_t pass = 0;
  std::uint32_t orderCount = 0;  // entries of gOrders
  bool loop = false;
  bool paused = false;
  bool ended = false;
  std::uint32_t muted = 0;
  std::uint8_t volume = 64;
};

// Plays on from `frame` of the pass, reached by rendering there unheard.
void MoveTo(Session& s, std::uint64_t frame) {
  gMoved = gLoaded;
  StartPlayback(gMoved, 0);
  for (std::uint64_t done = 0; done < frame;) {
    const auto k = static_cast<std::uint32_t>(std::min<std::uint64_t>(4096, frame - done));
    RenderFrames(gMoved, k, gScratch);
    done += k;
  }
  gMoved.mutedChannels = s.muted;
  gMoved.masterVolume = s.volume;
  HookPlayed(gMoved, frame);
}

// The entry of gOrders playing at `frame`.
std::uint32_t OrderAt(const Session& s, std::uint64_t frame) {
  std::uint32_t i = 0;
  while (i + 1 < s.orderCount && gOrders[i + 1].frame <= frame) ++i;
  return i;
}

void Apply(Session& s, Key key, std::uint64_t now, std::uint32_t channels) {
  const std::uint64_t at = std::min(now, s.pass);
  switch (key.action) {
    case KeyAction::kPause:
      s.paused = !s.paused;
      PausePlayed(s.paused);
      break;
    case KeyAction::kPreviousOrder: {
      const std::uint32_t i = OrderAt(s, at);
      MoveTo(s, s.orderCount == 0 ? 0 : gOrders[i == 0 ? 0 : i - 1].frame);
      break;
    }
    case KeyAction::kNextOrder: {
      const std::uint32_t i = OrderAt(s, at);
      if (i + 1 < s.orderCount) {
        MoveTo(s, gOrders[i + 1].frame);
      } else if (s.loop) {
        MoveTo(s, 0);
      } else {
        s.ended = true;
      }
      break;
    }
    case KeyAction::kBack:
      MoveTo(s, at > kSeekFrames ? at - kSeekFrames : 0);
      break;
    case KeyAction::kForward:
      if (at + kSeekFrames < s.pass) {
        MoveTo(s, at + kSeekFrames);
      } else if (s.loop) {
        MoveTo(s, at + kSeekFrames - s.pass);
      } else {
        s.ended = true;
      }
      break;
    case KeyAction::kMute:
    case KeyAction::kSolo:
      s.muted = AfterMuteKey(key, s.muted, channels);
      MutePlayed(s.muted);
      break;
    case KeyAction::kLoop:
      s.loop = !s.loop;
      break;
    case KeyAction::kLouder:
    case KeyAction::kSofter:
      s.volume =
          static_cast<std::uint8_t>(key.action == KeyAction::kLouder ? std::min(s.volume + 4, 64)
                                                                     : std::max(s.volume - 4, 0));
      SetPlayedVolume(s.volume);
      break;
    case KeyAction::kQuit:
      s.ended = true;
      break;
    case KeyAction::kNone:
      break;
  }
}

PlayView View(const Session& s, const PlayedStatus& played) {
  const ModuleHeader& h = gLoaded.header;
  PlayView v;
  v.frames = played.frames;
  v.passFrames = s.pass;
  v.order = played.position >> 16;
  v.orders = h.songLength;
  v.pattern = v.order < h.songLength ? h.orderList[v.order] : 0;
  v.row = played.position & 0xFFFF;
  v.speed = played.speed;
  v.tempo = played.tempo;
  v.volume = s.volume;
  v.muted = s.muted;
  v.channels = h.channelCount;
  v.paused = s.paused;
  v.loop = s.loop;
  v.levels = played.levels;
  v.title = gTitle;
  return v;
}

void OpenDevice() {
  // The silent driver only when asked for by name: anything else that ends there plays to
  // nobody.
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  const bool silentAsked = driver != nullptr && std::string(driver) == "dummy";
  audioWithoutFallback();
  if (!openAudio())
    throw CommandError{std::string("no audio device to play on (") + audioError() + ")"};
  if (!silentAsked && std::string(audioDriverName()) == "dummy") {
    closeAudio();
    throw CommandError{"no audio device to play on (only SDL's silent driver opened)"};
  }
}

// SIGINT, SIGTERM and SIGHUP end the loop, which then puts the terminal back.
void CatchEnds() {
  CatchInterrupts(OnInterrupt);
#ifndef _WIN32
  struct sigaction hangup {};
  if (sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler != SIG_IGN)
    std::signal(SIGHUP, OnInterrupt);
#endif
}

void Play(const std::string& path, bool loop, bool quiet) {
  const ModuleFile module = LoadModuleFile(path, gLoaded);  // the image the music plays
  gTitle = NamesBlockTitle(gLoaded.image);
  Session s;
  s.loop = loop;
  bool capped = false;
  s.pass = libmxm::OnePassFrames(gLoaded, gPassFinder, capped);
  s.orderCount = libmxm::PassOrders(gLoaded, gPassFinder, gOrders);
  OpenDevice();
  CatchEnds();
  MoveTo(s, 0);
  const bool onTerminal = !quiet && isatty(STDOUT_FILENO) != 0;
  const std::uint32_t channels = gLoaded.header.channelCount;
  if (!quiet) {
    std::printf("%s: %u channels, one pass %s%s; %s\n", path.c_str(), channels,
                Clock(s.pass).c_str(), loop ? ", looping" : "",
                onTerminal ? "q quits, Space pauses (mxm play --help: the keys)" : "Ctrl+C stops");
    std::fflush(stdout);
  }
  PlayedStatus played = ReadPlayed();
  {
    // As it was again when this block is left, however it is left.
    RawTerminal terminal(onTerminal);
    const bool keys = terminal.active();
    bool fresh = true;
    std::uint64_t lastSecond = ~std::uint64_t{0};
    while (!gInterrupted.load() && !s.ended && (s.loop || played.frames < s.pass)) {
      if (keys) {
        unsigned char bytes[64];
        const int n = ReadKeys(bytes, sizeof bytes, kRefreshMilliseconds);
        for (std::size_t at = 0, used = 0; n > 0 && at < static_cast<std::size_t>(n); at += used)
          Apply(s, DecodeKey(bytes + at, static_cast<std::size_t>(n) - at, used),
                ReadPlayed().frames, channels);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(kRefreshMilliseconds));
      }
      played = ReadPlayed();
      const PlayView view = View(s, played);
      if (onTerminal) {
        if (TerminalResumed()) fresh = true;  // the shell wrote below the old lines
        const int width = TerminalWidth();    // read every time: a resize is followed at once
        std::string screen = fresh ? "\r" : "\r\x1b[A";
        screen += StatusLine(view, width) + "\x1b[K\n\r" + MeterLine(view, width) + "\x1b[K";
        std::fputs(screen.c_str(), stdout);
        std::fflush(stdout);
        fresh = false;
      } else if (!quiet && played.frames / 44100 != lastSecond) {
        lastSecond = played.frames / 44100;
        std::printf("%s\n", PlainLine(view).c_str());
        std::fflush(stdout);
      }
    }
    if (!gInterrupted.load() && !s.ended) std::this_thread::sleep_for(kDrain);
    UnhookPlayed();
    closeAudio();
    RestoreSignals();
  }
  played = ReadPlayed();
  if (quiet) return;
  // On the clock, a refill also counts the time the audio thread waited for a processor.
  std::printf(
      "%splayed to %s; longest refill %.3f ms on the clock, %.3f ms of processor, for %u frames "
      "(%.1f ms of sound)\n",
      onTerminal ? "\n" : "", Clock(played.frames).c_str(),
      static_cast<double>(played.longestNanoseconds) / 1e6,
      static_cast<double>(played.longestCpuNanoseconds) / 1e6, played.longestFrames,
      played.longestFrames * 1000.0 / kRate);
}

}  // namespace

void AddPlayCommand(CLI::App& app) {
  static PlayOptions options;
  AddPlayOptions(app, options)->callback([] { Play(options.path, options.loop, options.quiet); });
}

}  // namespace brackleton::mxm
