#pragma once
// For tests that run a command-line program on files: a fresh folder under /tmp, removed
// afterwards, and the program run there with its exit code and output.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace brackleton::test {

struct Outcome {
  int status;  // the exit code; -1 when the program did not exit normally
  std::string out;
  std::string err;
};

class CommandFolder : public ::testing::Test {
 protected:
  explicit CommandFolder(std::string program) : program_(std::move(program)) {}
  void SetUp() override;
  void TearDown() override;

  // Writes `bytes` to NAME in the folder; returns its path.
  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes);
  std::string writeText(const std::string& name, const std::string& text);
  static std::string ReadFile(const std::string& path);
  static std::vector<std::uint8_t> ReadBytes(const std::string& path);

  // Runs the program with `arguments` (shell words), after `before`: shell commands (a limit,
  // say) or NAME=VALUE settings of its environment.
  Outcome run(const std::string& arguments, const std::string& before = "");

  // Names in the folder, sorted, other than the files `run` itself writes.
  std::vector<std::string> listing() const;

  std::string dir_;

 private:
  std::string program_;
};

}  // namespace brackleton::test
