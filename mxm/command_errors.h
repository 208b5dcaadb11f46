#pragma once
// What the commands throw, apart from the command-line library, which the files that only throw
// need not compile.
#include <string>

namespace brackleton::mxm {

// Thrown by a command for a clear one-line error; main prints it and exits with 1.
struct CommandError {
  std::string message;
};

// A command line that asks for nothing mxm does; main prints it and exits with 2.
struct UsageError {
  std::string message;
};

}  // namespace brackleton::mxm
