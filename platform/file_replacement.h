#pragma once
// Replacing a file whole or not at all, for the settings file and the mxm command. No SDL: the
// command uses it without a window. A replacement writes a temporary file beside the target
// (same folder, so the rename is atomic), flushes it to the disk, then renames it over the
// target: a crash leaves the old file or the new one, never half of one.
//
// On Linux the temporary is an unnamed file (O_TMPFILE) where the file system allows, so a
// process killed while writing leaves nothing; it gets a name (.mxm-XXXXXX, fixed length, so a
// target's name of any allowed length fits) only for the moment between the link and the
// rename. Elsewhere, or where the file system refuses, the temporary is created under that
// name, exclusively, never through a link. On Windows the rename writes through.
//
// Main thread; one replacement at a time per record. Functions return 0 or an errno value.
#include <cstddef>

namespace brackleton {

struct FileReplacement {
  int fd = -1;             // the open temporary; -1 when none
  bool unnamed = false;    // opened with O_TMPFILE: no name until commit
  unsigned mode = 0;       // what the finished file's mode is
  std::size_t folder = 0;  // length of target's folder part, separator included
  std::size_t buffered = 0;
  char target[4096] = {};
  char temporary[4096] = {};  // the temporary's name while it has one, else ""
  // Where writes gather before they go to the file, the caller's (mxm's outputs come in many
  // small writes); without one each write goes straight through, as suits a text written whole
  // in one call (the settings file), and the game carries no buffer it never fills.
  unsigned char* buffer = nullptr;
  std::size_t capacity = 0;
};

// The mode a plain create gives (0666 less the umask; in a page, 0666).
unsigned defaultFileMode();

// Opens the temporary for target (a regular file or a new path), the finished file to have
// mode. On failure nothing is left behind.
int beginReplacement(FileReplacement& replacement, const char* target, unsigned mode);

// Appends size bytes.
int writeReplacement(FileReplacement& replacement, const void* bytes, std::size_t size);

// Flushes and syncs the temporary, then puts it in place of the target. On failure the target
// stays as it was and nothing is left behind.
int commitReplacement(FileReplacement& replacement);

// Closes and removes the temporary, if any; the target stays as it was.
void abandonReplacement(FileReplacement& replacement);

// For tests: from now on every temporary is a named one, as on a file system that has no
// unnamed files.
void useNamedTemporaries(bool named);

// The name of the temporary being written, or "" while it has none: what a signal handler
// removes before the process dies. Async-signal-safe to read.
const char* pendingTemporaryName();

}  // namespace brackleton
