// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's own file chooser, through xdg-desktop-portal (org.freedesktop.portal.FileChooser
// on the session bus): the chooser of GNOME, KDE or GTK, parented to the program's window and
// modal to it. The portal must answer a first question within a bound; a desktop without one, a
// portal that does not answer, that refuses the request or whose chooser fails within the bound,
// is kUnavailable, and the caller shows its own dialog.
// While the chooser is up the program's windows take no input, as under a modal dialog, and the
// rest of the program (the player, its timers) runs on. GUI thread only.
#pragma once
#include <QString>
#include <QStringList>
#include <chrono>
#include <utility>
#include <vector>

class QWidget;

struct PortalFileRequest {
  QWidget* parent = nullptr;  // the window the chooser is modal to
  QString title;
  QString folder;  // where the chooser starts; empty: the portal's choice
  // Named lists of glob patterns ("Video", {"*.mp4", "*.mkv"}).
  std::vector<std::pair<QString, QStringList>> filters;
};

enum class PortalOutcome { kChosen, kCancelled, kUnavailable };

struct PortalChoice {
  PortalOutcome outcome = PortalOutcome::kUnavailable;
  QString path;  // the chosen file's local path, with kChosen
};

// How long the portal may take to answer that it is there (it may be started on demand).
inline constexpr std::chrono::milliseconds kPortalAnswerBound{1500};

// On the session bus, or on the bus of the QDBusConnection named `connection`.
PortalChoice ChooseFileThroughPortal(const PortalFileRequest& request,
                                     std::chrono::milliseconds bound = kPortalAnswerBound,
                                     const QString& connection = {});
