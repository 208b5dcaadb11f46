/*
 * Turns a WAV file into a list of signed mono sample values. The file is first read whole into
 * memory under a size cap, then its chunks are walked to find the format and the sound, and only
 * then are frames decoded. Each failure puts a reason in `why` and returns before `values` is
 * touched, so the caller's old values survive it. A data chunk with no whole frame still succeeds,
 * with `values` empty.
 */
#include "song_compiler/wav_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace brackleton::song_compiler {
namespace {

// Bounds the whole file, headers and other chunks included.
constexpr std::size_t kLargestFile = 16u << 20;

// Little-endian, as RIFF stores numbers. Each byte passes through uint8_t because a signed char of
// 0xFF would otherwise spread its sign over the higher bits. The caller must ensure that at + 3 is
// inside b.
std::uint32_t U32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at])) |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}
std::uint16_t U16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                    static_cast<std::uint8_t>(b[at + 1]) << 8);
}

}  // namespace

bool ReadWavValues(const std::string& path, bool wide, std::vector<int>& values, std::string& why) {
  // Never blocking (a FIFO named as a sample would hold the compiler up in open), and only a
  // regular file: a device or a pipe is no sample.
#ifdef _WIN32
  const int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY);
#else
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
#endif
  if (fd < 0) {
    why = path + ": " + std::strerror(errno);
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    why = path + ": not a regular file";
    return false;
  }
  std::string bytes;
  // One byte over the limit, so a file of exactly 16 MiB can be told from a larger one.
  bytes.resize(kLargestFile + 1);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const auto n = ::read(fd, bytes.data() + got, static_cast<unsigned>(bytes.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Taken before close, which may change errno.
      why = path + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  if (bytes.size() > kLargestFile) {
    why = path + ": larger than 16 MiB";
    return false;
  }
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    why = path + ": not a RIFF WAVE file";
    return false;
  }
  std::uint16_t format = 0, channels = 0, bits = 0;
  std::size_t data = 0, dataSize = 0;
  bool haveFormat = false, haveData = false;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::uint32_t size = U32(bytes, at + 4);
    const std::size_t body = at + 8;
    const std::size_t available = bytes.size() - body;
    if (bytes.compare(at, 4, "fmt ") == 0 && size >= 16 && size <= available) {
      format = U16(bytes, body);
      channels = U16(bytes, body + 2);
      bits = U16(bytes, body + 14);
      haveFormat = true;
    } else if (bytes.compare(at, 4, "data") == 0) {
      data = body;
      // A size field claiming more than the file holds is cut to the bytes present.
      dataSize = std::min<std::size_t>(size, available);
      haveData = true;
    }
    if (size > available) break;
    // Chunks are padded to even length: a size of 5 moves on by 6.
    at = body + size + (size & 1);
  }
  if (!haveFormat || !haveData) {
    why = path + ": no format or no data chunk";
    return false;
  }
  // Also keeps frameBytes and channels above zero for the loop and division below.
  if (format != 1 || (bits != 8 && bits != 16) || (channels != 1 && channels != 2)) {
    why = path + ": only 8-bit or 16-bit PCM, mono or stereo, is read";
    return false;
  }
  const std::size_t frameBytes = static_cast<std::size_t>(bits / 8) * channels;
  values.clear();
  // A partial last frame is dropped: 10 bytes of 16-bit stereo give two frames.
  for (std::size_t f = 0; f + frameBytes <= dataSize; f += frameBytes) {
    double sum = 0;
    for (std::size_t c = 0; c < channels; ++c) {
      const std::size_t at = data + f + c * (bits / 8);
      // 8-bit WAV is unsigned; work in 16-bit units.
      sum += bits == 8 ? (static_cast<std::uint8_t>(bytes[at]) - 128) * 256.0
                       : static_cast<double>(static_cast<std::int16_t>(U16(bytes, at)));
    }
    const double mono = sum / channels;
    // Rounding can overshoot: 32767 / 256 rounds to 128, which the clamp brings to 127.
    values.push_back(wide ? static_cast<int>(std::lround(mono))
                          : static_cast<int>(std::clamp(std::lround(mono / 256), -128L, 127L)));
  }
  return true;
}

}  // namespace brackleton::song_compiler
