#pragma once
// The volume column's Cx pans to x times 17 here and to x times 16 in XM players. Alone on its
// row it becomes an exact set-pan command, either way; beside an effect the effect column has no
// room for one, so the two pans stay apart until the channel's next instrument number or set pan.
#include <vector>

#include "xm/conversion.h"
#include "xm/xm_module.h"

namespace brackleton::xm {

// A volume-column pan (Cx, x above 0) beside an effect.
bool PanBesideAnEffect(const Cell& cell);

// Every cell (order, row, channel) played while its channel holds the pan of such a Cx, the
// Cx's own cell included, sorted. Any thread.
std::vector<Place> PansBesideAnEffectHeld(const Module& module);

// Whether `places` (sorted) holds the order and row, on `channel` or, for -1, on any channel.
bool Holds(const std::vector<Place>& places, int order, int row, int channel);

}  // namespace brackleton::xm
