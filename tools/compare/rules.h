#pragma once
// What explains a difference the comparison finds, by what the module does at that row: the
// rules our player follows on purpose where XM players do otherwise, and the warnings mxm
// import gave. Most rules describe the MXM rules (a module whose header says rules 0); the
// rest, of the mixer and the replayer's precision, hold under any rules.
#include <string>
#include <vector>

#include "tools/compare/comparison.h"
#include "xm/xm_module.h"

namespace brackleton::compare {

// Sets the `rule` of each difference that is ours (Difference::ours) when a rule for the
// module's `rules` explains it, or else one of mxm import's `warnings` (its lines, with their
// places) does; leaves it empty otherwise. `module` holds the commands; the peers played it as
// an XM file unless `peersPlayXm` is false (a MOD or S3M file, `module` its import's export),
// and then no rule of XM players' own applies.
void Explain(const xm::Module& module, int rules, const std::vector<std::string>& warnings,
             std::vector<Difference>& differences, bool peersPlayXm = true);

// One line of mxm import's warnings: its text, and the first place it names, if any.
struct ImportWarning {
  std::string text;  // without the place
  bool placed = false;
  int order = 0, row = 0;
  int channel = -1;  // -1: the whole row
  int places = 0;    // how many places, when placed
};
ImportWarning ParseWarning(const std::string& line);

// The name under which a difference that `warning` explains is reported.
std::string WarnedAbout(const std::string& warning);

// The rule for the whole mix differing where every channel alone agrees, while two channels or
// more sound: notes add by their phases.
extern const char* const kPhaseRule;

// The rule for a channel panned off the centre sounding louder here than in XM players, by as
// much as their square-root pan law takes off (up to 3 dB at the edges).
extern const char* const kPanLawRule;

// The rule for a quiet tick apart by a step of the replayer's whole-number volumes.
extern const char* const kQuietVolumeRule;

}  // namespace brackleton::compare
