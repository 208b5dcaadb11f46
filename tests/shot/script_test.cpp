/*
 * Feeds single lines of text to parseScriptLine and checks the LineKind it returns along with the
 * Command or error text it fills in. Good lines are checked field by field, blank and comment
 * lines must come back as Blank, and bad ones as Malformed with some error text. Nothing is drawn
 * or run here, so the tests depend on the parser alone and keep no state between them.
 */
#include "tools/shot/script.h"

#include <gtest/gtest.h>

#include <string>

namespace brackleton {
namespace {

// One Command serves all the lines, so a field the current line does not set may hold an older
// value. Check only the fields that belong to the command just parsed.
TEST(ScriptLine, ReadsEveryCommand) {
  Command c;
  std::string error;
  ASSERT_EQ(parseScriptLine("answer yes", &c, &error), LineKind::Command);
  EXPECT_EQ(c.kind, CommandKind::Answer);
  EXPECT_TRUE(c.yes);
  ASSERT_EQ(parseScriptLine("  answer no  ", &c, &error), LineKind::Command);
  EXPECT_FALSE(c.yes);
  // The largest 32-bit value is still a valid clock reading; one more is refused in the malformed
  // list below.
  ASSERT_EQ(parseScriptLine("frame 4294967295", &c, &error), LineKind::Command);
  EXPECT_EQ(c.kind, CommandKind::Frame);
  EXPECT_EQ(c.first, 4294967295u);
  ASSERT_EQ(parseScriptLine("run 16 1000 16", &c, &error), LineKind::Command);
  EXPECT_EQ(c.kind, CommandKind::Run);
  EXPECT_EQ(c.first, 16u);
  EXPECT_EQ(c.last, 1000u);
  EXPECT_EQ(c.step, 16u);
  ASSERT_EQ(parseScriptLine("down escape", &c, &error), LineKind::Command);
  EXPECT_EQ(c.kind, CommandKind::Down);
  EXPECT_EQ(c.key, Key::Escape);
  ASSERT_EQ(parseScriptLine("up left", &c, &error), LineKind::Command);
  EXPECT_EQ(c.kind, CommandKind::Up);
  EXPECT_EQ(c.key, Key::Left);
  ASSERT_EQ(parseScriptLine("activate 0", &c, &error), LineKind::Command);
  EXPECT_EQ(c.kind, CommandKind::Activate);
  EXPECT_FALSE(c.active);
  ASSERT_EQ(parseScriptLine("close", &c, &error), LineKind::Command);
  EXPECT_EQ(c.kind, CommandKind::Close);
  // The file name is the whole rest of the line, so a space inside it is kept.
  ASSERT_EQ(parseScriptLine("shot out/title frame.png", &c, &error), LineKind::Command);
  EXPECT_EQ(c.kind, CommandKind::Shot);
  EXPECT_EQ(c.file, "out/title frame.png");
  // A carriage return left over from a CRLF line ending must not become part of the name.
  ASSERT_EQ(parseScriptLine("state s.txt\r", &c, &error), LineKind::Command);
  EXPECT_EQ(c.kind, CommandKind::State);
  EXPECT_EQ(c.file, "s.txt");
}

TEST(ScriptLine, KnowsEveryKeyName) {
  const struct {
    const char* line;
    Key key;
  } keys[] = {{"down left", Key::Left}, {"down right", Key::Right}, {"down up", Key::Up},
              {"down down", Key::Down}, {"down space", Key::Space}, {"down escape", Key::Escape}};
  for (const auto& k : keys) {
    Command c;
    std::string error;
    ASSERT_EQ(parseScriptLine(k.line, &c, &error), LineKind::Command) << k.line;
    EXPECT_EQ(c.key, k.key) << k.line;
  }
}

TEST(ScriptLine, BlankAndCommentLinesDoNothing) {
  for (const char* line : {"", "   ", "\t", "# frame 10", "   # note", "\r"}) {
    Command c;
    std::string error;
    EXPECT_EQ(parseScriptLine(line, &c, &error), LineKind::Blank) << '"' << line << '"';
  }
}

TEST(ScriptLine, RefusesMalformedLines) {
  // Some of these are near misses: "run 5 4 1" ends before it starts, "run 1 10 0" would never
  // advance, and "up SPACE" and "Frame 1" differ from valid lines only in case.
  for (const char* line :
       {"frame",     "frame -1",  "frame 4294967296", "frame 12x",    "frame 1 2",
        "run 1 2",   "run 5 4 1", "run 1 10 0",       "down",         "down enter",
        "up SPACE",  "activate",  "activate 2",       "answer maybe", "answer",
        "close now", "shot",      "state   ",         "jump 3",       "Frame 1"}) {
    Command c;
    std::string error;
    EXPECT_EQ(parseScriptLine(line, &c, &error), LineKind::Malformed) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
}

}  // namespace
}  // namespace brackleton
