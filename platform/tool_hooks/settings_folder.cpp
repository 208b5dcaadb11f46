/*
 * Clears the shared settings record, so the next locate asks SDL again.
 */
#include "platform/sdl_internal.h"
#include "platform/tool_hooks.h"

namespace brackleton {

void forgetSettingsFolder() {
  settingsFile() = SettingsFile{};
}

}  // namespace brackleton
