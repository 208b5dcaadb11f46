// corpus_report [--compare] [--floors FILE [--dir DIR]...] [--write-floors FILE]
//               [--raise-floors FILE] [--seconds S] [--wav DIR] [--channels] SONG...
// How close our player (through mxm import) comes to libopenmpt and libxmp on real songs: XM,
// MOD and S3M files (the format from the bytes; the peers play the file as it is). Per song,
// the first S seconds (default 30) rendered by libopenmpt, libxmp and ours: the log-mel
// spectrogram and loudness envelope correlations of libopenmpt with libxmp and of ours with
// libopenmpt, ours also moved row by row onto libopenmpt's timeline (which takes out the drift
// of ticks of whole frames), the number of mxm import's warnings and, with --compare, the
// comparison tool's unexplained differences (exit 1 when there are any).
// --floors: exit 1 when a song's four figures of ours fall below the floors recorded for it
// (lines "SONG SPECTROGRAM ENVELOPE ALIGNED-SPECTROGRAM ALIGNED-ENVELOPE"); with --dir (once
// per folder) and no songs given, the songs are DIR/SONG.xm, .mod or .s3m for every song
// listed, a missing one failing, and every other song in those folders, measured and listed as
// having no floor yet, without failing (a song mxm import cannot read yet among them).
// --write-floors: records the figures measured, less 0.005, as such a file.
// --raise-floors: the same, but a floor only ever rises: each figure is the higher of the
// floor read with --floors and the one measured, and songs not measured keep theirs.
// Per song, "bounds" says whether ours without alignment lies within 0.02 (spectrogram) and
// 0.05 (envelope) of libopenmpt with libxmp ("in"), or not, with the count of the import's
// warnings that may name the cause ("out"). The import warnings of the songs out of bounds
// follow the table.
// --wav DIR: the three renderings as DIR/SONG.PLAYER.wav, for listening. --channels: the same
// figures for every channel played alone, to find where a song departs (an XM song's
// channel with the others' cells rewritten as the comparison does, another format's through
// the players' channel mutes).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "import/module_import.h"
#include "modfile/module_reader.h"
#include "modplayer/output_rate.h"
#include "tools/compare/comparison.h"
#include "tools/compare/renderings.h"
#include "tools/corpus/listening.h"
#include "tools/corpus/three_players.h"
#include "xm/xm_reader.h"
#include "xm/xm_writer.h"

namespace {

using namespace brackleton;

struct Floor {
  double spectrogram = 0, envelope = 0, alignedSpectrogram = 0, alignedEnvelope = 0;
};

std::map<std::string, Floor> ReadFloors(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::map<std::string, Floor> floors;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string song;
    Floor f;
    if (!(fields >> song >> f.spectrogram >> f.envelope >> f.alignedSpectrogram >>
          f.alignedEnvelope))
      throw std::runtime_error(path + ": not a floor: " + line);
    floors[song] = f;
  }
  return floors;
}

// A floor a little below a figure: renders are exact, the sums of floating point less so.
double Below(double figure) {
  return std::floor((figure - 0.005) * 1000) / 1000;
}

// The song's name: the file name without its folder and .xm.
void WriteWav(const std::string& path, const corpus::Stereo& s) {
  std::ofstream out(path, std::ios::binary);
  const auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(value >> (8 * i)));
  };
  const auto frames = static_cast<std::uint32_t>(s.left.size());
  out.write("RIFF", 4);
  put(36 + 4 * frames, 4);
  out.write("WAVEfmt ", 8);
  put(16, 4);
  put(1, 2);
  put(2, 2);
  put(kOutputRate, 4);
  put(kOutputRate * 4, 4);
  put(4, 2);
  put(16, 2);
  out.write("data", 4);
  put(4 * frames, 4);
  for (std::size_t i = 0; i < s.left.size(); ++i) {
    for (const float v : {s.left[i], s.right[i]})
      put(static_cast<std::uint16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767)), 2);
  }
}

struct Figures {
  double spectrogramOX, spectrogramUO, envelopeOX, envelopeUO;
  double alignedSpectrogramUO, alignedEnvelopeUO;  // ours on libopenmpt's timeline
};

// `solo`: that channel alone, through the players' mutes; -1 for the whole song.
Figures Measure(const std::vector<std::uint8_t>& file, std::size_t frames, xm::Warnings& warnings,
                const std::string& wavPrefix, int solo = -1) {
  // A second more of ours, so that moved onto libopenmpt's timeline it still fills `frames`.
  corpus::Stereo ours = corpus::RenderOurs(file, frames + kOutputRate, warnings, solo);
  const corpus::Stereo openmpt = corpus::RenderOpenMpt(file, frames, solo);
  const corpus::Stereo xmp = corpus::RenderXmp(file, frames, solo);
  if (!wavPrefix.empty()) {
    WriteWav(wavPrefix + ".ours.wav", ours);
    WriteWav(wavPrefix + ".libopenmpt.wav", openmpt);
    WriteWav(wavPrefix + ".libxmp.wav", xmp);
  }
  const std::vector<double> melO = corpus::LogMelSpectrogram(openmpt);
  const std::vector<double> envO = corpus::LoudnessEnvelope(openmpt);
  corpus::Stereo aligned = corpus::AlignedTo(ours, openmpt);
  for (corpus::Stereo* s : {&ours, &aligned}) {
    s->left.resize(frames);
    s->right.resize(frames);
  }
  return {corpus::Correlation(melO, corpus::LogMelSpectrogram(xmp)),
          corpus::Correlation(corpus::LogMelSpectrogram(ours), melO),
          corpus::Correlation(envO, corpus::LoudnessEnvelope(xmp)),
          corpus::Correlation(corpus::LoudnessEnvelope(ours), envO),
          corpus::Correlation(corpus::LogMelSpectrogram(aligned), melO),
          corpus::Correlation(corpus::LoudnessEnvelope(aligned), envO)};
}

std::string Columns(const Figures& f) {
  char text[128];
  std::snprintf(text, sizeof text, "%7.3f %7.3f %7.3f %7.3f %7.3f %7.3f", f.spectrogramOX,
                f.spectrogramUO, f.alignedSpectrogramUO, f.envelopeOX, f.envelopeUO,
                f.alignedEnvelopeUO);
  return text;
}

// The formats' extensions the corpus files carry (tools/corpus/fetch_corpus.sh).
constexpr const char* kExtensions[] = {".xm", ".mod", ".s3m"};

// The song's name: the file name without its folder and extension.
std::string SongName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  for (const std::string extension : kExtensions) {
    if (name.size() > extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0) {
      name.resize(name.size() - extension.size());
      break;
    }
  }
  return name;
}

// The songs of `dirs` for the floors listed: each song's file in the first folder that holds
// one, or the first folder's SONG.xm, which fails, when none does; then every other song in the
// folders, added to `unfloored`.
std::vector<std::string> SongsIn(const std::vector<std::string>& dirs,
                                 const std::map<std::string, Floor>& floors,
                                 std::set<std::string>& unfloored) {
  std::vector<std::string> songs;
  for (const auto& [name, floor] : floors) {
    std::string found;
    for (const std::string& dir : dirs) {
      for (const std::string extension : kExtensions) {
        const std::string path = dir + "/" + name + extension;
        if (found.empty() && std::filesystem::is_regular_file(path)) found = path;
      }
    }
    songs.push_back(found.empty() ? dirs.front() + "/" + name + ".xm" : found);
  }
  std::vector<std::string> others;
  for (const std::string& dir : dirs) {
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string path = entry.path().string();
      if (SongName(path) == entry.path().filename().string() || floors.count(SongName(path)) > 0)
        continue;
      others.push_back(path);
      unfloored.insert(SongName(path));
    }
  }
  std::sort(others.begin(), others.end());
  songs.insert(songs.end(), others.begin(), others.end());
  return songs;
}

// How many channels our player plays of the song, as mxm import reads it.
int ChannelsOf(const std::vector<std::uint8_t>& file) {
  const compare::OurModule ours = compare::ImportedFile(file);
  modfile::Warnings ignored;
  return static_cast<int>(
      modfile::ReadModule(ours.image.data(), ours.image.size(), ignored).channelCount);
}

bool IsXm(const std::vector<std::uint8_t>& file) {
  return import::DetectFormat(file.data(), file.size()).format == import::Format::kXm;
}

}  // namespace

int main(int argc, char** argv) {
  bool compare = false;
  bool channels = false;
  double seconds = 30;
  std::map<std::string, Floor> floors;
  bool checkFloors = false;
  std::string wavDir, writeFloors, raiseFloors;
  std::vector<std::string> songDirs;
  std::vector<std::string> songs;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      if (arg == "--channels") {
        channels = true;
      } else if (arg == "--compare") {
        compare = true;
      } else if (arg == "--floors" && i + 1 < argc) {
        floors = ReadFloors(argv[++i]);
        checkFloors = true;
      } else if (arg == "--dir" && i + 1 < argc) {
        songDirs.push_back(argv[++i]);
      } else if (arg == "--write-floors" && i + 1 < argc) {
        writeFloors = argv[++i];
      } else if (arg == "--raise-floors" && i + 1 < argc) {
        raiseFloors = argv[++i];
      } else if (arg == "--wav" && i + 1 < argc) {
        wavDir = argv[++i];
      } else if (arg == "--seconds" && i + 1 < argc) {
        seconds = std::atof(argv[++i]);
      } else {
        songs.push_back(arg);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corpus_report: %s\n", e.what());
    return 2;
  }
  std::set<std::string> unfloored;  // found in a folder without a floor: measured, not checked
  if (songs.empty() && !songDirs.empty()) songs = SongsIn(songDirs, floors, unfloored);
  const auto frames = static_cast<std::size_t>(seconds * kOutputRate);
  const std::string header =
      "# Floors of corpus_report's figures per song (ours with libopenmpt: spectrogram,\n"
      "# envelope, and both row by row on libopenmpt's timeline): the test fails below them.\n";
  std::string recorded = header;
  int within = 0, withinUnaligned = 0, measured = 0;
  const std::map<std::string, Floor> floorsRead = floors;
  std::map<std::string, Floor> raised = floors;
  std::vector<std::string> warningLines;
  // o-x: libopenmpt with libxmp; us-o: ours with libopenmpt; al-o: ours row by row on
  // libopenmpt's timeline.
  std::printf("%-44s %-23s %-23s %8s %11s %6s\n", "", "spectrogram", "envelope", "", "", "");
  std::printf("%-44s %7s %7s %7s %7s %7s %7s %8s %11s %6s\n", "song", "o-x", "us-o", "al-o", "o-x",
              "us-o", "al-o", "warnings", "unexplained", "bounds");
  int failures = 0;
  for (const std::string& path : songs) {
    const std::string name = SongName(path);
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    try {
      if (!in) throw std::runtime_error("cannot read " + path);
      xm::Warnings warnings;
      const Figures f = Measure(file, frames, warnings, wavDir.empty() ? "" : wavDir + "/" + name);
      std::string unexplained = "-";
      if (compare) {
        const compare::Report r =
            IsXm(file) ? compare::Compare(name, xm::ReadXm(file.data(), file.size()), seconds)
                       : compare::CompareFile(name, file, seconds);
        unexplained = std::to_string(r.unexplained());
        if (r.unexplained() > 0) ++failures;
      }
      // The aim: within 0.02 (spectrogram) and 0.05 (envelope) of libopenmpt with libxmp.
      const bool inBounds =
          f.spectrogramUO >= f.spectrogramOX - 0.02 && f.envelopeUO >= f.envelopeOX - 0.05;
      std::printf("%-44s %s %8zu %11s %6s\n", name.c_str(), Columns(f).c_str(),
                  warnings.lines().size(), unexplained.c_str(), inBounds ? "in" : "out");
      std::fflush(stdout);
      if (!inBounds) {
        for (const std::string& w : warnings.lines()) warningLines.push_back(name + ": " + w);
      }
      ++measured;
      if (inBounds) ++withinUnaligned;
      if (f.alignedSpectrogramUO >= f.spectrogramOX - 0.02 &&
          f.alignedEnvelopeUO >= f.envelopeOX - 0.05)
        ++within;
      const Floor now{Below(f.spectrogramUO), Below(f.envelopeUO), Below(f.alignedSpectrogramUO),
                      Below(f.alignedEnvelopeUO)};
      const auto old = floorsRead.find(name);
      raised[name] = old == floorsRead.end()
                         ? now
                         : Floor{std::max(now.spectrogram, old->second.spectrogram),
                                 std::max(now.envelope, old->second.envelope),
                                 std::max(now.alignedSpectrogram, old->second.alignedSpectrogram),
                                 std::max(now.alignedEnvelope, old->second.alignedEnvelope)};
      char line[200];
      std::snprintf(line, sizeof line, "%s %.3f %.3f %.3f %.3f\n", name.c_str(),
                    Below(f.spectrogramUO), Below(f.envelopeUO), Below(f.alignedSpectrogramUO),
                    Below(f.alignedEnvelopeUO));
      recorded += line;
      if (channels) {
        const bool xmFile = IsXm(file);
        const xm::Module module = xmFile ? xm::ReadXm(file.data(), file.size()) : xm::Module{};
        const int count = xmFile ? module.channels : ChannelsOf(file);
        for (int c = 0; c < count; ++c) {
          xm::Warnings ignored;
          const std::string prefix =
              wavDir.empty() ? "" : wavDir + "/" + name + ".ch" + std::to_string(c + 1);
          const Figures g =
              xmFile ? Measure(xm::WriteXm(compare::Solo(module, c)), frames, ignored, prefix)
                     : Measure(file, frames, ignored, prefix, c);
          std::printf("  channel %-34d %s\n", c + 1, Columns(g).c_str());
        }
      }
      const auto floor = floors.find(name);
      if (floor != floors.end()) {
        const Floor& fl = floor->second;
        if (f.spectrogramUO < fl.spectrogram || f.envelopeUO < fl.envelope ||
            f.alignedSpectrogramUO < fl.alignedSpectrogram ||
            f.alignedEnvelopeUO < fl.alignedEnvelope) {
          std::fprintf(stderr, "%s: below its floors %.3f %.3f %.3f %.3f\n", name.c_str(),
                       fl.spectrogram, fl.envelope, fl.alignedSpectrogram, fl.alignedEnvelope);
          ++failures;
        }
        floors.erase(floor);
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
      if (unfloored.count(name) == 0) ++failures;
    }
  }
  std::printf(
      "%d of %d songs within 0.02 and 0.05 of libopenmpt with libxmp, %d of them row by row\n",
      withinUnaligned, measured, within);
  for (const std::string& w : warningLines) std::printf("  %s\n", w.c_str());
  if (checkFloors && !unfloored.empty()) {
    std::string names;
    for (const std::string& name : unfloored) names += " " + name;
    std::printf("%zu songs have no floor yet, not checked:%s\n", unfloored.size(), names.c_str());
  }
  if (!writeFloors.empty()) std::ofstream(writeFloors) << recorded;
  if (!raiseFloors.empty()) {
    std::ofstream out(raiseFloors);
    out << header;
    for (const auto& [name, f] : raised) {
      char line[200];
      std::snprintf(line, sizeof line, "%s %.3f %.3f %.3f %.3f\n", name.c_str(), f.spectrogram,
                    f.envelope, f.alignedSpectrogram, f.alignedEnvelope);
      out << line;
    }
  }
  if (checkFloors) {
    for (const auto& [name, floor] : floors) {
      std::fprintf(stderr, "%s: has a floor but was not measured\n", name.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
