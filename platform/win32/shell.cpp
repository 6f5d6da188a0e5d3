// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/shell.h"

#include <sys/stat.h>

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/host.h"
#include "platform/host/logging.h"
#include "platform/host/session_bus.h"
#include "platform/win32/paths.h"
#include "platform/winbase/codepage.h"
#include "platform/winbase/errors.h"
#include "platform/winbase/strings.h"

namespace {

// What ShellExecuteA returns once the opener has started: any value above 32.
constexpr std::intptr_t kStarted = 42;
// How long a property request waits for the file manager (which may first have to start).
constexpr int kFileManagerTimeoutMs = 5000;

// Our item lists carry one item: this tag, then the folder's Linux path and its NUL.
constexpr char kItemTag[4] = {'K', 'b', 'x', 'F'};

HINSTANCE AsInstance(std::intptr_t value) {
  return reinterpret_cast<HINSTANCE>(value);
}

std::intptr_t Fail(DWORD lastError, INT value) {
  SetLastError(lastError);
  return value;
}

// A URI scheme: a letter, then letters, digits, "+", "-" or ".", then a colon. One letter before
// the colon is a drive.
std::size_t SchemeLength(std::string_view text) {
  auto isAlpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  auto isSchemeChar = [&](char c) {
    return isAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  };
  if (text.empty() || !isAlpha(text[0])) return 0;
  std::size_t i = 1;
  while (i < text.size() && isSchemeChar(text[i])) ++i;
  return i >= 2 && i < text.size() && text[i] == ':' ? i : 0;
}

std::string WithLowerCaseScheme(std::string address, std::size_t schemeLength) {
  for (std::size_t i = 0; i < schemeLength; ++i) {
    if (address[i] >= 'A' && address[i] <= 'Z') address[i] = static_cast<char>(address[i] + 32);
  }
  return address;
}

bool IsFolder(const std::string& linuxPath) {
  struct stat st {};
  return stat(linuxPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ParentOf(const std::string& linuxPath) {
  std::string path = linuxPath;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const auto slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

bool IsRelative(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') return false;
  return path.empty() || (path[0] != '\\' && path[0] != '/');
}

// The working folder of a request: `directory` when it maps to an existing folder, else none.
std::optional<std::string> WorkingFolder(LPCSTR directory) {
  if (!directory || !*directory) return std::nullopt;
  auto linuxPath = WindowsToLinuxPath(directory);
  if (!linuxPath || !IsFolder(*linuxPath)) return std::nullopt;
  return linuxPath;
}

// The Linux path of an existing file or folder named by a Windows path; a relative path is taken
// under `directory`. Sets the ShellExecuteA error value in `error` when there is none.
std::optional<std::string> ExistingFile(std::string_view file, LPCSTR directory,
                                        std::intptr_t& error) {
  std::string windows(file);
  if (IsRelative(file) && directory && *directory) {
    std::string folder(directory);
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    windows = folder + windows;
  }
  auto linuxPath = WindowsToLinuxPath(windows);
  if (!linuxPath) {
    error = Fail(ERROR_PATH_NOT_FOUND, SE_ERR_PNF);
    return std::nullopt;
  }
  struct stat st {};
  if (stat(linuxPath->c_str(), &st) != 0) {
    const int err = errno;
    if (err == ENOENT && IsFolder(ParentOf(*linuxPath))) {
      error = Fail(ERROR_FILE_NOT_FOUND, SE_ERR_FNF);
    } else if (err == ENOENT || err == ENOTDIR) {
      error = Fail(ERROR_PATH_NOT_FOUND, SE_ERR_PNF);  // a folder on the way is missing
    } else if (err == EACCES) {
      error = Fail(ERROR_ACCESS_DENIED, SE_ERR_ACCESSDENIED);
    } else {
      error = Fail(Win32ErrorFromErrno(err), SE_ERR_FNF);
    }
    return std::nullopt;
  }
  return linuxPath;
}

std::intptr_t OpenWithDefault(LPCSTR file, LPCSTR directory) {
  if (!file || !*file) return Fail(ERROR_FILE_NOT_FOUND, SE_ERR_FNF);
  const std::string_view text(file);
  std::string target;
  if (std::size_t scheme = SchemeLength(text)) {
    target = AnsiToUtf8(WithLowerCaseScheme(std::string(text), scheme));
  } else {
    std::intptr_t error = 0;
    auto linuxPath = ExistingFile(text, directory, error);
    if (!linuxPath) return error;
    target = *linuxPath;
  }
  const std::string folder = WorkingFolder(directory).value_or("");
  const int err = kbx::host::CurrentHost().Launch({"xdg-open", target}, folder);
  if (err == 0) {
    qCInfo(lcShell, "xdg-open \"%s\" in \"%s\": started", target.c_str(), folder.c_str());
    return kStarted;
  }
  qCInfo(lcShell, "xdg-open \"%s\" in \"%s\": not started: %s", target.c_str(), folder.c_str(),
         qUtf8Printable(qt_error_string(err)));
  const DWORD code = Win32ErrorFromErrno(err);
  if (err == ENOMEM || err == EAGAIN) return Fail(code, SE_ERR_OOM);
  if (err == EACCES) return Fail(code, SE_ERR_ACCESSDENIED);
  return Fail(err == ENOENT ? ERROR_NO_ASSOCIATION : code, SE_ERR_NOASSOC);
}

// Asks the file manager to show a file's properties; true once it has answered the call.
// A private connection per request: the process's shared session connection is fixed at its
// first use, and the request must not depend on who used it first.
bool ShowPropertiesOnBus(const std::string& linuxPath) {
  const QString uri =
      QUrl::fromLocalFile(QString::fromStdString(linuxPath)).toString(QUrl::FullyEncoded);
  // Read at each request, so that a bus that appears later is found.
  const auto address = kbx::host::CurrentHost().SessionBusAddress();
  if (!address) {
    qCInfo(lcShell, "file manager: ShowItemProperties %s: no session bus", qUtf8Printable(uri));
    return false;
  }
  // Connecting waits on the bus's answer without a bound of its own: a bus that has stopped
  // answering is found out first, within the same bound as the call.
  if (!kbx::host::SessionBusAnswers(*address, std::chrono::milliseconds(kFileManagerTimeoutMs))) {
    qCInfo(lcShell, "file manager: ShowItemProperties %s: the session bus does not answer",
           qUtf8Printable(uri));
    return false;
  }
  static std::atomic<int> serial{0};
  const QString name = QStringLiteral("kbx-shell-properties-%1").arg(++serial);
  bool answered = false;
  QString outcome;
  {
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(*address), name);
    if (bus.isConnected()) {
      QDBusMessage call = QDBusMessage::createMethodCall(
          QStringLiteral("org.freedesktop.FileManager1"),
          QStringLiteral("/org/freedesktop/FileManager1"),
          QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItemProperties"));
      call << QStringList{uri} << QString();
      const QDBusMessage reply = bus.call(call, QDBus::Block, kFileManagerTimeoutMs);
      answered = reply.type() == QDBusMessage::ReplyMessage;
      outcome = answered ? QStringLiteral("answered")
                         : QStringLiteral("refused: ") + reply.errorName() + QStringLiteral(" ") +
                               reply.errorMessage();
    } else {
      outcome = QStringLiteral("session bus unreachable: ") + bus.lastError().message();
    }
  }
  QDBusConnection::disconnectFromBus(name);
  qCInfo(lcShell, "file manager: ShowItemProperties %s: %s", qUtf8Printable(uri),
         qUtf8Printable(outcome));
  return answered;
}

std::intptr_t ShowProperties(LPCSTR file, LPCSTR directory) {
  if (!file || !*file) return Fail(ERROR_FILE_NOT_FOUND, SE_ERR_FNF);
  if (SchemeLength(file) != 0) return Fail(ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC);
  std::intptr_t error = 0;
  auto linuxPath = ExistingFile(file, directory, error);
  if (!linuxPath) return error;
  if (!ShowPropertiesOnBus(*linuxPath)) return Fail(ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC);
  return kStarted;
}

bool IsDefaultVerb(LPCSTR verb) {
  return !verb || !*verb || lstrcmpiA(verb, "open") == 0;
}

// The folder's Linux path out of one of our item lists; none for any other list.
std::optional<std::string> FolderOfItemList(PCIDLIST_ABSOLUTE pidl) {
  if (!pidl) return std::nullopt;
  const auto* bytes = reinterpret_cast<const BYTE*>(pidl);
  WORD cb = 0;
  std::memcpy(&cb, bytes, sizeof cb);
  constexpr std::size_t kFixed = sizeof(WORD) + sizeof kItemTag;
  if (cb < kFixed + 2 || std::memcmp(bytes + sizeof(WORD), kItemTag, sizeof kItemTag) != 0) {
    return std::nullopt;
  }
  const char* path = reinterpret_cast<const char*>(bytes + kFixed);
  const std::size_t length = cb - kFixed - 1;  // the item ends with the path's NUL
  if (path[length] != '\0' || std::strlen(path) != length) return std::nullopt;
  return std::string(path, length);
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR, LPCSTR directory, INT) {
  if (!IsDefaultVerb(operation)) return AsInstance(Fail(ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC));
  return AsInstance(OpenWithDefault(file, directory));
}

BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info) {
  if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->hProcess = nullptr;
  std::intptr_t result;
  if (info->lpVerb && lstrcmpiA(info->lpVerb, "properties") == 0) {
    result = ShowProperties(info->lpFile, info->lpDirectory);
  } else if (IsDefaultVerb(info->lpVerb)) {
    result = OpenWithDefault(info->lpFile, info->lpDirectory);
  } else {
    result = Fail(ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC);
  }
  info->hInstApp = AsInstance(result);
  return result > 32 ? TRUE : FALSE;
}

HRESULT SHGetSpecialFolderLocation(HWND, int csidl, PIDLIST_ABSOLUTE* pidl) {
  if (!pidl) return E_INVALIDARG;
  *pidl = nullptr;
  kbx::host::ShellFolder folder;
  switch (csidl) {
    case CSIDL_DESKTOP:
      folder = kbx::host::ShellFolder::Desktop;
      break;
    case CSIDL_STARTUP:
      folder = kbx::host::ShellFolder::Startup;
      break;
    case CSIDL_SENDTO:
      folder = kbx::host::ShellFolder::SendTo;
      break;
    default:
      return E_INVALIDARG;
  }
  const auto path = kbx::host::CurrentHost().ShellFolderPath(folder);
  if (!path || path->empty() || path->find('\0') != std::string::npos) return E_FAIL;
  const std::size_t itemSize = sizeof(WORD) + sizeof kItemTag + path->size() + 1;
  if (itemSize > 0xFFFF) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  auto* block = static_cast<BYTE*>(CoTaskMemAlloc(itemSize + sizeof(WORD)));
  if (!block) return E_OUTOFMEMORY;
  const WORD cb = static_cast<WORD>(itemSize);
  const WORD end = 0;
  std::memcpy(block, &cb, sizeof cb);
  std::memcpy(block + sizeof(WORD), kItemTag, sizeof kItemTag);
  std::memcpy(block + sizeof(WORD) + sizeof kItemTag, path->c_str(), path->size() + 1);
  std::memcpy(block + itemSize, &end, sizeof end);
  *pidl = reinterpret_cast<PIDLIST_ABSOLUTE>(block);
  return S_OK;
}

BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE pidl, LPSTR path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  path[0] = '\0';
  const auto folder = FolderOfItemList(pidl);
  if (!folder) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto windows = LinuxToWindowsPath(*folder);  // sets ERROR_PATH_NOT_FOUND when it cannot
  if (!windows) return FALSE;
  if (windows->size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return FALSE;
  }
  std::memcpy(path, windows->c_str(), windows->size() + 1);
  return TRUE;
}
