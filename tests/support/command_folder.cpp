/*
 * Gives each test its own folder and runs a program through the shell, with files carrying data
 * both ways. A test writes its input files, runs the program, and gets back the exit code and both
 * output streams.
 */
#include "tests/support/command_folder.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace brackleton::test {

void CommandFolder::SetUp() {
  // mkdtemp replaces the X's in place, so this must be a writable array.
  char pattern[] = "/tmp/brackleton_test_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir_ = pattern;
}

void CommandFolder::TearDown() {
  // With an error code, a failed removal does not throw out of the teardown.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string CommandFolder::write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  return writeText(name, std::string(bytes.begin(), bytes.end()));
}

std::string CommandFolder::writeText(const std::string& name, const std::string& text) {
  const std::string path = dir_ + "/" + name;
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // program reads it.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string CommandFolder::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> CommandFolder::ReadBytes(const std::string& path) {
  const std::string text = ReadFile(path);
  return {text.begin(), text.end()};
}

Outcome CommandFolder::run(const std::string& arguments, const std::string& before) {
  const std::string out = dir_ + "/stdout", err = dir_ + "/stderr";
  // `before` shares the line with the program, so shell commands in it must end with their own
  // separator.
  const std::string command =
      before + " " + program_ + " " + arguments + " >'" + out + "' 2>'" + err + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

std::vector<std::string> CommandFolder::listing() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    const std::string name = entry.path().filename();
    if (name != "stdout" && name != "stderr") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace brackleton::test
