#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/messages.h"

namespace brackleton {

enum class CommandKind { Answer, Frame, Run, Down, Up, Activate, Close, Shot, State };

// One line of a brackleton-shot script.
struct Command {
  CommandKind kind = CommandKind::Frame;
  bool yes = false;         // Answer
  std::uint32_t first = 0;  // Frame: the clock; Run: the first clock reading
  std::uint32_t last = 0;   // Run: the last clock reading at most
  std::uint32_t step = 0;   // Run: between readings, at least 1
  Key key = Key::Other;     // Down, Up
  bool active = false;      // Activate
  std::string file;         // Shot, State
};

enum class LineKind { Blank, Command, Malformed };

// Reads one line. Blank lines and lines starting with '#' are Blank; a Malformed line leaves
// its reason in error.
LineKind parseScriptLine(std::string_view line, Command* command, std::string* error);

}  // namespace brackleton
