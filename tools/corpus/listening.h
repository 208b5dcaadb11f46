#pragma once
// Two figures for how alike two renderings of a song sound, each a correlation from -1 to 1:
// of their log-mel spectrograms (what a listener hears of pitch and timbre) and of their
// loudness envelopes (attacks, rhythm, and the phases of notes that sound together). Both
// take the mono sum of 44,100 Hz stereo.
#include <vector>

namespace brackleton::corpus {

struct Stereo {
  std::vector<float> left;  // full scale 1.0
  std::vector<float> right;
  struct RowStart {
    int order;
    int row;
    std::size_t frame;
  };
  std::vector<RowStart> rows;  // every row played, in order, with the frame at which it starts
};

// `sound` moved onto the timeline of `timeline` row by row: each row starts at the frame the
// other player started it, for as many frames as that player gave it, as long as both played
// the same rows; the rest keeps the last shift. Takes out the drift of ticks of whole frames
// against ticks that carry the fraction, so the figures show the rest.
Stereo AlignedTo(const Stereo& sound, const Stereo& timeline);

// Log-mel spectrogram: 2,048-frame Hann windows every 1,024 frames, 40 mel bands from 40 Hz
// to 16 kHz, in dB with a floor 80 dB below the loudest value. Row by row, 40 values a window.
std::vector<double> LogMelSpectrogram(const Stereo& sound);

// Loudness envelope: the RMS of every 20 ms (882 frames) in dB, with the same floor.
std::vector<double> LoudnessEnvelope(const Stereo& sound);

// Pearson correlation over the common length; 1 when both are constant and equal, 0 when
// only one is.
double Correlation(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace brackleton::corpus
