// SPDX-License-Identifier: GPL-3.0-or-later
// The system's version record and GetVersionExA, answered from the host's version record.
// Two sizes of the record exist, told apart by dwOSVersionInfoSize: the basic record (148 bytes)
// and the extended one (156 bytes). A host may offer both, only the basic one, or neither.
#pragma once
#include "platform/winbase/types.h"

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
// The layer's own platform id for a Linux host; Windows uses none above 3.
constexpr DWORD VER_PLATFORM_LINUX = 0x4C58;

constexpr BYTE VER_NT_WORKSTATION = 1;
constexpr BYTE VER_NT_DOMAIN_CONTROLLER = 2;
constexpr BYTE VER_NT_SERVER = 3;

constexpr WORD VER_SUITE_ENTERPRISE = 0x0002;
constexpr WORD VER_SUITE_DATACENTER = 0x0080;
constexpr WORD VER_SUITE_PERSONAL = 0x0200;
constexpr WORD VER_SUITE_BLADE = 0x0400;

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  char szCSDVersion[128];  // service-pack text, zero-terminated
};

struct OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  char szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};

static_assert(sizeof(OSVERSIONINFOA) == 148);
static_assert(sizeof(OSVERSIONINFOEXA) == 156);

// Fills a basic record whose size field is 148 and that the host offers. Any other size, or a
// host without the basic record, gives FALSE with ERROR_INSUFFICIENT_BUFFER (the size Windows
// rejects) and leaves the record alone; so does a basic record claiming the extended size, since
// the layer never writes past the record it was given.
BOOL GetVersionExA(OSVERSIONINFOA* info);
// Fills an extended record by its size field: 156 fills every field, 148 only the basic part,
// each when the host offers that size; otherwise FALSE with ERROR_INSUFFICIENT_BUFFER.
BOOL GetVersionExA(OSVERSIONINFOEXA* info);
