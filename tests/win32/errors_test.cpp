/*
 * Checks three parts of the Win32 layer by fixed expectations: errno values turned into Win32
 * codes, codes and HRESULTs turned into English message texts, and string comparison and
 * formatting.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/win32/errors.h"
#include "platform/win32/strings.h"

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
  // An HRESULT of the form 0x8007nnnn carries a Win32 code in its low 16 bits: 0x80070002 holds 2,
  // ERROR_FILE_NOT_FOUND, so both give one text.
  EXPECT_EQ(SysErrorMessage(0x80070002), "The system cannot find the file specified.");
  EXPECT_EQ(SysErrorMessage(0x80040154), "Class not registered");
  // An unknown code gives an empty text, not an error.
  EXPECT_EQ(SysErrorMessage(0x1234567), "");
}

TEST(Strings, LstrcmpiAComparesWithoutCase) {
  EXPECT_EQ(lstrcmpiA("Service Pack 6", "SERVICE PACK 6"), 0);
  EXPECT_LT(lstrcmpiA("abc", "ABD"), 0);
  EXPECT_GT(lstrcmpiA("abcd", "ABC"), 0);
  EXPECT_LT(lstrcmpiA(nullptr, "a"), 0);
  EXPECT_EQ(Format("%s Version %d.%d", "Windows NT", 4, 0), "Windows NT Version 4.0");
}
