// SPDX-License-Identifier: GPL-3.0-or-later
// The operating-system description of the unit Info: one line naming the running system, built
// from the version record and, where the record lacks the product type, from the registry.
#include <cstring>
#include <string>

#include "info/Info.h"
#include "platform/win32/osversion.h"
#include "platform/win32/registry.h"
#include "platform/winbase/errors.h"
#include "platform/winbase/strings.h"

namespace {

// Both paths are relative to HKEY_LOCAL_MACHINE, which ScopedLocalMachineKey supplies.
constexpr char kProductOptionsKey[] = "SYSTEM\\CurrentControlSet\\Control\\ProductOptions";
constexpr char kHotfixQ246009Key[] =
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009";
// Used both as the array length and as the byte count passed to the registry, so the two can't
// disagree.
constexpr DWORD kProductTypeBufferSize = 255;

// A key under HKEY_LOCAL_MACHINE opened for reading values; closed when it goes out of scope,
// and only if it was opened.
class ScopedLocalMachineKey {
 public:
  // The handle is meaningful only while Opened() is true, so callers test that before they use
  // Handle().
  explicit ScopedLocalMachineKey(const char* path)
      : opened_(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE, &key_) ==
                ERROR_SUCCESS) {}
  ~ScopedLocalMachineKey() {
    if (opened_) RegCloseKey(key_);
  }
  // A copy would close the same handle a second time, so the key can be neither copied nor
  // assigned.
  ScopedLocalMachineKey(const ScopedLocalMachineKey&) = delete;
  ScopedLocalMachineKey& operator=(const ScopedLocalMachineKey&) = delete;

  bool Opened() const { return opened_; }
  HKEY Handle() const { return key_; }

 private:
  // Must stay declared before opened_. Members are initialized in declaration order, and the
  // initializer of opened_ writes the handle here; in the reverse order the nullptr would
  // overwrite it.
  HKEY key_ = nullptr;
  bool opened_;
};

// Taking the array by reference keeps its size of 128, so the scan stops at the end of the field
// even when the text fills it and has no terminator.
std::string CsdText(const char (&csd)[128]) {
  return std::string(csd, strnlen(csd, sizeof csd));
}

// Windows 95, 98 and Me; the service-pack text's second character marks the later releases.
std::string Windows9xDescription(const OSVERSIONINFOEXA& info) {
  // The text is short, such as " B": index 0 is a space and index 1 the letter. Version 4.0 with
  // that text gives "Microsoft Windows 95 OSR2 ".
  const char marker = info.szCSDVersion[1];
  if (info.dwMajorVersion == 4 && info.dwMinorVersion == 0) {
    return std::string("Microsoft Windows 95 ") + (marker == 'C' || marker == 'B' ? "OSR2 " : "");
  }
  if (info.dwMajorVersion == 4 && info.dwMinorVersion == 10) {
    return std::string("Microsoft Windows 98 ") + (marker == 'A' ? "SE " : "");
  }
  if (info.dwMajorVersion == 4 && info.dwMinorVersion == 90) {
    return "Microsoft Windows Millennium Edition";
  }
  return "Unknown";
}

const char* NtBaseName(DWORD major, DWORD minor) {
  if (major == 5 && minor == 2) return "Microsoft Windows .NET Server 2003 family, ";
  if (major == 5 && minor == 1) return "Microsoft Windows XP ";
  if (major == 5 && minor == 0) return "Microsoft Windows 2000 ";
  if (major > 4) return "Windows NT product family? ";
  return "Microsoft Windows NT ";
}

// The edition from the extended record's product type and suite mask.
const char* NtEdition(const OSVERSIONINFOEXA& info) {
  const DWORD major = info.dwMajorVersion;
  const DWORD minor = info.dwMinorVersion;
  const WORD suite = info.wSuiteMask;
  if (info.wProductType == VER_NT_WORKSTATION) {
    // Decided before the suite mask is looked at, since this text also carries the version number.
    if (major == 4) return "Workstation 4.0 ";
    if (suite & VER_SUITE_PERSONAL) return "Home Edition ";
    return "Professional ";
  }
  if (info.wProductType != VER_NT_SERVER) return "";
  if (major == 5 && minor == 2) {
    // Datacenter is tested before Enterprise because a Datacenter system can have both suite bits
    // set and would otherwise be reported as the lesser edition.
    if (suite & VER_SUITE_DATACENTER) return "Datacenter Edition ";
    if (suite & VER_SUITE_ENTERPRISE) return "Enterprise Edition ";
    if (suite == VER_SUITE_BLADE) return "Web Edition ";
    return "Standard Edition ";
  }
  if (major == 5 && minor == 0) {
    if (suite & VER_SUITE_DATACENTER) return "Datacenter Server ";
    if (suite & VER_SUITE_ENTERPRISE) return "Advanced Server ";
    return "Server ";
  }
  if (suite & VER_SUITE_ENTERPRISE) return "Server 4.0, Enterprise Edition ";
  return "Server 4.0 ";
}

// The product options' "ProductType", upper-cased; false when the key or value can't be read.
bool ReadProductType(std::string& productType) {
  ScopedLocalMachineKey key(kProductOptionsKey);
  if (!key.Opened()) return false;
  char buffer[kProductTypeBufferSize] = {};
  // In bytes: on entry the room in the buffer, on return the length of the data.
  DWORD size = kProductTypeBufferSize;
  if (RegQueryValueExA(key.Handle(), "ProductType", nullptr, nullptr,
                       reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
      size > kProductTypeBufferSize) {
    return false;
  }
  // The registry's length can include the terminator, and stored text may lack one. Cutting at the
  // first NUL, or at the end of the buffer, leaves only the characters, so the comparisons in
  // EditionOfProductType can match.
  productType.assign(buffer, strnlen(buffer, sizeof buffer));
  for (char& c : productType) {
    // Only ASCII letters change, whatever the locale: "WinNT" becomes "WINNT".
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return true;
}

// The comparison is case-sensitive and relies on ReadProductType having upper-cased the text. An
// unrecognized type adds nothing to the description.
const char* EditionOfProductType(const std::string& productType) {
  if (productType == "WINNT") return "Workstation ";
  if (productType == "LANMANNT") return "Server ";
  if (productType == "SERVERNT") return "Advanced Server ";
  return "";
}

// "Service Pack 6a" when NT 4.0's Service Pack 6 carries the Q246009 hotfix; the build is its
// low 16 bits.
std::string BuildSuffix(const OSVERSIONINFOEXA& info) {
  const int build = static_cast<int>(info.dwBuildNumber & 0xFFFF);
  // The whole text must match, ignoring case, so other service packs skip the registry lookup.
  if (info.dwMajorVersion == 4 && lstrcmpiA(info.szCSDVersion, "Service Pack 6") == 0) {
    ScopedLocalMachineKey hotfix(kHotfixQ246009Key);
    // The key's existence is the whole test; no value is read from it. Build 1381 then gives
    // "Service Pack 6a (Build 1381)".
    if (hotfix.Opened()) return Format("Service Pack 6a (Build %d)", build);
  }
  return Format("%s (Build %d)", CsdText(info.szCSDVersion).c_str(), build);
}

}  // namespace

// Tries the detailed text, then the basic one, then a fixed name, so an exception from either step
// doesn't reach the caller. Only an exception moves on to the next step: an "Unknown" returned by
// the detailed version is the final answer.
std::string GetWindowsDescription() {
  try {
    return GetDetailedWindowsVersion();
  } catch (...) {
  }
  try {
    return GetBasicWindowsVersion();
  } catch (...) {
  }
  return "Microsoft Windows";
}

std::string GetDetailedWindowsVersion() {
  std::string result = "Unknown";
  OSVERSIONINFOEXA info{};
  // GetVersionExA tells from this size which record it was given, so it must be set before the
  // call.
  info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
  const bool extended = GetVersionExA(&info) != FALSE;
  if (!extended) {
    // A system that rejects the extended record may still accept the shorter one, whose fields are
    // the leading part of the same structure. The product type and suite mask are then not filled
    // in, which is why `extended` decides below where the edition comes from.
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!GetVersionExA(&info)) return result;
  }

  switch (info.dwPlatformId) {
    case VER_PLATFORM_WIN32s:
      return "Microsoft Win32s";
    case VER_PLATFORM_WIN32_WINDOWS:
      return Windows9xDescription(info);
    case VER_PLATFORM_WIN32_NT:
      break;
    case VER_PLATFORM_LINUX:
      return Format("%s (Linux %u.%u.%u)", CsdText(info.szCSDVersion).c_str(), info.dwMajorVersion,
                    info.dwMinorVersion, info.dwBuildNumber);
    default:
      return result;
  }

  result = NtBaseName(info.dwMajorVersion, info.dwMinorVersion);
  if (extended) {
    result += NtEdition(info);
  } else {
    std::string productType;
    // Without the product type the description ends at the base name, with neither version nor
    // build.
    if (!ReadProductType(productType)) return result;
    result += EditionOfProductType(productType);
    // The registry editions carry no version number, unlike "Workstation 4.0 " from NtEdition, so
    // it is added here.
    result += Format("%d.%d", static_cast<int>(info.dwMajorVersion),
                     static_cast<int>(info.dwMinorVersion));
  }
  // With the extended record, version 5.1, a workstation without the personal suite, Service Pack
  // 2 and build 2600 give "Microsoft Windows XP Professional Service Pack 2 (Build 2600)".
  result += BuildSuffix(info);
  return result;
}

std::string GetBasicWindowsVersion() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
  GetVersionExA(&info);  // after a failure the record holds zeros
  // The temporary strings behind the c_str() calls live until Format has returned. Version 5.1
  // reads "Windows NT Version 5.1 (Build 2600 : Service Pack 2)".
  return Format("%s Version %d.%d (Build %d : %s)", PlatformName(info.dwPlatformId).c_str(),
                static_cast<int>(info.dwMajorVersion), static_cast<int>(info.dwMinorVersion),
                static_cast<int>(info.dwBuildNumber), CsdText(info.szCSDVersion).c_str());
}

// Names the platform family only; the version numbers beside it tell the releases apart. An
// unknown id gives empty text.
std::string PlatformName(DWORD platformId) {
  switch (platformId) {
    case VER_PLATFORM_WIN32s:
      return "Windows 3.1";
    case VER_PLATFORM_WIN32_WINDOWS:
      return "Windows 95";
    case VER_PLATFORM_WIN32_NT:
      return "Windows NT";
    case VER_PLATFORM_LINUX:
      return "Linux";
    default:
      return "";
  }
}
