// SPDX-License-Identifier: GPL-3.0-or-later
// The run-time library's file-name routines over ANSI text. A delimiter is a backslash or a
// colon, searched for from the end; a byte that is the trail byte of a double-byte character in
// the ANSI code page never counts as one.
#pragma once
#include <string>

// The text up to and including the last delimiter; empty when there is none.
std::string ExtractFilePath(const std::string& fileName);
// The path part without its final backslash, which stays after a colon or another backslash
// ("C:\" and "\\" keep theirs).
std::string ExtractFileDir(const std::string& fileName);
// The text after the last delimiter.
std::string ExtractFileName(const std::string& fileName);
// The file name cut before its last dot; a name without a dot stays as it is.
std::string ExtractFileNameWithoutExt(const std::string& fileName);
// The text without one final backslash, if it ends in one.
std::string ExcludeTrailingBackslash(const std::string& path);
// The index of the last delimiter, or npos.
std::string::size_type LastDelimiter(const std::string& text);
