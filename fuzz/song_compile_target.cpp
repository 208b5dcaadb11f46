// Fuzz target: arbitrary text through the song compiler. A source is refused with
// FILE:LINE: reason, or compiles into a song the module writer writes and the loader accepts;
// that module then renders a little.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "modfile/module_writer.h"
#include "modplayer/loader.h"
#include "modplayer/mixer.h"
#include "modplayer/sequencer.h"
#include "song_compiler/song_source.h"

namespace {

constexpr std::uint32_t kFrames = 2205;  // a twentieth of a second

brackleton::ModulePlayer gPlayer;
std::int32_t gMix[2 * kFrames];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  brackleton::modfile::Song song;
  try {
    // WAV samples are looked for beside a source in a folder that does not exist.
    song = brackleton::song_compiler::CompileSongSource(text, "/nonexistent/fuzz.song");
  } catch (const brackleton::song_compiler::SourceError&) {
    return 0;  // refused with a reason
  }
  std::vector<std::uint8_t> image;
  try {
    image = brackleton::modfile::Write(song);
  } catch (const brackleton::modfile::WriteError&) {
    std::abort();  // the compiler promised a song the writer accepts
  }
  if (!brackleton::LoadModule(gPlayer, image.data(), image.size()).accepted) std::abort();
  brackleton::StartPlayback(gPlayer, 0);
  brackleton::RenderFrames(gPlayer, kFrames, gMix);
  return 0;
}
