// brackleton-shot SCRIPT: runs the game headless under a scripted clock and writes pictures and
// state files, so the game can be looked at and compared without a display or real time.
#include <cstdio>
#include <fstream>
#include <string>

#include "game/frame_loop.h"
#include "platform/messages.h"
#include "platform/tool_hooks.h"
#include "platform/window.h"
#include "tools/shot/script.h"
#include "tools/shot/state_file.h"

namespace brackleton {
namespace {

// One game serves the whole script: ensureStarted() and run() share these, and nothing sets
// started back to false, so start-up succeeds at most once.
Game game;
Shell shell;
bool started = false;
// Stays No when the script has no answer line.
FullScreenAnswer answer = FullScreenAnswer::No;

// Start-up waits for the first line that needs the game, so answer lines can come first.
bool ensureStarted() {
  // Once the game runs, later calls cost nothing and leave the clock alone.
  if (started) return true;
  setScriptedEvents(true);
  if (!startGame(game, shell, answer, true)) return false;
  // The clock reads 0 until the first frame line.
  startFrameClock(shell, 0);
  started = true;
  return true;
}

bool post(const Message& message, std::string* error) {
  if (postMessage(message)) return true;
  *error = "the message queue is full";
  return false;
}

// GameEnded stops the script early but still exits with 0. Failed carries a reason in error and
// exits with 2, while StartFailed exits with 1 and has no script line to blame.
enum class Outcome { Continue, GameEnded, Failed, StartFailed };

Outcome run(const Command& command, std::string* error) {
  if (command.kind == CommandKind::Answer) {
    // startGame() has already taken the answer by now, so a later one could have no effect. Before
    // that, answers may repeat and the last one wins.
    if (started) {
      *error = "answer must come before every other command";
      return Outcome::Failed;
    }
    answer = command.yes ? FullScreenAnswer::Yes : FullScreenAnswer::No;
    return Outcome::Continue;
  }
  if (!ensureStarted()) return Outcome::StartFailed;
  switch (command.kind) {
    // Handled before the switch; listed so that the switch names every kind.
    case CommandKind::Answer:
      break;
    case CommandKind::Frame:
      if (!runFrame(game, shell, command.first)) return Outcome::GameEnded;
      break;
    case CommandKind::Run:
      // The 64-bit counter can pass a last near 0xFFFFFFFF, where a 32-bit one would wrap to small
      // values and never end the loop. With first 0, last 100 and step 40 the clock reads 0, 40
      // and 80, never 100.
      for (std::uint64_t t = command.first; t <= command.last; t += command.step) {
        if (!runFrame(game, shell, static_cast<std::uint32_t>(t))) return Outcome::GameEnded;
      }
      break;
    case CommandKind::Down:
    case CommandKind::Up:
      if (!post(
              Message{command.kind == CommandKind::Down ? MessageKind::KeyDown : MessageKind::KeyUp,
                      command.key, false},
              error)) {
        return Outcome::Failed;
      }
      break;
    case CommandKind::Activate:
      if (!post(Message{MessageKind::Activate, Key::Other, command.active}, error))
        return Outcome::Failed;
      break;
    case CommandKind::Close:
      if (!post(Message{MessageKind::Close, Key::Other, false}, error)) return Outcome::Failed;
      break;
    case CommandKind::Shot: {
      const std::uint32_t* frame = readLastFrame();
      // Having no frame to read and failing to save one give the same error.
      if (frame == nullptr || !savePng(command.file.c_str(), frame, kScreenWidth, kScreenHeight)) {
        *error = "cannot write the picture " + command.file;
        return Outcome::Failed;
      }
      break;
    }
    case CommandKind::State:
      if (!writeStateFile(game, shell, command.file.c_str())) {
        *error = "cannot write the state file " + command.file;
        return Outcome::Failed;
      }
      break;
  }
  return Outcome::Continue;
}

int runScript(const char* path) {
  std::ifstream script(path);
  if (!script) {
    std::fprintf(stderr, "brackleton-shot: cannot read %s\n", path);
    return 2;
  }
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    // Blank lines count too, so the number in a message matches the script file.
    ++number;
    // Made anew for each line, so no field carries over from the line before.
    Command command;
    std::string error;
    const LineKind kind = parseScriptLine(line, &command, &error);
    if (kind == LineKind::Blank) continue;
    if (kind == LineKind::Malformed) {
      std::fprintf(stderr, "%s:%d: %s\n", path, number, error.c_str());
      if (started) leaveGame();
      return 2;
    }
    const Outcome outcome = run(command, &error);
    // The lines after this one are not read, so a malformed one among them goes unreported.
    if (outcome == Outcome::GameEnded) break;
    // started is still false here, so there is no game to leave.
    if (outcome == Outcome::StartFailed) return 1;
    if (outcome == Outcome::Failed) {
      std::fprintf(stderr, "%s:%d: %s\n", path, number, error.c_str());
      if (started) leaveGame();
      return 2;
    }
  }
  // A script holding only answers, blanks or comments still starts the game once, so a start-up
  // failure shows in the exit code.
  if (!started && !ensureStarted()) return 1;
  leaveGame();
  return 0;
}

}  // namespace
}  // namespace brackleton

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: brackleton-shot SCRIPT\n");
    return 2;
  }
  return brackleton::runScript(argv[1]);
}
