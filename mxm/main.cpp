// mxm: inspect, render, play, compile, import and export MXM modules.
//   mxm info FILE
//   mxm render FILE -o OUT.wav [--seconds S | --loops N] [--start ORDER] [--fade S] [--stems DIR]
//   mxm play FILE [--loop] [--quiet]
//   mxm compile SONG -o FILE.mxm [--samples-under DIR]
//   mxm import SONG.xm -o SONG.mxm
//   mxm export SONG.mxm -o SONG.xm
//   mxm --version
// Built twice: as mxm, whose play runs mxm-play, and as mxm-play, the same with the audio
// device linked in (mxm/CMakeLists.txt).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "mxm/cleanup_signals.h"
#include "mxm/commands.h"
#include "song_compiler/song_source.h"

namespace {

// What was printed must have reached standard output: a full disk or a closed pipe is a
// failure, not a silent loss.
int CheckStandardOutput(int status) {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return status;
  std::fprintf(stderr, "mxm: standard output: %s\n", std::strerror(errno != 0 ? errno : EIO));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  brackleton::mxm::NoteInheritedSignals();
  CLI::App app{"mxm: inspect, render, play, compile, import and export MXM modules"};
  brackleton::mxm::SetUpCommandLine(app);
  try {
    brackleton::mxm::CheckArguments(app, argc, argv);
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return CheckStandardOutput(app.exit(e));  // --help
    std::fprintf(stderr, "mxm: %s\n", e.what());
    return 2;
  } catch (const brackleton::mxm::UsageError& e) {
    std::fprintf(stderr, "mxm: %s\n", e.message.c_str());
    return 2;
  } catch (const brackleton::song_compiler::SourceError& e) {
    std::fprintf(stderr, "%s\n", e.what());  // FILE:LINE: reason, as editors read it
    return 1;
  } catch (const brackleton::mxm::CommandError& e) {
    std::fprintf(stderr, "mxm: %s\n", e.message.c_str());
    return 1;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "mxm: not enough memory\n");
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mxm: %s\n", e.what());
    return 1;
  }
  return CheckStandardOutput(0);
}
