// SPDX-License-Identifier: GPL-3.0-or-later
// The run-time library's exception classes that the layer raises and the program may catch.
#pragma once
#include <stdexcept>
#include <string>

// The root of every exception the layer raises; Message is ANSI text.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Raised when memory for a buffer cannot be had.
class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception("Out of memory") {}
};

// A failed interface cast.
class EIntfCastError : public Exception {
 public:
  EIntfCastError() : Exception("Interface not supported") {}
};
