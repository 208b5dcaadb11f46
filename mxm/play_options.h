#pragma once
// mxm play's command line, the same whether mxm plays itself or hands play to mxm-play.
#include <CLI/CLI.hpp>
#include <string>

namespace brackleton::mxm {

struct PlayOptions {
  std::string path;
  bool loop = false;
  bool quiet = false;
};

// Adds the play command, its help (the keys) and options, read into `options` (which must
// outlive the parse); the caller sets its callback. Main thread.
CLI::App* AddPlayOptions(CLI::App& app, PlayOptions& options);

}  // namespace brackleton::mxm
