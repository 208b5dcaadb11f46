#pragma once
// The rules our player follows on purpose where XM players do otherwise: each explains a
// difference the comparison finds, by what the module does at that row.
#include <vector>

#include "tools/compare/comparison.h"
#include "xm/xm_module.h"

namespace brackleton::compare {

// Sets each difference's `rule` when one of the rules explains it; leaves it empty otherwise.
void Explain(const xm::Module& module, std::vector<Difference>& differences);

// The rule for the whole mix differing where every channel alone agrees, while two channels or
// more sound: notes add by their phases.
extern const char* const kPhaseRule;

// The rule for a channel panned off the centre sounding louder here than in XM players, by as
// much as their square-root pan law takes off (up to 3 dB at the edges).
extern const char* const kPanLawRule;

// The rule for a quiet tick apart by a step of the replayer's whole-number volumes.
extern const char* const kQuietVolumeRule;

}  // namespace brackleton::compare
