#pragma once
// A file the mxm commands write: whole or nothing.
#include <cstddef>
#include <cstdio>
#include <string>

namespace brackleton::mxm {

// Throws CommandError "INPUT: the output is the input; nothing written" when out names the
// same file as input (through a link or not). The commands call it before they read anything,
// so nothing is said about a conversion that cannot be written; OutputFile checks again.
void RefuseTheInputAsOutput(const std::string& out, const std::string& input);

// A regular file or a new path is written through the platform's file replacement (a
// temporary beside it, synced, renamed into place with the replaced file's mode, or the mode a
// plain create gives); a failed or interrupted write (Ctrl+C, a hang-up, a file-size limit)
// leaves the target as it was and no temporary behind. A device or a pipe (/dev/null, a FIFO,
// NUL on Windows), or a symbolic link to a missing file, is written directly.
// An output that is the input (the same file, through a link or not) is refused before
// anything is written. Every failure throws CommandError "PATH: reason". Main thread; one at a
// time.
class OutputFile {
 public:
  // input: the file the output is made from, "" for none.
  OutputFile(const std::string& path, const std::string& input);
  // A file that was not committed removes its temporary.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(const void* bytes, std::size_t size);
  // Flushes, closes and puts the file in place; throws if the data did not reach the file.
  void commit();

 private:
  void discard();  // closes, and removes the temporary if there is one

  std::string path_;             // as given
  std::FILE* direct_ = nullptr;  // a direct write
  bool replacing_ = false;       // a replacement under way
};

}  // namespace brackleton::mxm
