// What mxm does to the files around it when things go wrong: an output that is its own input,
// signals while it writes, long names, a full standard output, an endless input, and command
// lines that ask for nothing it does.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "mxm/cleanup_signals.h"
#include "mxm/commands.h"
#include "platform/file_replacement.h"
#include "tests/support/command_folder.h"

namespace brackleton {
namespace {

namespace fs = std::filesystem;
using test::Outcome;

const std::string kMusic = MUSIC_DIR;

class MxmOutput : public test::CommandFolder {
 protected:
  MxmOutput() : CommandFolder(MXM_PATH) {}

  // True once process `pid` holds a file open in the test's folder for writing other than
  // `except` (the input): the write is under way, named or not.
  bool writingInFolder(pid_t pid) const {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fds, error)) {
      const fs::path target = fs::read_symlink(entry.path(), error);
      if (!error && target.string().rfind(dir_ + "/", 0) == 0 &&
          target.string().find("song") == std::string::npos)
        return true;
    }
    return false;
  }

  // Waits until pid writes in the folder, then sends it the signal; its wait status.
  int signalWhileWriting(pid_t pid, int signal) const {
    for (int tries = 0; tries < 2000 && !writingInFolder(pid); ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(writingInFolder(pid)) << "the render never started writing";
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  // Starts mxm with `arguments`, `ignored` set to SIG_IGN and every other signal at its
  // default, as nohup or a shell's background job leaves them; output thrown away.
  pid_t start(const std::vector<std::string>& arguments, int ignored = 0) const {
    const pid_t pid = fork();
    if (pid == 0) {
      for (int s = 1; s < 32; ++s) signal(s, SIG_DFL);
      if (ignored != 0) signal(ignored, SIG_IGN);
      const rlimit noCore{0, 0};  // SIGQUIT's default would leave one
      setrlimit(RLIMIT_CORE, &noCore);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      std::vector<char*> argv{const_cast<char*>(MXM_PATH)};
      for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(MXM_PATH, argv.data());
      _exit(127);
    }
    return pid;
  }

  std::vector<std::string> renderForHours() const {
    return {"render", kMusic + "/night_ride.mxm", "-o", dir_ + "/out.wav", "--seconds", "21600"};
  }

  void copyTheSong() const { fs::copy_file(kMusic + "/night_ride.mxm", dir_ + "/song.mxm"); }
};

// Each writing command, with the output the input itself, a symbolic link to it or a hard
// link to it: refused before anything is written, the input as it was.
TEST_F(MxmOutput, AnOutputThatIsTheInputIsRefused) {
  ASSERT_EQ(run("export '" + kMusic + "/night_ride.mxm' -o '" + dir_ + "/song.xm'").status, 0);
  fs::copy_file(kMusic + "/night_ride.mxm", dir_ + "/song.mxm");
  fs::copy_file(kMusic + "/night_ride.song", dir_ + "/song.song");
  const struct {
    const char* command;
    const char* input;
    const char* options;
  } commands[] = {{"render", "song.mxm", " --seconds 1"},
                  {"compile", "song.song", ""},
                  {"export", "song.mxm", ""},
                  {"import", "song.xm", ""}};
  for (const auto& c : commands) {
    const std::string input = dir_ + "/" + c.input;
    const std::string before = ReadFile(input);
    fs::create_symlink(input, dir_ + "/soft");
    fs::create_hard_link(input, dir_ + "/hard");
    for (const std::string& out : {input, dir_ + "/soft", dir_ + "/hard", dir_ + "/./" + c.input}) {
      SCOPED_TRACE(std::string(c.command) + " to " + out);
      const std::vector<std::string> listed = listing();
      const Outcome r =
          run(std::string(c.command) + " '" + input + "' -o '" + out + "'" + c.options);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "mxm: " + input + ": the output is the input; nothing written\n");
      EXPECT_EQ(ReadFile(input), before);
      EXPECT_EQ(listing(), listed);
    }
    fs::remove(dir_ + "/soft");
    fs::remove(dir_ + "/hard");
  }
}

// A symbolic link to a missing file is written through, the link kept; and since that write
// is direct, a failure the file's close reports (here the file-size limit, reached by bytes
// still buffered at the close) fails the command.
TEST_F(MxmOutput, ALinkToAMissingFileIsWrittenThroughAndItsCloseChecked) {
  const std::string link = dir_ + "/out.wav";
  const std::string target = dir_ + "/target.wav";
  fs::create_symlink("target.wav", link);
  // 3,572 bytes: more than the limit below, less than one buffer of the standard library.
  const std::string render =
      "render '" + kMusic + "/night_ride.mxm' -o '" + link + "' --seconds 0.02";
  const Outcome written = run(render);
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_TRUE(fs::is_symlink(link));
  ASSERT_TRUE(fs::exists(target));
  EXPECT_EQ(fs::file_size(target), 3572u);
  EXPECT_EQ(ReadFile(target).substr(0, 4), "RIFF");
  fs::remove(target);
  const Outcome limited = run(render, "ulimit -f 2; ");
  EXPECT_EQ(limited.status, 1);
  EXPECT_EQ(limited.err, "mxm: " + link + ": File too large\n");
  EXPECT_TRUE(fs::is_symlink(link));
}

// A signal that ends mxm while it writes leaves the earlier file as it was and nothing else;
// SIGKILL too, since the temporary has no name until it is complete.
TEST_F(MxmOutput, ASignalWhileWritingLeavesNothingBehind) {
  writeText("out.wav", "the previous output");
  for (const int signal :
       {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGPIPE, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    const int status = signalWhileWriting(start(renderForHours()), signal);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(listing(), std::vector<std::string>{"out.wav"});
    EXPECT_EQ(ReadFile(dir_ + "/out.wav"), "the previous output");
  }
}

// Where the file system has no unnamed files the temporary has a name all along: the handler
// removes it. Run in a child of the test, the command line as mxm has it.
TEST_F(MxmOutput, ASignalRemovesANamedTemporary) {
  writeText("out.wav", "the previous output");
  for (const int signal : {SIGHUP, SIGINT, SIGTERM, SIGUSR1, SIGALRM, SIGPIPE}) {
    SCOPED_TRACE(strsignal(signal));
    const pid_t pid = fork();
    if (pid == 0) {
      for (int s = 1; s < 32; ++s) ::signal(s, SIG_DFL);
      mxm::NoteInheritedSignals();
      useNamedTemporaries(true);
      CLI::App app;
      mxm::SetUpCommandLine(app);
      std::vector<std::string> arguments = renderForHours();
      std::reverse(arguments.begin(), arguments.end());
      try {
        app.parse(arguments);
      } catch (...) {
        _exit(3);
      }
      _exit(0);
    }
    // A named temporary appears beside the target.
    bool named = false;
    for (int tries = 0; tries < 2000 && !named; ++tries) {
      for (const std::string& name : listing()) named = named || name.rfind(".mxm-", 0) == 0;
      if (!named) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(named) << "no named temporary";
    const int status = signalWhileWriting(pid, signal);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(listing(), std::vector<std::string>{"out.wav"});
    EXPECT_EQ(ReadFile(dir_ + "/out.wav"), "the previous output");
  }
}

// nohup and background jobs: a signal ignored when mxm started stays ignored, so the render
// goes on through it; a later signal that is not ignored still cleans up.
TEST_F(MxmOutput, ASignalIgnoredAtTheStartStaysIgnored) {
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE}) {
    SCOPED_TRACE(strsignal(signal));
    const pid_t pid = start(renderForHours(), signal);
    for (int tries = 0; tries < 2000 && !writingInFolder(pid); ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    kill(pid, signal);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int status = signalWhileWriting(pid, SIGTERM);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(listing(), std::vector<std::string>{});
  }
}

// The temporary's name has a fixed length: a target's name of any length the file system
// takes can be written, and nothing else is left.
TEST_F(MxmOutput, TheLongestNamesAreWritten) {
  for (const std::size_t length : {247, 248, 250, 255}) {
    const std::string name = std::string(length - 4, 'n') + ".wav";
    const Outcome r =
        run("render '" + kMusic + "/night_ride.mxm' -o '" + dir_ + "/" + name + "' --seconds 0.1");
    EXPECT_EQ(r.status, 0) << length << ": " << r.err;
    EXPECT_EQ(listing(), std::vector<std::string>{name});
    fs::remove(dir_ + "/" + name);
  }
}

TEST_F(MxmOutput, AFullStandardOutputIsAFailure) {
  const std::string command = std::string(MXM_PATH) + " info '" + kMusic +
                              "/night_ride.mxm' >/dev/full 2>'" + dir_ + "/err'";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(ReadFile(dir_ + "/err"), "mxm: standard output: No space left on device\n");
  fs::remove(dir_ + "/err");
}

TEST_F(MxmOutput, AnEndlessInputStopsAtTheCapWithinItsMemory) {
  const Outcome r = run("info /dev/zero");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "mxm: /dev/zero: too large for a module (more than 256 MiB)\n");
  // Its peak: the cap and a piece, not the last two sizes of a doubled buffer (384 MiB).
  const pid_t pid = start({"info", "/dev/zero"});
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  EXPECT_LT(usage.ru_maxrss, 340 * 1024) << "KiB at the peak";
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves far more address space than any limit";
#else
  const Outcome limited = run("info /dev/zero", "ulimit -v 200000;");
  EXPECT_EQ(limited.status, 1);
  EXPECT_EQ(limited.err, "mxm: not enough memory\n");
#endif
}

TEST_F(MxmOutput, CommandLinesThatAskForNothingSaySo) {
  const std::string song = kMusic + "/night_ride.mxm";
  const std::string commands = "(info, render, play, compile, import, export)";
  const struct {
    std::string arguments;
    int status;
    std::string says;
  } cases[] = {
      {"frobnicate x", 2, "mxm: no command frobnicate " + commands + "\n"},
      {"--bogus", 2, "mxm: no command --bogus " + commands + "\n"},
      {"", 2,
       "mxm: which command? (info, render, play, compile, import, export; mxm --help says more)\n"},
      {"info -leading.mxm", 2,
       "mxm: info: no option -leading.mxm (a file whose name begins with - is ./-leading.mxm)\n"},
      {"info -- -leading.mxm", 1, "mxm: -leading.mxm: No such file or directory\n"},
      {"render '" + song + "' -o x.wav --seconds abc", 1, "mxm: --seconds: abc is not a number\n"},
      {"render '" + song + "' -o x.wav --seconds 1e9", 1,
       "mxm: --seconds: 1e9 is not 0..21600 (six hours)\n"},
      {"render '" + song + "' -o x.wav --seconds -1", 1,
       "mxm: --seconds: -1 is not 0..21600 (six hours)\n"},
      {"render '" + song + "'", 2, "mxm: --output is required\n"},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.arguments);
    EXPECT_EQ(r.status, c.status) << c.arguments;
    EXPECT_EQ(r.err, c.says) << c.arguments;
  }
  EXPECT_EQ(listing(), std::vector<std::string>{});
}

}  // namespace
}  // namespace brackleton
