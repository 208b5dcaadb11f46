#pragma once
// The handlers of S3M's command table where Scream Tracker 3 gives a command another action
// than the MXM rules do, and the parameter memory its commands share. Audio thread only.
#include "modplayer/module_player.h"

namespace brackleton {

// Before the row action of the entry's effect: a zero parameter of a command that shares a
// memory of the channel (the one of D, E, F, I, J, K, L, Q and R, or the vibratos' one) takes
// the last non-zero one any of them had; a non-zero one is kept.
void RecallS3mMemory(ModulePlayer& player, Channel& channel);

// Effect row actions.
void S3mSetSpeedRow(ModulePlayer& player, Channel& channel);
void S3mTempoRow(ModulePlayer& player, Channel& channel);
void S3mVolumeSlideRow(ModulePlayer& player, Channel& channel);
void S3mPortamentoUpRow(ModulePlayer& player, Channel& channel);
void S3mPortamentoDownRow(ModulePlayer& player, Channel& channel);
void S3mFineVibratoRow(ModulePlayer& player, Channel& channel);
void S3mRetriggerRow(ModulePlayer& player, Channel& channel);
void S3mTremorRow(ModulePlayer& player, Channel& channel);

// Effect tick actions.
void S3mArpeggioTick(ModulePlayer& player, Channel& channel);
void S3mVolumeSlideTick(ModulePlayer& player, Channel& channel);
void S3mTonePortamentoVolumeSlideTick(ModulePlayer& player, Channel& channel);
void S3mVibratoVolumeSlideTick(ModulePlayer& player, Channel& channel);
void S3mTempoSlideTick(ModulePlayer& player, Channel& channel);
void S3mRetriggerTick(ModulePlayer& player, Channel& channel);
void S3mTremorTick(ModulePlayer& player, Channel& channel);
void S3mTremoloTick(ModulePlayer& player, Channel& channel);

}  // namespace brackleton
