// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/osversion.h"

#include <algorithm>
#include <cstring>

#include "platform/host/host.h"
#include "platform/winbase/errors.h"

// Fills version records from the host's current version, choosing the layout by the size the
// caller wrote into the record and by what the host offers. Both overloads share one helper for
// the common fields and one refusal. The platform id is copied through unchanged, so the public
// constant and the host's must be equal.
static_assert(VER_PLATFORM_LINUX == kbx::host::kPlatformIdLinux);

namespace {

constexpr DWORD kBasicSize = sizeof(OSVERSIONINFOA);
constexpr DWORD kExtendedSize = sizeof(OSVERSIONINFOEXA);

// Copies the part both records share; the text is cut to 127 bytes and zero-padded.
template <typename Record>
void FillBasic(Record& info, const kbx::host::VersionRecord& version) {
  info.dwMajorVersion = version.majorVersion;
  info.dwMinorVersion = version.minorVersion;
  info.dwBuildNumber = version.buildNumber;
  info.dwPlatformId = version.platformId;
  // Clearing the whole field and copying at most 127 of its 128 bytes leaves the text terminated;
  // the size field stays as the caller set it.
  std::memset(info.szCSDVersion, 0, sizeof info.szCSDVersion);
  std::memcpy(info.szCSDVersion, version.csdVersion.data(),
              std::min(version.csdVersion.size(), sizeof info.szCSDVersion - 1));
}

BOOL Refuse() {
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return FALSE;
}

}  // namespace

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  if (info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& host = kbx::host::CurrentHost();
  if (info->dwOSVersionInfoSize != kBasicSize || !host.VersionOffer().basic) return Refuse();
  FillBasic(*info, host.Version());
  return TRUE;
}

BOOL GetVersionExA(OSVERSIONINFOEXA* info) {
  if (info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& host = kbx::host::CurrentHost();
  const auto offer = host.VersionOffer();
  const DWORD size = info->dwOSVersionInfoSize;
  // The size must match exactly, and a host without the extended record refuses 156 rather than
  // filling the basic part.
  if (size == kExtendedSize && offer.extended) {
    const auto version = host.Version();
    FillBasic(*info, version);
    info->wServicePackMajor = version.servicePackMajor;
    info->wServicePackMinor = version.servicePackMinor;
    info->wSuiteMask = version.suiteMask;
    info->wProductType = version.productType;
    info->wReserved = 0;
    return TRUE;
  }
  // Here the fields past the first 148 bytes keep the caller's values.
  if (size == kBasicSize && offer.basic) {
    FillBasic(*info, host.Version());
    return TRUE;
  }
  return Refuse();
}
