#pragma once
// The handlers of XM's command table where XM gives a command another action than the MXM
// rules do. Audio thread only.
#include "modplayer/module_player.h"

namespace brackleton {}  // namespace brackleton
