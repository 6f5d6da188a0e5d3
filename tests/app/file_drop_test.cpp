// SPDX-License-Identifier: GPL-3.0-or-later
// Files dropped on the main window, delivered to its window as the window system delivers a drag
// (enter, move, then drop or leave), over the recording player: what the player is given, next to
// what the open dialog gives it, and the drags that are refused.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QPoint>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../support/gui_test_support.h"
#include "app/Unit1.h"
#include "recording_player.h"

namespace {

using Log = std::vector<std::string>;

struct DragOutcome {
  bool entered = false;  // the drag enter was accepted: a drop cursor
  bool moved = false;    // so was the move that follows it
  bool dropped = false;
  Qt::DropAction action = Qt::IgnoreAction;
};

class FileDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingPlayers::Install();
    ASSERT_FALSE(dir_.Path().empty());
    std::ofstream(dir_.File("clip.mkv")) << "x";
    std::ofstream(dir_.File("other.mkv")) << "y";
    std::filesystem::create_directory(dir_.File("folder"));
    form_ = std::make_unique<TForm1>(nullptr);
    form_->Show();
    ASSERT_NE(form_->Widget()->windowHandle(), nullptr);
    RecordingPlayers::log.clear();
  }
  void TearDown() override {
    form_.reset();
    EXPECT_EQ(RecordingPlayers::alive, 0);
    RecordingPlayers::Uninstall();
  }

  // The centre of a control, in the window's coordinates.
  QPoint Over(TControl* control) const {
    QWidget* widget = control->Widget();
    return widget->mapTo(form_->Widget(), widget->rect().center());
  }

  // Drags `data` over the window at `at`: enter and move, then the drop when the window took
  // the drag, else the leave that ends a refused one. The source offers `offered`, with
  // `modifiers` held (a file manager offers fewer actions while Shift or Ctrl is held).
  DragOutcome Drag(const QMimeData& data, QPoint at,
                   Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWindow* window = form_->Widget()->windowHandle();
    DragOutcome outcome;
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(window, &enter);
    outcome.entered = enter.isAccepted();
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(window, &move);
    outcome.moved = move.isAccepted();
    if (outcome.moved) {
      QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, modifiers);
      QCoreApplication::sendEvent(window, &drop);
      outcome.dropped = drop.isAccepted();
      outcome.action = drop.dropAction();
    } else {
      QDragLeaveEvent leave;
      QCoreApplication::sendEvent(window, &leave);
    }
    return outcome;
  }

  static std::unique_ptr<QMimeData> Files(const std::vector<std::string>& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const std::string& path : paths)
      urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
    data->setUrls(urls);
    return data;
  }

  // What the error box has shown since `from` messages.
  std::vector<std::string> ErrorsSince(std::size_t from) const {
    const auto& all = box_.Messages();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
  }

  // What the open dialog's choice of `path` gives the player, and what the error box says.
  std::pair<Log, std::vector<std::string>> ChosenInTheDialog(const std::string& path) {
    const std::size_t shown = box_.Messages().size();
    RecordingPlayers::log.clear();
    AnswerOpenDialog(path);
    form_->Button1->Click();
    const Log log = RecordingPlayers::log;
    RecordingPlayers::log.clear();
    return {log, ErrorsSince(shown)};
  }

  TempDir dir_;
  ErrorBoxRecorder box_;
  std::unique_ptr<TForm1> form_;
};

TEST_F(FileDropTest, ADroppedFilePlaysAsTheOpenDialogsChoiceDoes) {
  const auto [chosen, chosenErrors] = ChosenInTheDialog(dir_.File("clip.mkv"));
  ASSERT_EQ(chosen, Log{"put URL = " + WindowsOf(dir_.File("clip.mkv"))});
  ASSERT_TRUE(chosenErrors.empty());
  // Anywhere on the window: over the button bar and over the player.
  for (TControl* over :
       {static_cast<TControl*>(form_->Button1), static_cast<TControl*>(form_->Panel2)}) {
    SCOPED_TRACE(over->Name());
    RecordingPlayers::log.clear();
    const DragOutcome outcome = Drag(*Files({dir_.File("clip.mkv")}), Over(over));
    EXPECT_TRUE(outcome.entered);
    EXPECT_TRUE(outcome.moved);
    EXPECT_TRUE(outcome.dropped);
    EXPECT_EQ(outcome.action, Qt::CopyAction) << "the file manager keeps its file";
    EXPECT_EQ(RecordingPlayers::log, chosen);
  }
  EXPECT_TRUE(box_.Messages().empty());
  EXPECT_EQ(form_->Caption(), "1") << "no rebuild";
}

// Whatever the source offers, the drop only reads the file's address: it plays, and the source
// is told the action that leaves its file in place, copy before link, move only when it is all
// that is offered.
TEST_F(FileDropTest, AFileOfferedOnlyToBeMovedOrLinkedPlaysAndStaysInPlace) {
  struct Case {
    const char* label;
    Qt::DropActions offered;
    Qt::KeyboardModifiers held;
    Qt::DropAction answered;
  };
  const Case cases[] = {
      {"copy, move and link, Shift held", Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
       Qt::ShiftModifier, Qt::CopyAction},
      {"move only, Shift held", Qt::MoveAction, Qt::ShiftModifier, Qt::MoveAction},
      {"move only, nothing held", Qt::MoveAction, Qt::NoModifier, Qt::MoveAction},
      {"link only, Ctrl and Shift held", Qt::LinkAction, Qt::ControlModifier | Qt::ShiftModifier,
       Qt::LinkAction},
      {"link only, Ctrl held", Qt::LinkAction, Qt::ControlModifier, Qt::LinkAction},
      {"move or link, Shift held", Qt::MoveAction | Qt::LinkAction, Qt::ShiftModifier,
       Qt::LinkAction},
  };
  const Log played{"put URL = " + WindowsOf(dir_.File("clip.mkv"))};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RecordingPlayers::log.clear();
    const DragOutcome outcome =
        Drag(*Files({dir_.File("clip.mkv")}), Over(form_->Panel2), c.offered, c.held);
    EXPECT_TRUE(outcome.entered) << "a drop cursor";
    EXPECT_TRUE(outcome.moved);
    EXPECT_TRUE(outcome.dropped);
    EXPECT_EQ(outcome.action, c.answered);
    EXPECT_EQ(RecordingPlayers::log, played);
  }
  EXPECT_TRUE(box_.Messages().empty());
  EXPECT_EQ(form_->Caption(), "1") << "no rebuild";
}

TEST_F(FileDropTest, OfSeveralItemsTheFirstLocalFilePlays) {
  struct Case {
    const char* label;
    std::vector<std::string> items;
    std::string played;
  };
  const Case cases[] = {
      {"two files: the first", {dir_.File("other.mkv"), dir_.File("clip.mkv")}, "other.mkv"},
      {"a folder, then a file", {dir_.File("folder"), dir_.File("clip.mkv")}, "clip.mkv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RecordingPlayers::log.clear();
    EXPECT_TRUE(Drag(*Files(c.items), Over(form_->Panel2)).dropped);
    EXPECT_EQ(RecordingPlayers::log, Log{"put URL = " + WindowsOf(dir_.File(c.played))});
  }
  EXPECT_TRUE(box_.Messages().empty());
}

TEST_F(FileDropTest, WhatOffersNoLocalFileIsRefusedAtTheDrag) {
  struct Case {
    const char* label;
    std::function<void(QMimeData&)> fill;
  };
  const QString clip = QString::fromStdString(dir_.File("clip.mkv"));
  const QString folder = QString::fromStdString(dir_.File("folder"));
  const Case cases[] = {
      {"a folder", [&](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(folder)}); }},
      {"a web address", [](QMimeData& d) { d.setUrls({QUrl("http://example.com/clip.mkv")}); }},
      {"a file on another machine",
       [](QMimeData& d) { d.setUrls({QUrl("file://otherhost/srv/clip.mkv")}); }},
      {"a file's path as plain text", [&](QMimeData& d) { d.setText(clip); }},
      {"a file's address as plain text",
       [&](QMimeData& d) { d.setText(QUrl::fromLocalFile(clip).toString()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RecordingPlayers::log.clear();
    QMimeData data;
    c.fill(data);
    const DragOutcome outcome = Drag(data, Over(form_->Panel2));
    EXPECT_FALSE(outcome.entered) << "no drop cursor";
    EXPECT_FALSE(outcome.moved);
    EXPECT_TRUE(RecordingPlayers::log.empty());
  }
  EXPECT_TRUE(box_.Messages().empty());
  EXPECT_EQ(form_->Caption(), "1");
}

// A file that is gone by the time it is dropped is given to the player all the same, which says
// why it cannot play it, as it does for any file it cannot play.
TEST_F(FileDropTest, AMissingFileGoesToThePlayer) {
  EXPECT_TRUE(Drag(*Files({dir_.File("gone.mkv")}), Over(form_->Panel2)).dropped);
  EXPECT_EQ(RecordingPlayers::log, Log{"put URL = " + WindowsOf(dir_.File("gone.mkv"))});
  EXPECT_TRUE(box_.Messages().empty());
}

// A name the Windows view cannot hold is reported with the open dialog's very message.
TEST_F(FileDropTest, ANameWithoutAWindowsFormGivesTheOpenDialogsMessage) {
  const std::string file = dir_.File("back\\slash.mkv");
  std::ofstream(file) << "x";
  const auto [chosen, chosenErrors] = ChosenInTheDialog(file);
  ASSERT_TRUE(chosen.empty());
  ASSERT_EQ(chosenErrors.size(), 1u);

  const std::size_t shown = box_.Messages().size();
  RecordingPlayers::log.clear();
  EXPECT_TRUE(Drag(*Files({file}), Over(form_->Panel2)).dropped);
  EXPECT_TRUE(RecordingPlayers::log.empty());
  EXPECT_EQ(ErrorsSince(shown), chosenErrors);
}

}  // namespace
