// The S3M reader: what it takes from a file, and the one-line error for each way a file can
// be cut short or point outside itself.
#include "s3m/s3m_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "import/module_import.h"
#include "tests/support/s3m_modules/s3m_modules.h"
#include "xm/conversion.h"
#include "xm/xm_reader.h"

namespace brackleton::s3m {
namespace {

using testing::S3mCell;
using testing::S3mNote;
using testing::S3mSpec;

// Byte offsets of the file WriteS3mFile lays out for SmallSpec.
constexpr std::size_t kOrderCountAt = 0x20;
constexpr std::size_t kFirstPointerAt = 0x62;  // after two orders

S3mSpec SmallSpec() {
  S3mSpec spec;
  spec.title = "Small song";
  spec.samples = {testing::S3mTone("lead by someone")};
  spec.patterns = {{{0, 0, S3mNote(4, 0), 1, 40, 'D', 0x04}, {63, 1, 254, 0, 255, 0, 0}}};
  return spec;
}

std::size_t U16(const std::vector<std::uint8_t>& f, std::size_t at) {
  return f[at] | f[at + 1] << 8;
}
void SetU16(std::vector<std::uint8_t>& f, std::size_t at, std::size_t v) {
  f[at] = static_cast<std::uint8_t>(v);
  f[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The instrument's and the pattern's offsets, as SmallSpec lays them out.
std::size_t InstrumentAt(const std::vector<std::uint8_t>& f) {
  return U16(f, kFirstPointerAt) * 16;
}
std::size_t PatternAt(const std::vector<std::uint8_t>& f) {
  return U16(f, kFirstPointerAt + 2) * 16;
}

TEST(S3mReader, ReadsHeaderInstrumentsAndCells) {
  const std::vector<std::uint8_t> file = testing::WriteS3mFile(SmallSpec());
  const Module m = ReadS3m(file.data(), file.size());
  EXPECT_EQ(m.title, "Small song");
  ASSERT_EQ(m.instruments.size(), 1u);
  const Instrument& i = m.instruments[0];
  EXPECT_EQ(i.name, "lead by someone");
  EXPECT_EQ(i.fileName, "lead by .SMP");
  EXPECT_EQ(i.c2spd, 8363u);
  EXPECT_TRUE(i.looped);
  ASSERT_EQ(i.data.size(), 32u * 64u);
  // Stored unsigned, read signed: a quarter cycle in is the sine's top.
  EXPECT_EQ(i.data[0], 0);
  EXPECT_EQ(i.data[8], 100);
  ASSERT_EQ(m.patterns.size(), 1u);
  const Cell& c = m.patterns[0].at(0, 0);
  EXPECT_EQ(c.note, S3mNote(4, 0));
  EXPECT_EQ(c.instrument, 1);
  EXPECT_EQ(c.volume, 40);
  EXPECT_EQ(c.command, 'D' - 'A' + 1);
  EXPECT_EQ(c.info, 0x04);
  EXPECT_EQ(m.patterns[0].at(63, 1).note, kNoteCut);
  EXPECT_TRUE(m.patterns[0].at(1, 0).empty());
}

TEST(S3mReader, DetectedByItsSignatureAlone) {
  const std::vector<std::uint8_t> file = testing::WriteS3mFile(SmallSpec());
  EXPECT_EQ(import::DetectFormat(file.data(), file.size()).format, import::Format::kS3m);
  std::vector<std::uint8_t> other = file;
  other[0x2C] = 'X';
  EXPECT_NE(import::DetectFormat(other.data(), other.size()).format, import::Format::kS3m);
}

// Trackers store a pattern's length with or without its own two bytes, and some less than
// there is: the rows read on regardless.
TEST(S3mReader, PatternLengthIsNotTrusted) {
  for (const std::size_t length : {0, 2, 10}) {
    std::vector<std::uint8_t> file = testing::WriteS3mFile(SmallSpec());
    SetU16(file, PatternAt(file), length);
    const Module m = ReadS3m(file.data(), file.size());
    EXPECT_EQ(m.patterns[0].at(63, 1).note, kNoteCut) << length;
  }
}

// A file the sample data of which runs past its end keeps the values it has.
TEST(S3mReader, KeepsWhatATruncatedSampleHas) {
  std::vector<std::uint8_t> file = testing::WriteS3mFile(SmallSpec());
  file.resize(file.size() - 100);
  const Module m = ReadS3m(file.data(), file.size());
  EXPECT_TRUE(m.instruments[0].truncated);
  EXPECT_EQ(m.instruments[0].data.size(), 32u * 64u - 100u);
}

struct Fault {
  const char* name;
  std::function<void(std::vector<std::uint8_t>&)> edit;
  const char* message;  // what the error line holds
};

// A case by its name in the test's output, not as bytes.
void PrintTo(const Fault& f, std::ostream* os) {
  *os << f.name;
}

class S3mReaderFaults : public ::testing::TestWithParam<Fault> {};

TEST_P(S3mReaderFaults, RefusedWithOneLine) {
  std::vector<std::uint8_t> file = testing::WriteS3mFile(SmallSpec());
  GetParam().edit(file);
  try {
    ReadS3m(file.data(), file.size());
    FAIL() << "accepted";
  } catch (const xm::FormatError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find(GetParam().message), std::string::npos) << what;
    EXPECT_EQ(what.find('\n'), std::string::npos) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, S3mReaderFaults,
    ::testing::Values(
        Fault{"NoSignature", [](auto& f) { f[0x2C] = 'X'; }, "not an S3M module"},
        Fault{"CutInTheHeader", [](auto& f) { f.resize(0x50); }, "header: runs past the end"},
        Fault{"CutInTheOffsetLists", [](auto& f) { f.resize(0x63); },
              "order and offset lists: runs past the end"},
        Fault{"MoreThan256Orders", [](auto& f) { SetU16(f, kOrderCountAt, 300); },
              "more than 256 orders"},
        Fault{"InstrumentPointerPastTheEnd",
              [](auto& f) { SetU16(f, kFirstPointerAt, f.size() / 16 + 1); },
              "instrument 1: runs past the end"},
        Fault{"SampleDataPastTheEnd",
              [](auto& f) {
                const std::size_t at = InstrumentAt(f);
                f[at + 0x0D] = 0xFF;
              },
              "instrument 1: sample data lies past the end"},
        Fault{"PackedSample", [](auto& f) { f[InstrumentAt(f) + 0x1E] = 1; }, "packed sample"},
        Fault{"PatternPointerPastTheEnd",
              [](auto& f) { SetU16(f, kFirstPointerAt + 2, f.size() / 16 + 1); },
              "pattern 0: runs past the end"},
        Fault{"CellPastTheFileEnd",
              [](auto& f) {
                // A pattern at the file's last bytes whose first cell claims every field.
                const std::size_t at = (f.size() / 16 + 1) * 16;
                f.resize(at + 3);
                SetU16(f, kFirstPointerAt + 2, at / 16);
                f[at + 2] = 0xE0;
              },
              "pattern 0, row 0: runs past the end of the file"}),
    [](const auto& info) { return std::string(info.param.name); });

// Instruments that all point at one record would copy its data again each: a small file could
// take gigabytes.
TEST(S3mReader, RefusesSamplesThatClaimTheSameBytes) {
  S3mSpec spec = SmallSpec();
  for (int i = 0; i < 4; ++i) spec.samples.push_back({"tiny", "TINY.SMP", {1}, 8363, 64, false});
  std::vector<std::uint8_t> file = testing::WriteS3mFile(spec);
  for (int i = 1; i < 5; ++i) SetU16(file, kFirstPointerAt + 2 * i, U16(file, kFirstPointerAt));
  EXPECT_THROW(
      {
        try {
          ReadS3m(file.data(), file.size());
        } catch (const xm::FormatError& e) {
          EXPECT_NE(std::string(e.what()).find("overlaps another sample"), std::string::npos);
          throw;
        }
      },
      xm::FormatError);
  // One record each, as written: accepted.
  const std::vector<std::uint8_t> plain = testing::WriteS3mFile(spec);
  EXPECT_EQ(ReadS3m(plain.data(), plain.size()).instruments.size(), 5u);
}

TEST(S3mReader, ImportRefusesAFileWithoutChannels) {
  S3mSpec spec = SmallSpec();
  spec.channelSettings = {};
  const std::vector<std::uint8_t> file = testing::WriteS3mFile(spec);
  modfile::Warnings warnings;
  EXPECT_THROW(import::ImportModule(file.data(), file.size(), warnings), xm::ConversionError);
}

}  // namespace
}  // namespace brackleton::s3m
