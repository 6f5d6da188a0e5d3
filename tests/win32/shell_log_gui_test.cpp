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
#include "tests/support/simulated_host.h"
#include "tests/support/temp_files.h"

namespace {

using kbx::host::ScopedHost;
using kbx::host::SimulatedHost;

// Turns the shell's category on and collects its lines for the lifetime of the recorder; other
// messages go where they went before.
class ShellLog {
 public:
  ShellLog() {
    current_ = this;
    QLoggingCategory::setFilterRules(QStringLiteral("kestrelbox.shell.info=true"));
    previous_ = qInstallMessageHandler(&Record);
  }
  ~ShellLog() {
    qInstallMessageHandler(previous_);
    QLoggingCategory::setFilterRules(QString());
    current_ = nullptr;
  }
  ShellLog(const ShellLog&) = delete;
  ShellLog& operator=(const ShellLog&) = delete;

  std::vector<std::string> lines;

 private:
  static void Record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (current_ && type == QtInfoMsg && context.category &&
        std::strcmp(context.category, "kestrelbox.shell") == 0) {
      current_->lines.push_back(text.toStdString());
    } else if (previous_) {
      previous_(type, context, text);
    }
  }
  static inline ShellLog* current_ = nullptr;
  static inline QtMessageHandler previous_ = nullptr;
};

// Sets (or, with nullptr, removes) an environment variable for a scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (saved_)
      setenv(name_.c_str(), saved_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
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
    SHELLEXECUTEINFOA info;
    std::memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_INVOKEIDLIST | SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = "properties";
    info.lpFile = file.c_str();
    EXPECT_EQ(ShellExecuteExA(&info), FALSE);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(
        StartsWith(log.lines[0], "file manager: ShowItemProperties " + uri + ": " + c.outcome))
        << log.lines[0];
  }
}

}  // namespace
