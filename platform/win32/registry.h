// SPDX-License-Identifier: GPL-3.0-or-later
// A read-only registry: the keys under HKEY_LOCAL_MACHINE are the host's (a simulated host's in
// tests; the Linux host has none). A key's values are taken from the host when it is opened.
// The functions return an LSTATUS and leave the last error alone, as the registry's do; a failure
// of the host itself is not a registry error and propagates as an exception.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/winbase/types.h"

// An open registry key; opaque, valid from a successful open until its close.
struct RegistryKeyObject;
using HKEY = RegistryKeyObject*;
using REGSAM = DWORD;

inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});

// Access rights. Only the reading ones are granted.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x00020019;
constexpr REGSAM KEY_WRITE = 0x00020006;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// Opens `subKey` below HKEY_LOCAL_MACHINE or below an open key; names compare without case.
// ERROR_FILE_NOT_FOUND when the host has no such key, ERROR_ACCESS_DENIED for any right beyond
// KEY_READ, ERROR_INVALID_HANDLE for a parent that is not open; *result is null on failure. An
// empty subKey below HKEY_LOCAL_MACHINE gives HKEY_LOCAL_MACHINE itself. ulOptions is ignored.
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD ulOptions, REGSAM samDesired, HKEY* result);

// Reads a value (null or empty name: the key's default value) with its type and size. A null
// `data` asks for the size; a buffer smaller than the value gives ERROR_MORE_DATA with the size
// needed and the buffer untouched. The bytes are copied as stored: no terminator is added.
// ERROR_FILE_NOT_FOUND for a missing value, ERROR_ACCESS_DENIED without KEY_QUERY_VALUE,
// ERROR_INVALID_PARAMETER for a non-null `reserved` or a buffer without a size.
LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* dataSize);

// Closes an open key. Closing HKEY_LOCAL_MACHINE does nothing and succeeds; any other handle
// that is not open gives ERROR_INVALID_HANDLE.
LSTATUS RegCloseKey(HKEY key);

// How many keys are open now (not a Windows function: lets tests see that every key is closed).
std::size_t OpenRegistryKeyCount();
