// SPDX-License-Identifier: GPL-3.0-or-later
// String routines of the system that the program calls by name.
#pragma once
#include <string>

#include "platform/winbase/types.h"

// Case-insensitive comparison of two ANSI texts: <0, 0 or >0. Letters fold as in the "C"
// locale (A-Z/a-z); bytes of double-byte characters compare as they stand.
int lstrcmpiA(LPCSTR a, LPCSTR b);

// printf-style formatting into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
