// mxm: inspect, render, import and export MXM modules.
//   mxm info FILE
//   mxm render FILE -o OUT.wav [--seconds S]
//   mxm import SONG.xm -o SONG.mxm
//   mxm export SONG.mxm -o SONG.xm
//   mxm --version
#include <cstdio>
#include <exception>

#include "tools/mxm/commands.h"

int main(int argc, char** argv) {
  CLI::App app{"mxm: inspect, render, import and export MXM modules"};
  app.set_version_flag("--version", "mxm " BRACKLETON_VERSION);
  app.require_subcommand(1);
  brackleton::mxm::AddInfoCommand(app);
  brackleton::mxm::AddRenderCommand(app);
  brackleton::mxm::AddImportCommand(app);
  brackleton::mxm::AddExportCommand(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  } catch (const brackleton::mxm::CommandError& e) {
    std::fprintf(stderr, "mxm: %s\n", e.message.c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mxm: %s\n", e.what());
    return 1;
  }
  return 0;
}
