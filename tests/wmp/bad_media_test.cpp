// SPDX-License-Identifier: GPL-3.0-or-later
// What the player shows for each kind of file a user may choose, with the real libmpv headless:
// the reason in place of the picture for what cannot be played, the file itself for what can,
// and the next good file playing afterwards.
#include <gtest/gtest.h>

#include <QImage>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "../support/gui_test_support.h"
#include "../support/test_media.h"
#include "platform/wmp/MpvPlayer.h"
#include "platform/wmp/PlayerView.h"
#include "platform/wmp/TransportIcons.h"

namespace {

// A mono 16-bit WAV of a 440 Hz tone.
void WriteTone(const std::string& path, int seconds) {
  const std::uint32_t rate = 8000, samples = rate * seconds, bytes = samples * 2;
  std::ofstream out(path, std::ios::binary);
  auto put32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto put16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  put32(36 + bytes);
  out << "WAVEfmt ";
  put32(16);  // PCM, one channel, 16 bits
  put16(1);
  put16(1);
  put32(rate);
  put32(rate * 2);
  put16(2);
  put16(16);
  out << "data";
  put32(bytes);
  for (std::uint32_t i = 0; i < samples; ++i) {
    put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.3456))));
  }
}

void CopyHead(const std::string& from, const std::string& to, std::uintmax_t bytes) {
  std::ifstream in(from, std::ios::binary);
  std::string head(bytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(bytes));
  std::ofstream(to, std::ios::binary).write(head.data(), in.gcount());
}

class BadMediaTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    media_ = new TempDir;
    ASSERT_TRUE(MakeTestVideo(media_->File("clip.mkv"), 10));
  }
  static void TearDownTestSuite() {
    delete media_;
    media_ = nullptr;
  }
  void SetUp() override {
    container_ = std::make_unique<QWidget>();
    container_->resize(320, 280);
    player_ = std::make_unique<MpvPlayer>();
    ASSERT_TRUE(player_->IsOpen()) << player_->Error().toStdString();
    player_->AttachTo(container_.get());
    container_->show();
    view_ = static_cast<PlayerView*>(player_->View());
  }
  void TearDown() override {
    player_.reset();
    container_.reset();
  }

  static std::string Clip() { return media_->File("clip.mkv"); }
  bool OffersPlay() {
    auto* button = view_->findChild<QToolButton*>("PlayPause");
    const QColor colour = TransportIconColour(button->parentWidget()->palette());
    return button->icon().pixmap(16, 16).toImage() ==
           TransportIcon(TransportPicture::Play, colour).pixmap(16, 16).toImage();
  }

  static TempDir* media_;
  std::unique_ptr<QWidget> container_;
  std::unique_ptr<MpvPlayer> player_;
  PlayerView* view_ = nullptr;
};

TempDir* BadMediaTest::media_ = nullptr;

// What a user sees for each item: a reason in place of the picture, or the item playing.
enum class Outcome {
  Refused,   // not played: the reason shows, nothing is current
  CutShort,  // plays what there is, if anything, then says the rest is missing
  Plays,     // plays, no message
  Still,     // an image: shown and kept, no message
};

TEST_F(BadMediaTest, EachKindOfFileShowsWhatAUserShouldSee) {
  TempDir dir;
  const auto size = std::filesystem::file_size(Clip());
  struct Item {
    std::string name;
    std::function<void(const std::string& path)> make;
    Outcome outcome;
    const char* says;  // words the message holds; empty for no message
  };
  auto copy = [](const std::string& path) { std::filesystem::copy_file(Clip(), path); };
  const Item items[] = {
      {"missing.mkv", [](const std::string&) {}, Outcome::Refused, "does not exist"},
      {"empty.mkv", [](const std::string& p) { std::ofstream(p).close(); }, Outcome::Refused,
       "is empty"},
      {"folder.mkv", [](const std::string& p) { std::filesystem::create_directory(p); },
       Outcome::Refused, "folder"},
      {"notes.txt", [](const std::string& p) { std::ofstream(p) << "a line\n/etc/hostname\n"; },
       Outcome::Refused, "not a media file"},
      {"cut at 200 bytes.mkv", [&](const std::string& p) { CopyHead(Clip(), p, 200); },
       Outcome::Refused, "Cannot play this media"},
      {"cut at 4000 bytes.mkv", [&](const std::string& p) { CopyHead(Clip(), p, 4000); },
       Outcome::Refused, "nothing that can be played; it may be cut short"},
      {"cut at half.mkv", [&](const std::string& p) { CopyHead(Clip(), p, size / 2); },
       Outcome::CutShort, "of its 10 seconds; it may be cut short"},
      {"tone.wav", [](const std::string& p) { WriteTone(p, 3); }, Outcome::Plays, ""},
      {"still.png",
       [](const std::string& p) {
         QImage image(64, 48, QImage::Format_RGB32);
         image.fill(Qt::yellow);
         ASSERT_TRUE(image.save(QString::fromStdString(p), "PNG"));
       },
       Outcome::Still, ""},
      {"'quoted' \"name\".mkv", copy, Outcome::Plays, ""},
      {"line\nbreak.mkv", copy, Outcome::Plays, ""},
      {"-dash.mkv", copy, Outcome::Plays, ""},
      {std::string(251, 'n') + ".mkv", copy, Outcome::Plays, ""},  // 255 bytes, NAME_MAX
  };
  for (const Item& item : items) {
    SCOPED_TRACE(item.name.size() > 40 ? item.name.substr(0, 20) + "..." : item.name);
    const std::string path = dir.File(item.name);
    item.make(path);
    player_->Load(QString::fromStdString(path), false);
    switch (item.outcome) {
      case Outcome::Refused:
        ASSERT_TRUE(WaitFor([&] { return !player_->HasMedia() && !view_->Message().isEmpty(); }))
            << "current: " << player_->HasMedia() << ", ended: " << player_->Ended()
            << ", message: " << view_->Message().toStdString();
        EXPECT_TRUE(OffersPlay());
        break;
      case Outcome::CutShort:
        // Ended, or refused when nothing at all played.
        ASSERT_TRUE(WaitFor(
            [&] {
              return (player_->Ended() || !player_->HasMedia()) && !view_->Message().isEmpty();
            },
            std::chrono::seconds(20)))
            << "current: " << player_->HasMedia() << ", ended: " << player_->Ended()
            << ", loaded: " << player_->IsLoaded() << ", at " << player_->Position();
        EXPECT_TRUE(OffersPlay());
        break;
      case Outcome::Plays:
        ASSERT_TRUE(WaitFor([&] { return player_->IsLoaded() && player_->Position() > 0.3; }));
        EXPECT_FALSE(OffersPlay());
        break;
      case Outcome::Still:
        ASSERT_TRUE(WaitFor([&] { return player_->IsLoaded(); }));
        // Still there after the second an image would otherwise be shown for.
        EXPECT_FALSE(WaitFor([&] { return player_->Ended() || !player_->HasMedia(); },
                             std::chrono::milliseconds(2000)));
        break;
    }
    const std::string message = view_->Message().toStdString();
    if (*item.says) {
      EXPECT_NE(message.find(item.says), std::string::npos) << message;
    } else {
      EXPECT_EQ(message, "");
    }
    // And the next good file plays, without the message.
    player_->Load(QString::fromStdString(Clip()), false);
    EXPECT_TRUE(WaitFor([&] { return player_->IsLoaded() && player_->Position() > 0.3; }));
    EXPECT_TRUE(view_->Message().isEmpty());
  }
}

TEST_F(BadMediaTest, AnEndReachedBySeekingIsNoFileCutShort) {
  player_->Load(QString::fromStdString(Clip()), false);
  ASSERT_TRUE(WaitFor([&] { return player_->IsLoaded() && player_->Position() > 0.3; }));
  player_->SetPosition(1000);
  ASSERT_TRUE(WaitFor([&] { return player_->Ended(); }));
  EXPECT_TRUE(view_->Message().isEmpty()) << view_->Message().toStdString();
}

}  // namespace
