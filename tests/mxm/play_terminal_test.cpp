// mxm play in an 80 x 24 pseudo-terminal: keys typed in, the screen read back; and piped.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "modfile/module_writer.h"
#include "modplayer/module_format.h"
#include "tests/support/command_folder.h"

namespace brackleton {
namespace {

using modfile::Entry;
using modfile::Instrument;
using modfile::Sample;

// Four orders of 8 rows of 2.42 s (speed 31, tempo 32): 77 s a pass, `channels` channels
// each playing from the first row.
std::vector<std::uint8_t> LongSong(int channels) {
  modfile::Song song;
  song.speed = 31;
  song.tempo = 32;
  song.channelCount = static_cast<std::uint32_t>(channels);
  song.orders = {0, 1, 2, 3};
  song.flags = kLinearPeriods | kDeltaCoded;
  song.instruments = {Instrument{
      .samples = {Sample{.data = {0, 60, 100, 60, 0, -60, -100, -60}, .flags = kForwardLoop}}}};
  modfile::Row first;
  for (int c = 0; c < channels; ++c)
    first.push_back(Entry{.channel = c, .note = 40 + c, .instrument = 1});
  for (int p = 0; p < 4; ++p) song.patterns.push_back({.rowCount = 8, .rows = {first}});
  return modfile::Write(song);
}

// A status line and the meter line under it, as drawn.
struct Screen {
  std::size_t end;  // where in the output the drawing ends
  std::string status;
  std::string meters;
};

class PlayTerminal : public test::CommandFolder {
 protected:
  PlayTerminal() : CommandFolder(MXM_PATH) {}

  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
    CommandFolder::TearDown();
  }

  void start(const std::string& module, const std::vector<std::string>& options) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    pid_ = forkpty(&fd_, nullptr, nullptr, &size);
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      std::vector<const char*> argv = {"mxm", "play", module.c_str()};
      for (const std::string& o : options) argv.push_back(o.c_str());
      argv.push_back(nullptr);
      execv(MXM_PATH, const_cast<char* const*>(argv.data()));
      _exit(127);
    }
  }

  // As start, under a stand-in for a shell with job control: mxm runs as the terminal's
  // foreground job; when it stops, the stand-in takes the terminal back, writes "stopped",
  // waits for a line and continues mxm in the foreground, exiting as mxm does.
  void startAsJob(const std::string& module) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    pid_ = forkpty(&fd_, nullptr, nullptr, &size);
    ASSERT_GE(pid_, 0);
    if (pid_ != 0) return;
    signal(SIGTTOU, SIG_IGN);
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      signal(SIGTTOU, SIG_DFL);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      execl(MXM_PATH, "mxm", "play", module.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    int status = 0;
    while (waitpid(job, &status, WUNTRACED) == job && WIFSTOPPED(status)) {
      tcsetpgrp(STDIN_FILENO, getpgrp());
      if (::write(STDOUT_FILENO, "stopped\n", 8) != 8) _exit(126);
      char key;
      if (read(STDIN_FILENO, &key, 1) != 1) _exit(126);
      tcsetpgrp(STDIN_FILENO, job);
      kill(-job, SIGCONT);
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 125);
  }

  // Reads what mxm drew until `done` holds of it or it ends (a stuck program fails the test
  // after half a minute rather than hanging it).
  bool readUntil(const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      pollfd in{fd_, POLLIN, 0};
      if (poll(&in, 1, 100) <= 0) continue;
      char bytes[4096];
      const ssize_t n = read(fd_, bytes, sizeof bytes);
      if (n <= 0) return done();  // the program ended
      seen_.append(bytes, static_cast<std::size_t>(n));
    }
    return true;
  }

  // Every status line and the meter line under it drawn from `from` on: each line ends by
  // clearing the rest of its row, the status line's then goes down to the meters' row.
  std::vector<Screen> screens(std::size_t from = 0) const {
    static const std::string kClear = "\x1b[K";
    static const std::string kUp = "\x1b[A";
    std::vector<Screen> found;
    for (std::size_t at = seen_.find(kClear, from); at != std::string::npos;) {
      std::size_t meters = at + kClear.size();
      if (seen_.compare(meters, 3, "\r\n\r") == 0) {
        meters += 3;
      } else if (seen_.compare(meters, 2, "\n\r") == 0) {
        meters += 2;
      } else {
        at = seen_.find(kClear, at + 1);
        continue;
      }
      const std::size_t end = seen_.find(kClear, meters);
      if (end == std::string::npos) break;
      std::size_t start = seen_.rfind('\r', at);
      start = start == std::string::npos || start < from ? from : start + 1;
      if (seen_.compare(start, kUp.size(), kUp) == 0) start += kUp.size();
      found.push_back({end + kClear.size(), seen_.substr(start, at - start),
                       seen_.substr(meters, end - meters)});
      at = seen_.find(kClear, end + 1);
    }
    return found;
  }

  // Types `keys` and reads on until a screen drawn after the next one (which may have been
  // on its way already) shows `shows`; returns that screen.
  Screen type(const std::string& keys, const std::function<bool(const Screen&)>& shows) {
    const std::size_t from = seen_.size();
    EXPECT_EQ(::write(fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    Screen match{};
    const bool ok = readUntil([&] {
      const std::vector<Screen> after = screens(from);
      for (std::size_t i = 1; i < after.size(); ++i)
        if (shows(after[i])) {
          match = after[i];
          return true;
        }
      return false;
    });
    EXPECT_TRUE(ok) << "after " << testing::PrintToString(keys)
                    << ", last screen: " << (screens().empty() ? "" : screens().back().status);
    return match;
  }

  termios modes() const {
    termios t{};
    tcgetattr(fd_, &t);
    return t;
  }

  // Reads everything mxm writes up to its end; its exit code (-1 killed, -2 still running).
  int waitForExit() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      pollfd in{fd_, POLLIN, 0};
      if (poll(&in, 1, 100) > 0) {
        char bytes[4096];
        const ssize_t n = read(fd_, bytes, sizeof bytes);
        if (n <= 0) break;  // the terminal's other side closed: all of it was read
        seen_.append(bytes, static_cast<std::size_t>(n));
      } else if (std::chrono::steady_clock::now() > give_up) {
        return -2;
      }
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  std::string seen_;
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Thirty-two channels in 80 columns: one screen redrawn in place, every line within 79
// columns, a meter for each channel; the terminal raw while playing and as it was after q.
TEST_F(PlayTerminal, ThirtyTwoChannelsKeepOneScreen) {
  const std::string module = write("song.mxm", LongSong(32));
  start(module, {});
  ASSERT_TRUE(readUntil([&] { return screens().size() >= 8; })) << seen_;
  const termios raw = modes();
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u) << "keys are read raw";
  ASSERT_EQ(::write(fd_, "q", 1), 1);
  EXPECT_EQ(waitForExit(), 0) << seen_;
  const termios after = modes();
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
  // Between the first line and the last, each redraw goes up a line for every line it goes
  // down: the screen gains the two lines drawn and never scrolls.
  const std::size_t drawnFrom = seen_.find('\n') + 1;
  const std::size_t drawnTo = seen_.rfind("\x1b[?25h");  // the cursor shown as play ends
  ASSERT_LT(drawnFrom, drawnTo) << seen_;
  const std::string drawn = seen_.substr(drawnFrom, drawnTo - drawnFrom);
  std::size_t ups = 0;
  for (std::size_t at = drawn.find("\x1b[A"); at != std::string::npos;
       at = drawn.find("\x1b[A", at + 1))
    ++ups;
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), '\n') - static_cast<std::ptrdiff_t>(ups), 1)
      << seen_;
  for (const Screen& s : screens()) {
    ASSERT_LE(s.status.size(), 79u) << s.status;
    ASSERT_LE(s.meters.size(), 79u) << s.meters;
    EXPECT_EQ(std::count(s.meters.begin(), s.meters.end(), '|'), 33) << s.meters;
    EXPECT_TRUE(Has(s.status, "order ")) << s.status;
  }
}

// Narrowed to 40 columns, the next screens fit 39: meters of one character for 32 channels.
TEST_F(PlayTerminal, FollowsAResize) {
  start(write("song.mxm", LongSong(32)), {});
  ASSERT_TRUE(readUntil([&] { return !screens().empty(); })) << seen_;
  ASSERT_EQ(screens().back().meters.size(), 65u);
  winsize narrow{};
  narrow.ws_row = 24;
  narrow.ws_col = 40;
  ASSERT_EQ(ioctl(fd_, TIOCSWINSZ, &narrow), 0);
  const std::size_t from = seen_.size();
  ASSERT_TRUE(readUntil([&] { return screens(from).size() >= 3; })) << seen_;
  const Screen last = screens(from).back();
  EXPECT_EQ(last.meters.size(), 32u) << last.meters;
  EXPECT_EQ(last.status.size(), 39u) << last.status;
  EXPECT_EQ(last.status.rfind("0:00 -1:17  order 0/4 pattern 0 row 0", 0), 0u) << last.status;
  ASSERT_EQ(::write(fd_, "q", 1), 1);
  EXPECT_EQ(waitForExit(), 0);
}

TEST_F(PlayTerminal, EachKeyDoesWhatItSays) {
  const std::string module = write("song.mxm", LongSong(12));
  start(module, {});
  ASSERT_TRUE(readUntil([&] { return !screens().empty(); })) << seen_;
  const auto at = [](const std::string& time) {
    return [time](const Screen& s) { return s.status.rfind(time, 0) == 0; };
  };
  EXPECT_TRUE(Has(screens().back().status, "0:00 -1:17  order 0/4 pattern 0 row 0"))
      << screens().back().status;

  EXPECT_TRUE(Has(type(" ", [](const Screen& s) { return Has(s.status, "PAUSED"); }).status,
                  "PAUSED 0:00"));
  type(" ", [](const Screen& s) { return !Has(s.status, "PAUSED"); });

  type(".", at("0:10 -1:07  order 0/4 pattern 0 row 4"));  // rows of 2.42 s
  type(".", at("0:20 -0:57  order 1/4 pattern 1 row 0"));
  type(",", at("0:10 -1:07  order 0/4"));
  type("\x1b[C", at("0:19 -0:58  order 1/4 pattern 1 row 0"));
  type("\x1b[C", at("0:38 -0:38  order 2/4"));
  type("\x1b[D", at("0:19 -0:58  order 1/4"));
  type("\x1b[D", at("0:00 -1:17  order 0/4"));
  type("\x1b[D", at("0:00 -1:17  order 0/4"));  // nothing before the first

  const Screen muted = type("3", [](const Screen& s) { return Has(s.status, "muted 3"); });
  // Twelve meters of six columns in 79.
  EXPECT_EQ(muted.meters.substr(0, 20), "|#####|#####|m    |#") << muted.meters;
  type("30", [](const Screen& s) { return Has(s.status, "muted 10"); });
  const Screen solo = type("@", [](const Screen& s) { return Has(s.status, "muted 1 3-12"); });
  EXPECT_EQ(solo.meters.substr(0, 19), "|m    |#####|m    |") << solo.meters;
  type("@", [](const Screen& s) { return !Has(s.status, "muted"); });

  type("-", [](const Screen& s) { return Has(s.status, "vol 60"); });
  type("--", [](const Screen& s) { return Has(s.status, "vol 52"); });
  type("+++++", [](const Screen& s) { return Has(s.status, "vol 64"); });

  type("l", [](const Screen& s) { return Has(s.status, " of 1:17, looping"); });
  type("l", [](const Screen& s) { return Has(s.status, " -1:"); });

  ASSERT_EQ(::write(fd_, "q", 1), 1);
  EXPECT_EQ(waitForExit(), 0) << seen_;
  EXPECT_TRUE(Has(seen_, "played to 0:0")) << seen_;
}

// Ctrl+C (from the terminal), SIGTERM and SIGHUP end play as q does, the terminal restored.
TEST_F(PlayTerminal, TheTerminalIsRestoredAtEverySignal) {
  const std::string module = write("song.mxm", LongSong(4));
  for (const char* how : {"Ctrl+C", "SIGTERM", "SIGHUP"}) {
    seen_.clear();
    start(module, {});
    ASSERT_TRUE(readUntil([&] { return !screens().empty(); })) << how << ": " << seen_;
    EXPECT_EQ(modes().c_lflag & (ICANON | ECHO), 0u) << how;
    if (std::string(how) == "Ctrl+C") {
      ASSERT_EQ(::write(fd_, "\x03", 1), 1);
    } else {
      kill(pid_, std::string(how) == "SIGTERM" ? SIGTERM : SIGHUP);
    }
    EXPECT_EQ(waitForExit(), 0) << how << ": " << seen_;
    EXPECT_EQ(modes().c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO)) << how;
    EXPECT_TRUE(Has(seen_, "\x1b[?25h")) << how << ": the cursor shown again";
    close(fd_);
    fd_ = -1;
  }
}

// Ctrl+Z: the terminal as it was while mxm is stopped, raw again and the screen drawn afresh
// once it runs on.
TEST_F(PlayTerminal, CtrlZLeavesTheTerminalAndResumeTakesItAgain) {
  startAsJob(write("song.mxm", LongSong(4)));
  ASSERT_TRUE(readUntil([&] { return !screens().empty(); })) << seen_;
  EXPECT_EQ(modes().c_lflag & (ICANON | ECHO), 0u);
  ASSERT_EQ(::write(fd_, "\x1a", 1), 1);
  ASSERT_TRUE(readUntil([&] { return Has(seen_, "stopped"); })) << seen_;
  EXPECT_EQ(modes().c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
  const std::size_t resumedFrom = seen_.size();
  ASSERT_EQ(::write(fd_, "c\n", 2), 2);  // a line: the terminal is cooked now
  ASSERT_TRUE(readUntil([&] { return screens(resumedFrom).size() >= 2; })) << seen_;
  EXPECT_EQ(modes().c_lflag & (ICANON | ECHO), 0u);
  EXPECT_TRUE(Has(screens(resumedFrom).back().status, "order 0/4")) << seen_;
  ASSERT_EQ(::write(fd_, "q", 1), 1);
  EXPECT_EQ(waitForExit(), 0) << seen_;
  EXPECT_EQ(modes().c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
}

// Piped: one plain line for each second of the song; --quiet: nothing at all.
TEST_F(PlayTerminal, PipedALineASecondQuietNothing) {
  modfile::Song song;
  song.speed = 31;
  song.tempo = 32;
  song.channelCount = 1;
  song.orders = {0};
  song.patterns = {{.rowCount = 1}};  // 2.42 s
  const std::string module = write("short.mxm", modfile::Write(song));
  const test::Outcome piped = run("play '" + module + "'", "SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(piped.status, 0) << piped.err;
  std::vector<std::string> seconds;
  const std::string rest = "  order 0/1 pattern 0 row 0 speed 31 tempo 32";
  for (std::size_t at = piped.out.find('\n'); at != std::string::npos;
       at = piped.out.find('\n', at + 1)) {
    const std::string line = piped.out.substr(at + 1, piped.out.find('\n', at + 1) - at - 1);
    if (line.size() == 10 + rest.size() && line.compare(4, 5, " -0:0") == 0 &&
        line.compare(10, rest.size(), rest) == 0)
      seconds.push_back(line.substr(0, 4));
  }
  EXPECT_EQ(seconds, (std::vector<std::string>{"0:00", "0:01", "0:02"})) << piped.out;
  EXPECT_EQ(piped.out.find('\x1b'), std::string::npos) << piped.out;

  const test::Outcome quiet = run("play --quiet '" + module + "'", "SDL_AUDIODRIVER=dummy");
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "");
}

}  // namespace
}  // namespace brackleton
