#include "mxm/output_file.h"

#include <sys/stat.h>
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "mxm/commands.h"

namespace brackleton::mxm {
namespace {

// The temporary file being written, for the signal handler; empty when there is none.
char gTemporary[PATH_MAX + 1];

// An interrupted write leaves nothing behind: remove the temporary, then die of the signal.
extern "C" void RemoveTemporaryAndDie(int signal) {
#ifdef _WIN32
  if (gTemporary[0] != 0) std::remove(gTemporary);
#else
  if (gTemporary[0] != 0) unlink(gTemporary);  // async-signal-safe
#endif
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

[[noreturn]] void Fail(const std::string& path, int error) {
  throw CommandError{path + ": " + std::strerror(error != 0 ? error : EIO)};
}

// The file systems' differences, each in one place. Windows has no symbolic links to follow
// here, no modes to copy, and a rename that does not replace.
#ifdef _WIN32
constexpr const char* kSeparators = "/\\";
// NUL, CON, COM1 and the like name devices in every folder, whatever their extension.
bool IsDevice(const std::string& path) {
  std::string name = path.substr(path.find_last_of(kSeparators) + 1);
  name = name.substr(0, name.find('.'));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name == "NUL" || name == "CON" || name == "PRN" || name == "AUX") return true;
  return name.size() == 4 && (name.rfind("COM", 0) == 0 || name.rfind("LPT", 0) == 0) &&
         name[3] >= '1' && name[3] <= '9';
}
std::string Resolved(const std::string& path) {
  return path;
}
bool IsLink(const std::string&) {
  return false;
}
unsigned CreateMode() {
  return 0;
}
bool SetMode(int, unsigned) {
  return true;
}
bool Replace(const std::string& from, const std::string& to) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  errno = EACCES;
  return false;
}
#else
constexpr const char* kSeparators = "/";
bool IsDevice(const std::string&) {
  return false;
}  // stat tells
std::string Resolved(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) Fail(path, errno);
  return resolved;
}
bool IsLink(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}
unsigned CreateMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}
bool SetMode(int fd, unsigned mode) {
  return fchmod(fd, static_cast<mode_t>(mode)) == 0;
}
bool Replace(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}
#endif

// Where a write to `path` goes. `file` is empty for a direct write: a device, a pipe, or a
// symbolic link to a missing file (written through, as any program would).
struct Target {
  std::string file;  // the file the temporary replaces, symbolic links resolved
  unsigned mode;     // for the temporary: the replaced file's, or what a plain create gives
};

Target Classify(const std::string& path) {
  if (IsDevice(path)) return {};
  struct stat info;
  if (stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) Fail(path, EISDIR);
    if (!S_ISREG(info.st_mode)) return {};
    return {Resolved(path), static_cast<unsigned>(info.st_mode & 07777)};
  }
  if (errno != ENOENT || IsLink(path)) return {};  // fopen reports any other fault
  return {path, CreateMode()};
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path) {
  const Target target = Classify(path);
  if (target.file.empty()) {
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) Fail(path, errno);
  } else {
    createTemporary(target.file, target.mode);
  }
}

// Creates the temporary beside `file`, on its file system, so the rename is atomic.
void OutputFile::createTemporary(const std::string& file, unsigned mode) {
  const std::size_t slash = file.find_last_of(kSeparators) + 1;  // npos + 1 is 0: no folder
  const std::string temporary = file.substr(0, slash) + "." + file.substr(slash) + ".XXXXXX";
  if (temporary.size() > PATH_MAX) Fail(path_, ENAMETOOLONG);
  for (const int signal : {SIGINT, SIGTERM}) std::signal(signal, RemoveTemporaryAndDie);
#ifndef _WIN32
  std::signal(SIGHUP, RemoveTemporaryAndDie);
  // Beyond a file-size limit a write then fails instead of killing the process.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  std::strcpy(gTemporary, temporary.c_str());
  const int fd = mkstemp(gTemporary);
  if (fd < 0) {
    gTemporary[0] = 0;
    Fail(path_, errno);
  }
  target_ = file;
  temporary_ = gTemporary;
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) ::close(fd);
  if (file_ == nullptr || !SetMode(fd, mode)) {
    const int error = errno;
    discard();
    Fail(path_, error);
  }
}

void OutputFile::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) std::remove(temporary_.c_str());
  temporary_.clear();
  gTemporary[0] = 0;
}

OutputFile::~OutputFile() {
  discard();
}

void OutputFile::write(const void* bytes, std::size_t size) {
  if (std::fwrite(bytes, 1, size, file_) != size) Fail(path_, errno);
}

void OutputFile::commit() {
  std::FILE* f = file_;
  file_ = nullptr;
  if (std::fclose(f) != 0) Fail(path_, errno);
  if (temporary_.empty()) return;
  if (!Replace(temporary_, target_)) Fail(path_, errno);
  temporary_.clear();
  gTemporary[0] = 0;
}

}  // namespace brackleton::mxm
