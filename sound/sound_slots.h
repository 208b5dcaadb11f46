#pragma once
// The game's sound slots, as the gameplay starts them and the bank plays them; no audio here, so
// that the gameplay can name its sounds without the platform.

namespace brackleton {

inline constexpr int kSoundSlotCount = 13;

// Slots of the events that are not impacts. An impact plays slot 2 * kind + bit 6 of the
// frame time, with the thrown item's kind 0 to 4.
inline constexpr int kThrowSoundSlot = 10;
inline constexpr int kPlayerTouchedSoundSlot = 11;
inline constexpr int kEnemyDestroyedSoundSlot = 12;

}  // namespace brackleton
