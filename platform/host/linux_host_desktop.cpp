// Placeholder until the desktop facts are read.
#include "platform/host/linux_host.h"

namespace kbx::host {
std::optional<ScreenRect> LinuxHost::WorkArea() const { return std::nullopt; }
std::optional<std::string> LinuxHost::ShellFolderPath(ShellFolder) const { return std::nullopt; }
int LinuxHost::Launch(const std::vector<std::string>&, const std::string&) const { return 38; }
}  // namespace kbx::host
