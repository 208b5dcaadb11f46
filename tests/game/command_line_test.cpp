/*
 * Runs parseCommandLine over a table of argument lists, checking its result, the answer it stores
 * and whether it wrote to stderr.
 */
#include "game/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace brackleton {
namespace {

TEST(CommandLine, TheQuestionIsAnsweredOnlyByOneKnownOption) {
  const struct {
    std::vector<const char*> args;  // after the program's name
    bool accepted;
    // Ask for each refused row, even where the first option alone would be accepted.
    FullScreenAnswer answer;
  } cases[] = {
      {{}, true, FullScreenAnswer::Ask},
      {{"--windowed"}, true, FullScreenAnswer::No},
      {{"--fullscreen"}, true, FullScreenAnswer::Yes},
      {{"--full"}, false, FullScreenAnswer::Ask},
      {{"-windowed"}, false, FullScreenAnswer::Ask},
      {{""}, false, FullScreenAnswer::Ask},
      {{"--windowed", "--fullscreen"}, false, FullScreenAnswer::Ask},
      {{"--fullscreen", "extra"}, false, FullScreenAnswer::Ask},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv{"brackleton"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // Starts as No, so a call that leaves it untouched fails every row but "--windowed".
    FullScreenAnswer answer = FullScreenAnswer::No;
    testing::internal::CaptureStderr();
    EXPECT_EQ(parseCommandLine(static_cast<int>(argv.size()), argv.data(), &answer), c.accepted)
        << argv.size();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, c.answer);
    // Silence exactly when accepted: a refusal has to print something.
    EXPECT_EQ(said.empty(), c.accepted) << said;
  }
}

}  // namespace
}  // namespace brackleton
