// SPDX-License-Identifier: GPL-3.0-or-later
// The shell: opening a document, folder or address with its default handler, the property sheet
// of a file, and the file-system folders that the shell names.
//
// Opening starts `xdg-open` through the host (an argument vector, never a shell) and does not
// wait for it. The property sheet is asked of the desktop's file manager over the session bus
// (org.freedesktop.FileManager1.ShowItemProperties). Neither ever shows an error box: failures
// are reported the Windows way, as a return value of 32 or less and the last error.
// Threading: GUI thread; the property request blocks until the file manager answers (at most 5 s).
#pragma once
#include <cstdint>

#include "platform/com/com.h"
#include "platform/win32/registry.h"
#include "platform/winbase/types.h"

using HINSTANCE = void*;

// Show commands.
constexpr INT SW_HIDE = 0;
constexpr INT SW_SHOWNORMAL = 1;
constexpr INT SW_SHOW = 5;

// The error values that ShellExecuteA returns (32 or less) and SHELLEXECUTEINFOA::hInstApp holds.
constexpr INT SE_ERR_FNF = 2;
constexpr INT SE_ERR_PNF = 3;
constexpr INT SE_ERR_ACCESSDENIED = 5;
constexpr INT SE_ERR_OOM = 8;
constexpr INT SE_ERR_NOASSOC = 31;

// The last error when nothing on the desktop handles the request (no opener, no file manager).
// Its message text is not in the layer's table.
constexpr DWORD ERROR_NO_ASSOCIATION = 1155;

constexpr ULONG SEE_MASK_DEFAULT = 0x00000000;
constexpr ULONG SEE_MASK_IDLIST = 0x00000004;
constexpr ULONG SEE_MASK_INVOKEIDLIST = 0x0000000C;
constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;
constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x00000400;

// Shell folder identifiers. Only these three have a Linux counterpart.
constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_STARTUP = 0x0007;
constexpr int CSIDL_SENDTO = 0x0009;

// An item identifier list: items of `cb` bytes (the count included), ended by a zero count.
#pragma pack(push, 1)
struct SHITEMID {
  WORD cb;
  BYTE abID[1];
};
struct ITEMIDLIST {
  SHITEMID mkid;
};
#pragma pack(pop)
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;

// Windows' fields, with the sizes of our 64-bit build: 112 bytes (60 in a 32-bit build).
struct SHELLEXECUTEINFOA {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCSTR lpVerb;
  LPCSTR lpFile;
  LPCSTR lpParameters;
  LPCSTR lpDirectory;
  INT nShow;
  HINSTANCE hInstApp;
  void* lpIDList;
  LPCSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  union {
    HANDLE hIcon;
    HANDLE hMonitor;
  };
  HANDLE hProcess;
};

// Opens `file` with the desktop's default handler: `xdg-open <target>`, started in `directory`
// when that maps to an existing folder (else in the current one). The owner window and the show
// command are not used. Only the default verb (null, "" or "open") is known; `parameters` are
// not passed on, as Windows ignores them for documents.
// - An address (a scheme of two or more characters and a colon, "http://x", "MailTo:a@b") keeps
//   its text, its scheme lower-cased: xdg-open looks handlers up by the exact scheme.
// - Anything else is a Windows path, converted to its Linux path; a relative one is taken under
//   `directory`. It must exist.
// Returns a value above 32 once xdg-open has started. Otherwise 32 or less with the last error
// set: SE_ERR_FNF (ERROR_FILE_NOT_FOUND) for a missing file, SE_ERR_PNF (ERROR_PATH_NOT_FOUND)
// for a path the mapping cannot place or a missing folder on the way, SE_ERR_NOASSOC for another
// verb or when xdg-open cannot be started.
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                        LPCSTR directory, INT showCmd);

// ShellExecuteA with a record. cbSize must be sizeof(SHELLEXECUTEINFOA), else FALSE with
// ERROR_INVALID_PARAMETER. The verb "properties" (any case) asks the file manager on the session
// bus to show the file's properties, with the file's file:// URI; with no session bus, no file
// manager or no answer it fails with SE_ERR_NOASSOC and ERROR_NO_ASSOCIATION. The default verb
// opens as ShellExecuteA does. No error is ever shown, whether or not SEE_MASK_FLAG_NO_UI is
// set. lpIDList is not read; hProcess is always null (no process is kept). Sets hInstApp as
// ShellExecuteA's result and returns TRUE when it is above 32.
BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info);

// An item list for CSIDL_DESKTOP, CSIDL_STARTUP or CSIDL_SENDTO: one block from CoTaskMemAlloc,
// which the caller frees with CoTaskMemFree. The owner window is not used. The folder need not
// exist. E_INVALIDARG for another identifier or a null out-pointer, E_FAIL when the host names no
// such folder; *pidl is null on failure.
HRESULT SHGetSpecialFolderLocation(HWND hwnd, int csidl, PIDLIST_ABSOLUTE* pidl);

// The Windows path of a folder's item list into `path`, which holds MAX_PATH characters. A path
// that does not fit (MAX_PATH characters or more) is never cut: the call fails and leaves `path`
// empty, as it does for a list that is not one of SHGetSpecialFolderLocation's or a folder the
// mapping cannot place. Never writes more than MAX_PATH bytes.
BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE pidl, LPSTR path);
