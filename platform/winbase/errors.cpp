// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/winbase/errors.h"

#include <cerrno>
#include <cstdint>
#include <unordered_map>

namespace {

// Keeps the last error and translates error codes in two directions: from errno to Win32 codes,
// and from Win32 codes or HRESULTs to message text. The last error is thread-local, so one
// thread's failure does not overwrite another's. The translators neither read nor set it; a caller
// that wants a mapped errno kept must pass the result to SetLastError itself.
thread_local DWORD t_lastError = ERROR_SUCCESS;

// One table of message texts, keyed by Win32 code or by full HRESULT.
const std::unordered_map<std::uint32_t, const char*>& MessageTable() {
  // Built on the first call and shared afterwards; C++ makes that initialization happen once even
  // when threads race for it. The keys are unsigned, so HRESULTs with the top bit set fit beside
  // the small Win32 codes.
  static const std::unordered_map<std::uint32_t, const char*> table = {
      {ERROR_SUCCESS, "The operation completed successfully."},
      {ERROR_INVALID_FUNCTION, "Incorrect function."},
      {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
      {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
      {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
      {ERROR_ACCESS_DENIED, "Access is denied."},
      {ERROR_INVALID_HANDLE, "The handle is invalid."},
      {ERROR_NOT_ENOUGH_MEMORY,
       "Not enough memory resources are available to process this command."},
      {ERROR_BAD_FORMAT, "An attempt was made to load a program with an incorrect format."},
      {ERROR_INVALID_DATA, "The data is invalid."},
      {ERROR_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
      {ERROR_WRITE_PROTECT, "The media is write protected."},
      {ERROR_NOT_SUPPORTED, "The request is not supported."},
      {ERROR_FILE_EXISTS, "The file exists."},
      {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
      {ERROR_DISK_FULL, "There is not enough space on the disk."},
      {ERROR_CALL_NOT_IMPLEMENTED, "This function is not supported on this system."},
      {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
      {ERROR_BAD_PATHNAME, "The specified path is invalid."},
      {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
      {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
      {ERROR_MORE_DATA, "More data is available."},
      {ERROR_DIRECTORY, "The directory name is invalid."},
      {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
      {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found."},
      {ERROR_INVALID_FLAGS, "Invalid flags."},
      {ERROR_NO_UNICODE_TRANSLATION,
       "No mapping for the Unicode character exists in the target multi-byte code page."},
      {ERROR_RESOURCE_DATA_NOT_FOUND,
       "The specified image file did not contain a resource section."},
      {ERROR_RESOURCE_TYPE_NOT_FOUND,
       "The specified resource type cannot be found in the image file."},
      {ERROR_RESOURCE_NAME_NOT_FOUND,
       "The specified resource name cannot be found in the image file."},
      {ERROR_RESOURCE_LANG_NOT_FOUND,
       "The specified resource language ID cannot be found in the image file."},
      {0x80004001u, "Not implemented"},
      {0x80004002u, "No such interface supported"},
      {0x80004003u, "Invalid pointer"},
      {0x80004004u, "Operation aborted"},
      {0x80004005u, "Unspecified error"},
      {0x8000FFFFu, "Catastrophic failure"},
      {0x80040110u, "Class does not support aggregation (or class object is remote)"},
      {0x80040111u, "ClassFactory cannot supply requested class"},
      {0x80040154u, "Class not registered"},
      {0x800401F0u, "CoInitialize has not been called."},
      {0x80010106u, "Cannot change thread mode after it is set."},
      {0x80020003u, "Member not found."},
      {0x80020005u, "Type mismatch."},
      {0x80020006u, "Unknown name."},
      {0x80020009u, "Exception occurred."},
      {0x8002000Eu, "Invalid number of parameters."},
      {0x8002000Fu, "Parameter not optional."},
  };
  return table;
}

}  // namespace

DWORD GetLastError() {
  return t_lastError;
}
void SetLastError(DWORD code) {
  t_lastError = code;
}

DWORD Win32ErrorFromErrno(int err) {
  switch (err) {
    case 0:
      return ERROR_SUCCESS;
    // POSIX also reports ENOENT when a directory along the path is missing, so that case arrives
    // as "file not found". "Path not found" comes only from ENOTDIR, where a component exists but
    // is not a directory.
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case EROFS:
      return ERROR_WRITE_PROTECT;
    // Callers must test for ERROR_ALREADY_EXISTS (183); ERROR_FILE_EXISTS (80) has a message text
    // but never comes out of this mapping.
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case EISDIR:
      return ERROR_DIRECTORY;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOSPC:
    // An exhausted quota looks the same to the caller as a full disk.
    case EDQUOT:
      return ERROR_DISK_FULL;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case ENOSYS:
    // On Linux ENOTSUP has the same value as EOPNOTSUPP, so it is covered here, and a case of its
    // own would not compile.
    case EOPNOTSUPP:
      return ERROR_NOT_SUPPORTED;
    case EILSEQ:
      return ERROR_NO_UNICODE_TRANSLATION;
    // The fallback is nonzero, so an errno without a mapping still reads as a failure, never as
    // ERROR_SUCCESS.
    default:
      return ERROR_INVALID_FUNCTION;
  }
}

std::string SysErrorMessage(std::int64_t code) {
  // Keeps the low 32 bits, so an HRESULT matches whether it was widened with or without its sign:
  // 0xFFFFFFFF80004005 and 0x80004005 both find "Unspecified error".
  auto key = static_cast<std::uint32_t>(code);
  const auto& table = MessageTable();
  // The full code is tried first, so an HRESULT with a text of its own is found before any
  // unwrapping.
  if (auto it = table.find(key); it != table.end()) return it->second;
  // HRESULT_FROM_WIN32 codes carry the Win32 code in their low word.
  if ((key & 0xFFFF0000u) == 0x80070000u) {
    // For example, 0x80070005 is looked up as 5 and gives "Access is denied." A low word without
    // an entry falls through to the empty result.
    if (auto it = table.find(key & 0xFFFFu); it != table.end()) return it->second;
  }
  return {};
}
