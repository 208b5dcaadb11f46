// write_seeds DIR SONG.mxm: writes the seed corpora of the fuzz targets into DIR/<target>/,
// from songs built in code, small so each input's work stays small, and from the game's song
// SONG.mxm, one seed of real size for the module targets (its XM export for the importer).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "modfile/module_reader.h"
#include "modfile/module_writer.h"
#include "s3m/s3m_import.h"
#include "s3m/s3m_reader.h"
#include "tests/support/mod_modules/mod_modules.h"
#include "tests/support/s3m_modules/s3m_modules.h"
#include "tests/support/xm_modules/generated_modules.h"
#include "xm/xm_export.h"
#include "xm/xm_import.h"
#include "xm/xm_writer.h"

namespace {

using namespace brackleton::modfile;

void Save(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Two channels, short 8- and 16-bit samples with both loop kinds, envelopes with sustain and
// loop, and a row of every effect number with a common parameter.
Song EffectSong(std::uint16_t flags) {
  Song song;
  song.channelCount = 2;
  song.speed = 3;
  song.flags = flags;
  Instrument lead{
      .samples = {Sample{.data = {0, 40, 80, 40, 0, -40, -80, -40},
                         .loopStart = 2,
                         .flags = brackleton::kForwardLoop},
                  Sample{.data = {0, 9000, -9000, 3000},
                         .flags = brackleton::kSample16Bit | brackleton::kPingPongLoop}}};
  for (int n = 48; n < 96; ++n) lead.noteToSample[n] = 1;
  lead.volumeEnvelope = {{{3, 64}, {4, 30}, {2, 50}, {0, 10}}, 1, 1, 2};
  lead.panningEnvelope = {{{2, 0}, {3, 64}, {0, 32}}, 255, 0, 1};
  lead.fadeout = 4000;
  lead.autoVibratoDepth = 8;
  lead.autoVibratoRate = 40;
  lead.autoVibratoSweep = 3;
  song.instruments = {lead, Instrument{.samples = {Sample{.data = {10, -10, 5}}}}};
  Pattern pattern{.rowCount = 0x34};
  for (int e = 0; e < 0x34; ++e) {
    Row row{Entry{.channel = 0,
                  .note = 30 + e,
                  .instrument = 1 + e % 2,
                  .volume = 0x10 + (e * 5) % 0xF0,
                  .effect = e,
                  .parameter = 0x21 + e}};
    if (e % 3 == 0) row.push_back(Entry{.channel = 1, .note = e % 2 ? 97 : 60, .instrument = 2});
    pattern.rows.push_back(row);
  }
  song.patterns = {pattern, Pattern{.rowCount = 2}};
  song.orders = {0, 1, 0};
  return song;
}

// The module with every sample cut to a few values (loops kept inside them), so a seed is a
// few kilobytes and each run of the target stays quick.
brackleton::xm::Module Small(brackleton::xm::Module m) {
  constexpr std::uint32_t kValues = 24;
  for (auto& instrument : m.instruments) {
    for (auto& sample : instrument.samples) {
      if (sample.data.size() <= kValues) continue;
      sample.data.resize(kValues);
      sample.loopStart = std::min<std::uint32_t>(sample.loopStart, kValues / 2);
      sample.loopLength = std::min<std::uint32_t>(sample.loopLength, kValues - sample.loopStart);
    }
  }
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: write_seeds DIR SONG.mxm\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  for (const char* target :
       {"loader_render", "xm_import", "mxm_export", "settings_text", "mod_import", "s3m_import"})
    std::filesystem::create_directories(dir / target);
  std::ifstream in(argv[2], std::ios::binary);
  const std::vector<std::uint8_t> song{std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>()};
  if (!in || song.empty()) {
    std::fprintf(stderr, "write_seeds: cannot read %s\n", argv[2]);
    return 1;
  }
  Save(dir / "loader_render" / "game_song.mxm", song);
  Save(dir / "mxm_export" / "game_song.mxm", song);
  {
    Warnings warnings;
    Save(dir / "xm_import" / "game_song.xm",
         brackleton::xm::WriteXm(
             brackleton::xm::ExportXm(ReadModule(song.data(), song.size(), warnings), warnings)));
  }
  // The file the game writes, and one a hand has been at.
  {
    std::ofstream(dir / "settings_text" / "written.txt")
        << "music 7\neffects 10\nmuted 0\nbest 18\n";
    std::ofstream(dir / "settings_text" / "edited.txt")
        << "\xEF\xBB\xBF  best   120 \r\n\nmuted 1\nmusic 11\nmusic 3\neffects -2\nvolume 5\n";
  }
  Save(dir / "loader_render" / "effects_linear.mxm", Write(EffectSong(brackleton::kLinearPeriods)));
  Save(dir / "loader_render" / "effects_inverse.mxm", Write(EffectSong(brackleton::kDeltaCoded)));
  // The same cells under XM's rules, which reach XM's own handlers and note trigger.
  Save(dir / "loader_render" / "effects_linear_xm.mxm",
       Write(EffectSong(brackleton::WithRules(brackleton::kLinearPeriods, brackleton::kRulesXm))));
  Save(dir / "loader_render" / "effects_inverse_xm.mxm",
       Write(EffectSong(brackleton::WithRules(brackleton::kDeltaCoded, brackleton::kRulesXm))));
  // Both rules through the export: MXM's take the arpeggio and pan slide mappings.
  Save(dir / "mxm_export" / "effect_row.mxm", Write(EffectSong(brackleton::kLinearPeriods)));
  Save(dir / "mxm_export" / "effect_row_xm.mxm",
       Write(EffectSong(brackleton::WithRules(brackleton::kLinearPeriods, brackleton::kRulesXm))));
  // Names in every slot, some beyond ASCII, for the names block's checks and reader.
  Song named = EffectSong(brackleton::kLinearPeriods | brackleton::kDeltaCoded);
  named.title = "Effects \xE2\x80\x94 all of them";
  named.instruments[0].name = "lead";
  named.instruments[0].samples[1].name = "caf\xC3\xA9";
  named.instruments[1].samples[0].name = "\xF0\x9D\x84\x9E";
  Save(dir / "loader_render" / "effects_named.mxm", Write(named));
  // The generated XM modules, as files for the importer and imported for the loader; the first
  // once more with names in the trackers' code page, control bytes among them.
  std::filesystem::create_directories(dir / "xm_import");
  brackleton::xm::Module namedXm = Small(brackleton::xm::ComparisonModules().front().module);
  namedXm.name = "title \x82\xC9\xCD\x01";
  for (std::size_t n = 0; n < namedXm.instruments.size(); ++n) {
    namedXm.instruments[n].name = "instrument \xB0 " + std::to_string(n + 1);
    for (auto& sample : namedXm.instruments[n].samples) sample.name = "sample\tname";
  }
  Save(dir / "xm_import" / "named.xm", brackleton::xm::WriteXm(namedXm));
  for (const auto& g : brackleton::xm::ComparisonModules()) {
    const brackleton::xm::Module small = Small(g.module);
    Save(dir / "xm_import" / (g.name + ".xm"), brackleton::xm::WriteXm(small));
    brackleton::xm::Warnings warnings;
    Song imported = brackleton::xm::ImportXm(small, warnings);
    Save(dir / "loader_render" / (g.name + ".mxm"), Write(imported));
    Save(dir / "mxm_export" / (g.name + ".mxm"), Write(imported));
    // Its cells under XM's rules as well, for the replayer's XM handlers.
    imported.flags = brackleton::WithRules(imported.flags, brackleton::kRulesXm);
    Save(dir / "loader_render" / (g.name + "_xm.mxm"), Write(imported));
  }
  // The MOD test modules, one per behaviour family, as files for the MOD import.
  for (const auto& f : brackleton::testing::ModModules())
    Save(dir / "mod_import" / (f.name + ".mod"), f.bytes);
  // The S3M families as files, and their imports for the replayer's S3M handlers and the
  // export of S3M's rules.
  for (const brackleton::testing::GeneratedFile& f : brackleton::testing::S3mFamilyModules()) {
    Save(dir / "s3m_import" / (f.name + ".s3m"), f.bytes);
    brackleton::xm::Warnings warnings;
    const std::vector<std::uint8_t> image = Write(brackleton::s3m::ImportS3m(
        brackleton::s3m::ReadS3m(f.bytes.data(), f.bytes.size()), warnings));
    Save(dir / "loader_render" / (f.name + ".mxm"), image);
    Save(dir / "mxm_export" / (f.name + ".mxm"), image);
  }
  return 0;
}
