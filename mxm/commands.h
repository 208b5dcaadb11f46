#pragma once
// The mxm commands. Each Add...Command registers its subcommand, options and action on the
// application; SetUpCommandLine calls them in the order they appear in the help.
#include <CLI/CLI.hpp>

#include "mxm/command_errors.h"

namespace brackleton::mxm {

// The whole command line on app: --version, the commands, and options that are --name and -x
// on every platform, so that a path beginning with / is a path (the parser would otherwise
// read /name as an option on Windows).
void SetUpCommandLine(CLI::App& app);

// Before parsing: a first word that names no command, or a word beginning with - that is no
// option of its command (a file named -x.mxm, say), throws UsageError with a clear line; the
// parser would otherwise say only that a command or a file is required.
void CheckArguments(const CLI::App& app, int argc, const char* const* argv);

void AddInfoCommand(CLI::App& app);
void AddRenderCommand(CLI::App& app);
void AddPlayCommand(CLI::App& app);
void AddCompileCommand(CLI::App& app);
void AddImportCommand(CLI::App& app);
void AddExportCommand(CLI::App& app);

}  // namespace brackleton::mxm
