// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/winbase/errors.h"

#include <gtest/gtest.h>

#include <cerrno>

// Compares the two error helpers with fixed expectations: errno values to Win32 codes, and codes
// to message text.
TEST(Errors, ErrnoMapsToWin32Codes) {
  struct Case {
    int err;
    DWORD code;
  };
  for (Case c : {Case{0, ERROR_SUCCESS}, Case{ENOENT, ERROR_FILE_NOT_FOUND},
                 Case{ENOTDIR, ERROR_PATH_NOT_FOUND}, Case{EACCES, ERROR_ACCESS_DENIED},
                 Case{EEXIST, ERROR_ALREADY_EXISTS}, Case{ENOSPC, ERROR_DISK_FULL},
                 Case{EROFS, ERROR_WRITE_PROTECT}, Case{ENOMEM, ERROR_NOT_ENOUGH_MEMORY}}) {
    EXPECT_EQ(Win32ErrorFromErrno(c.err), c.code) << c.err;
  }
}

TEST(Errors, MessageTextsForWin32CodesAndHresults) {
  EXPECT_EQ(SysErrorMessage(ERROR_FILE_NOT_FOUND), "The system cannot find the file specified.");
  // This HRESULT carries Win32 code 2 in its low 16 bits, so it has to give the same text as the
  // bare code.
  EXPECT_EQ(SysErrorMessage(0x80070002), "The system cannot find the file specified.");
  EXPECT_EQ(SysErrorMessage(0x80040154), "Class not registered");
  // A code without a text gives an empty string.
  EXPECT_EQ(SysErrorMessage(0x1234567), "");
}
