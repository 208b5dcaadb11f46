// Row and tick actions of XM's command table that differ from the MXM rules' ones.
#include "modplayer/channel_steps.h"
#include "modplayer/xm_command_handlers.h"
#include "modplayer/xm_note_trigger.h"

namespace brackleton {
namespace {

constexpr int kPanColumnUnit = 16;  // a volume-column pan x is x x 16

bool OrdinaryTick(const ModulePlayer& player) {
  return player.newRow == 0;
}

}  // namespace

void XmKeyOffTick(ModulePlayer& player, Channel& channel) {
  if (OrdinaryTick(player) && player.tickCounter == channel.tickArgument) XmKeyOff(channel);
}

void XmNoteDelayTick(ModulePlayer& player, Channel& channel) {
  if (OrdinaryTick(player) && player.tickCounter == channel.tickArgument)
    RunXmDelayedCell(player, channel);
}

void XmColumnPanRow(ModulePlayer& player, Channel& channel) {
  SetPan(channel, kPanColumnUnit * (player.entryVolume & 15));
}

}  // namespace brackleton
