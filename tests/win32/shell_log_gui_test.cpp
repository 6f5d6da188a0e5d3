// SPDX-License-Identifier: GPL-3.0-or-later
// The shell's log: with kestrelbox.shell turned on, one line for each start of the desktop's
// opener and each request to the file manager, with what came of it; none for what was never
// started. Qt's logging needs the GUI test binary.
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QString>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/shell.h"
#include "tests/support/log_capture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/simulated_host.h"
#include "tests/support/temp_files.h"
#include "tests/win32/properties_request.h"

namespace {

using kbx::host::ScopedHost;
using kbx::host::SimulatedHost;

// The shell's category turned on, its lines collected.
class ShellLog : public LogCapture {
 public:
  ShellLog() : LogCapture("kestrelbox.shell", QStringLiteral("kestrelbox.shell.info=true")) {}
};

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

TEST(ShellLog, OneLineForEachStartOfTheOpenerWithItsOutcome) {
  TempDir temp;
  ShellLog log;
  SimulatedHost host;
  ScopedHost scoped(host);
  ShellExecuteA(nullptr, nullptr, "HTTPS://example.com/", "", "", SW_SHOW);
  ShellExecuteA(nullptr, nullptr, "https://example.com/", "", WindowsOf(temp.Path()).c_str(),
                SW_SHOW);
  host.launchError = ENOENT;
  ShellExecuteA(nullptr, nullptr, "mailto:someone@example.com", "", "", SW_SHOW);
  // Never started: no line.
  ShellExecuteA(nullptr, nullptr, WindowsOf(temp.Path() + "/none.txt").c_str(), "", "", SW_SHOW);
  ShellExecuteA(nullptr, "print", "https://example.com/", "", "", SW_SHOW);
  ASSERT_EQ(host.launches.size(), 3u);
  ASSERT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(log.lines[0], "xdg-open \"https://example.com/\" in \"\": started");
  EXPECT_EQ(log.lines[1], "xdg-open \"https://example.com/\" in \"" + temp.Path() + "\": started");
  EXPECT_TRUE(StartsWith(log.lines[2],
                         "xdg-open \"mailto:someone@example.com\" in \"\": "
                         "not started: "))
      << log.lines[2];
}

TEST(ShellLog, OneLineForEachRequestToTheFileManagerWithItsOutcome) {
  TempDir temp;
  std::ofstream(temp.Path() + "/f.txt") << "x";
  const std::string file = WindowsOf(temp.Path() + "/f.txt");
  const std::string uri = "file://" + temp.Path() + "/f.txt";
  ScopedEnv runtime("XDG_RUNTIME_DIR", temp.Path());  // no bus socket in it
  struct Case {
    std::optional<std::string> address;
    std::string outcome;  // how the line ends, or begins to
  };
  const Case cases[] = {
      {std::nullopt, "no session bus"},
      {"unix:path=" + temp.Path() + "/no-socket", "session bus unreachable: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", c.address);
    ShellLog log;
    SHELLEXECUTEINFOA info = PropertiesRequest(file);
    EXPECT_EQ(ShellExecuteExA(&info), FALSE);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(
        StartsWith(log.lines[0], "file manager: ShowItemProperties " + uri + ": " + c.outcome))
        << log.lines[0];
  }
}

}  // namespace
