// mxm play, in mxm itself: runs mxm-play, the same program with the audio device linked in,
// from beside mxm, so that mxm's other commands start without loading SDL and all it brings.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "mxm/commands.h"
#include "mxm/play_options.h"

namespace brackleton::mxm {
namespace {

// mxm-play beside the running mxm (a build), else where the package installs it,
// ../libexec/brackleton/ from mxm's folder; through links, from the real file's folder.
std::string PlayProgram() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) throw CommandError{std::string("cannot find mxm-play: ") + std::strerror(errno)};
  const std::string path(self, static_cast<std::size_t>(n));
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  const std::string beside = folder + "mxm-play";
  if (access(beside.c_str(), X_OK) == 0) return beside;
  return folder + "../libexec/brackleton/mxm-play";
}

[[noreturn]] void RunPlay(const PlayOptions& options) {
  const std::string program = PlayProgram();
  std::vector<std::string> words = {"mxm-play", "play"};
  if (options.loop) words.push_back("--loop");
  if (options.quiet) words.push_back("--quiet");
  words.push_back("--");  // the file, whatever it begins with
  words.push_back(options.path);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::fflush(stdout);
  execv(program.c_str(), argv.data());
  if (errno == ENOENT)
    throw CommandError{
        "play needs mxm-play, beside mxm or in ../libexec/brackleton/ from it; "
        "neither is there (" +
        program + ")"};
  throw CommandError{program + ": " + std::strerror(errno) + " (mxm play runs it)"};
}

}  // namespace

void AddPlayCommand(CLI::App& app) {
  static PlayOptions options;
  AddPlayOptions(app, options)->callback([] { RunPlay(options); });
}

}  // namespace brackleton::mxm
