#include "mxm/output_file.h"

#include <sys/stat.h>
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "mxm/cleanup_signals.h"
#include "mxm/command_errors.h"
#include "platform/file_replacement.h"

namespace brackleton::mxm {
namespace {

// One output at a time.
unsigned char gOutputBuffer[1 << 16];
FileReplacement gReplacement{.buffer = gOutputBuffer, .capacity = sizeof gOutputBuffer};

[[noreturn]] void Fail(const std::string& path, int error) {
  throw CommandError{path + ": " + std::strerror(error != 0 ? error : EIO)};
}

// The file systems' differences, each in one place. Windows has no symbolic links to follow
// here and no modes to copy.
#ifdef _WIN32
// NUL, CON, COM1 and the like name devices in every folder, whatever their extension.
bool IsDevice(const std::string& path) {
  std::string name = path.substr(path.find_last_of("/\\") + 1);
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
bool SameFile(const struct stat&, const struct stat&) {
  return false;  // no inode numbers to compare
}
#else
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
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
#endif

// Where a write to `path` goes. `file` is empty for a direct write: a device, a pipe, or a
// symbolic link to a missing file (written through, as any program would).
struct Target {
  std::string file;  // the file the temporary replaces, symbolic links resolved
  unsigned mode;     // for the temporary: the replaced file's, or what a plain create gives
};

Target Classify(const std::string& path, const std::string& input) {
  if (IsDevice(path)) return {};
  struct stat info;
  if (stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) Fail(path, EISDIR);
    RefuseTheInputAsOutput(path, input);
    if (!S_ISREG(info.st_mode)) return {};
    return {Resolved(path), static_cast<unsigned>(info.st_mode & 07777)};
  }
  if (errno != ENOENT || IsLink(path)) return {};  // fopen reports any other fault
  return {path, defaultFileMode()};
}

}  // namespace

void RefuseTheInputAsOutput(const std::string& out, const std::string& input) {
  struct stat target;
  struct stat source;
  if (!input.empty() && stat(out.c_str(), &target) == 0 && stat(input.c_str(), &source) == 0 &&
      SameFile(target, source))
    throw CommandError{input + ": the output is the input; nothing written"};
}

OutputFile::OutputFile(const std::string& path, const std::string& input) : path_(path) {
  FailWritesBeyondTheFileSizeLimit();
  const Target target = Classify(path, input);
  if (target.file.empty()) {
    direct_ = std::fopen(path.c_str(), "wb");
    if (direct_ == nullptr) Fail(path, errno);
    return;
  }
  RemoveTemporaryAtSignals();
  if (const int error = beginReplacement(gReplacement, target.file.c_str(), target.mode))
    Fail(path_, error);
  replacing_ = true;
}

void OutputFile::discard() {
  if (direct_ != nullptr) std::fclose(direct_);
  direct_ = nullptr;
  if (replacing_) abandonReplacement(gReplacement);
  replacing_ = false;
}

OutputFile::~OutputFile() {
  discard();
}

void OutputFile::write(const void* bytes, std::size_t size) {
  if (replacing_) {
    if (const int error = writeReplacement(gReplacement, bytes, size)) Fail(path_, error);
  } else if (std::fwrite(bytes, 1, size, direct_) != size) {
    Fail(path_, errno);
  }
}

void OutputFile::commit() {
  if (replacing_) {
    replacing_ = false;
    if (const int error = commitReplacement(gReplacement)) Fail(path_, error);
    return;
  }
  std::FILE* f = direct_;
  direct_ = nullptr;
  if (std::fclose(f) != 0) Fail(path_, errno);
}

}  // namespace brackleton::mxm
