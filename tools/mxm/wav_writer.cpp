#include "tools/mxm/wav_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/mxm/commands.h"

namespace brackleton::mxm {
namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::uint16_t kChannels = 2;
constexpr std::uint16_t kBytesPerSample = 2;
constexpr std::uint32_t kHeaderBytes = 44;

void Put16(std::uint8_t*& at, std::uint32_t v) {
  *at++ = static_cast<std::uint8_t>(v);
  *at++ = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t*& at, std::uint32_t v) {
  Put16(at, v & 0xFFFF);
  Put16(at, v >> 16);
}
void PutTag(std::uint8_t*& at, const char* tag) {
  std::memcpy(at, tag, 4);
  at += 4;
}

// The temporary file being written, for the signal handler; empty when there is none.
char gTemporary[PATH_MAX + 1];

// An interrupted render leaves nothing behind: remove the temporary, then die of the signal.
extern "C" void RemoveTemporaryAndDie(int signal) {
  if (gTemporary[0] != 0) unlink(gTemporary);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

[[noreturn]] void Fail(const std::string& path, int error) {
  throw CommandError{path + ": " + std::strerror(error != 0 ? error : EIO)};
}

// Where a write to `path` goes. `file` is empty for a direct write: a device, a pipe, or a
// symbolic link to a missing file (written through, as any program would).
struct Target {
  std::string file;  // the file the temporary replaces, symbolic links resolved
  mode_t mode;       // for the temporary: the replaced file's, or what a plain create gives
};

Target Classify(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) Fail(path, EISDIR);
    if (!S_ISREG(info.st_mode)) return {};
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) Fail(path, errno);
    return {resolved, static_cast<mode_t>(info.st_mode & 07777)};
  }
  if (errno != ENOENT || lstat(path.c_str(), &info) == 0) return {};  // fopen reports it
  const mode_t mask = umask(0);
  umask(mask);
  return {path, static_cast<mode_t>(0666 & ~mask)};
}

}  // namespace

WavWriter::WavWriter(const std::string& path, std::uint32_t frames) : path_(path) {
  const std::uint64_t dataBytes = std::uint64_t{frames} * kChannels * kBytesPerSample;
  if (dataBytes > 0xFFFFFFFFu - kHeaderBytes) throw CommandError{path + ": too long for a WAV file"};
  std::uint8_t header[kHeaderBytes];
  std::uint8_t* at = header;
  PutTag(at, "RIFF");
  Put32(at, static_cast<std::uint32_t>(dataBytes) + kHeaderBytes - 8);
  PutTag(at, "WAVE");
  PutTag(at, "fmt ");
  Put32(at, 16);
  Put16(at, 1);  // PCM
  Put16(at, kChannels);
  Put32(at, kRate);
  Put32(at, kRate * kChannels * kBytesPerSample);
  Put16(at, kChannels * kBytesPerSample);
  Put16(at, 8 * kBytesPerSample);
  PutTag(at, "data");
  Put32(at, static_cast<std::uint32_t>(dataBytes));

  const Target target = Classify(path);
  if (target.file.empty()) {
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) Fail(path, errno);
  } else {
    createTemporary(target.file, target.mode);
  }
  if (std::fwrite(header, 1, sizeof header, file_) != sizeof header) {
    const int error = errno;
    discard();
    Fail(path, error);
  }
}

// Creates the temporary beside `file`, on its file system, so the rename is atomic.
void WavWriter::createTemporary(const std::string& file, unsigned mode) {
  const std::size_t slash = file.rfind('/') + 1;  // npos + 1 is 0: no directory part
  const std::string temporary = file.substr(0, slash) + "." + file.substr(slash) + ".XXXXXX";
  if (temporary.size() > PATH_MAX) Fail(path_, ENAMETOOLONG);
  // Beyond a file-size limit a write then fails instead of killing the process.
  std::signal(SIGXFSZ, SIG_IGN);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, RemoveTemporaryAndDie);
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
  if (file_ == nullptr || fchmod(fd, static_cast<mode_t>(mode)) != 0) {
    const int error = errno;
    discard();
    Fail(path_, error);
  }
}

void WavWriter::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  gTemporary[0] = 0;
}

WavWriter::~WavWriter() {
  discard();
}

void WavWriter::write(const std::int16_t* samples, std::size_t count) {
  // Little-endian whatever the host.
  std::vector<std::uint8_t> bytes(2 * count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto v = static_cast<std::uint16_t>(samples[i]);
    bytes[2 * i] = static_cast<std::uint8_t>(v);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) Fail(path_, errno);
}

void WavWriter::close() {
  std::FILE* f = file_;
  file_ = nullptr;
  if (std::fclose(f) != 0) Fail(path_, errno);
  if (temporary_.empty()) return;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(path_, errno);
  temporary_.clear();
  gTemporary[0] = 0;
}

}  // namespace brackleton::mxm
