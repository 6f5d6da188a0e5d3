// SPDX-License-Identifier: GPL-3.0-or-later
// GetVersionExA over a simulated host: which record sizes succeed, and what they are filled with.
#include "platform/win32/osversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/winbase/errors.h"
#include "tests/support/simulated_host.h"

namespace {

using kbx::host::ScopedHost;
using kbx::host::SimulatedHost;
using kbx::host::VersionRecordOffer;

// Four marker bytes of MarkedRecord's fill read as one DWORD, which is how a field looks when the
// call has not written it.
constexpr DWORD kUntouched = 0xA5A5A5A5;

SimulatedHost ServerHost(VersionRecordOffer offer) {
  SimulatedHost host;
  host.offer = offer;
  host.version.majorVersion = 5;
  host.version.minorVersion = 2;
  host.version.buildNumber = 3790;
  host.version.platformId = 2;
  host.version.csdVersion = "Service Pack 1";
  host.version.servicePackMajor = 1;
  host.version.servicePackMinor = 0;
  host.version.suiteMask = 0x0112;
  host.version.productType = 3;
  return host;
}

// An extended record with every field set to a marker, so that untouched fields show.
OSVERSIONINFOEXA MarkedRecord(DWORD size) {
  OSVERSIONINFOEXA info;
  std::memset(&info, 0xA5, sizeof info);
  // Set after the fill, which would otherwise overwrite it; the call reads this field to learn
  // which record it was given.
  info.dwOSVersionInfoSize = size;
  return info;
}

struct ExtendedCase {
  const char* label;
  // The braces in the tables give extended first, then basic, so {false, true} offers the basic
  // record only.
  VersionRecordOffer offer;
  DWORD size;
  bool filled;          // the call succeeds and fills the basic part
  bool extendedFilled;  // ... and the extended fields
};

TEST(GetVersionExA, ExtendedRecordBySizeAndOffer) {
  // The basic record is five DWORDs and 128 bytes of text, 148 in all; three WORDs and two BYTEs
  // more make the extended one 156. Only these exact sizes are accepted: 152 lies between them and
  // fails although both are offered. The size alone picks the record, with no fallback, so 156
  // fails where only the basic one is offered.
  const ExtendedCase cases[] = {
      {"156, both offered", {true, true}, 156, true, true},
      {"148, both offered", {true, true}, 148, true, false},
      {"156, basic only", {false, true}, 156, false, false},
      {"148, basic only", {false, true}, 148, true, false},
      {"156, extended only", {true, false}, 156, true, true},
      {"148, extended only", {true, false}, 148, false, false},
      {"156, neither", {false, false}, 156, false, false},
      {"148, neither", {false, false}, 148, false, false},
      {"size 0", {true, true}, 0, false, false},
      {"size 147", {true, true}, 147, false, false},
      {"size 152", {true, true}, 152, false, false},
      {"size 157", {true, true}, 157, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SimulatedHost host = ServerHost(c.offer);
    ScopedHost scope(host);
    OSVERSIONINFOEXA info = MarkedRecord(c.size);
    // Cleared so that an error left by the previous case cannot pass for this one's.
    SetLastError(ERROR_SUCCESS);

    const BOOL ok = GetVersionExA(&info);

    EXPECT_EQ(ok != FALSE, c.filled);
    // The caller's size must survive success and failure alike.
    EXPECT_EQ(info.dwOSVersionInfoSize, c.size);
    if (c.filled) {
      EXPECT_EQ(info.dwMajorVersion, 5u);
      EXPECT_EQ(info.dwMinorVersion, 2u);
      EXPECT_EQ(info.dwBuildNumber, 3790u);
      EXPECT_EQ(info.dwPlatformId, 2u);
      EXPECT_STREQ(info.szCSDVersion, "Service Pack 1");
    } else {
      EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
      // A refused call leaves the record as it was; the first and fourth DWORD stand for the basic
      // part.
      EXPECT_EQ(info.dwMajorVersion, kUntouched);
      EXPECT_EQ(info.dwPlatformId, kUntouched);
    }
    // Checked apart from the success flag, because size 148 succeeds on this larger record yet
    // must leave its last eight bytes alone.
    if (c.extendedFilled) {
      EXPECT_EQ(info.wServicePackMajor, 1);
      EXPECT_EQ(info.wServicePackMinor, 0);
      EXPECT_EQ(info.wSuiteMask, 0x0112);
      EXPECT_EQ(info.wProductType, 3);
    } else {
      EXPECT_EQ(info.wSuiteMask, 0xA5A5);
      EXPECT_EQ(info.wProductType, 0xA5);
    }
  }
}

// Here the argument's type is the basic record, so its own size is the only one accepted. Size 156
// succeeds for OSVERSIONINFOEXA but must fail here, since filling that much would write eight
// bytes past the end of the structure.
TEST(GetVersionExA, BasicRecordTakesOnlyItsOwnSize) {
  const struct {
    VersionRecordOffer offer;
    DWORD size;
    bool filled;
  } cases[] = {
      // clang-format off
      {{true, true}, 148, true},
      {{false, true}, 148, true},
      {{true, false}, 148, false},
      {{true, true}, 156, false},  // a basic record claiming the extended size
      {{true, true}, 0, false},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << ", extended " << c.offer.extended
                                    << ", basic " << c.offer.basic);
    SimulatedHost host = ServerHost(c.offer);
    ScopedHost scope(host);
    // Zeroed rather than marked, so a build number of 0 after a failure means that nothing was
    // written.
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = c.size;
    SetLastError(ERROR_SUCCESS);

    EXPECT_EQ(GetVersionExA(&info) != FALSE, c.filled);
    if (c.filled) {
      EXPECT_EQ(info.dwBuildNumber, 3790u);
      EXPECT_STREQ(info.szCSDVersion, "Service Pack 1");
    } else {
      EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
      EXPECT_EQ(info.dwBuildNumber, 0u);
    }
  }
}

TEST(GetVersionExA, ServicePackTextIsCutTo127BytesAndTerminated) {
  SimulatedHost host = ServerHost({true, true});
  // 200 characters exceed the 128-byte field, which keeps 127 and the terminator. The marker bytes
  // in the record would show as extra text if the terminator were left out.
  host.version.csdVersion = std::string(200, 'x');
  ScopedHost scope(host);
  OSVERSIONINFOEXA info = MarkedRecord(sizeof(OSVERSIONINFOEXA));

  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(std::string(info.szCSDVersion), std::string(127, 'x'));
}

TEST(GetVersionExA, ShorterTextLeavesNoneOfTheOldBytes) {
  SimulatedHost host = ServerHost({true, true});
  host.version.csdVersion = "";
  ScopedHost scope(host);
  OSVERSIONINFOEXA info = MarkedRecord(sizeof(OSVERSIONINFOEXA));

  ASSERT_TRUE(GetVersionExA(&info));
  // Looks at all 128 bytes, because a string comparison would stop at the first terminator and
  // miss marker bytes left behind it.
  EXPECT_TRUE(std::all_of(std::begin(info.szCSDVersion), std::end(info.szCSDVersion),
                          [](char c) { return c == '\0'; }));
}

}  // namespace
