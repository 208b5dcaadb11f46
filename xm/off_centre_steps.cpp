/*
 * Follows each channel's last started sample and note through the song, and tests that sample
 * whenever a cell changes the voice or volume. The test slides a window, as long as a glide at the
 * note's pitch, over the sample's loop and compares its average with the peak. Results are cached,
 * so repeated notes do not scan the sample again. Cells must arrive in play order, as a cell
 * without a note is judged by the note before it.
 */
#include "xm/off_centre_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "modplayer/output_rate.h"
#include "xm/song_walk.h"

namespace brackleton::xm {
namespace {

constexpr double kOffCentre = 0.5;  // of the sample's peak

constexpr double kMiddleCRate = 8363;  // C-4 at relative note 0, fine tune 0

// Whether the cell changes its channel's voice or volume at one of the row's ticks.
bool Steps(const Cell& c) {
  const unsigned v = c.volume >> 4;
  // 0x10 to 0x50 set the volume and 0x60 to 0x9F slide it; 0x51 to 0x5F and the columns from 0xA0
  // up do not count.
  const bool volumeColumn = (v >= 0x1 && v <= 0x5 && c.volume <= 0x50) || (v >= 0x6 && v <= 0x9);
  const bool extended =
      c.effect == command::kExtended && ((c.parameter >> 4) == command::extended::kFineVolumeUp ||
                                         (c.parameter >> 4) == command::extended::kFineVolumeDown ||
                                         (c.parameter >> 4) == command::extended::kNoteCut);
  return c.note != 0 || c.instrument != 0 || volumeColumn || extended ||
         c.effect == command::kTremolo || c.effect == command::kVolumeSlide ||
         c.effect == command::kSetVolume || c.effect == command::kKeyOff ||
         c.effect == command::kTremor;
}

// The sample's loop, the part that sustains a note; empty for a one-shot sample.
std::pair<std::size_t, std::size_t> Loop(const Sample& s) {
  if ((s.type & kLoopMask) == 0) return {0, 0};
  // Widened before adding, so a large start and length cannot wrap in 32 bits; both ends are then
  // held within the data.
  const std::size_t end =
      std::min<std::size_t>(s.data.size(), std::size_t{s.loopStart} + s.loopLength);
  return {std::min<std::size_t>(s.loopStart, end), end};
}

// Whether some run of `window` values averages at least kOffCentre of the sample's peak.
bool OffCentre(const Sample& s, std::size_t window) {
  const auto [begin, end] = Loop(s);
  if (end <= begin) return false;
  int peak = 0;
  for (std::size_t i = begin; i < end; ++i) peak = std::max(peak, std::abs(s.data[i]));
  // A silent loop would otherwise pass, since its sum of 0 reaches a threshold of 0.
  if (peak == 0) return false;
  // A loop shorter than the glide is averaged over its whole length.
  window = std::clamp<std::size_t>(window, 1, end - begin);
  long long sum = 0;
  for (std::size_t i = begin; i < end; ++i) {
    sum += s.data[i];
    if (i >= begin + window) sum -= s.data[i - window];
    // Only full windows are judged, and the sign does not matter. With peak 100 and a window of 4,
    // a sum of 200 or -200 is enough.
    if (i + 1 >= begin + window &&
        static_cast<double>(std::llabs(sum)) >= kOffCentre * peak * static_cast<double>(window))
      return true;
  }
  return false;
}

// The sample's values a glide spans at note `note` (1..96).
std::size_t GlideValues(const Sample& s, int note) {
  // Note 49 is C-4, so it gives 0 when the sample is untuned. At 44,100 frames a second the glide
  // then spans 256 * 8363 / 44100, rounded to 49 values.
  const double semitones = note - 1 + s.relativeNote - 48 + s.finetune / 128.0;
  const double rate = kMiddleCRate * std::exp2(semitones / 12);
  return static_cast<std::size_t>(std::lround(kGlideFrames * rate / kOutputRate));
}

}  // namespace

// The module is held by reference and must outlive the finder.
OffCentreStepFinder::OffCentreStepFinder(const Module& m)
    : module_(m), voices_(static_cast<std::size_t>(m.channels)) {}

bool OffCentreStepFinder::steps(const CellVisit& v, SampleRef& sample) {
  const Module& m = module_;
  Voice& voice = voices_[static_cast<std::size_t>(v.channel)];
  SampleRef ref;
  // Updated before the test, so a new note is judged on its own sample. Nothing clears `on`, so
  // cells after a key-off are still tested.
  if (SampleOf(m, v, ref)) voice = {true, ref, v.cell.note};
  if (!voice.on || !Steps(v.cell)) return false;
  const Sample& s = m.instruments[voice.sample.instrument].samples[voice.sample.sample];
  const std::size_t window = GlideValues(s, voice.note);
  // Pitch matters only through the window, so notes that round to the same length share one
  // result.
  const auto key = std::make_tuple(voice.sample.instrument, voice.sample.sample, window);
  auto found = known_.find(key);
  if (found == known_.end()) found = known_.emplace(key, OffCentre(s, window)).first;
  sample = voice.sample;
  return found->second;
}

std::vector<Place> OffCentreSteps(const Module& m) {
  std::vector<Place> places;
  OffCentreStepFinder finder(m);
  WalkSong(m, [&](const CellVisit& v) {
    SampleRef s;
    if (finder.steps(v, s)) places.push_back({v.order, v.row, v.channel});
  });
  return places;
}

}  // namespace brackleton::xm
