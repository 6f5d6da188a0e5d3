// SPDX-License-Identifier: GPL-3.0-or-later
// The registry stand-in over a simulated host: open, query, close, and the count of open keys.
#include "platform/win32/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/winbase/errors.h"
#include "tests/support/simulated_host.h"

namespace {

using kbx::host::RegistryValue;
using kbx::host::ScopedHost;
using kbx::host::SimulatedHost;

constexpr char kOptions[] = "SYSTEM\\CurrentControlSet\\Control\\ProductOptions";

// Registry results compared as the Win32 codes they are.
DWORD Code(LSTATUS status) {
  return static_cast<DWORD>(status);
}

// Gives each test a fresh simulated host with a small set of keys under HKEY_LOCAL_MACHINE. The
// host is declared before its scope, so it is constructed first and destroyed last. Both exist
// before the constructor body runs, which therefore adds the keys to a host already in place.
class RegistryTest : public testing::Test {
 protected:
  RegistryTest() {
    host_.SetStringValue(kOptions, "ProductType", "WinNT");
    // The bytes are in little-endian order and read back as the DWORD 0x12345678.
    host_.localMachine[kOptions].values["Flags"] =
        RegistryValue{REG_DWORD, {0x78, 0x56, 0x34, 0x12}};
    host_.localMachine[kOptions].values["Empty"] = RegistryValue{REG_BINARY, {}};
    // Indexing the map is enough to create the key, which exists but holds no values.
    host_.localMachine["SOFTWARE\\Vendor"];
    // The empty name stands for the key's default value, which a query reaches with a null name.
    host_.SetStringValue("SOFTWARE\\Vendor\\Sub", "", "default text");
  }
  // Every test has to close what it opened; a handle left open fails the test here.
  void TearDown() override { EXPECT_EQ(OpenRegistryKeyCount(), 0u); }

  SimulatedHost host_;
  ScopedHost scope_{host_};
};

TEST_F(RegistryTest, OpenQueryCloseRoundTrip) {
  HKEY key = nullptr;
  ASSERT_EQ(Code(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kOptions, 0, KEY_QUERY_VALUE, &key)),
            ERROR_SUCCESS);
  EXPECT_NE(key, nullptr);
  EXPECT_EQ(OpenRegistryKeyCount(), 1u);

  char buffer[255] = {};
  DWORD type = 0;
  DWORD size = sizeof buffer;
  EXPECT_EQ(Code(RegQueryValueExA(key, "ProductType", nullptr, &type,
                                  reinterpret_cast<BYTE*>(buffer), &size)),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 6u);  // "WinNT" and its terminator
  EXPECT_STREQ(buffer, "WinNT");

  EXPECT_EQ(Code(RegCloseKey(key)), ERROR_SUCCESS);
  EXPECT_EQ(OpenRegistryKeyCount(), 0u);
  // A closed handle is refused, not closed twice, and queries through it fail the same way.
  EXPECT_EQ(Code(RegCloseKey(key)), ERROR_INVALID_HANDLE);
  EXPECT_EQ(Code(RegQueryValueExA(key, "ProductType", nullptr, nullptr, nullptr, &size)),
            ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, OpenResults) {
  // Paths match without regard to case, but only keys that were stored exist:
  // "SYSTEM\\CurrentControlSet\\Control" is merely the front part of a stored path and is not
  // found. Any right to write is refused, even when it comes together with the query right, while
  // the 64-bit view flag changes nothing.
  const struct {
    const char* path;
    REGSAM access;
    DWORD status;
  } cases[] = {
      {kOptions, KEY_QUERY_VALUE, ERROR_SUCCESS},
      {"system\\currentcontrolset\\control\\PRODUCTOPTIONS", KEY_QUERY_VALUE, ERROR_SUCCESS},
      {kOptions, KEY_READ, ERROR_SUCCESS},
      {kOptions, KEY_READ | KEY_WOW64_64KEY, ERROR_SUCCESS},
      {"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009", KEY_QUERY_VALUE,
       ERROR_FILE_NOT_FOUND},
      {"SYSTEM\\CurrentControlSet\\Control", KEY_QUERY_VALUE, ERROR_FILE_NOT_FOUND},
      {kOptions, KEY_SET_VALUE, ERROR_ACCESS_DENIED},
      {kOptions, KEY_QUERY_VALUE | KEY_CREATE_SUB_KEY, ERROR_ACCESS_DENIED},
      {kOptions, KEY_WRITE, ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << " access 0x" << std::hex << c.access);
    // A non-null value no open call returned, so the null check below proves that a failed open
    // clears the handle.
    HKEY key = reinterpret_cast<HKEY>(std::uintptr_t{0x1234});
    const DWORD status = Code(RegOpenKeyExA(HKEY_LOCAL_MACHINE, c.path, 0, c.access, &key));
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(OpenRegistryKeyCount(), status == ERROR_SUCCESS ? 1u : 0u);
    if (status == ERROR_SUCCESS) {
      EXPECT_EQ(Code(RegCloseKey(key)), ERROR_SUCCESS);
    } else {
      EXPECT_EQ(key, nullptr);
    }
  }
}

TEST_F(RegistryTest, QueryResults) {
  // The size goes in as the buffer's capacity and comes back as the bytes the value needs. "WinNT"
  // needs 6 with its terminator: a capacity of 6 is enough, while 5 gives ERROR_MORE_DATA and
  // still reports type and size. Without a buffer the capacity is ignored, so 99 comes back as 4.
  // A missing value leaves both type and size as the caller set them.
  const struct {
    const char* name;
    bool withBuffer;
    DWORD bufferSize;
    DWORD status;
    DWORD type;  // 0xFFFF: not reported
    DWORD size;  // as reported back
  } cases[] = {
      {"ProductType", true, 255, ERROR_SUCCESS, REG_SZ, 6},
      {"producttype", true, 6, ERROR_SUCCESS, REG_SZ, 6},
      {"ProductType", true, 5, ERROR_MORE_DATA, REG_SZ, 6},
      {"ProductType", true, 0, ERROR_MORE_DATA, REG_SZ, 6},
      {"ProductType", false, 0, ERROR_SUCCESS, REG_SZ, 6},  // size query, null buffer
      {"Flags", true, 4, ERROR_SUCCESS, REG_DWORD, 4},
      {"Flags", false, 99, ERROR_SUCCESS, REG_DWORD, 4},
      {"Empty", true, 8, ERROR_SUCCESS, REG_BINARY, 0},
      {"Missing", true, 255, ERROR_FILE_NOT_FOUND, 0xFFFF, 255},
      {"", true, 255, ERROR_FILE_NOT_FOUND, 0xFFFF, 255},  // the key has no default value
  };
  HKEY key = nullptr;
  ASSERT_EQ(Code(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kOptions, 0, KEY_QUERY_VALUE, &key)),
            ERROR_SUCCESS);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "'" << c.name << "' buffer " << c.withBuffer << " size " << c.bufferSize);
    // Larger than any capacity in the table, and filled with a byte that shows whether a failed
    // query copied something.
    std::vector<BYTE> buffer(300, 0xEE);
    DWORD type = 0xFFFF;
    DWORD size = c.bufferSize;
    EXPECT_EQ(Code(RegQueryValueExA(key, c.name, nullptr, &type,
                                    c.withBuffer ? buffer.data() : nullptr, &size)),
              c.status);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(size, c.size);
    if (c.status != ERROR_SUCCESS) {
      EXPECT_EQ(buffer[0], 0xEE);  // nothing copied
    }
  }
  EXPECT_EQ(Code(RegCloseKey(key)), ERROR_SUCCESS);
}

TEST_F(RegistryTest, DataArriveAsStored) {
  HKEY key = nullptr;
  ASSERT_EQ(Code(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kOptions, 0, KEY_QUERY_VALUE, &key)),
            ERROR_SUCCESS);
  DWORD value = 0;
  DWORD size = sizeof value;
  // The value is stored as "Flags", so names match without regard to case; the type pointer may be
  // null when the caller doesn't need it.
  EXPECT_EQ(Code(RegQueryValueExA(key, "FLAGS", nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                                  &size)),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 0x12345678u);
  EXPECT_EQ(Code(RegCloseKey(key)), ERROR_SUCCESS);
}

TEST_F(RegistryTest, SubkeyBelowAnOpenKeyAndItsDefaultValue) {
  HKEY vendor = nullptr;
  HKEY sub = nullptr;
  ASSERT_EQ(Code(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", 0, KEY_READ, &vendor)),
            ERROR_SUCCESS);
  // The path is taken relative to the open key, so "Sub" finds "SOFTWARE\\Vendor\\Sub". The child
  // counts as an open key of its own and needs its own close.
  ASSERT_EQ(Code(RegOpenKeyExA(vendor, "Sub", 0, KEY_QUERY_VALUE, &sub)), ERROR_SUCCESS);
  EXPECT_EQ(OpenRegistryKeyCount(), 2u);

  char text[32] = {};
  DWORD size = sizeof text;
  EXPECT_EQ(
      Code(RegQueryValueExA(sub, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size)),
      ERROR_SUCCESS);
  EXPECT_STREQ(text, "default text");

  EXPECT_EQ(Code(RegCloseKey(sub)), ERROR_SUCCESS);
  EXPECT_EQ(Code(RegCloseKey(vendor)), ERROR_SUCCESS);
}

// Rights are fixed when the key is opened and checked on each query. Enumeration alone is enough
// to open the key, but even asking for a value's size then needs KEY_QUERY_VALUE.
TEST_F(RegistryTest, QueryNeedsTheQueryRight) {
  HKEY key = nullptr;
  ASSERT_EQ(Code(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kOptions, 0, KEY_ENUMERATE_SUB_KEYS, &key)),
            ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(Code(RegQueryValueExA(key, "ProductType", nullptr, nullptr, nullptr, &size)),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(Code(RegCloseKey(key)), ERROR_SUCCESS);
}

TEST_F(RegistryTest, BadArguments) {
  HKEY key = nullptr;
  ASSERT_EQ(Code(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kOptions, 0, KEY_QUERY_VALUE, &key)),
            ERROR_SUCCESS);
  BYTE buffer[8];
  DWORD reserved = 0;
  DWORD size = sizeof buffer;
  // The reserved argument has to be null, even if what it points to is zero.
  EXPECT_EQ(Code(RegQueryValueExA(key, "Flags", &reserved, nullptr, buffer, &size)),
            ERROR_INVALID_PARAMETER);
  // A buffer without a size is refused, since nothing would say how much may be written.
  EXPECT_EQ(Code(RegQueryValueExA(key, "Flags", nullptr, nullptr, buffer, nullptr)),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Code(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kOptions, 0, KEY_QUERY_VALUE, nullptr)),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Code(RegCloseKey(key)), ERROR_SUCCESS);

  // The copy still holds the closed key's value, and opening a subkey through it must fail as an
  // invalid handle, not as a missing key.
  HKEY stale = key;
  HKEY child = nullptr;
  EXPECT_EQ(Code(RegOpenKeyExA(stale, "Sub", 0, KEY_QUERY_VALUE, &child)), ERROR_INVALID_HANDLE);
  EXPECT_EQ(Code(RegCloseKey(nullptr)), ERROR_INVALID_HANDLE);
  // Closing a predefined root succeeds though no open call returned it, and it leaves the count at
  // zero, as TearDown checks.
  EXPECT_EQ(Code(RegCloseKey(HKEY_LOCAL_MACHINE)), ERROR_SUCCESS);
}

// Runs without the fixture, so no simulated host is installed and the path that the fixture's
// tests open is not found.
TEST(RegistryOnLinux, HasNoKeys) {
  HKEY key = nullptr;
  EXPECT_EQ(
      static_cast<DWORD>(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kOptions, 0, KEY_QUERY_VALUE, &key)),
      ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(OpenRegistryKeyCount(), 0u);
}

}  // namespace
