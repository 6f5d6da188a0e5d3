// SPDX-License-Identifier: GPL-3.0-or-later
// The player on the desktop bus: MPRIS 2 read and driven from a second connection to a private
// session bus, as a desktop media widget would, with the real libmpv headless.
#include "platform/wmp/Mpris.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QObject>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "../support/gui_test_support.h"
#include "../support/test_media.h"
#include "platform/com/object.h"
#include "platform/com/widestring.h"
#include "platform/vcl/Forms.h"
#include "platform/wmp/WMPLib.h"
#include "tests/support/dbus_daemon.h"
#include "tests/support/simulated_host.h"

namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// Qt keeps connections in a process-wide table by name, so SetUp has to open and TearDown has to
// close the client under this same string.
const QString kClientName = QStringLiteral("mpris-test-client");

// A dbus-daemon of the tests' own that starts no service by itself, with the process's session
// bus pointed at it before any player exists: every player of this test program registers there
// (the service is registered once, by the first player, wherever the tests start), never on the
// desktop's bus.
class PrivateSessionBus : public ::testing::Environment {
 public:
  // The steps build on each other: the folder holds the configuration file and the socket, the
  // daemon reads that file, and the address exists once the daemon runs. A failure is kept in
  // `error` rather than asserted, and each test's SetUp then fails with that text.
  void SetUp() override {
    folder_ = std::make_unique<TempDir>();
    const std::string config = folder_->File("bus.conf");
    // The stream is a temporary that dies at the end of this statement, so the file is flushed and
    // closed before the daemon is started on it.
    std::ofstream(config)
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n  <type>session</type>\n  <listen>unix:dir="
        << folder_->Path()
        << "</listen>\n  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
    daemon_ = std::make_unique<TestDbusDaemon>("--config-file=" + config);
    if (!daemon_->Running()) {
      error = "dbus-daemon did not start, or gave no address and process id";
      return;
    }
    address = QString::fromStdString(daemon_->Address());
    // The session bus address is read from the environment when a process first connects, so this
    // must precede the first player. The fixture's client gets the same address directly.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
  }
  void TearDown() override {
    // The daemon's socket and configuration are inside the folder, so the folder has to outlive
    // it.
    daemon_.reset();  // before its folder
    folder_.reset();
  }

  // These are static so that the fixture can read them without holding the environment object.
  // After a failed start `error` is filled and `address` stays empty.
  static inline QString address;
  static inline std::string error;

 private:
  std::unique_ptr<TempDir> folder_;
  std::unique_ptr<TestDbusDaemon> daemon_;
};

// The registration runs during static initialisation, before the tests start, and GoogleTest takes
// ownership of the object, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const kBus =
    ::testing::AddGlobalTestEnvironment(new PrivateSessionBus);

}  // namespace

// What the bus announces, as a desktop widget hears it.
class BusListener : public QObject {
  Q_OBJECT

 public slots:
  // The three slots append and nothing clears the lists within a test. A test that waits for
  // something new therefore notes the size beforehand or looks for a value that differs from the
  // last one.
  void Seeked(qlonglong position) { seeks.push_back(position); }
  void PropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
    // Objects signal property changes of all their interfaces through the same D-Bus signal, so
    // the player's are picked out by the interface argument. The list of invalidated names is
    // ignored.
    if (interface == kPlayer) changes.push_back(changed);
  }
  void NameOwnerChanged(const QString& name, const QString&, const QString&) {
    ownerChanges.push_back(name);
  }

 public:
  // The last value announced for `property`, if any.
  std::optional<QVariant> Last(const QString& property) const {
    // An announcement carries just the properties that changed, so the newest one may lack
    // `property`. With {Volume: 0.6} followed by {PlaybackStatus: "Paused"}, asking for Volume
    // skips the second map and returns 0.6.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
      if (it->contains(property)) return it->value(property);
    }
    return std::nullopt;
  }

  std::vector<qlonglong> seeks;
  std::vector<QVariantMap> changes;
  std::vector<QString> ownerChanges;
};

namespace {

// One media player control as the program holds it: the COM object and the window it fills.
struct Control {
  ComPtr<IWMPCore> core;
  std::unique_ptr<QWidget> container;

  bool Create() {
    // The class has to be registered first, which the fixture does with
    // RegisterMediaPlayerControl. If creation fails, `container` stays null.
    if (CoCreateInstance(CLSID_WindowsMediaPlayer, nullptr, CLSCTX_INPROC_SERVER, IID_IWMPCore,
                         core.ReceiveVoid()) != S_OK) {
      return false;
    }
    container = std::make_unique<QWidget>();
    container->resize(320, 280);
    return core.As<IHostedControl>()->AttachWindow(container.get()) == S_OK;
  }
  // The order matters: the control is shut down while its window still exists, then the reference
  // is dropped, then the window goes. A second call does nothing, because both pointers are empty
  // by then; the rebuild tests and TearDown rely on that.
  void Destroy() {
    if (core) core.As<IHostedControl>()->Shutdown();
    core.Reset();
    container.reset();
  }
  // The control takes a Windows path in a wide string, so the host path is converted twice. A
  // failed ASSERT here leaves this helper alone; the calling test carries on with the failure
  // recorded.
  void Play(const std::string& path) {
    WideString url = WideString::FromAnsi(WindowsPathOf(path));
    ASSERT_EQ(core->put_URL(url.Get()), S_OK);
  }
  WMPPlayState PlayState() {
    WMPPlayState state = wmppsLast;
    EXPECT_EQ(core->get_playState(&state), S_OK);
    return state;
  }
  LONG Volume() {
    ComPtr<IWMPSettings> settings;
    EXPECT_EQ(core->get_settings(settings.Receive()), S_OK);
    // -1 is outside the 0-100 range, so a getter that fails without writing cannot pass for a real
    // volume.
    LONG volume = -1;
    EXPECT_EQ(settings->get_volume(&volume), S_OK);
    return volume;
  }
  void PutVolume(LONG volume) {
    ComPtr<IWMPSettings> settings;
    ASSERT_EQ(core->get_settings(settings.Receive()), S_OK);
    ASSERT_EQ(settings->put_volume(volume), S_OK);
  }
  // The control counts in seconds as a double, while the bus counts in whole microseconds: 6.0
  // here is 6000000 there.
  void PutPosition(double seconds) {
    ComPtr<IWMPControls> controls;
    ASSERT_EQ(core->get_controls(controls.Receive()), S_OK);
    ASSERT_EQ(controls->put_currentPosition(seconds), S_OK);
  }
  double Position() {
    ComPtr<IWMPControls> controls;
    EXPECT_EQ(core->get_controls(controls.Receive()), S_OK);
    double seconds = -1;
    EXPECT_EQ(controls->get_currentPosition(&seconds), S_OK);
    return seconds;
  }
  WMPOpenState OpenState() {
    WMPOpenState state = wmposUndefined;
    EXPECT_EQ(core->get_openState(&state), S_OK);
    return state;
  }
};

constexpr qint64 kSecond = 1000000;  // µs

class MprisTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One clip of 20 seconds is made for the whole suite, since the tests just read or copy it.
    // The expected length and the seek targets below depend on that duration.
    media_ = new TempDir;
    ASSERT_TRUE(MakeTestVideo(media_->File("clip.mkv"), 20));
  }
  static void TearDownTestSuite() {
    delete media_;
    media_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(PrivateSessionBus::error.empty()) << PrivateSessionBus::error;
    // The client needs a connection of its own, so that its calls and the player's signals really
    // cross the bus.
    client_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(PrivateSessionBus::address, kClientName));
    ASSERT_TRUE(client_->isConnected()) << client_->lastError().message().toStdString();
    RegisterMediaPlayerControl();
    ASSERT_TRUE(control_.Create());
    // This blocks, which is fine here because the daemon, a separate process, answers it. Calls to
    // the player itself must go through Await.
    ASSERT_TRUE(client_->interface()->isServiceRegistered(BusName()).value())
        << BusName().toStdString() << " is not on the private bus: did something in this "
        << "process register the player elsewhere first?";
    // The subscriptions come after the control exists, so the listener starts with what happens
    // from here on. The SLOT signatures have to match the slots' parameter types, or Qt makes no
    // connection.
    client_->connect(BusName(), kPath, kPlayer, QStringLiteral("Seeked"), &listener_,
                     SLOT(Seeked(qlonglong)));
    client_->connect(BusName(), kPath, kProperties, QStringLiteral("PropertiesChanged"), &listener_,
                     SLOT(PropertiesChanged(QString, QVariantMap, QStringList)));
  }
  void TearDown() override {
    // The control goes while the client is still connected. Resetting `client_` drops just a
    // handle; disconnectFromBus removes the named connection, so that the next test opens a fresh
    // one.
    control_.Destroy();
    client_.reset();
    QDBusConnection::disconnectFromBus(kClientName);
  }

  static std::string Clip() { return media_->File("clip.mkv"); }
  // The name the process's service goes by: the application's name, in lower case, and the pid.
  static QString BusName() {
    // An application named "Demo" with process id 1234 gives
    // org.mpris.MediaPlayer2.demo.instance1234.
    return QStringLiteral("org.mpris.MediaPlayer2.%1.instance%2")
        .arg(QCoreApplication::applicationName().toLower())
        .arg(QCoreApplication::applicationPid());
  }

  // Sends a call and runs the event loop until its answer is back (the service answers from this
  // very thread, so blocking would only wait for the timeout).
  QDBusMessage Await(const QDBusMessage& call) {
    // The call gives up after 5 seconds and the wait after 6, so an unanswered call normally ends
    // with the bus library's own error. The error made below covers a reply that is not delivered
    // even then.
    QDBusPendingCall pending = client_->asyncCall(call, 5000);
    if (!WaitFor([&] { return pending.isFinished(); }, std::chrono::seconds(6))) {
      return QDBusMessage::createError(QDBusError::Timeout, QStringLiteral("no answer"));
    }
    return pending.reply();
  }
  QDBusMessage Call(const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(BusName(), kPath, kPlayer, method);
    call.setArguments(arguments);
    return Await(call);
  }
  // This checks that the method was answered without an error, not that it had an effect; callers
  // test the effect themselves.
  void Expect(const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage reply = Call(method, arguments);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
        << method.toStdString() << ": " << reply.errorMessage().toStdString();
  }
  QVariant Get(const QString& interface, const QString& property) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(BusName(), kPath, kProperties, QStringLiteral("Get"));
    call << interface << property;
    QDBusMessage reply = Await(call);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
        << property.toStdString() << ": " << reply.errorMessage().toStdString();
    // An empty reply becomes an invalid QVariant, which reads as false, 0 or an empty string in
    // the helpers below. The failed expectation above still marks the test.
    if (reply.arguments().isEmpty()) return {};
    // The D-Bus Get method returns its value inside a variant, so there are two layers to take
    // off.
    return reply.arguments().at(0).value<QDBusVariant>().variant();
  }
  QVariant Get(const QString& property) { return Get(kPlayer, property); }
  QDBusMessage Set(const QString& property, const QVariant& value) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(BusName(), kPath, kProperties, QStringLiteral("Set"));
    // The third argument must be of the D-Bus variant type. Passing `value` bare would send a
    // plain double, for example, and the call would not match the signature of Set.
    call << kPlayer << property << QVariant::fromValue(QDBusVariant(value));
    return Await(call);
  }
  std::string Status() { return Get(QStringLiteral("PlaybackStatus")).toString().toStdString(); }
  qint64 Position() { return Get(QStringLiteral("Position")).toLongLong(); }
  // A nested map arrives still marshalled as a QDBusArgument, and qdbus_cast unpacks it.
  QVariantMap Metadata() { return qdbus_cast<QVariantMap>(Get(QStringLiteral("Metadata"))); }
  QString TrackId() {
    return Metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
  }
  // CanSeek serves as the sign that a file is open: it is false with nothing loaded and true once
  // the clip can be positioned.
  bool Opened() { return Get(QStringLiteral("CanSeek")).toBool(); }
  // Plays the clip until its clock has moved.
  void PlayClip(Control& control) {
    control.Play(Clip());
    // The wait polls the bus, not `control`, so it works when the bus shows that control. Passing
    // 0.2 seconds (200000 µs) proves that playback runs and the file is not merely open.
    ASSERT_TRUE(WaitFor([&] { return Opened() && Position() > kSecond / 5; }));
  }

  static TempDir* media_;
  std::unique_ptr<QDBusConnection> client_;
  BusListener listener_;
  Control control_;
};

TempDir* MprisTest::media_ = nullptr;

TEST_F(MprisTest, DescribesThePlayerWithNothingLoaded) {
  struct Case {
    QString interface;
    const char* property;
    QVariant expected;
  };
  const Case cases[] = {
      {kRoot, "CanQuit", false},
      {kRoot, "CanRaise", false},
      {kRoot, "HasTrackList", false},
      {kRoot, "DesktopEntry", QCoreApplication::applicationName().toLower()},
      {kRoot, "SupportedUriSchemes", QStringList()},
      {kRoot, "SupportedMimeTypes", QStringList()},
      {kPlayer, "PlaybackStatus", QStringLiteral("Stopped")},
      {kPlayer, "Position", qlonglong(0)},
      {kPlayer, "Rate", 1.0},
      {kPlayer, "MinimumRate", 1.0},
      {kPlayer, "MaximumRate", 1.0},
      {kPlayer, "CanGoNext", false},
      {kPlayer, "CanGoPrevious", false},
      {kPlayer, "CanPlay", false},
      {kPlayer, "CanPause", false},
      {kPlayer, "CanSeek", false},
      {kPlayer, "CanControl", true},
  };
  for (const Case& c : cases) {
    QVariant value = Get(c.interface, QString::fromLatin1(c.property));
    if (c.expected.metaType() == QMetaType::fromType<QStringList>()) {
      // The cast yields a string list whether the value arrived as one or still marshalled, so the
      // comparison is between like types.
      value = qdbus_cast<QStringList>(value);
    }
    EXPECT_EQ(value, c.expected) << c.property << " is " << value.toString().toStdString();
  }
  EXPECT_TRUE(Metadata().isEmpty());
}

TEST_F(MprisTest, TakesItsIdentityFromTheApplicationsTitleAtEachRead) {
  // Without a title of its own, the application's title is its executable's name.
  kbx::host::SimulatedHost host;
  host.executablePath = "/opt/kestrelbox/Kestrelbox";
  kbx::host::ScopedHost scoped(host);
  struct Case {
    const char* title;  // ANSI (UTF-8); empty: none set
    QString identity;
  };
  // The empty title comes again at the end to show that the fallback returns after a title was
  // set, so the identity cannot have been stored at the first read.
  const Case cases[] = {
      {"", QStringLiteral("Kestrelbox")},
      {"Player Under Test", QStringLiteral("Player Under Test")},
      {"\xE5\x86\x8D\xE7\x94\x9F", QString::fromUtf8("\xE5\x86\x8D\xE7\x94\x9F")},
      {"", QStringLiteral("Kestrelbox")},
  };
  for (const Case& c : cases) {
    Application->SetTitle(c.title);
    EXPECT_EQ(Get(kRoot, QStringLiteral("Identity")).toString(), c.identity) << c.title;
  }
  // Application is shared by the whole program, so a title left set would reach later tests.
  Application->SetTitle("");
}

TEST_F(MprisTest, ReportsThePlayingItemAndItsAdvancingPosition) {
  PlayClip(control_);
  EXPECT_EQ(Status(), "Playing");
  EXPECT_TRUE(Get(QStringLiteral("CanPlay")).toBool());
  EXPECT_TRUE(Get(QStringLiteral("CanPause")).toBool());
  QVariantMap metadata = Metadata();
  QUrl url(metadata.value(QStringLiteral("xesam:url")).toString());
  EXPECT_EQ(url.scheme().toStdString(), "file");
  EXPECT_EQ(url.toLocalFile().toStdString(), Clip());
  EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")).toString().toStdString(), "clip.mkv");
  qint64 length = metadata.value(QStringLiteral("mpris:length")).toLongLong();
  EXPECT_NEAR(static_cast<double>(length), 20.0 * kSecond, 0.5 * kSecond);
  QVariant trackId = metadata.value(QStringLiteral("mpris:trackid"));
  // The type is checked before the value is used: a track id sent as a plain string would look
  // right in print but is not what MPRIS clients expect.
  ASSERT_EQ(trackId.metaType(), QMetaType::fromType<QDBusObjectPath>());
  // MPRIS reserves paths that begin with /org/mpris, so a player's own track ids must lie
  // elsewhere.
  EXPECT_FALSE(trackId.value<QDBusObjectPath>().path().startsWith("/org/mpris"));

  // Read live, not cached: it moves between two reads.
  qint64 first = Position();
  EXPECT_TRUE(WaitFor([&] { return Position() > first + kSecond / 2; }));

  // Widgets learn of the change without asking.
  EXPECT_TRUE(WaitFor([&] { return listener_.Last(QStringLiteral("Metadata")).has_value(); }));
  QVariantMap announced = qdbus_cast<QVariantMap>(*listener_.Last(QStringLiteral("Metadata")));
  EXPECT_EQ(announced.value(QStringLiteral("xesam:url")).toString().toStdString(),
            url.toString(QUrl::FullyEncoded).toStdString());
  ASSERT_TRUE(listener_.Last(QStringLiteral("PlaybackStatus")).has_value());
  EXPECT_EQ(listener_.Last(QStringLiteral("PlaybackStatus"))->toString().toStdString(), "Playing");
}

TEST_F(MprisTest, AddressesAreFileUrisWhateverTheName) {
  TempDir dir;
  for (const char* name : {"with spaces.mkv", "100% #1?.mkv", "日本語の動画.mkv"}) {
    std::string path = dir.File(name);
    std::filesystem::copy_file(Clip(), path);
    control_.Play(path);
    ASSERT_TRUE(WaitFor([&] { return Opened(); })) << name;
    QString text = Metadata().value(QStringLiteral("xesam:url")).toString();
    // Strict mode rejects text that the default mode would quietly repair, so a missing escape
    // shows up as an invalid address.
    QUrl url(text, QUrl::StrictMode);
    EXPECT_TRUE(url.isValid()) << text.toStdString();
    EXPECT_FALSE(text.contains(u' ')) << text.toStdString();
    EXPECT_EQ(url.toLocalFile().toStdString(), path) << text.toStdString();
    EXPECT_EQ(Metadata().value(QStringLiteral("xesam:title")).toString().toStdString(), name);
  }
}

TEST_F(MprisTest, VolumeGoesBothWays) {
  PlayClip(control_);
  // From the bus to the player: 0-1 there is 0-100 here, and outside is clamped.
  struct FromBus {
    double put;
    LONG control;
  };
  // 1.7 is clamped to 1 and reads back as 100, and -0.5 to 0. The row ends at 80, so the first
  // value of the next loop, 60, is a real change.
  for (FromBus c : {FromBus{0.25, 25}, FromBus{1.7, 100}, FromBus{-0.5, 0}, FromBus{0.8, 80}}) {
    QDBusMessage reply = Set(QStringLiteral("Volume"), c.put);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(control_.Volume(), c.control) << c.put;
    EXPECT_DOUBLE_EQ(Get(QStringLiteral("Volume")).toDouble(), c.control / 100.0);
  }
  // From the player to the bus, read and announced.
  for (LONG volume : {60, 0, 100}) {
    control_.PutVolume(volume);
    EXPECT_DOUBLE_EQ(Get(QStringLiteral("Volume")).toDouble(), volume / 100.0);
    // The signal may arrive after the read above, hence the wait. Each volume differs from the one
    // before it, so an older announcement cannot satisfy it.
    EXPECT_TRUE(WaitFor([&] {
      auto announced = listener_.Last(QStringLiteral("Volume"));
      return announced && announced->toDouble() == volume / 100.0;
    })) << volume;
  }
}

TEST_F(MprisTest, PlayPauseStopAndPlayDriveThePlayer) {
  PlayClip(control_);
  struct Step {
    const char* method;
    const char* status;
    bool playing;  // as the control tells the program
  };
  // The steps run on from one another. PlayPause toggles, and starts playback from Stopped; the
  // second Pause in a row has to leave the player paused, which tells it apart from a toggle.
  const Step steps[] = {
      {"PlayPause", "Paused", false}, {"PlayPause", "Playing", true}, {"Pause", "Paused", false},
      {"Pause", "Paused", false},     {"Play", "Playing", true},      {"Stop", "Stopped", false},
      {"PlayPause", "Playing", true}, {"Stop", "Stopped", false},     {"Play", "Playing", true}};
  for (const Step& step : steps) {
    Expect(QString::fromLatin1(step.method));
    // There is no wait here: once the method has been answered, the status must already be the new
    // one, on the bus and in the control alike.
    EXPECT_EQ(Status(), step.status) << step.method;
    EXPECT_EQ(control_.PlayState() == wmppsPlaying, step.playing) << step.method;
    // For the repeated Pause the last announcement already says "Paused", so this passes at once
    // and no second signal is required.
    EXPECT_TRUE(WaitFor([&] {
      auto announced = listener_.Last(QStringLiteral("PlaybackStatus"));
      return announced && announced->toString() == QLatin1String(step.status);
    })) << step.method;
    if (QLatin1String(step.method) == QLatin1String("Stop")) {
      EXPECT_TRUE(WaitFor([&] { return Position() < kSecond / 2; })) << "Stop rewinds";
    }
  }
  // Playing again after a stop goes on from the start.
  qint64 start = Position();
  EXPECT_LT(start, 2 * kSecond);
  EXPECT_TRUE(WaitFor([&] { return Position() > start + kSecond / 2; }));
}

// A rate of 0 is a pause, whether the player plays or is paused already; any other rate leaves
// the player as it is.
TEST_F(MprisTest, ARateOfZeroPausesAndNeverResumes) {
  PlayClip(control_);
  struct Step {
    const char* before;  // the method that puts the player in its state first
    double rate;
    const char* status;
  };
  // In the third row Play first resumes the player that the second row left paused, and a rate of
  // 2 must not disturb it. In the last row a rate of 1 must not wake a paused player.
  const Step steps[] = {{"Play", 0.0, "Paused"},
                        {"Pause", 0.0, "Paused"},
                        {"Play", 2.0, "Playing"},
                        {"Pause", 1.0, "Paused"}};
  for (const Step& step : steps) {
    Expect(QString::fromLatin1(step.before));
    EXPECT_EQ(Set(QStringLiteral("Rate"), step.rate).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Status(), step.status) << step.before << " then Rate " << step.rate;
  }
}

TEST_F(MprisTest, SeeksMoveThePositionAndAreAnnounced) {
  PlayClip(control_);
  Expect(QStringLiteral("Pause"));  // a paused clock stays where the seek put it
  const QString track = TrackId();
  qint64 at = Position();
  struct Case {
    const char* what;
    QString method;
    QVariantList arguments;
    qint64 expected;  // µs; -1: no seek
  };
  // The cases build on each other. From a start of 0.3 s, the first goes to 5.3, the second to
  // 3.3, and the third is cut off at 0. The last three must be refused, so the position stays at
  // the 12 s set just before them.
  const Case cases[] = {
      {"forward", QStringLiteral("Seek"), {qlonglong(5 * kSecond)}, at + 5 * kSecond},
      {"back", QStringLiteral("Seek"), {qlonglong(-2 * kSecond)}, at + 3 * kSecond},
      {"before the start", QStringLiteral("Seek"), {qlonglong(-100 * kSecond)}, 0},
      {"to a position",
       QStringLiteral("SetPosition"),
       {QVariant::fromValue(QDBusObjectPath(track)), qlonglong(12 * kSecond)},
       12 * kSecond},
      {"back to the start",
       QStringLiteral("SetPosition"),
       {QVariant::fromValue(QDBusObjectPath(track)), qlonglong(0)},
       0},
      {"to a position again",
       QStringLiteral("SetPosition"),
       {QVariant::fromValue(QDBusObjectPath(track)), qlonglong(12 * kSecond)},
       12 * kSecond},
      {"for another item",
       QStringLiteral("SetPosition"),
       {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/elsewhere/track/1"))),
        qlonglong(4 * kSecond)},
       -1},
      {"before the start",
       QStringLiteral("SetPosition"),
       {QVariant::fromValue(QDBusObjectPath(track)), qlonglong(-kSecond)},
       -1},
      {"past the end",
       QStringLiteral("SetPosition"),
       {QVariant::fromValue(QDBusObjectPath(track)), qlonglong(40 * kSecond)},
       -1},
  };
  for (const Case& c : cases) {
    // The count is taken before the call, because the list still holds the seeks of earlier cases.
    const std::size_t seeks = listener_.seeks.size();
    const qint64 before = Position();
    Expect(c.method, c.arguments);
    if (c.expected < 0) {
      // Nothing happens: no seek is announced in a while, and the position stays.
      EXPECT_FALSE(
          WaitFor([&] { return listener_.seeks.size() > seeks; }, std::chrono::milliseconds(500)))
          << c.what;
      EXPECT_NEAR(static_cast<double>(Position()), static_cast<double>(before), kSecond / 10.0)
          << c.what;
      continue;
    }
    // This has to be an ASSERT: without a new seek the list could be empty, and back() below would
    // be undefined.
    ASSERT_TRUE(WaitFor([&] { return listener_.seeks.size() > seeks; })) << c.what;
    EXPECT_NEAR(static_cast<double>(listener_.seeks.back()), static_cast<double>(c.expected),
                kSecond / 10.0)
        << c.what;
    EXPECT_NEAR(static_cast<double>(Position()), static_cast<double>(c.expected), kSecond / 10.0)
        << c.what;
  }
  // Past the end the item ends: stopped at its start, and Play plays it again from there.
  Expect(QStringLiteral("Play"));
  // From 12 s this aims at 112 s in a clip of 20, which must end the item, unlike SetPosition past
  // the end, which is ignored.
  Expect(QStringLiteral("Seek"), {qlonglong(100 * kSecond)});
  EXPECT_TRUE(WaitFor([&] { return Status() == "Stopped"; }));
  EXPECT_TRUE(Get(QStringLiteral("CanPlay")).toBool());
  EXPECT_TRUE(Get(QStringLiteral("CanSeek")).toBool());
  EXPECT_EQ(Position(), 0);
  // A seek after the end moves where it starts; the track is the same one.
  Expect(QStringLiteral("SetPosition"),
         {QVariant::fromValue(QDBusObjectPath(TrackId())), qlonglong(5 * kSecond)});
  // The comparison can be exact because a stopped player has no running clock.
  EXPECT_EQ(Position(), 5 * kSecond);
  EXPECT_EQ(Status(), "Stopped");
  Expect(QStringLiteral("PlayPause"));
  EXPECT_TRUE(
      WaitFor([&] { return Status() == "Playing" && Position() > 5 * kSecond + kSecond / 5; }));
  // Starting above 5.2 s and staying below 8 s shows that playback began at the chosen 5 s,
  // neither from 0 nor far beyond.
  EXPECT_LT(Position(), 8 * kSecond);
}

TEST_F(MprisTest, OpeningAnAddressFromTheBusIsRefused) {
  QDBusMessage reply = Call(QStringLiteral("OpenUri"), {QStringLiteral("file:///tmp/clip.mkv")});
  EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
  EXPECT_EQ(reply.errorName().toStdString(), "org.freedesktop.DBus.Error.NotSupported");
  // The refused address must not have been loaded either, so the player is as it was after
  // creation.
  EXPECT_EQ(Status(), "Stopped");
}

TEST_F(MprisTest, ARebuildKeepsTheNameAndTheNewControlAnswers) {
  // The bus daemon sends this signal for all names; the argument match limits it to the player's.
  // It is connected after the fixture's control took the name, so anything recorded is a later
  // loss or change of owner.
  client_->connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                   QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"),
                   {BusName()}, QString(), &listener_,
                   SLOT(NameOwnerChanged(QString, QString, QString)));
  // The program destroys the old control and creates the new one; the other order must work too.
  for (bool destroyFirst : {true, false}) {
    SCOPED_TRACE(destroyFirst ? "destroyed, then created" : "created, then destroyed");
    PlayClip(control_);
    const QString oldTrack = TrackId();
    Control next;
    if (destroyFirst) {
      control_.Destroy();
      ASSERT_TRUE(next.Create());
    } else {
      ASSERT_TRUE(next.Create());
      control_.Destroy();
    }
    next.Play(Clip());
    // The position is set right after the file, without waiting for it to open, so the control has
    // to keep it and start there.
    next.PutPosition(6.0);
    ASSERT_TRUE(WaitFor([&] { return Opened() && Position() >= 6 * kSecond; }));
    EXPECT_EQ(Status(), "Playing");
    EXPECT_NE(TrackId(), oldTrack);  // a new item, the same file
    EXPECT_EQ(QUrl(Metadata().value(QStringLiteral("xesam:url")).toString()).toLocalFile(),
              QString::fromStdString(Clip()));
    // The new control is the one the bus drives.
    Expect(QStringLiteral("PlayPause"));
    // The new control is asked directly: had the bus still driven the old one, this one would go
    // on playing.
    EXPECT_NE(next.PlayState(), wmppsPlaying);
    EXPECT_EQ(Status(), "Paused");
    // `control_` was destroyed above and is empty, so the move overwrites nothing. It makes the
    // new control the old one of the next pass and leaves it to TearDown at the end.
    control_ = std::move(next);
  }
  // The name never left the bus.
  EXPECT_TRUE(client_->interface()->isServiceRegistered(BusName()).value());
  EXPECT_TRUE(listener_.ownerChanges.empty());
}

// A rebuilt control given back the file and the position the closed one had plays on: the file is
// open at once, and nothing seeks.
TEST_F(MprisTest, AHandOverAtTheSavedPositionNeitherReopensNorSeeks) {
  PlayClip(control_);
  // More than a second must have played, so that a restart from 0 would be told apart from
  // carrying on.
  ASSERT_TRUE(WaitFor([&] { return Position() > kSecond; }));
  const std::size_t seeks = listener_.seeks.size();
  // The position is read before Destroy, which drops the object it comes from.
  const double saved = control_.Position();
  control_.Destroy();
  Control next;
  ASSERT_TRUE(next.Create());
  next.Play(Clip());
  next.PutPosition(saved);
  // There is deliberately no wait: a file that had to be opened afresh would not be in this state
  // yet.
  EXPECT_EQ(next.OpenState(), wmposMediaOpen);
  // The clock must pass the saved point by 0.3 s: saved at 1.2, it waits for more than 1500000 µs.
  ASSERT_TRUE(WaitFor([&] { return Position() > static_cast<qint64>((saved + 0.3) * kSecond); }));
  // The message is evaluated only on failure. The list can only have grown by then, so back() has
  // an element to return.
  EXPECT_EQ(listener_.seeks.size(), seeks) << "seeked to " << listener_.seeks.back();
  control_ = std::move(next);
}

}  // namespace

#include "mpris_test.moc"
