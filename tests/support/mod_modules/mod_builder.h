#pragma once
// Writes MOD files in code, cell by cell, for the test modules (mod_modules.h) and for tests
// that need a file of their own shape.
#include <cstdint>
#include <string>
#include <vector>

namespace brackleton::testing {

// ProTracker's note periods at fine tune 0, C-1 .. B-3: Period(0, 0) is C-1.
int Period(int octave, int semitone);

struct ModCell {
  int period = 0;  // 0 none
  int sample = 0;  // 0 none, 1..31
  int effect = 0;
  int parameter = 0;
};

struct ModSample {
  std::string name{};
  std::vector<std::int8_t> data{};  // an even number of values
  int finetune = 0;                 // -8..7
  int volume = 64;
  int loopStart = 0;   // values; a loop of 2 values or fewer is none
  int loopLength = 0;  // values
  // Without a loop, a loop length of 0 written as trackers other than ProTracker write it (1).
  bool zeroLoopLength = false;
};

class ModBuilder {
 public:
  // `tag` at byte 1080 ("M.K.", "8CHN"), or empty for Soundtracker's 15-sample layout.
  ModBuilder(std::string tag, int channels);

  void title(std::string text) { title_ = std::move(text); }
  int sample(const ModSample& s);  // the sample's number, from 1
  // Pattern `pattern` (from 0, made as needed), row 0..63, channel from 0.
  void cell(int pattern, int row, int channel, const ModCell& c);
  void orders(std::vector<int> orders) { orders_ = std::move(orders); }

  std::vector<std::uint8_t> bytes() const;

 private:
  std::string tag_;
  int channels_;
  std::string title_{};
  std::vector<ModSample> samples_{};
  std::vector<std::vector<ModCell>> patterns_{};
  std::vector<int> orders_{0};
};

// Test samples: a looped sawtooth of `period` values (a steady tone), and a one-shot sound of
// `length` values whose pitch and loudness change along it, so that where it starts is heard.
ModSample LoopedSaw(int period, int repeats);
ModSample Sweep(int length);

}  // namespace brackleton::testing
