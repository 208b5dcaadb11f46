#pragma once
// The mxm commands. Each Add...Command registers its subcommand, options and action on the
// application; main.cpp calls them in the order they appear in the help.
#include <CLI/CLI.hpp>

namespace brackleton::mxm {

void AddInfoCommand(CLI::App& app);
void AddRenderCommand(CLI::App& app);
void AddPlayCommand(CLI::App& app);
void AddCompileCommand(CLI::App& app);
void AddImportCommand(CLI::App& app);
void AddExportCommand(CLI::App& app);

// Thrown by a command for a clear one-line error; main prints it and exits with 1.
struct CommandError {
  std::string message;
};

}  // namespace brackleton::mxm
