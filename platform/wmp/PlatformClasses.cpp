// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wmp/PlatformClasses.h"

#include "platform/win32/shelllink.h"
#include "platform/wmp/WMPLib.h"

namespace {

// Each class's own registration, as the system's class registry would list it.
constexpr void (*kPlatformClasses[])() = {
    &RegisterShellLinkClass,      // CLSID_ShellLink: shortcuts saved as shell-link files
    &RegisterMediaPlayerControl,  // CLSID_WindowsMediaPlayer: the player control on libmpv
};

}  // namespace

void RegisterPlatformClasses() {
  for (auto registerClass : kPlatformClasses) registerClass();
}
