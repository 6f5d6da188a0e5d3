// SPDX-License-Identifier: GPL-3.0-or-later
// The operating-system description over a simulated host: one table per tier, the registry's
// product options, the fallbacks, and every registry key closed after each description.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "info/Info.h"
#include "platform/win32/registry.h"
#include "tests/support/simulated_host.h"

namespace {

using kbx::host::RegistryValue;
using kbx::host::ScopedHost;
using kbx::host::SimulatedHost;
using kbx::host::VersionRecordOffer;

// Holds the "ProductType" value, which decides the edition when the host offers the basic record
// only; with the extended record the edition comes from the record itself.
constexpr char kProductOptions[] = "SYSTEM\\CurrentControlSet\\Control\\ProductOptions";
// Its existence is what counts: the tests create it without values. It turns "Service Pack 6" into
// "Service Pack 6a" for version 4.x and leaves 3.51 and 5.0 alone.
constexpr char kHotfix[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009";

// The first flag offers the extended record, which carries suite mask and product type; the second
// offers the basic one.
constexpr VersionRecordOffer kBoth{true, true};
constexpr VersionRecordOffer kBasicOnly{false, true};
constexpr VersionRecordOffer kNeither{false, false};

constexpr DWORD kWin32s = 0, kWindows = 1, kNT = 2;
constexpr DWORD kLinux = kbx::host::kPlatformIdLinux;

// One version record in the order the tables write it. Suite mask and product type come last and
// default to 0, so rows that do not depend on them can leave them out.
struct Record {
  VersionRecordOffer offer;
  DWORD platform, major, minor, build;
  const char* csd;
  WORD suite = 0;
  BYTE productType = 0;
};

// Builds a fresh host from one record. The registry and the fault count are left as SimulatedHost
// sets them up; a test that needs them adds its own before it creates the ScopedHost.
SimulatedHost HostWith(const Record& r) {
  SimulatedHost host;
  host.offer = r.offer;
  host.version.platformId = r.platform;
  host.version.majorVersion = r.major;
  host.version.minorVersion = r.minor;
  host.version.buildNumber = r.build;
  host.version.csdVersion = r.csd;
  host.version.suiteMask = r.suite;
  host.version.productType = r.productType;
  return host;
}

// One row of the detailed tier. The expected text is compared exactly, spaces included. With the
// extended record the edition ends in a space, so an empty service-pack text leaves two blanks, as
// in "Professional  (Build 2195)". With the basic record the text follows the version directly, as
// in "4.0Service Pack 5".
struct DetailedCase {
  const char* label;
  // The suite mask is tested in order: 0x0082 has both the 0x80 and the 0x02 bit and gives
  // Datacenter, as 0x80 comes first. Web Edition needs the mask to equal 0x0400, so 0x0410 gives
  // Standard and 0x0402 Enterprise. On NT the build is cut to its low 16 bits: 0x00010A28 becomes
  // 0x0A28, which is 2600.
  Record record;
  const char* productType;  // "ProductType" of the product options; nullptr: no such key
  bool hotfix;              // the Q246009 key exists
  // Expected from both GetDetailedWindowsVersion and GetWindowsDescription, so "Unknown" and the
  // cut-off "Microsoft Windows NT " count as answers and do not start the fallback to the basic
  // tier.
  const char* expected;
};

// clang-format off
const DetailedCase kDetailedCases[] = {
    // Extended record: edition from product type and suite mask.
    {"XP Professional SP2", {kBoth, kNT, 5, 1, 2600, "Service Pack 2", 0x0100, 1}, nullptr, false,
     "Microsoft Windows XP Professional Service Pack 2 (Build 2600)"},
    {"XP Home", {kBoth, kNT, 5, 1, 2600, "Service Pack 3", 0x0300, 1}, nullptr, false,
     "Microsoft Windows XP Home Edition Service Pack 3 (Build 2600)"},
    {"2003, mask exactly 0x0400", {kBoth, kNT, 5, 2, 3790, "Service Pack 1", 0x0400, 3}, nullptr,
     false, "Microsoft Windows .NET Server 2003 family, Web Edition Service Pack 1 (Build 3790)"},
    {"2003, 0x0400 and another bit", {kBoth, kNT, 5, 2, 3790, "Service Pack 1", 0x0410, 3},
     nullptr, false,
     "Microsoft Windows .NET Server 2003 family, Standard Edition Service Pack 1 (Build 3790)"},
    {"2003, datacenter before enterprise", {kBoth, kNT, 5, 2, 3790, "", 0x0082, 3}, nullptr,
     false, "Microsoft Windows .NET Server 2003 family, Datacenter Edition  (Build 3790)"},
    {"2003, enterprise with the blade bit", {kBoth, kNT, 5, 2, 3790, "", 0x0402, 3}, nullptr,
     false, "Microsoft Windows .NET Server 2003 family, Enterprise Edition  (Build 3790)"},
    {"2003 domain controller", {kBoth, kNT, 5, 2, 3790, "Service Pack 2", 0x0400, 2}, nullptr,
     false, "Microsoft Windows .NET Server 2003 family, Service Pack 2 (Build 3790)"},
    {"2000, empty service-pack text", {kBoth, kNT, 5, 0, 2195, "", 0, 1}, nullptr, false,
     "Microsoft Windows 2000 Professional  (Build 2195)"},
    {"2000 Datacenter", {kBoth, kNT, 5, 0, 2195, "Service Pack 4", 0x0082, 3}, nullptr, false,
     "Microsoft Windows 2000 Datacenter Server Service Pack 4 (Build 2195)"},
    {"2000 Advanced Server", {kBoth, kNT, 5, 0, 2195, "Service Pack 4", 0x0002, 3}, nullptr, false,
     "Microsoft Windows 2000 Advanced Server Service Pack 4 (Build 2195)"},
    {"2000 Server, blade bit alone", {kBoth, kNT, 5, 0, 2195, "Service Pack 4", 0x0400, 3},
     nullptr, false, "Microsoft Windows 2000 Server Service Pack 4 (Build 2195)"},
    {"6.0, product type 1", {kBoth, kNT, 6, 0, 6001, "Service Pack 1", 0x0100, 1}, nullptr, false,
     "Windows NT product family? Professional Service Pack 1 (Build 6001)"},
    {"6.0, product type 3", {kBoth, kNT, 6, 0, 6001, "Service Pack 1", 0x0110, 3}, nullptr, false,
     "Windows NT product family? Server 4.0 Service Pack 1 (Build 6001)"},
    {"6.0, product type 3, enterprise", {kBoth, kNT, 6, 0, 6001, "", 0x0112, 3}, nullptr, false,
     "Windows NT product family? Server 4.0, Enterprise Edition  (Build 6001)"},
    {"5.3 is none of the named", {kBoth, kNT, 5, 3, 3800, "", 0x0200, 1}, nullptr, false,
     "Windows NT product family? Home Edition  (Build 3800)"},
    {"build above 65535", {kBoth, kNT, 5, 1, 0x00010A28, "Service Pack 2", 0, 1}, nullptr, false,
     "Microsoft Windows XP Professional Service Pack 2 (Build 2600)"},
    // NT 4.0 and the Service Pack 6a hotfix.
    {"NT 4.0 SP6 with Q246009", {kBoth, kNT, 4, 0, 1381, "Service Pack 6", 0, 1}, nullptr, true,
     "Microsoft Windows NT Workstation 4.0 Service Pack 6a (Build 1381)"},
    {"NT 4.0 SP6 in other case, server", {kBoth, kNT, 4, 0, 1381, "sERVICE pACK 6", 0, 3},
     nullptr, true, "Microsoft Windows NT Server 4.0 Service Pack 6a (Build 1381)"},
    {"NT 4.0 SP6, enterprise", {kBoth, kNT, 4, 0, 1381, "Service Pack 6", 0x0002, 3}, nullptr,
     true, "Microsoft Windows NT Server 4.0, Enterprise Edition Service Pack 6a (Build 1381)"},
    {"NT 4.0 SP6 without Q246009", {kBoth, kNT, 4, 0, 1381, "SERVICE PACK 6", 0x0200, 1}, nullptr,
     false, "Microsoft Windows NT Workstation 4.0 SERVICE PACK 6 (Build 1381)"},
    {"whole text compared", {kBoth, kNT, 4, 0, 1381, "Service Pack 6 ", 0, 1}, nullptr, true,
     "Microsoft Windows NT Workstation 4.0 Service Pack 6  (Build 1381)"},
    {"Q246009 only for 4.x", {kBoth, kNT, 5, 0, 2195, "Service Pack 6", 0, 1}, nullptr, true,
     "Microsoft Windows 2000 Professional Service Pack 6 (Build 2195)"},
    {"Q246009 not for 3.51", {kBoth, kNT, 3, 51, 1057, "Service Pack 6", 0, 1}, nullptr, true,
     "Microsoft Windows NT Professional Service Pack 6 (Build 1057)"},
    // Basic record only: edition from the registry, then "major.minor" joined to the suffix.
    {"basic, winnt", {kBasicOnly, kNT, 4, 0, 1381, "Service Pack 5", 0, 3}, "winnt", false,
     "Microsoft Windows NT Workstation 4.0Service Pack 5 (Build 1381)"},
    {"basic, LANMANNT", {kBasicOnly, kNT, 4, 0, 1381, "Service Pack 5", 0, 1}, "LANMANNT", false,
     "Microsoft Windows NT Server 4.0Service Pack 5 (Build 1381)"},
    {"basic, ServerNT", {kBasicOnly, kNT, 4, 0, 1381, "Service Pack 5", 0, 1}, "ServerNT", false,
     "Microsoft Windows NT Advanced Server 4.0Service Pack 5 (Build 1381)"},
    {"basic, other product type", {kBasicOnly, kNT, 4, 0, 1381, "Service Pack 5", 0, 1},
     "WinNT4", false, "Microsoft Windows NT 4.0Service Pack 5 (Build 1381)"},
    {"basic, no product options", {kBasicOnly, kNT, 4, 0, 1381, "Service Pack 5", 0, 1}, nullptr,
     true, "Microsoft Windows NT "},
    {"basic, SP6 with Q246009", {kBasicOnly, kNT, 4, 0, 1381, "Service Pack 6", 0, 0}, "WINNT",
     true, "Microsoft Windows NT Workstation 4.0Service Pack 6a (Build 1381)"},
    {"basic, build above 65535", {kBasicOnly, kNT, 4, 0, 0x12340565, "", 0, 0}, "LanmanNT", false,
     "Microsoft Windows NT Server 4.0 (Build 1381)"},
    {"basic, NT 3.51", {kBasicOnly, kNT, 3, 51, 1057, "Service Pack 5", 0, 0}, "WinNT", false,
     "Microsoft Windows NT Workstation 3.51Service Pack 5 (Build 1057)"},
    {"basic, NT 3.51 SP6 with Q246009", {kBasicOnly, kNT, 3, 51, 1057, "Service Pack 6", 0, 0},
     "WinNT", true, "Microsoft Windows NT Workstation 3.51Service Pack 6 (Build 1057)"},
    {"basic, 2000", {kBasicOnly, kNT, 5, 0, 2195, "Service Pack 1", 0, 0}, "LanmanNT", false,
     "Microsoft Windows 2000 Server 5.0Service Pack 1 (Build 2195)"},
    // Windows 9x: the second character of the service-pack text.
    {"95", {kBasicOnly, kWindows, 4, 0, 0x040003B6, " A"}, nullptr, false,
     "Microsoft Windows 95 "},
    {"95 OSR2 by B", {kBasicOnly, kWindows, 4, 0, 0x040003B6, " B"}, nullptr, false,
     "Microsoft Windows 95 OSR2 "},
    {"95 OSR2 by C, first character free", {kBasicOnly, kWindows, 4, 0, 0x04000457, "xC"}, nullptr,
     false, "Microsoft Windows 95 OSR2 "},
    {"95, lower-case c", {kBasicOnly, kWindows, 4, 0, 0x04000457, " c"}, nullptr, false,
     "Microsoft Windows 95 "},
    {"98", {kBasicOnly, kWindows, 4, 10, 0x040A07CE, ""}, nullptr, false,
     "Microsoft Windows 98 "},
    {"98 SE", {kBasicOnly, kWindows, 4, 10, 0x040A08AE, " A"}, nullptr, false,
     "Microsoft Windows 98 SE "},
    {"98, A as first character", {kBasicOnly, kWindows, 4, 10, 0x040A08AE, "A "}, nullptr, false,
     "Microsoft Windows 98 "},
    {"Me", {kBasicOnly, kWindows, 4, 90, 0x045A0BB8, " "}, nullptr, false,
     "Microsoft Windows Millennium Edition"},
    {"9x, other version", {kBasicOnly, kWindows, 4, 3, 0x04030000, " A"}, nullptr, false,
     "Unknown"},
    // Other platforms.
    {"Win32s", {kBasicOnly, kWin32s, 1, 30, 0, ""}, nullptr, false, "Microsoft Win32s"},
    {"platform id 3", {kBoth, 3, 10, 0, 19045, "", 0x0100, 1}, nullptr, false, "Unknown"},
    {"Linux", {kBoth, kLinux, 6, 1, 0, "Debian GNU/Linux 12 (bookworm)"}, nullptr, false,
     "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0)"},
    {"neither record", {kNeither, kNT, 5, 1, 2600, "Service Pack 2", 0, 1}, "WinNT", true,
     "Unknown"},
};
// clang-format on

TEST(WindowsDescription, DetailedTier) {
  for (const auto& c : kDetailedCases) {
    SCOPED_TRACE(c.label);
    // A new host for each row, so that no registry key set for one row is still there in the next.
    SimulatedHost host = HostWith(c.record);
    // A null product type leaves the whole key out; the key without its value is a case of the
    // next test.
    if (c.productType) host.SetStringValue(kProductOptions, "ProductType", c.productType);
    // The subscript alone creates the key, empty, and that is enough for the hotfix check.
    if (c.hotfix) host.localMachine[kHotfix];
    // Comes after the registry entries are made. Being declared after the host, it is also
    // destroyed before it.
    ScopedHost scope(host);

    EXPECT_EQ(GetDetailedWindowsVersion(), c.expected);
    // Checked after each of the two calls, so that a key left open is pinned on the call that
    // opened it.
    EXPECT_EQ(OpenRegistryKeyCount(), 0u);
    EXPECT_EQ(GetWindowsDescription(), c.expected);
    EXPECT_EQ(OpenRegistryKeyCount(), 0u);
  }
}

// The raw bytes of "ProductType" for NT 4.0 with only the basic record; the buffer holds 255.
TEST(WindowsDescription, ProductOptionsValue) {
  // The explicit length 6 keeps the zero after WINNT, which a plain literal would lose; 6 + 249
  // makes 255 bytes, the most the buffer takes. The filler lies behind the zero, so it must not
  // change the edition.
  const std::string pad255 = std::string("WINNT\0", 6) + std::string(249, 'x');
  const struct {
    const char* label;
    std::optional<std::string> value;  // none: the key exists without the value
    // A value that is too long reads like an absent one: at 256 or 300 bytes the text stops after
    // "Microsoft Windows NT ". At 255 bytes without a zero the value is still accepted, but as an
    // unknown product type, so only the edition is left out.
    const char* expected;
  } cases[] = {
      {"key without the value", std::nullopt, "Microsoft Windows NT "},
      {"no terminator", std::string("WinNT"),
       "Microsoft Windows NT Workstation 4.0Service Pack 5 (Build 1381)"},
      {"text ends at its zero", std::string("winnt\0LANMANNT\0", 15),
       "Microsoft Windows NT Workstation 4.0Service Pack 5 (Build 1381)"},
      {"255 bytes fit", pad255, "Microsoft Windows NT Workstation 4.0Service Pack 5 (Build 1381)"},
      {"256 bytes", pad255 + "x", "Microsoft Windows NT "},
      {"300 bytes", pad255 + std::string(45, 'x'), "Microsoft Windows NT "},
      {"255 bytes, no zero", std::string(255, 'A'),
       "Microsoft Windows NT 4.0Service Pack 5 (Build 1381)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Only the basic record is offered, so the edition has to come from the registry value under
    // test.
    SimulatedHost host = HostWith({kBasicOnly, kNT, 4, 0, 1381, "Service Pack 5"});
    // Made before the value is looked at, so that the case without a value still has the key.
    auto& key = host.localMachine[kProductOptions];
    if (c.value) {
      // Stored as raw bytes and not through SetStringValue, so that the data ends exactly where
      // the case says, with or without a zero.
      key.values["ProductType"] = RegistryValue{REG_SZ, {c.value->begin(), c.value->end()}};
    }
    ScopedHost scope(host);

    EXPECT_EQ(GetDetailedWindowsVersion(), c.expected);
    EXPECT_EQ(OpenRegistryKeyCount(), 0u);
  }
}

// The basic tier prints the record as it stands. The build is not cut to 16 bits: 0x00010A28 gives
// 68136 (65536 + 2600), where the detailed tier gives 2600. The service-pack text goes in whole,
// so " A" leaves two blanks after the colon. A platform without a name leaves the text starting
// with a blank, and with neither record offered the result is that of an all-zero record, platform
// 0 included.
TEST(WindowsDescription, BasicTier) {
  const struct {
    Record record;
    const char* expected;
  } cases[] = {
      {{kBoth, kNT, 5, 1, 2600, "Service Pack 2", 0, 1},
       "Windows NT Version 5.1 (Build 2600 : Service Pack 2)"},
      {{kBoth, kNT, 5, 1, 0x00010A28, "Service Pack 2", 0, 1},
       "Windows NT Version 5.1 (Build 68136 : Service Pack 2)"},
      {{kBasicOnly, kWindows, 4, 10, 0x040A08AE, " A"},
       "Windows 95 Version 4.10 (Build 67766446 :  A)"},
      {{kBasicOnly, kWin32s, 1, 30, 0, ""}, "Windows 3.1 Version 1.30 (Build 0 : )"},
      {{kBoth, 3, 10, 0, 19045, ""}, " Version 10.0 (Build 19045 : )"},
      {{kBoth, kLinux, 6, 1, 0, "Debian GNU/Linux 12 (bookworm)"},
       "Linux Version 6.1 (Build 0 : Debian GNU/Linux 12 (bookworm))"},
      {{kNeither, kNT, 5, 1, 2600, "Service Pack 2"}, "Windows 3.1 Version 0.0 (Build 0 : )"},
  };
  for (const auto& c : cases) {
    // The rows have no label, so the expected text names the failing one.
    SCOPED_TRACE(c.expected);
    SimulatedHost host = HostWith(c.record);
    ScopedHost scope(host);
    EXPECT_EQ(GetBasicWindowsVersion(), c.expected);
  }
}

// Works on the bare number, so no simulated host is needed. Ids without a name give empty text,
// which the basic tier then prints as it is; 0xFFFFFFFF tries the largest DWORD.
TEST(WindowsDescription, PlatformName) {
  const struct {
    DWORD id;
    const char* name;
  } cases[] = {
      {0, "Windows 3.1"}, {1, "Windows 95"}, {2, "Windows NT"}, {3, ""},
      {kLinux, "Linux"},  {0xFFFFFFFF, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PlatformName(c.id), c.name) << "id " << c.id;
}

// The host's version record fails this many times: the detailed tier raises first, then the
// basic one.
TEST(WindowsDescription, FallsBackWhenATierRaises) {
  const struct {
    int faults;
    const char* expected;
  } cases[] = {
      {0, "Microsoft Windows NT Workstation 4.0Service Pack 6a (Build 1381)"},
      {1, "Windows NT Version 4.0 (Build 1381 : Service Pack 6)"},
      {2, "Microsoft Windows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.faults);
    // Service Pack 6 together with the hotfix key makes the tiers tell themselves apart: the
    // detailed one says "6a", the basic one "6", so the result shows which of them answered.
    SimulatedHost host = HostWith({kBasicOnly, kNT, 4, 0, 1381, "Service Pack 6"});
    host.SetStringValue(kProductOptions, "ProductType", "WinNT");
    host.localMachine[kHotfix];
    // With one fault the detailed tier uses it up and the basic tier can read the record. With
    // two, both raise, and the fixed text "Microsoft Windows" is left.
    host.versionFaults = c.faults;
    ScopedHost scope(host);

    EXPECT_EQ(GetWindowsDescription(), c.expected);
    // Holds on the fallback paths too: a tier that raises must not leave a registry key open.
    EXPECT_EQ(OpenRegistryKeyCount(), 0u);
  }
}

// Called directly, the tiers let the fault through; it is GetWindowsDescription that turns it into
// a fallback.
TEST(WindowsDescription, TiersRaiseTheHostsFault) {
  SimulatedHost host = HostWith({kBoth, kNT, 5, 1, 2600, "Service Pack 2", 0, 1});
  // One fault for each of the first two calls. Were the detailed tier to try the record again
  // after a fault, it would use up both, and the basic tier would no longer raise.
  host.versionFaults = 2;
  ScopedHost scope(host);
  EXPECT_ANY_THROW(GetDetailedWindowsVersion());
  EXPECT_ANY_THROW(GetBasicWindowsVersion());
  // With the faults used up the same call succeeds, so an earlier failure is not remembered.
  EXPECT_EQ(GetDetailedWindowsVersion(),
            "Microsoft Windows XP Professional Service Pack 2 (Build 2600)");
}

}  // namespace
