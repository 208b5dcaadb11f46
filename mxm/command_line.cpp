/*
 * Registers the commands on the parser, then checks the raw words against what was registered.
 * CheckArguments therefore needs an app that SetUpCommandLine has filled, and it leaves the
 * parsing itself to the library.
 */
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

void CheckArguments(const CLI::App& app, int argc, const char* const* argv) {
  std::string names;
  // Given a filter, the library lists the registered commands; without one it lists those parsed,
  // and nothing is parsed yet.
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
    names += (names.empty() ? "" : ", ") + sub->get_name();
  if (argc < 2) throw UsageError{"which command? (" + names + "; mxm --help says more)"};
  const std::string first = argv[1];
  if (first == "--version" || first == "--help" || first == "-h") return;
  const CLI::App* command = nullptr;
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    if (sub->get_name() == first) command = sub;
  }
  if (command == nullptr) throw UsageError{"no command " + first + " (" + names + ")"};
  for (int i = 2; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--") return;  // the rest are files, whatever they begin with
    // File names pass unchecked, and so does a lone "-".
    if (word.size() < 2 || word[0] != '-') continue;
    if (word == "-h" || word == "--help") return;
    // "--output=a.mxm" is looked up as "--output" and carries its value. In "--output a.mxm" name
    // and word are equally long, so the value's word is skipped below.
    const std::string name = word.substr(0, word.find('='));
    const CLI::Option* option = command->get_option_no_throw(name);
    if (option == nullptr)
      throw UsageError{first + ": no option " + word + " (a file whose name begins with - is ./" +
                       word + ")"};
    // The option's value may begin with - too.
    if (option->get_type_size() != 0 && name.size() == word.size()) ++i;
  }
}

}  // namespace brackleton::mxm
