// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/winbase/strings.h"

#include <gtest/gtest.h>

// Pins the sign of a case-insensitive compare, with null sorting below "a", and the result of
// printf-style formatting.
TEST(Strings, LstrcmpiAComparesWithoutCase) {
  EXPECT_EQ(lstrcmpiA("Service Pack 6", "SERVICE PACK 6"), 0);
  EXPECT_LT(lstrcmpiA("abc", "ABD"), 0);
  EXPECT_GT(lstrcmpiA("abcd", "ABC"), 0);
  EXPECT_LT(lstrcmpiA(nullptr, "a"), 0);
  EXPECT_EQ(Format("%s Version %d.%d", "Windows NT", 4, 0), "Windows NT Version 4.0");
}
