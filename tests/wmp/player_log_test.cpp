// SPDX-License-Identifier: GPL-3.0-or-later
// The player's log: silent by default; with its category turned on, a file's open and its
// failure one line each, and libmpv's own messages forwarded at their level.
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "../support/gui_test_support.h"
#include "../support/test_media.h"
#include "platform/wmp/MpvPlayer.h"

namespace {

QStringList* captured = nullptr;

void Capture(QtMsgType, const QMessageLogContext& context, const QString& message) {
  if (captured && context.category && QByteArray(context.category).startsWith("kestrelbox.")) {
    captured->append(QString::fromLatin1(context.category) + ": " + message);
  }
}

// Collects what the program logs while it lives, under the logging rules given.
class LogCapture {
 public:
  explicit LogCapture(const QString& rules) {
    captured = &lines_;
    previous_ = qInstallMessageHandler(&Capture);
    QLoggingCategory::setFilterRules(rules);
  }
  ~LogCapture() {
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous_);
    captured = nullptr;
  }
  bool Has(const QString& words) const {
    for (const QString& line : lines_) {
      if (line.contains(words)) return true;
    }
    return false;
  }
  const QStringList& Lines() const { return lines_; }

 private:
  QStringList lines_;
  QtMessageHandler previous_ = nullptr;
};

// Plays `path` to its first frame in a new player, or to its failure.
void PlayOnce(const std::string& path) {
  QWidget container;
  MpvPlayer player;
  player.AttachTo(&container);
  bool restarted = false, failed = false;
  player.onPlaybackRestart = [&] { restarted = true; };
  player.onFailure = [&](const QString&) { failed = true; };
  player.Load(QString::fromStdString(path), false);
  EXPECT_TRUE(WaitFor([&] { return restarted || failed; }));
}

TEST(PlayerLog, IsSilentUntilARuleTurnsItOn) {
  TempDir dir;
  ASSERT_TRUE(MakeTestVideo(dir.File("clip.mkv"), 2));
  LogCapture log{QString()};  // the defaults
  PlayOnce(dir.File("clip.mkv"));
  PlayOnce(dir.File("missing.mkv"));
  EXPECT_TRUE(log.Lines().isEmpty()) << log.Lines().join('\n').toStdString();
}

TEST(PlayerLog, TellsEachOpenAndEachFailureWithItsReason) {
  TempDir dir;
  ASSERT_TRUE(MakeTestVideo(dir.File("clip.mkv"), 2));
  LogCapture log("kestrelbox.player.info=true");
  PlayOnce(dir.File("clip.mkv"));
  PlayOnce(dir.File("missing.mkv"));
  EXPECT_TRUE(log.Has("opening " + QString::fromStdString(dir.File("clip.mkv"))));
  EXPECT_TRUE(log.Has("opened " + QString::fromStdString(dir.File("clip.mkv"))));
  EXPECT_TRUE(log.Has("cannot play " + QString::fromStdString(dir.File("missing.mkv")) +
                      " - The file does not exist."))
      << log.Lines().join('\n').toStdString();
}

TEST(PlayerLog, ForwardsLibmpvsOwnMessagesAtTheirLevel) {
  TempDir dir;
  ASSERT_TRUE(MakeTestVideo(dir.File("clip.mkv"), 2));
  ASSERT_TRUE(MakeTestVideo(dir.File("other.mkv"), 2));  // a closed player keeps the first open
  {
    LogCapture log("kestrelbox.player.debug=true");
    PlayOnce(dir.File("clip.mkv"));
    // libmpv's verbose messages name the demuxer it opened the file with.
    EXPECT_TRUE(log.Has("mpv[")) << log.Lines().join('\n').toStdString();
  }
  {
    LogCapture log("kestrelbox.player.info=true");
    PlayOnce(dir.File("other.mkv"));
    EXPECT_TRUE(log.Has("opened "));
    for (const QString& line : log.Lines()) {
      EXPECT_FALSE(line.contains("mpv[cplayer] Opening") || line.contains("mpv[demux]"))
          << "a verbose message at the info level: " << line.toStdString();
    }
  }
}

}  // namespace
