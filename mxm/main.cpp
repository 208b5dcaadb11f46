// mxm: inspect, render, play, compile, import and export MXM modules.
//   mxm info FILE
//   mxm render FILE -o OUT.wav [--seconds S]
//   mxm play FILE [--loop]
//   mxm compile SONG -o FILE.mxm
//   mxm import SONG.xm -o SONG.mxm
//   mxm export SONG.mxm -o SONG.xm
//   mxm --version
#include <cstdio>
#include <exception>

#include "mxm/cleanup_signals.h"
#include "mxm/commands.h"
#include "song_compiler/song_source.h"

int main(int argc, char** argv) {
  brackleton::mxm::NoteInheritedSignals();
  CLI::App app{"mxm: inspect, render, play, compile, import and export MXM modules"};
  brackleton::mxm::SetUpCommandLine(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  } catch (const brackleton::song_compiler::SourceError& e) {
    std::fprintf(stderr, "%s\n", e.what());  // FILE:LINE: reason, as editors read it
    return 1;
  } catch (const brackleton::mxm::CommandError& e) {
    std::fprintf(stderr, "mxm: %s\n", e.message.c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mxm: %s\n", e.what());
    return 1;
  }
  return 0;
}
