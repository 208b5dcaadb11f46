#include "tools/mxm/wav_writer.h"

#include <cerrno>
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

}  // namespace

WavWriter::WavWriter(const std::string& path, std::uint32_t frames) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
  if (file_ == nullptr) throw CommandError{path + ": " + std::strerror(errno)};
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
  if (std::fwrite(header, 1, sizeof header, file_) != sizeof header) throw CommandError{path + ": write error"};
}

WavWriter::~WavWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

void WavWriter::write(const std::int16_t* samples, std::size_t count) {
  // Little-endian whatever the host.
  std::vector<std::uint8_t> bytes(2 * count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto v = static_cast<std::uint16_t>(samples[i]);
    bytes[2 * i] = static_cast<std::uint8_t>(v);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) throw CommandError{path_ + ": write error"};
}

void WavWriter::close() {
  std::FILE* f = file_;
  file_ = nullptr;
  if (std::fclose(f) != 0) throw CommandError{path_ + ": write error"};
}

}  // namespace brackleton::mxm
