// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wmp/PlayerMenu.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QStringList>

namespace {

// A free function has no tr() of its own, so every text here is looked up under the one context
// "PlayerMenu".
QString Tr(const char* text) {
  return QCoreApplication::translate("PlayerMenu", text);
}

// One submenu of the tracks of `kind`, the current one checked; with `off`, an entry first that
// turns the kind off. Nothing when the file has no track of the kind.
void AddTracks(QMenu* menu, const QString& title, MediaTrack::Kind kind, bool off,
               const PlayerMenuState& state, const PlayerMenuActions& actions) {
  // These point into the caller's `state`, so they serve only while the menu is built; the
  // handlers below keep the id by value.
  std::vector<const MediaTrack*> tracks;
  for (const MediaTrack& track : state.tracks) {
    if (track.kind == kind) tracks.push_back(&track);
  }
  if (tracks.empty()) return;
  QMenu* submenu = menu->addMenu(title);
  // A QActionGroup is exclusive by default: checking one entry unchecks the others of this
  // submenu.
  auto* group = new QActionGroup(submenu);
  auto add = [&](const QString& label, std::int64_t id, bool checked) {
    QAction* action = submenu->addAction(label);
    action->setCheckable(true);
    action->setChecked(checked);
    group->addAction(action);
    // The callback is copied because the menu outlives the caller's `actions`. Setting the check
    // mark above doesn't emit triggered, so building the menu chooses nothing.
    QObject::connect(action, &QAction::triggered, submenu,
                     [choose = actions.chooseTrack, kind, id] {
                       if (choose) choose(kind, id);
                     });
  };
  // "Off" is checked only when no track of the kind is selected.
  if (off) {
    bool none = true;
    for (const MediaTrack* track : tracks) none = none && !track->selected;
    add(Tr("&Off"), 0, none);
  }
  int number = 0;
  for (const MediaTrack* track : tracks)
    add(TrackLabel(*track, ++number), track->id, track->selected);
}

}  // namespace

// Track number 2 with language "en", title "Notes" and a file of its own gives "&2: en - Notes -
// (file)"; number 10 gets no "&".
QString TrackLabel(const MediaTrack& track, int number) {
  QStringList parts;
  if (!track.language.empty()) parts << QString::fromStdString(track.language);
  if (!track.title.empty()) parts << QString::fromStdString(track.title);
  if (track.external) parts << Tr("(file)");
  // Falls back to the track's id, which may differ from its number in the menu.
  if (parts.isEmpty()) parts << Tr("Track %1").arg(track.id);
  // A digit the keyboard reaches the first nine by.
  const QString key = number < 10 ? QStringLiteral("&%1").arg(number) : QString::number(number);
  return key + QStringLiteral(": ") + parts.join(QStringLiteral(" - "));
}

QMenu* MakePlayerMenu(QWidget* parent, const PlayerMenuState& state,
                      const PlayerMenuActions& actions) {
  auto* menu = new QMenu(parent);
  menu->setObjectName("PlayerMenu");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // Calling an empty std::function throws, so an action left unset becomes a no-op.
  auto call = [](const std::function<void()>& action) {
    return [action] {
      if (action) action();
    };
  };
  QAction* playPause = menu->addAction(state.playing ? Tr("&Pause") : Tr("&Play"));
  playPause->setEnabled(state.hasMedia);
  QObject::connect(playPause, &QAction::triggered, menu, call(actions.playPause));
  QAction* stop = menu->addAction(Tr("S&top"));
  stop->setEnabled(state.hasMedia);
  QObject::connect(stop, &QAction::triggered, menu, call(actions.stop));
  menu->addSeparator();
  // With no tracks at all the two separators meet, and QMenu shows them as one.
  AddTracks(menu, Tr("&Audio"), MediaTrack::Kind::kAudio, false, state, actions);
  AddTracks(menu, Tr("&Subtitles"), MediaTrack::Kind::kSubtitle, true, state, actions);
  menu->addSeparator();
  QAction* full = menu->addAction(Tr("&Full screen"));
  full->setCheckable(true);
  full->setChecked(state.fullScreen);
  QObject::connect(full, &QAction::triggered, menu, call(actions.fullScreen));
  return menu;
}
