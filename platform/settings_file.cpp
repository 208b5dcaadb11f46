/*
 * Keeps one settings file in the folder SDL gives, reading it whole into the caller's buffer and
 * replacing it through a temporary. Reads and writes both begin with locate, which fills the
 * shared record's path once; an empty path means there is no folder. Failures leave their reason
 * in the same record, and a later success does not clear it, so the text means something only
 * after a failure.
 */
#include "platform/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file_replacement.h"
#include "platform/saved_files.h"
#include "platform/sdl_internal.h"

namespace brackleton {
namespace {

constexpr const char* kFileName = "settings.txt";

SettingsFile file;
FileReplacement replacement;

void setError(const char* what, const char* why) {
  std::snprintf(file.error, sizeof file.error, "%s: %s", what, why);
}

// Asks SDL once for the folder, which it makes when missing. False when there is none.
bool locate() {
  // Set before the asking, so a failure is remembered too: later calls return false without asking
  // SDL again, until the record is reset through settingsFile.
  if (!file.located) {
    file.located = true;
    char* folder = SDL_GetPrefPath("", "brackleton");
    if (folder != nullptr) {
      std::snprintf(file.path, sizeof file.path, "%s%s", folder, kFileName);
      SDL_free(folder);
    } else {
      setError("no folder for the settings", SDL_GetError());
    }
  }
  return file.path[0] != '\0';
}

#ifdef _WIN32
int openForReading(const char* path) {
  // Binary mode, as text mode would turn CR LF into LF and stop at a Ctrl-Z.
  return _open(path, _O_RDONLY | _O_BINARY);
}
long readSome(int fd, char* text, std::size_t size) {
  return _read(fd, text, static_cast<unsigned>(size));
}
void closeFile(int fd) {
  _close(fd);
}
#else
// Never blocking: a FIFO or a device planted under the name must not hold the game up.
int openForReading(const char* path) {
  return ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}
long readSome(int fd, char* text, std::size_t size) {
  return static_cast<long>(::read(fd, text, size));
}
void closeFile(int fd) {
  ::close(fd);
}
#endif

// Asks about the open descriptor rather than the path, so the answer holds for the very file that
// is then read, even if the name is replaced meanwhile.
bool isRegular(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

SettingsFileRead readSettingsFile(char* text, std::size_t capacity, std::size_t* length) {
  *length = 0;
  if (!locate()) return SettingsFileRead::Missing;
  const int fd = openForReading(file.path);
  if (fd < 0) {
    // No file yet is an ordinary case, so no error text is set.
    if (errno == ENOENT) return SettingsFileRead::Missing;
    setError("cannot open it", std::strerror(errno));
    return SettingsFileRead::Unreadable;
  }
  if (!isRegular(fd)) {
    closeFile(fd);
    setError("cannot read it", "not a regular file");
    return SettingsFileRead::Unreadable;
  }
  bool failed = false;
  for (;;) {
    char spare;
    // A full buffer does not yet tell whether the file ends there, so one more byte is tried into
    // spare. With a capacity of 100, a file of 100 bytes gets 0 here and is Read; one of 101 gets
    // 1 and is Unreadable.
    char* into = *length < capacity ? text + *length : &spare;
    const long got = readSome(fd, into, *length < capacity ? capacity - *length : 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      failed = got < 0;
      break;
    }
    if (*length == capacity) {
      closeFile(fd);
      setError("cannot read it", "longer than a settings file");
      return SettingsFileRead::Unreadable;
    }
    *length += static_cast<std::size_t>(got);
  }
  // Kept before closing, which may change errno.
  const int readError = errno;
  closeFile(fd);
  if (failed) {
    setError("cannot read it", std::strerror(readError));
    return SettingsFileRead::Unreadable;
  }
  return SettingsFileRead::Read;
}

bool writeSettingsFile(const char* text, std::size_t length) {
  if (!locate()) return false;
  // Each step runs only if those before it returned 0, so error holds the first failure's errno
  // value.
  int error = beginReplacement(replacement, file.path, defaultFileMode());
  if (error == 0) error = writeReplacement(replacement, text, length);
  if (error == 0) error = commitReplacement(replacement);
  if (error != 0) {
    abandonReplacement(replacement);
    setError("cannot write it", std::strerror(error));
    return false;
  }
  savedFileWritten();
  return true;
}

const char* settingsFilePath() {
  locate();
  return file.path;
}

const char* settingsFileError() {
  return file.error;
}

SettingsFile& settingsFile() {
  return file;
}

}  // namespace brackleton
