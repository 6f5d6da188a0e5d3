// SPDX-License-Identifier: GPL-3.0-or-later
// The screen kept on through whichever idle service the desktop offers, against stand-in services
// on a private bus: which one takes the inhibit, and the hold and release rules when a service
// is missing, fails its first call, or answers late.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <fstream>
#include <memory>
#include <vector>

#include "../support/gui_test_support.h"
#include "../support/test_idle_services.h"
#include "platform/wmp/ScreenSaverInhibitor.h"
#include "tests/support/dbus_daemon.h"

namespace {

const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPowerManagement = QStringLiteral("org.freedesktop.PowerManagement.Inhibit");
const QString kSessionManager = QStringLiteral("org.gnome.SessionManager");

class ScreenSaverInhibitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string config = folder_.File("bus.conf");
    std::ofstream(config)
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n  <type>session</type>\n  <listen>unix:dir="
        << folder_.Path()
        << "</listen>\n  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
    daemon_ = std::make_unique<TestDbusDaemon>("--config-file=" + config);
    ASSERT_TRUE(daemon_->Running()) << "dbus-daemon did not start";
    const QString address = QString::fromStdString(daemon_->Address());
    player_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(address, QStringLiteral("inhibitor-test-player")));
    desktop_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(address, QStringLiteral("inhibitor-test-desktop")));
    ASSERT_TRUE(player_->isConnected() && desktop_->isConnected());
    inhibitor_ =
        std::make_unique<ScreenSaverInhibitor>(*player_, QStringLiteral("Kestrelbox"), nullptr);
    QObject::connect(inhibitor_.get(), &ScreenSaverInhibitor::settled, [this] { ++settled_; });
  }
  void TearDown() override {
    // Nothing may be held at the end: the release would wait on services of this very thread.
    if (inhibitor_) {
      EXPECT_FALSE(inhibitor_->Held());
    }
    inhibitor_.reset();
    services_.clear();
    player_.reset();
    desktop_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("inhibitor-test-player"));
    QDBusConnection::disconnectFromBus(QStringLiteral("inhibitor-test-desktop"));
    daemon_.reset();  // before its folder
  }

  // Puts the services named (of kIdleServiceNames) on the bus.
  void Offer(const QStringList& names) {
    for (const QString& name : names) {
      services_.push_back(OfferIdleService(*desktop_, name, log_));
      ASSERT_NE(services_.back(), nullptr) << name.toStdString();
    }
  }

  // Asks for a hold or its end and waits until no call is under way any more.
  void Hold(bool hold) {
    wanted_ = hold;
    const int before = settled_;
    inhibitor_->SetHeld(hold);
    ASSERT_TRUE(WaitFor([&] { return settled_ > before && Settled(); }));
  }
  // True once the inhibitor has nothing under way: a SetHeld that changes nothing settles at once.
  bool Settled() {
    const int before = settled_;
    inhibitor_->SetHeld(wanted_);
    return settled_ > before;
  }

  QStringList Lines(const QString& kind) const { return log_.LinesStarting(kind + u' '); }

  TempDir folder_;
  std::unique_ptr<TestDbusDaemon> daemon_;
  std::unique_ptr<QDBusConnection> player_;
  std::unique_ptr<QDBusConnection> desktop_;
  IdleCallLog log_;
  std::vector<std::unique_ptr<QObject>> services_;
  std::unique_ptr<ScreenSaverInhibitor> inhibitor_;
  int settled_ = 0;
  bool wanted_ = false;
};

TEST_F(ScreenSaverInhibitorTest, TheFirstServiceOnTheBusTakesTheInhibitAndItsRelease) {
  struct Case {
    const char* label;
    QStringList offered;
    QString taker;
    QString arguments;  // as the service writes them
  };
  const QString plain = QStringLiteral("Kestrelbox|Playing a video");
  const QString session = QStringLiteral("Kestrelbox|Playing a video window 0 flags 8");
  const Case cases[] = {
      {"the screen saver alone", {QStringLiteral("screensaver")}, kScreenSaver, plain},
      {"power management alone", {QStringLiteral("powermanagement")}, kPowerManagement, plain},
      {"the session manager alone", {QStringLiteral("gnome")}, kSessionManager, session},
      {"all three", kIdleServiceNames, kScreenSaver, plain},
      {"power management and the session manager",
       {QStringLiteral("gnome"), QStringLiteral("powermanagement")},
       kPowerManagement,
       plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    services_.clear();
    Offer(c.offered);
    const int inhibits = static_cast<int>(Lines(QStringLiteral("inhibit")).size());
    Hold(true);
    ASSERT_TRUE(inhibitor_->Held());
    const QStringList given = Lines(QStringLiteral("inhibit"));
    ASSERT_EQ(given.size(), inhibits + 1) << log_.Lines().join(u'\n').toStdString();
    const uint cookie = log_.last;
    EXPECT_EQ(given.last(),
              QStringLiteral("inhibit %1 %2 via %3").arg(cookie).arg(c.arguments, c.taker));

    Hold(false);
    EXPECT_FALSE(inhibitor_->Held());
    ASSERT_TRUE(WaitFor([&] { return !log_.held.contains(cookie); }));
    EXPECT_EQ(log_.Lines().last(), QStringLiteral("uninhibit %1 via %2").arg(cookie).arg(c.taker));
  }
  EXPECT_TRUE(Lines(QStringLiteral("uninhibit-unknown")).isEmpty());
}

TEST_F(ScreenSaverInhibitorTest, WithNoServiceNothingIsAskedAndTheNextHoldFindsOneThatCame) {
  Hold(true);
  EXPECT_FALSE(inhibitor_->Held());
  Hold(false);

  Offer({QStringLiteral("gnome")});
  Hold(true);
  EXPECT_TRUE(inhibitor_->Held());
  EXPECT_EQ(Lines(QStringLiteral("asked")),
            QStringList{QStringLiteral("asked ") + kSessionManager});
  Hold(false);
  EXPECT_TRUE(WaitFor([&] { return log_.held.isEmpty(); }));
}

TEST_F(ScreenSaverInhibitorTest, AfterAFailedCallTheNextHoldHoldsTheScreen) {
  struct Case {
    const char* label;
    bool holdAgainDuringTheCall;  // the hold ends and begins again while the failing call is out
  };
  const Case cases[] = {
      {"the next hold after the failure", false},
      {"a hold begun while the failing call was under way", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    services_.clear();
    log_.first = true;
    log_.failFirst = true;
    log_.slowFirstMs = c.holdAgainDuringTheCall ? 300 : 0;
    Offer({QStringLiteral("screensaver")});
    const int refused = static_cast<int>(Lines(QStringLiteral("refused")).size());
    if (c.holdAgainDuringTheCall) {
      const auto asked = Lines(QStringLiteral("asked")).size();
      wanted_ = true;
      inhibitor_->SetHeld(true);
      ASSERT_TRUE(WaitFor([&] { return Lines(QStringLiteral("asked")).size() > asked; }));
      inhibitor_->SetHeld(false);
      inhibitor_->SetHeld(true);
      ASSERT_TRUE(WaitFor([&] { return inhibitor_->Held(); }))
          << log_.Lines().join(u'\n').toStdString();
      EXPECT_EQ(Lines(QStringLiteral("refused")).size(), refused + 1) << "the first call failed";
    } else {
      Hold(true);
      ASSERT_EQ(Lines(QStringLiteral("refused")).size(), refused + 1);
      EXPECT_FALSE(inhibitor_->Held());
      Hold(true);  // the same hold goes on: the service is not asked again
      EXPECT_FALSE(inhibitor_->Held());
      Hold(false);
      Hold(true);
      EXPECT_TRUE(inhibitor_->Held()) << log_.Lines().join(u'\n').toStdString();
    }
    Hold(false);
    EXPECT_TRUE(WaitFor([&] { return log_.held.isEmpty(); }));
  }
}

// A pause or stop while the Inhibit is still out gives the cookie back as soon as it arrives,
// with nothing else happening in between.
TEST_F(ScreenSaverInhibitorTest, AHoldEndedWhileTheCallIsOutIsGivenBackWhenTheCookieComes) {
  log_.slowFirstMs = 400;
  Offer({QStringLiteral("screensaver")});
  inhibitor_->SetHeld(true);
  ASSERT_TRUE(WaitFor([&] { return !Lines(QStringLiteral("asked")).isEmpty(); }));
  inhibitor_->SetHeld(false);
  ASSERT_TRUE(WaitFor([&] { return !Lines(QStringLiteral("uninhibit")).isEmpty(); }))
      << log_.Lines().join(u'\n').toStdString();
  EXPECT_EQ(log_.Lines(),
            (QStringList{QStringLiteral("asked ") + kScreenSaver,
                         QStringLiteral("inhibit 1 Kestrelbox|Playing a video via ") + kScreenSaver,
                         QStringLiteral("uninhibit 1 via ") + kScreenSaver}));
  EXPECT_FALSE(inhibitor_->Held());
}

}  // namespace
