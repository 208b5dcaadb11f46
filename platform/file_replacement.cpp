#include "platform/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace brackleton {
namespace {

constexpr const char kPrefix[] = ".mxm-";
constexpr int kRandomLetters = 6;
constexpr int kAttempts = 100;

bool gNamedOnly = false;

// Read by signal handlers: the temporary that has a name now, or an empty string.
const char* volatile gPending = "";

#ifdef _WIN32
constexpr const char* kSeparators = "/\\";
int openExclusive(const char* path, unsigned) {
  return _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
int syncFile(int fd) {
  return _commit(fd);
}
int closeFile(int fd) {
  return _close(fd);
}
long writeSome(int fd, const void* bytes, std::size_t size) {
  return _write(fd, bytes, static_cast<unsigned>(size > (1u << 30) ? (1u << 30) : size));
}
int removeName(const char* path) {
  return _unlink(path);
}
int processId() {
  return _getpid();
}
// Windows has no signal mask to hold them with.
struct SignalsHeld {
  SignalsHeld() {}
};
#else
constexpr const char* kSeparators = "/";
// Holds back every signal for its lifetime; one that came meanwhile is taken at the end.
struct SignalsHeld {
  sigset_t before;
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
};
int openExclusive(const char* path, unsigned mode) {
  return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                static_cast<mode_t>(mode));
}
int syncFile(int fd) {
  return fsync(fd);
}
int closeFile(int fd) {
  return ::close(fd);
}
long writeSome(int fd, const void* bytes, std::size_t size) {
  return static_cast<long>(::write(fd, bytes, size));
}
int removeName(const char* path) {
  return ::unlink(path);
}
int processId() {
  return static_cast<int>(getpid());
}
#endif

// Fills the letters after the prefix: different in every process and every attempt, and the
// exclusive create refuses a name already there.
void nameTemporary(FileReplacement& r) {
  static std::uint64_t state = 0;
  if (state == 0) {
    state =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<std::uint64_t>(processId()) << 32) ^ 0x9E3779B97F4A7C15u;
  }
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::memcpy(r.temporary, r.target, r.folder);
  std::memcpy(r.temporary + r.folder, kPrefix, sizeof kPrefix - 1);
  char* letters = r.temporary + r.folder + sizeof kPrefix - 1;
  for (int i = 0; i < kRandomLetters; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    letters[i] = kLetters[state % (sizeof kLetters - 1)];
  }
  letters[kRandomLetters] = '\0';
}

#if defined(__linux__) && defined(O_TMPFILE)
// The folder to create the unnamed temporary in, as a path of its own ("." for none).
void folderOf(const FileReplacement& r, char* folder, std::size_t capacity) {
  if (r.folder == 0) {
    std::snprintf(folder, capacity, ".");
  } else {
    std::snprintf(folder, capacity, "%.*s", static_cast<int>(r.folder), r.target);
  }
}
#endif

int writeAll(int fd, const unsigned char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const long wrote = writeSome(fd, bytes + done, size - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (wrote == 0) return ENOSPC;
    done += static_cast<std::size_t>(wrote);
  }
  return 0;
}

int flushBuffer(FileReplacement& r) {
  if (const int error = writeAll(r.fd, r.buffer, r.buffered); error != 0) return error;
  r.buffered = 0;
  return 0;
}

void forgetName(FileReplacement& r) {
  gPending = "";
  r.temporary[0] = '\0';
}

// Opens an exclusively created temporary under a fresh name.
int openNamed(FileReplacement& r) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    nameTemporary(r);
    {
      // Named for the handlers only once it is ours: a name taken by another is not removed.
      // A signal between the open and the naming would leave the file: it waits for both.
      const SignalsHeld held;
      r.fd = openExclusive(r.temporary, 0600);
      if (r.fd >= 0) gPending = r.temporary;
    }
    if (r.fd >= 0) return 0;
    const int error = errno;
    forgetName(r);
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

#if defined(__linux__) && defined(O_TMPFILE)
// An unnamed file in the target's folder; -1 where the file system (or the kernel) has none,
// or where /proc, through which it is linked at commit, is missing.
int openUnnamed(const FileReplacement& r) {
  if (gNamedOnly || access("/proc/self/fd", X_OK) != 0) return -1;
  char folder[sizeof r.target];
  folderOf(r, folder, sizeof folder);
  return ::open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

// Gives the unnamed file a name beside the target. linkat through /proc with
// AT_SYMLINK_FOLLOW needs no privilege (AT_EMPTY_PATH would).
int linkUnnamed(FileReplacement& r) {
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", r.fd);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    nameTemporary(r);
    if (linkat(AT_FDCWD, self, AT_FDCWD, r.temporary, AT_SYMLINK_FOLLOW) == 0) {
      gPending = r.temporary;
      return 0;
    }
    const int error = errno;
    forgetName(r);
    if (error != EEXIST) return error;
  }
  return EEXIST;
}
#else
int openUnnamed(const FileReplacement&) {
  return -1;
}
int linkUnnamed(FileReplacement&) {
  return ENOTSUP;
}
#endif

int setMode(int fd, unsigned mode) {
#ifdef _WIN32
  (void)fd;
  (void)mode;
  return 0;
#else
  return fchmod(fd, static_cast<mode_t>(mode)) == 0 ? 0 : errno;
#endif
}

int renameOver(const char* from, const char* to) {
#ifdef _WIN32
  // Windows' rename does not replace a file.
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  return EACCES;
#else
  return std::rename(from, to) == 0 ? 0 : errno;
#endif
}

}  // namespace

unsigned defaultFileMode() {
#if defined(_WIN32)
  return 0;
#elif defined(__EMSCRIPTEN__)
  // A page's umask starts at 0777 and its own file system applies none: asked, it would give
  // files no permission at all, which the page then cannot read back.
  return 0666;
#else
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
#endif
}

int beginReplacement(FileReplacement& r, const char* target, unsigned mode) {
  abandonReplacement(r);
  const std::size_t length = std::strlen(target);
  const char* lastSeparator = nullptr;
  for (const char* c = target; *c != '\0'; ++c) {
    if (std::strchr(kSeparators, *c) != nullptr) lastSeparator = c;
  }
  r.folder = lastSeparator == nullptr ? 0 : static_cast<std::size_t>(lastSeparator - target) + 1;
  if (length == r.folder) return EISDIR;
  if (r.folder + sizeof kPrefix + kRandomLetters > sizeof r.temporary || length >= sizeof r.target)
    return ENAMETOOLONG;
  std::memcpy(r.target, target, length + 1);
  r.mode = mode;
  r.buffered = 0;
  r.fd = openUnnamed(r);
  r.unnamed = r.fd >= 0;
  if (!r.unnamed) {
    if (const int error = openNamed(r); error != 0) return error;
  }
  if (const int error = setMode(r.fd, mode); error != 0) {
    abandonReplacement(r);
    return error;
  }
  return 0;
}

int writeReplacement(FileReplacement& r, const void* bytes, std::size_t size) {
  if (r.fd < 0) return EBADF;
  const auto* from = static_cast<const unsigned char*>(bytes);
  if (r.capacity == 0) return writeAll(r.fd, from, size);
  while (size > 0) {
    if (r.buffered == r.capacity) {
      if (const int error = flushBuffer(r); error != 0) return error;
    }
    const std::size_t room = r.capacity - r.buffered;
    const std::size_t n = size < room ? size : room;
    std::memcpy(r.buffer + r.buffered, from, n);
    r.buffered += n;
    from += n;
    size -= n;
  }
  return 0;
}

int commitReplacement(FileReplacement& r) {
  if (r.fd < 0) return EBADF;
  int error = flushBuffer(r);
  if (error == 0 && syncFile(r.fd) != 0) error = errno;
  if (error == 0 && r.unnamed) error = linkUnnamed(r);
  // A close can report what a write on a network file system did not.
  const int fd = r.fd;
  r.fd = -1;
  if (closeFile(fd) != 0 && error == 0) error = errno;
  if (error == 0) error = renameOver(r.temporary, r.target);
  if (error != 0) {
    abandonReplacement(r);
    return error;
  }
  forgetName(r);
  return 0;
}

void abandonReplacement(FileReplacement& r) {
  if (r.fd >= 0) closeFile(r.fd);
  r.fd = -1;
  r.buffered = 0;
  if (r.temporary[0] != '\0') removeName(r.temporary);
  forgetName(r);
}

void useNamedTemporaries(bool named) {
  gNamedOnly = named;
}

const char* pendingTemporaryName() {
  return gPending;
}

}  // namespace brackleton
