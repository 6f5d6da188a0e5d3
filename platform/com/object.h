// Reference counting for COM object implementations, and a count of live objects that tests use
// to see that every reference was released.
#pragma once
#include <atomic>

#include "platform/com/com.h"
#include "platform/com/comptr.h"

// How many ComObject instances are alive in the process.
long LiveComObjects();

namespace kbx::com::detail {
extern std::atomic<long> g_liveObjects;
}

// Base of an implementation whose primary interface is `Primary`. It starts with one reference,
// owned by whoever created it. The implementation writes QueryInterface itself.
template <typename Primary>
class ComObject : public Primary {
 public:
  ComObject() { ++kbx::com::detail::g_liveObjects; }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~ComObject() { --kbx::com::detail::g_liveObjects; }

 private:
  std::atomic<ULONG> refs_{1};
};

// Hands out `self` as the interface asked for: sets *object, AddRefs, returns S_OK.
template <typename Interface>
HRESULT HandOut(Interface* self, void** object) {
  *object = self;
  self->AddRef();
  return S_OK;
}

// QueryInterface of an object with one dispatch interface: it answers IUnknown, IDispatch and
// the interface itself.
template <typename Interface>
HRESULT QueryDispatchInterface(Interface* self, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == ComTraits<Interface>::iid()) {
    return HandOut(self, object);
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// Base of an object whose dispatch interface carries no type information and knows no names:
// callers reach its members by dispatch id only, through Invoke, which the object writes.
template <typename Primary>
class DispatchObject : public ComObject<Primary> {
 public:
  HRESULT GetTypeInfoCount(UINT* count) override { return count ? (*count = 0, S_OK) : E_POINTER; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
};
