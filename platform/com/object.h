// SPDX-License-Identifier: GPL-3.0-or-later
// Bases for COM object implementations: reference counting, QueryInterface from a list of
// interfaces, and a count of live objects that tests use to see that every reference was released.
//
// An object lists the interfaces it answers to, base interfaces included (IUnknown and IDispatch
// need not be), and the base inherits them, each once:
//
//   class Player final : public ComObject<IWMPPlayer4, IWMPCore, IConnectionPointContainer> {...};
//
// QueryInterface then answers IUnknown (through the first listed interface: the object's
// identity), IDispatch when a listed interface derives from it, and each listed interface by its
// `iid`. A listed interface that is a base of another listed one is reached through that one.
// Each listed interface declares its own `iid`; one that inherits IUnknown's, or that of another
// listed interface, fails to compile.
#pragma once
#include <atomic>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/com/com.h"
#include "platform/com/comptr.h"

// How many ComObject instances are alive in the process.
long LiveComObjects();

namespace kbx::com::detail {
extern std::atomic<long> g_liveObjects;

template <typename I, typename... All>
inline constexpr bool kBaseOfAnother = ((!std::is_same_v<I, All> && std::is_base_of_v<I, All>) ||
                                        ...);

// The listed interfaces that are no other's base, as pointers (interfaces are abstract).
template <typename... All>
struct MostDerived {
  template <typename I>
  using Keep = std::conditional_t<kBaseOfAnother<I, All...>, std::tuple<>, std::tuple<I*>>;
  using Pointers = decltype(std::tuple_cat(std::declval<Keep<All>>()...));
};
template <typename Pointers>
struct InheritAll;
template <typename... Interfaces>
struct InheritAll<std::tuple<Interfaces*...>> : Interfaces... {};

template <typename... Interfaces>
using InterfaceBases = InheritAll<typename MostDerived<Interfaces...>::Pointers>;

template <typename... Interfaces>
using FirstOf = std::remove_pointer_t<std::tuple_element_t<0, std::tuple<Interfaces*...>>>;

// The first listed interface that derives from IDispatch, or void.
template <typename... Interfaces>
struct FirstDispatch {
  using Type = void;
};
template <typename First, typename... Rest>
struct FirstDispatch<First, Rest...> {
  using Type = std::conditional_t<std::is_base_of_v<IDispatch, First>, First,
                                  typename FirstDispatch<Rest...>::Type>;
};

// A forgotten `iid` inherits the base's: caught as a duplicate or as IUnknown's.
template <typename... Interfaces>
consteval bool DistinctIids() {
  const IID ids[] = {Interfaces::iid...};
  const bool unknown[] = {std::is_same_v<Interfaces, IUnknown>...};
  for (size_t i = 0; i < sizeof...(Interfaces); ++i) {
    if (!unknown[i] && ids[i] == IID_IUnknown) return false;
    for (size_t j = i + 1; j < sizeof...(Interfaces); ++j) {
      if (ids[i] == ids[j]) return false;
    }
  }
  return true;
}
}  // namespace kbx::com::detail

// QueryInterface of `self` over a list of interfaces, with the rules above: sets *object and
// AddRefs on success; E_NOINTERFACE and a null *object otherwise; E_POINTER for a null `object`.
template <typename... Interfaces, typename Self>
HRESULT QueryInterfaceFrom(Self* self, REFIID riid, void** object) {
  using namespace kbx::com::detail;
  static_assert(sizeof...(Interfaces) > 0 && (std::is_base_of_v<IUnknown, Interfaces> && ...));
  if (!object) return E_POINTER;
  *object = nullptr;
  auto handOut = [&](auto* face) {
    *object = face;
    face->AddRef();
    return S_OK;
  };
  if (riid == IID_IUnknown) {
    return handOut(static_cast<IUnknown*>(static_cast<FirstOf<Interfaces...>*>(self)));
  }
  using Dispatch = typename FirstDispatch<Interfaces...>::Type;
  if constexpr (!std::is_void_v<Dispatch>) {
    if (riid == IID_IDispatch) {
      return handOut(static_cast<IDispatch*>(static_cast<Dispatch*>(self)));
    }
  }
  HRESULT hr = E_NOINTERFACE;
  auto tryFace = [&]<typename I>() {
    // IUnknown and IDispatch were answered above, through one face of the several there may be.
    if constexpr (std::is_same_v<I, IUnknown> || std::is_same_v<I, IDispatch>) {
      return false;
    } else {
      if (!(riid == I::iid)) return false;
      hr = handOut(static_cast<I*>(self));
      return true;
    }
  };
  (tryFace.template operator()<Interfaces>() || ...);
  return hr;
}

// Base of an implementation of `Interfaces`: reference counting and QueryInterface. It starts
// with one reference, owned by whoever created it. An object that answers conditionally
// overrides QueryInterface and calls this one for the rest.
template <typename... Interfaces>
class ComObject : public kbx::com::detail::InterfaceBases<Interfaces...> {
 public:
  ComObject() { ++kbx::com::detail::g_liveObjects; }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT QueryInterface(REFIID riid, void** object) override {
    static_assert(kbx::com::detail::DistinctIids<Interfaces...>(),
                  "each listed interface declares its own static constexpr IID iid");
    return QueryInterfaceFrom<Interfaces...>(this, riid, object);
  }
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

// Hands out `self` as the interface asked for: sets *object, AddRefs, returns S_OK. For a
// QueryInterface still written by hand.
template <typename Interface>
HRESULT HandOut(Interface* self, void** object) {
  *object = self;
  self->AddRef();
  return S_OK;
}

// Base of an object whose dispatch interface carries no type information and knows no names:
// callers reach its members by dispatch id only, through Invoke, which the object writes.
template <typename... Interfaces>
class DispatchObject : public ComObject<Interfaces...> {
 public:
  HRESULT GetTypeInfoCount(UINT* count) override { return count ? (*count = 0, S_OK) : E_POINTER; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
};

// An object with one dispatch interface that is reached through its vtable only: Invoke knows
// no member. The player control's media, controls and settings objects, and fakes of them.
template <typename Interface>
class SingleInterfaceObject : public DispatchObject<Interface> {
 public:
  static_assert(std::is_base_of_v<IDispatch, Interface>);
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
};

// What Invoke returns for a member that failed with `code`: DISP_E_EXCEPTION, with `code` and
// the thread's error info (which it takes) in `excepInfo`. Without `excepInfo` the error info
// stays with the thread.
HRESULT DispatchException(HRESULT code, EXCEPINFO* excepInfo);
