#pragma once
// A file the mxm commands write: whole or nothing.
#include <cstddef>
#include <cstdio>
#include <string>

namespace brackleton::mxm {

// A regular file or a new path is written as a temporary file beside it (same folder, so the
// rename is atomic), which commit() renames into place with the replaced file's mode, or the
// mode a plain create gives; a failed or interrupted write (Ctrl+C, a hang-up, a file-size
// limit) leaves the target as it was and no temporary behind. A device or a pipe (/dev/null,
// a FIFO, NUL on Windows), or a symbolic link to a missing file, is written directly.
// Every failure throws CommandError "PATH: reason". Main thread; one at a time.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);
  // A file that was not committed removes its temporary.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(const void* bytes, std::size_t size);
  // Flushes, closes and puts the file in place; throws if the data did not reach the file.
  void commit();

 private:
  void createTemporary(const std::string& file, unsigned mode);
  void discard();  // closes, and removes the temporary if there is one

  std::string path_;       // as given
  std::string target_;     // the file the temporary replaces; empty when writing directly
  std::string temporary_;  // empty when writing directly
  std::FILE* file_ = nullptr;
};

}  // namespace brackleton::mxm
