// SPDX-License-Identifier: GPL-3.0-or-later
// The shell-link class: a shortcut object that saves itself as a shell-link (.lnk) file in the
// public binary format.
//
// Lifetime: created by CoCreateInstance under CLSID_ShellLink once RegisterShellLinkClass has
// run; IShellLinkA and IPersistFile are two faces of one reference-counted object.
// Threading: one thread at a time (the program's apartment).
// Errors: a failing method returns an HRESULT; Save also sets the thread's error info with the
// system's message text. The interfaces are declared in the slot order of the platform's own, but
// only what the program uses is implemented: the other members answer E_NOTIMPL.
//
// A saved file holds the header (target's attributes, times and size, show command
// SW_SHOWNORMAL), LinkInfo with the target's local base path (the Windows path as given, in the
// ANSI code page, and in UTF-16 too when it is not plain ASCII), the working directory and the
// arguments as UTF-16 string data, and the terminal block. No item id list and no extra data.
#pragma once
#include "platform/com/com.h"
#include "platform/com/comptr.h"
#include "platform/win32/shell.h"
#include "platform/winbase/types.h"

inline constexpr CLSID CLSID_ShellLink = GuidLiteral("{00021401-0000-0000-C000-000000000046}");

using LPCOLESTR = const OLECHAR*;
using LPOLESTR = OLECHAR*;
struct WIN32_FIND_DATAA;

struct IShellLinkA : IUnknown {
  static constexpr IID iid = GuidLiteral("{000214EE-0000-0000-C000-000000000046}");

  virtual HRESULT GetPath(LPSTR file, int size, WIN32_FIND_DATAA* findData, DWORD flags) = 0;
  virtual HRESULT GetIDList(PIDLIST_ABSOLUTE* pidl) = 0;
  virtual HRESULT SetIDList(PCIDLIST_ABSOLUTE pidl) = 0;
  virtual HRESULT GetDescription(LPSTR name, int size) = 0;
  virtual HRESULT SetDescription(LPCSTR name) = 0;
  virtual HRESULT GetWorkingDirectory(LPSTR directory, int size) = 0;
  virtual HRESULT SetWorkingDirectory(LPCSTR directory) = 0;
  virtual HRESULT GetArguments(LPSTR arguments, int size) = 0;
  virtual HRESULT SetArguments(LPCSTR arguments) = 0;
  virtual HRESULT GetHotkey(WORD* hotkey) = 0;
  virtual HRESULT SetHotkey(WORD hotkey) = 0;
  virtual HRESULT GetShowCmd(int* showCmd) = 0;
  virtual HRESULT SetShowCmd(int showCmd) = 0;
  virtual HRESULT GetIconLocation(LPSTR iconPath, int size, int* icon) = 0;
  virtual HRESULT SetIconLocation(LPCSTR iconPath, int icon) = 0;
  virtual HRESULT SetRelativePath(LPCSTR relativePath, DWORD reserved) = 0;
  virtual HRESULT Resolve(HWND hwnd, DWORD flags) = 0;
  virtual HRESULT SetPath(LPCSTR file) = 0;

 protected:
  ~IShellLinkA() = default;
};

struct IPersist : IUnknown {
  static constexpr IID iid = GuidLiteral("{0000010C-0000-0000-C000-000000000046}");

  virtual HRESULT GetClassID(CLSID* classId) = 0;

 protected:
  ~IPersist() = default;
};

struct IPersistFile : IPersist {
  static constexpr IID iid = GuidLiteral("{0000010B-0000-0000-C000-000000000046}");

  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(LPCOLESTR fileName, DWORD mode) = 0;
  virtual HRESULT Save(LPCOLESTR fileName, BOOL remember) = 0;
  virtual HRESULT SaveCompleted(LPCOLESTR fileName) = 0;
  virtual HRESULT GetCurFile(LPOLESTR* fileName) = 0;

 protected:
  ~IPersistFile() = default;
};

inline constexpr IID IID_IShellLinkA = IShellLinkA::iid;
inline constexpr IID IID_IPersist = IPersist::iid;
inline constexpr IID IID_IPersistFile = IPersistFile::iid;

// Of IShellLinkA, implemented: SetPath, SetWorkingDirectory and SetArguments (the text as given,
// in the ANSI code page; null is E_INVALIDARG), and GetPath, GetWorkingDirectory and GetArguments
// (cut to size - 1 characters, as the platform does; GetPath leaves the find data alone and
// answers S_FALSE when no path is set). A link to nothing is never written: SetPath with an
// empty text answers HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), and Save refuses until a target
// is set again.
//
// Of IPersistFile: GetClassID, IsDirty (S_OK when changed since created or saved with
// `remember`), Save, SaveCompleted (S_OK), GetCurFile (S_FALSE and null before a remembered save).
// Load answers E_NOTIMPL.
//
// Save(name, remember): `name` is a Windows path (null: the remembered file). The file is written
// to a new temporary file in the same folder, flushed, and renamed over `name`, so a failed save
// leaves the old file, or none, and never a partial one. Failures, each with the system's message
// as error info: a link whose last target set was empty, a path the mapping cannot place (no
// drive, another drive) or a missing folder, HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND); a folder we
// may not write, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED); a name the ANSI code page cannot hold,
// ERROR_NO_UNICODE_TRANSLATION; a text beyond the format's 65535 characters, E_INVALIDARG; any
// other the Win32 code of its errno (a folder in the way of the name: ERROR_DIRECTORY).
//
// Registers the class under CLSID_ShellLink, replacing any creator registered there.
void RegisterShellLinkClass();
