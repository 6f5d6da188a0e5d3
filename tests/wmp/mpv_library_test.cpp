// SPDX-License-Identifier: GPL-3.0-or-later
// libmpv loaded by its soname when the first engine starts: the real one, one that is missing,
// and a library that is not libmpv.
#include <gtest/gtest.h>

#include "platform/wmp/MpvLibrary.h"

namespace {

TEST(MpvLibrary, LoadsTheProgramsLibmpvWithEveryFunction) {
  std::string error;
  const MpvLibrary* mpv = LoadedMpv(&error);
  ASSERT_NE(mpv, nullptr) << error;
  EXPECT_NE(mpv->create, nullptr);
  EXPECT_NE(mpv->error_string, nullptr);
  EXPECT_STREQ(mpv->error_string(MPV_ERROR_NOMEM), "memory allocation failed");
  EXPECT_EQ(&Mpv(), mpv);  // loaded once
}

TEST(MpvLibrary, ALibraryThatCannotServeGivesItsReason) {
  struct Case {
    const char* soname;
    const char* reason;
  };
  const Case cases[] = {
      {"libmpv-not-installed.so.9", "libmpv-not-installed.so.9"},  // dlerror names the file
      {"libz.so.1", "libmpv has no mpv_create"},                   // loads, but is not libmpv
  };
  for (const Case& c : cases) {
    MpvLibrary library;
    std::string error;
    EXPECT_FALSE(LoadMpvLibrary(c.soname, &library, &error)) << c.soname;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(library.create, nullptr) << c.soname;
  }
}

}  // namespace
