// SPDX-License-Identifier: GPL-3.0-or-later
// WideString: an owned BSTR. The empty text and the null BSTR are one value: an empty text goes
// to COM as a null string, and a null string comes back as empty.
#pragma once
#include <string>
#include <string_view>
#include <utility>

#include "platform/com/com.h"

class WideString {
 public:
  WideString() = default;
  explicit WideString(std::u16string_view text)
      : bstr_(text.empty() ? nullptr : SysAllocStringLen(text.data(), UINT(text.size()))) {}
  WideString(const WideString& other) : WideString(other.View()) {}
  WideString(WideString&& other) noexcept : bstr_(std::exchange(other.bstr_, nullptr)) {}
  WideString& operator=(WideString other) noexcept {
    std::swap(bstr_, other.bstr_);
    return *this;
  }
  ~WideString() { SysFreeString(bstr_); }

  // From and to the ANSI code page.
  static WideString FromAnsi(std::string_view ansi);
  std::string ToAnsi() const;

  // Takes ownership of a BSTR returned by a COM call.
  static WideString Attach(BSTR bstr) {
    WideString result;
    result.bstr_ = bstr;
    return result;
  }
  BSTR* Receive() {
    SysFreeString(std::exchange(bstr_, nullptr));
    return &bstr_;
  }
  BSTR Get() const { return bstr_; }  // null for the empty text
  BSTR Detach() { return std::exchange(bstr_, nullptr); }

  std::u16string_view View() const { return {bstr_ ? bstr_ : u"", SysStringLen(bstr_)}; }
  bool IsEmpty() const { return SysStringLen(bstr_) == 0; }

 private:
  BSTR bstr_ = nullptr;
};
