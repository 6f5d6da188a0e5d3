// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's file chooser through a stand-in portal on a private bus: what the request
// carries, each answer the portal can give, a portal that is missing, silent or refuses, and the
// program's windows kept from input while the chooser is up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <chrono>
#include <optional>
#include <string>

#include "platform/vcl/PortalFileChooser.h"
#include "tests/support/dbus_daemon.h"

namespace {

using std::chrono::milliseconds;

constexpr char kPortal[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";

// Answers as xdg-desktop-portal does, or as a broken one: the version, then OpenFile with the
// request's path, then (as the user's choice) the Response signal on it.
class StandInPortal : public QDBusVirtualObject {
 public:
  // kSilent swallows every call, even the version query; kRefusesToOpen still tells its version
  // and fails only at OpenFile.
  enum class Behaviour { kAnswers, kSilent, kRefusesToOpen };

  explicit StandInPortal(QDBusConnection bus) : bus_(bus) {}

  // Returning true tells Qt that the message is dealt with, so Qt sends no error reply of its own.
  // That is what makes silence possible: the caller hears nothing and has to give up by its own
  // bound.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
    if (behaviour == Behaviour::kSilent) return true;  // never a reply
    if (message.member() == QLatin1String("Get")) {
      // A property's value travels inside a D-Bus variant, hence the QDBusVariant around the
      // number; the explicit uint gives it the unsigned wire type.
      bus_.send(message.createReply(QVariant::fromValue(QDBusVariant(uint{3}))));
    } else if (message.member() == QLatin1String("OpenFile")) {
      if (behaviour == Behaviour::kRefusesToOpen) {
        bus_.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                           QStringLiteral("refused by the stand-in")));
        return true;
      }
      // Kept so that a test can inspect the arguments after the chooser returns. A refused call is
      // not recorded.
      opened = message;
      // The request path is built from the caller's unique bus name and its token: ":1.42" loses
      // the colon and becomes "1_42", giving ".../request/1_42/TOKEN". A caller can work out the
      // same path beforehand and listen on it before it calls.
      QString sender = message.service().mid(1);
      sender.replace(QLatin1Char('.'), QLatin1Char('_'));
      const QString token = Options().value(QStringLiteral("handle_token")).toString();
      requestPath =
          QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
      bus_.send(message.createReply(QVariant::fromValue(QDBusObjectPath(requestPath))));
      // The user chooses a moment later.
      QTimer::singleShot(answerAfter, [this] {
        // Built when the timer fires, after the reply with the path has been sent, so response and
        // uri are read at that moment.
        QDBusMessage answer = QDBusMessage::createSignal(
            requestPath, QStringLiteral("org.freedesktop.portal.Request"),
            QStringLiteral("Response"));
        QVariantMap results;
        // Without a uri the results stay empty, as for a cancelled chooser.
        if (!uri.isEmpty()) results.insert(QStringLiteral("uris"), QStringList{uri});
        answer << response << results;
        bus_.send(answer);
      });
    } else if (message.member() == QLatin1String("Close")) {
      closed = true;
      bus_.send(message.createReply());
    }
    return true;
  }
  QString introspect(const QString&) const override { return {}; }

  // The third argument of OpenFile is the options map, which arrives still marshalled and needs
  // the cast. Before any OpenFile call there is no such argument and the map is empty.
  QVariantMap Options() const { return qdbus_cast<QVariantMap>(opened.arguments().value(2)); }

  Behaviour behaviour = Behaviour::kAnswers;
  // 0 means a choice was made, 1 that the user cancelled, 2 that the chooser ended in some other
  // way.
  uint response = 0;
  int answerAfter = 50;  // ms
  QString uri;
  QDBusMessage opened;
  QString requestPath;
  bool closed = false;

 private:
  QDBusConnection bus_;
};

// Program and portal share this process but have separate connections to a private daemon, so each
// has its own unique name and their messages really cross the bus.
class PortalFileChooserTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(daemon_.Running()) << "dbus-daemon did not start";
    const QString address = QString::fromStdString(daemon_.Address());
    program_ = QDBusConnection::connectToBus(address, kProgram);
    QDBusConnection desktop = QDBusConnection::connectToBus(address, kDesktop);
    ASSERT_TRUE(program_.isConnected() && desktop.isConnected());
    // The portal exists from here on but is not reachable until OfferPortal registers it.
    portal_.emplace(desktop);
  }
  void TearDown() override {
    // The object is unregistered while its connection can still be found by name and before
    // portal_ is destroyed; the daemon ends last, after both connections are closed.
    QDBusConnection(kDesktop).unregisterObject(kPortalPath);
    QDBusConnection::disconnectFromBus(kDesktop);
    QDBusConnection::disconnectFromBus(kProgram);
    daemon_.End();
  }

  // The portal takes its name on the bus.
  void OfferPortal() {
    QDBusConnection desktop(kDesktop);
    // The object goes first, so whoever sees the service name on the bus finds the object already
    // answering.
    ASSERT_TRUE(desktop.registerVirtualObject(kPortalPath, &*portal_));
    ASSERT_TRUE(desktop.registerService(kPortal));
  }

  PortalChoice Choose(const PortalFileRequest& request = {},
                      milliseconds bound = milliseconds{1500}) {
    return ChooseFileThroughPortal(request, bound, kProgram);
  }

  // Qt keeps connections in a process-wide table under these names, so the chooser can be given a
  // name instead of a connection object.
  static inline const QString kProgram = QStringLiteral("kbx-test-program");
  static inline const QString kDesktop = QStringLiteral("kbx-test-desktop");
  TestDbusDaemon daemon_{"--session"};
  // A placeholder that is not connected, because QDBusConnection has no default constructor; SetUp
  // replaces it.
  QDBusConnection program_{QString()};
  // Optional because the portal needs the desktop connection, which SetUp makes.
  std::optional<StandInPortal> portal_;
};

TEST_F(PortalFileChooserTest, AChosenFileComesBackAsItsPath) {
  OfferPortal();
  // The %20 must come back as a space in the path.
  portal_->uri = QStringLiteral("file:///media/clips/a%20clip.mkv");
  QWidget window;
  PortalFileRequest request;
  request.parent = &window;
  request.title = QStringLiteral("Open");
  request.folder = QStringLiteral("/media/clips");
  request.filters = {{QStringLiteral("Video"), {QStringLiteral("*.mkv"), QStringLiteral("*.mp4")}}};

  const PortalChoice choice = Choose(request);

  EXPECT_EQ(choice.outcome, PortalOutcome::kChosen);
  EXPECT_EQ(choice.path, QStringLiteral("/media/clips/a clip.mkv"));
  const QVariantList arguments = portal_->opened.arguments();
  ASSERT_EQ(arguments.size(), 3);
  // The parent window is named by its id in hexadecimal without a 0x prefix: an id of 255 would
  // give "x11:ff".
  EXPECT_EQ(arguments[0].toString(), QStringLiteral("x11:%1").arg(window.winId(), 0, 16));
  EXPECT_EQ(arguments[1].toString(), QStringLiteral("Open"));
  const QVariantMap options = portal_->Options();
  EXPECT_TRUE(options.value(QStringLiteral("modal")).toBool());
  EXPECT_FALSE(options.value(QStringLiteral("multiple")).toBool());
  // sizeof of the literal counts the terminating NUL, so 13 bytes are compared for 12 characters.
  EXPECT_EQ(options.value(QStringLiteral("current_folder")).toByteArray(),
            QByteArray("/media/clips", sizeof "/media/clips"));  // with its NUL
  // a(sa(us)): one filter, two globs.
  const QDBusArgument filters = options.value(QStringLiteral("filters")).value<QDBusArgument>();
  // The nested structure arrives as a QDBusArgument, whose signature can be read without unpacking
  // it.
  EXPECT_EQ(filters.currentSignature(), QStringLiteral("a(sa(us))"));
}

struct Answer {
  const char* name;
  StandInPortal::Behaviour behaviour;
  uint response;
  const char* uri;
  PortalOutcome outcome;
  int answerAfter = 50;  // ms; a failure is told within 500
};

class PortalAnswerTest : public PortalFileChooserTest,
                         public testing::WithParamInterface<Answer> {};

TEST_P(PortalAnswerTest, GivesTheOutcome) {
  const Answer& answer = GetParam();
  OfferPortal();
  portal_->behaviour = answer.behaviour;
  portal_->response = answer.response;
  portal_->uri = QString::fromLatin1(answer.uri);
  portal_->answerAfter = answer.answerAfter;
  const auto started = std::chrono::steady_clock::now();

  // The bound limits the wait for the portal's replies, not for the user: OtherEndLaterIsCancel
  // answers after 800 ms, well past these 300, and still counts as a cancel.
  const PortalChoice choice = Choose({}, milliseconds{300});

  EXPECT_EQ(choice.outcome, answer.outcome);
  // Holds for every row, including the one whose portal returns a uri that is not a local file.
  EXPECT_TRUE(choice.path.isEmpty());
  // A silent portal costs the bound, and not much more.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds{5});
}

// Two rows send the same response 2 and differ only in time: after 50 ms it counts as a failure,
// after 800 ms as the user closing the chooser.
const Answer kAnswers[] = {
    {"CancelIsCancel", StandInPortal::Behaviour::kAnswers, 1, "", PortalOutcome::kCancelled},
    // The chooser failed at once: the caller shows its own dialog.
    {"FailureIsUnavailable", StandInPortal::Behaviour::kAnswers, 2, "",
     PortalOutcome::kUnavailable},
    // The user closed it by other means than its cancel button.
    {"OtherEndLaterIsCancel", StandInPortal::Behaviour::kAnswers, 2, "", PortalOutcome::kCancelled,
     800},
    {"AFileElsewhereIsCancel", StandInPortal::Behaviour::kAnswers, 0, "sftp://host/clip.mkv",
     PortalOutcome::kCancelled},
    {"SilentPortalIsUnavailable", StandInPortal::Behaviour::kSilent, 0, "",
     PortalOutcome::kUnavailable},
    {"RefusalToOpenIsUnavailable", StandInPortal::Behaviour::kRefusesToOpen, 0, "",
     PortalOutcome::kUnavailable},
};

INSTANTIATE_TEST_SUITE_P(Answers, PortalAnswerTest, testing::ValuesIn(kAnswers),
                         [](const testing::TestParamInfo<Answer>& info) -> std::string {
                           // The name becomes the end of the test's name, so it has to be unique
                           // and made of letters, digits or underscores.
                           return info.param.name;
                         });

TEST_F(PortalFileChooserTest, NoPortalOnTheBusIsUnavailable) {
  // The daemon runs, but OfferPortal was not called, so nobody owns the portal's name.
  EXPECT_EQ(Choose().outcome, PortalOutcome::kUnavailable);
}

// While the chooser is up, a key typed into the program's window goes nowhere.
TEST_F(PortalFileChooserTest, TheProgramsWindowsTakeNoInputMeanwhile) {
  OfferPortal();
  portal_->uri = QStringLiteral("file:///clip.mkv");
  QLineEdit field;
  field.show();
  // Fires at 10 ms, before the portal's answer at 50 ms, so the key arrives while Choose is still
  // waiting. sendEvent hands it to the widget without the window system, so the program itself has
  // to hold it back.
  QTimer::singleShot(10, [&field] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&field, &press);
  });

  EXPECT_EQ(Choose().outcome, PortalOutcome::kChosen);
  EXPECT_TRUE(field.text().isEmpty());
  QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
  QApplication::sendEvent(&field, &press);
  EXPECT_EQ(field.text(), QStringLiteral("b"));  // and takes it again afterwards
}

}  // namespace
