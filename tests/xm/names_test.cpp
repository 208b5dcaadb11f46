// The credits through XM: names in XM's DOS code page become UTF-8 on import and go back as
// the same bytes on export, so XM -> MXM -> XM -> MXM keeps them; what XM's fields cannot hold
// is one warning that says which names lose what.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modfile/module_reader.h"
#include "modfile/module_writer.h"
#include "xm/name_text.h"
#include "xm/xm_export.h"
#include "xm/xm_import.h"
#include "xm/xm_reader.h"
#include "xm/xm_writer.h"

namespace brackleton::xm {
namespace {

// Checks name conversion first one string at a time, then through whole modules. The early tests
// call NameFromXm and NameToXm directly and look at the converted text and at the two flags
// NameLoss reports. NamedXm then builds the module that two later tests send through the XM
// writer, reader and importer, one of them going on through an MXM image and back out to XM. The
// last test skips import: it hands ExportXm a song whose names do not fit and compares the
// warnings word for word.
TEST(XmNames, CodePageBytesBecomeTheirCharacters) {
  struct Case {
    std::string xm;
    std::string mxm;
  };
  const Case cases[] = {
      {"plain ASCII ~!", "plain ASCII ~!"},
      {"\x82t\x82 \x84", "\xC3\xA9t\xC3\xA9 \xC3\xA4"},          // été ä
      {"\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},  // ╔═╗
      {"\xE1\xFF", "\xC3\x9F\xC2\xA0"},                          // ß, no-break space
      {"tab\there\x7F", "tab here"},                             // controls: spaces
      {"end\x01\x02", "end"},                                    // trailing: dropped
      {"  lead", "  lead"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameFromXm(c.xm), c.mxm) << c.xm;
    NameLoss loss;
    // Starts from the UTF-8 form because import is lossy for controls: the tab has become a space,
    // so the bytes of c.xm could not be expected back.
    EXPECT_EQ(NameFromXm(NameToXm(c.mxm, 22, loss)), c.mxm) << c.xm;
    EXPECT_FALSE(loss.cut || loss.unwritable) << c.xm;
  }
}

TEST(XmNames, EveryPrintableByteGoesThereAndBack) {
  for (int b = 0x20; b < 0x100; ++b) {
    // 0x7F counts as a control and is read as a space, so it cannot return as itself; the loop
    // starts at 0x20 for the same reason.
    if (b == 0x7F) continue;
    // The letters on both sides keep the byte away from the end of the name, where blanks can be
    // dropped.
    const std::string xm = {'a', static_cast<char>(b), 'z'};
    NameLoss loss;
    EXPECT_EQ(NameToXm(NameFromXm(xm), 22, loss), xm) << b;
    EXPECT_FALSE(loss.cut || loss.unwritable) << b;
  }
}

// The two flags are independent. In the last case two characters meet a field of one: the first
// becomes '?', the second is cut, and both flags are set.
TEST(XmNames, WhatAFieldCannotHoldIsCutOrWrittenAsAQuestionMark) {
  struct Case {
    std::string mxm;
    std::size_t width;
    std::string xm;
    bool cut;
    bool unwritable;
  };
  const Case cases[] = {
      {"exactly five", 12, "exactly five", false, false},
      {"twenty-one characters", 20, "twenty-one character", true, false},
      // Cut at characters, not bytes: five two-byte characters fill a field of five.
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 5, "\x82\x82\x82\x82\x82", true, false},
      {"\xE2\x82\xAC 5", 22, "? 5", false, true},  // the euro sign
      {"\xF0\x9D\x84\x9E", 22, "?", false, true},  // a clef, beyond 16 bits
      {"\xE6\x97\xA5\xE6\x9C\xAC", 1, "?", true, true},
  };
  for (const Case& c : cases) {
    NameLoss loss;
    EXPECT_EQ(NameToXm(c.mxm, c.width, loss), c.xm) << c.mxm;
    EXPECT_EQ(loss.cut, c.cut) << c.mxm;
    EXPECT_EQ(loss.unwritable, c.unwritable) << c.mxm;
  }
}

Module NamedXm() {
  Module m;
  m.name = "Night \x84 \xCD\xCD 20 chars";  // 20 bytes, the field's width
  m.channels = 2;
  m.patterns = {Pattern{.rowCount = 2}};
  // The literal is split after \x01 because a hex escape takes in all hex digits that follow, and
  // the 'b' of "by" is one. The name fills the 22 bytes of its field.
  Instrument lead{.name =
                      "lead\x01"
                      "by \x82mile 22 bytes"};
  lead.samples = {Sample{.name = "saw", .data = {0, 10, 20}}, Sample{.name = "", .data = {1}}};
  // An instrument without samples, then an unnamed one whose sample has a name, show that names
  // stay with their owners.
  m.instruments = {lead, Instrument{.name = "empty"},
                   Instrument{.samples = {Sample{.name = "\xB0\xB1\xB2", .data = {3}}}}};
  return m;
}

TEST(XmNames, ImportKeepsTheTitleAndEveryInstrumentAndSampleName) {
  Warnings warnings;
  const std::vector<std::uint8_t> file = WriteXm(NamedXm());
  const modfile::Song song = ImportXm(ReadXm(file.data(), file.size()), warnings);
  // Width is counted in XM's bytes, not UTF-8's: here 16 ASCII characters, one of two bytes and
  // two of three make 24 bytes, and nothing is cut.
  EXPECT_EQ(song.title, "Night \xC3\xA4 \xE2\x95\x90\xE2\x95\x90 20 chars");
  ASSERT_EQ(song.instruments.size(), 3u);
  EXPECT_EQ(song.instruments[0].name, "lead by \xC3\xA9mile 22 bytes");
  EXPECT_EQ(song.instruments[0].samples[0].name, "saw");
  EXPECT_EQ(song.instruments[0].samples[1].name, "");
  EXPECT_EQ(song.instruments[1].name, "empty");
  EXPECT_EQ(song.instruments[2].name, "");
  EXPECT_EQ(song.instruments[2].samples[0].name, "\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93");
}

TEST(XmNames, XmThroughMxmGivesTheSameImageNamesIncluded) {
  Warnings w1, w2, w3;
  const std::vector<std::uint8_t> xm = WriteXm(NamedXm());
  const std::vector<std::uint8_t> first =
      modfile::Write(ImportXm(ReadXm(xm.data(), xm.size()), w1));
  const modfile::Song read = modfile::ReadModule(first.data(), first.size(), w2);
  // Without this, the image comparison at the end could pass with the title lost on both imports.
  ASSERT_FALSE(read.title.empty());
  const std::vector<std::uint8_t> exported = WriteXm(ExportXm(read, w2));
  // w2 gathers the warnings of both ReadModule and ExportXm, so neither may complain. The message
  // is evaluated only on failure, when there is a first line to show.
  EXPECT_TRUE(w2.empty()) << w2.lines().front();
  const Module back = ReadXm(exported.data(), exported.size());
  EXPECT_EQ(back.name, NamedXm().name);
  EXPECT_EQ(back.instruments[2].samples[0].name, "\xB0\xB1\xB2");
  // The control byte in the first instrument's name became a space in the first import, so the
  // second import has nothing left to change and the images match byte for byte.
  EXPECT_EQ(modfile::Write(ImportXm(back, w3)), first);
}

TEST(XmNames, ExportWarnsOnceForAllNamesCutAndOnceForAllCharactersLost) {
  modfile::Song song;
  song.patterns = {modfile::Pattern{.rowCount = 1}};
  song.title = "a title longer than twenty";
  // Each instrument name has 29 characters, so with the title seven names are cut; the warning
  // lists four and counts the other three.
  for (int n = 0; n < 6; ++n)
    song.instruments.push_back(modfile::Instrument{
        .name = "instrument " + std::to_string(n + 1) + " with a long name",
        .samples = {modfile::Sample{.name = n == 2 ? "\xE2\x82\xAC" : "", .data = {0}}}});
  Warnings warnings;
  const Module m = ExportXm(song, warnings);
  // The cut falls just after a space, and export keeps that space.
  EXPECT_EQ(m.name, "a title longer than ");
  EXPECT_EQ(m.instruments[5].name, "instrument 6 with a lo");
  EXPECT_EQ(m.instruments[2].samples[0].name, "?");
  // Comparing the whole list also fixes the order of the two warnings and rules out others.
  // Instruments are numbered from 1 and samples from 0, so n == 2 appears as instrument 3, sample
  // 0.
  EXPECT_EQ(warnings.lines(),
            (std::vector<std::string>{
                "names longer than XM holds (the title 20 characters, instrument and sample "
                "names 22) are cut there: the title; instrument 1; instrument 2; instrument 3; "
                "and 3 more",
                "names with characters XM's DOS code page lacks have them written as '?': "
                "instrument 3, sample 0"}));
}

}  // namespace
}  // namespace brackleton::xm
