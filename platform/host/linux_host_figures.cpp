// Placeholder until the figures are read from the machine.
#include "platform/host/linux_host.h"

namespace kbx::host {
MemoryFacts LinuxHost::Memory() const { return {}; }
ProcessMemoryFacts LinuxHost::ProcessMemory() const { return {}; }
ProcessTimeFacts LinuxHost::ProcessTimes() const { return {}; }
std::int64_t LinuxHost::SystemTimeNow() const { return 0; }
TimeZoneFacts LinuxHost::TimeZone() const { return {}; }
CalendarTime LinuxHost::LocalTimeNow() const { return {}; }
std::string LinuxHost::ThousandsSeparator() const { return ","; }
std::string LinuxHost::DecimalSeparator() const { return "."; }
}  // namespace kbx::host
