/*
 * Collects the cells played while a channel holds a volume-column pan set beside an effect, then
 * answers lookups in that list. One flag per channel follows the walk. Sorting and searching must
 * share Key's order.
 */
#include "xm/volume_column_pans.h"

#include <algorithm>
#include <tuple>

#include "xm/song_walk.h"

namespace brackleton::xm {
namespace {

constexpr std::uint8_t kVolumePan = command::volume::kSetPan;

auto Key(const Place& p) {
  return std::tie(p.order, p.row, p.channel);
}

}  // namespace

bool PanBesideAnEffect(const Cell& c) {
  // C0 is left out because both scales agree there: 0 x 17 = 0 x 16.
  return (c.volume & 0xF0) == kVolumePan && (c.volume & 0x0F) != 0 &&
         (c.effect != 0 || c.parameter != 0);
}

std::vector<Place> PansBesideAnEffectHeld(const Module& m) {
  std::vector<Place> places;
  std::vector<char> held(static_cast<std::size_t>(m.channels), 0);
  WalkSong(m, [&](const CellVisit& v) {
    const Cell& c = v.cell;
    char& h = held[static_cast<std::size_t>(v.channel)];
    // An instrument number restores the sample's pan; a set pan replaces it, after the volume
    // column's. Slides move both pans alike.
    const bool setsPan =
        c.effect == command::kSetPan ||
        command::IsExtended(c.effect, c.parameter, command::extended::kSetCoarsePan);
    if (c.instrument != 0 || (c.volume & 0xF0) == kVolumePan || setsPan) h = 0;
    // Comes after the clearing, so such a Cx starts a hold even beside an instrument number.
    if (PanBesideAnEffect(c) && !setsPan) h = 1;
    if (h) places.push_back({v.order, v.row, v.channel});
  });
  // Jumps can play a later order first; places repeated by pattern loops stay in as duplicates.
  std::sort(places.begin(), places.end(),
            [](const Place& a, const Place& b) { return Key(a) < Key(b); });
  return places;
}

bool Holds(const std::vector<Place>& places, int order, int row, int channel) {
  // Channel 0 sorts first, so for -1 the search lands on the row's first held place.
  const Place from{order, row, channel < 0 ? 0 : channel};
  const auto at = std::lower_bound(places.begin(), places.end(), from,
                                   [](const Place& a, const Place& b) { return Key(a) < Key(b); });
  return at != places.end() && at->order == order && at->row == row &&
         (channel < 0 || at->channel == channel);
}

}  // namespace brackleton::xm
