// SPDX-License-Identifier: GPL-3.0-or-later
// The "properties" verb against a stand-in file manager on a private session bus. The stand-in
// answers on a thread of its own, since the shell's request blocks the GUI thread until it is
// answered; that thread's event loop needs the application object, hence the GUI test binary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "info/InfoLinks.h"
#include "platform/win32/shell.h"
#include "platform/winbase/errors.h"
#include "tests/support/dbus_daemon.h"
#include "tests/support/scoped_env.h"
#include "tests/support/silent_bus.h"
#include "tests/support/temp_files.h"
#include "tests/win32/properties_request.h"

namespace {

namespace fs = std::filesystem;

// Records every call it receives and answers it, or refuses it with an error.
class StandInFileManager : public QDBusVirtualObject {
 public:
  struct Call {
    QString path, interface, member;
    QVariantList arguments;
  };

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    bool refuse;
    {
      QMutexLocker lock(&mutex_);
      calls_.push_back(
          {message.path(), message.interface(), message.member(), message.arguments()});
      refuse = refuse_;
    }
    connection.send(
        refuse ? message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                          QStringLiteral("refused by the stand-in"))
               : message.createReply());
    return true;
  }
  QString introspect(const QString&) const override { return {}; }

  void SetRefuse(bool refuse) {
    QMutexLocker lock(&mutex_);
    refuse_ = refuse;
  }
  std::vector<Call> Calls() const {
    QMutexLocker lock(&mutex_);
    return calls_;
  }

 private:
  mutable QMutex mutex_;
  std::vector<Call> calls_;
  bool refuse_ = false;
};

// dbus-daemon started for the test and ended by its pid, with the stand-in registered on it
// as org.freedesktop.FileManager1, and DBUS_SESSION_BUS_ADDRESS pointing at it meanwhile.
class PrivateBusWithFileManager {
 public:
  PrivateBusWithFileManager() {
    if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) savedAddress_ = old;
    if (!daemon_.Running()) return;
    setenv("DBUS_SESSION_BUS_ADDRESS", daemon_.Address().c_str(), 1);

    thread_.start();
    manager_ = new StandInFileManager;
    manager_->moveToThread(&thread_);
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromStdString(daemon_.Address()), kName);
    ready_ = bus.isConnected() &&
             bus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), manager_) &&
             bus.registerService(QStringLiteral("org.freedesktop.FileManager1"));
  }
  ~PrivateBusWithFileManager() {
    if (manager_) {
      {
        QDBusConnection bus(kName);
        bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
      }
      QDBusConnection::disconnectFromBus(kName);
      manager_->deleteLater();  // deleted as its thread finishes
      thread_.quit();
      thread_.wait();
    }
    daemon_.End();
    if (savedAddress_)
      setenv("DBUS_SESSION_BUS_ADDRESS", savedAddress_->c_str(), 1);
    else
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  bool Ready() const { return ready_; }
  StandInFileManager& Manager() { return *manager_; }

 private:
  static inline const QString kName = QStringLiteral("kbx-test-file-manager");
  std::optional<std::string> savedAddress_;
  TestDbusDaemon daemon_{"--session"};
  QThread thread_;
  StandInFileManager* manager_ = nullptr;
  bool ready_ = false;
};

class ShellProperties : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus_.Ready()) << "no private bus with the stand-in file manager";
    fs::create_directory(temp_.Path() + "/日本 dir");
    std::ofstream(temp_.Path() + "/日本 dir/a b.exe") << "program";
    file_ = WindowsOf(temp_.Path() + "/日本 dir/a b.exe");
    uri_ = QString::fromStdString("file://" + temp_.Path() + "/%E6%97%A5%E6%9C%AC%20dir/a%20b.exe");
  }

  SHELLEXECUTEINFOA Request() const { return PropertiesRequest(file_); }

  void ExpectOneRequestForTheFile() {
    const auto calls = bus_.Manager().Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, QStringLiteral("/org/freedesktop/FileManager1"));
    EXPECT_EQ(calls[0].interface, QStringLiteral("org.freedesktop.FileManager1"));
    EXPECT_EQ(calls[0].member, QStringLiteral("ShowItemProperties"));
    ASSERT_EQ(calls[0].arguments.size(), 2);
    EXPECT_EQ(calls[0].arguments[0].toStringList(), QStringList{uri_});
    EXPECT_EQ(calls[0].arguments[1].typeId(), QMetaType::QString) << "the startup id";
  }

  TempDir temp_;
  PrivateBusWithFileManager bus_;
  std::string file_;
  QString uri_;
};

TEST_F(ShellProperties, TheFileManagerIsAskedWithTheFilesUri) {
  SHELLEXECUTEINFOA info = Request();
  EXPECT_EQ(ShellExecuteExA(&info), TRUE);
  EXPECT_GT(reinterpret_cast<std::intptr_t>(info.hInstApp), 32);
  EXPECT_EQ(info.hProcess, nullptr);
  ExpectOneRequestForTheFile();
}

TEST_F(ShellProperties, AFileManagerThatRefusesIsAFailureWithoutUi) {
  bus_.Manager().SetRefuse(true);
  SHELLEXECUTEINFOA info = Request();
  SetLastError(0);
  EXPECT_EQ(ShellExecuteExA(&info), FALSE);
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(info.hInstApp), SE_ERR_NOASSOC);
  EXPECT_EQ(GetLastError(), ERROR_NO_ASSOCIATION);
  EXPECT_EQ(bus_.Manager().Calls().size(), 1u);
}

TEST_F(ShellProperties, ShowFilePropertiesMakesTheSameRequest) {
  EXPECT_NO_THROW(ShowFileProperties(file_));
  ExpectOneRequestForTheFile();
}

}  // namespace

// A session bus that takes the connection and never answers (it hangs): the request ends within
// its bound as a failure, without UI, and the file manager is never reached.
TEST(ShellPropertiesOnAHangingBus, IsAFailureWithinTheBound) {
  TempDir runtime;
  SilentBus silent(runtime.File("bus"));
  ASSERT_TRUE(silent.Listening());
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", silent.Address());
  std::ofstream(runtime.File("a.exe")) << "program";
  const std::string file = WindowsOf(runtime.File("a.exe"));
  SHELLEXECUTEINFOA info = PropertiesRequest(file);
  SetLastError(0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ShellExecuteExA(&info), FALSE);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(info.hInstApp), SE_ERR_NOASSOC);
  EXPECT_EQ(GetLastError(), ERROR_NO_ASSOCIATION);
}
