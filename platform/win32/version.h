// SPDX-License-Identifier: GPL-3.0-or-later
// The version library: a file's version resource (VS_VERSIONINFO) by the Windows names.
// The version data is found in our ELF executables' ".rsrc" section, which holds a compiled .res
// file, and in Windows PE files' resource directory; the RT_VERSION resource named 1 is taken,
// else the first one. Every call reads the file anew through the Windows view of the file system
// (paths are ANSI, "Z:\..."); nothing is cached. A missing file, a file without version data and
// malformed data all fail the same way: 0 or FALSE with the last error set.
#pragma once
#include "platform/winbase/types.h"

constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000;
constexpr DWORD VOS_NT_WINDOWS32 = 0x00040004;
constexpr DWORD VFT_APP = 0x00000001;
constexpr DWORD VFT_DLL = 0x00000002;

// The fixed part of version data, the value of the root "\".
struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

// The size of the buffer GetFileVersionInfoA needs for the file's version data: the data itself
// and room for the ANSI copies of its strings. Sets *lpdwHandle (if given) to 0. 0 on failure:
// the path's or the file's error, ERROR_BAD_FORMAT for neither ELF nor PE (or broken headers),
// ERROR_RESOURCE_DATA_NOT_FOUND without resources, ERROR_RESOURCE_TYPE_NOT_FOUND without version
// data, ERROR_INVALID_DATA for resources or version data that do not hold together.
DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, DWORD* lpdwHandle);

// Fills lpData with the file's version data, read anew; dwHandle is ignored. Unlike Windows, which
// truncates, a dwLen below the size GetFileVersionInfoSizeA reports fails with
// ERROR_INSUFFICIENT_BUFFER, so that VerQueryValueA never reads past the caller's buffer.
BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);

// Points *lplpBuffer at the value named by lpSubBlock in a buffer filled by GetFileVersionInfoA:
// "\" gives VS_FIXEDFILEINFO, "\VarFileInfo\Translation" the array of language/code-page pairs,
// "\StringFileInfo\<language><code page>\<key>" a string; keys compare without case. *puLen is
// the size in bytes of a binary value. A string comes back converted to the ANSI code page, in
// the buffer's spare room, and *puLen counts its bytes including the terminating NUL (as the ANSI
// form does on Windows; NULs stored inside the value are kept and counted). Fails with
// ERROR_RESOURCE_TYPE_NOT_FOUND for a name that is not there, ERROR_INVALID_DATA for a block that
// does not hold together on the way to it.
BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen);
