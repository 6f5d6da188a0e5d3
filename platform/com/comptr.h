// SPDX-License-Identifier: GPL-3.0-or-later
// ComPtr: owns one reference to a COM interface. The IID comes from the interface type (its
// `static constexpr IID iid`), so QueryInterface and the checked cast need no IID argument.
#pragma once
#include <utility>

#include "platform/com/com.h"
#include "platform/winbase/sysutils.h"

// A call through a null interface reference, as the platform reports the read of address 0.
class EAccessViolation : public Exception {
 public:
  EAccessViolation() : Exception("Access violation. Read of address 0000000000000000") {}
};

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a new reference to `p`.
  explicit ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ~ComPtr() { Reset(); }
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }

  // Adopts a reference the caller already owns (the out-parameter of a COM call).
  static ComPtr Attach(T* p) {
    ComPtr result;
    result.p_ = p;
    return result;
  }
  T* Detach() { return std::exchange(p_, nullptr); }
  void Reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  // The address for a COM out-parameter; releases what is held first.
  T** Receive() {
    Reset();
    return &p_;
  }
  void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

  T* Get() const { return p_; }
  // A member call; through an empty pointer (a getter that succeeded without its object, say)
  // it raises EAccessViolation, which the error box shows, instead of crashing.
  T* operator->() const {
    if (!p_) throw EAccessViolation();
    return p_;
  }
  explicit operator bool() const { return p_ != nullptr; }

  // QueryInterface; an empty pointer when the object lacks the interface.
  template <typename U>
  ComPtr<U> As() const {
    ComPtr<U> result;
    if (p_) p_->QueryInterface(U::iid, result.ReceiveVoid());
    return result;
  }
  // The checked cast of the class library: raises "Interface not supported" on failure.
  template <typename U>
  ComPtr<U> Cast() const {
    ComPtr<U> result = As<U>();
    if (!result) throw EIntfCastError();
    return result;
  }

 private:
  T* p_ = nullptr;
};
