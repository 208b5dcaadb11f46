#include "mxm/commands.h"

namespace brackleton::mxm {

void SetUpCommandLine(CLI::App& app) {
  // First: the commands take the setting over when they are added.
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", "mxm " BRACKLETON_VERSION);
  app.require_subcommand(1);
  AddInfoCommand(app);
  AddRenderCommand(app);
  AddPlayCommand(app);
  AddCompileCommand(app);
  AddImportCommand(app);
  AddExportCommand(app);
}

}  // namespace brackleton::mxm
