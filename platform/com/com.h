// SPDX-License-Identifier: GPL-3.0-or-later
// COM in miniature: HRESULT, GUID, IUnknown and IDispatch, BSTR, the VARIANT subset, thread
// error info, apartments and the class registry.
//
// Lifetime: objects are reference counted. A method that hands out an interface has AddRef'ed
// it; the receiver Releases it (ComPtr does). BSTRs returned by a method belong to the caller.
// Threading: the program uses one thread, a single-threaded apartment; CoInitialize counts per
// thread. Errors: methods return an HRESULT; a failing object may also set the thread's error
// info, which OleCheck (olecheck.h) turns into the exception's description.
// Interfaces: each declares its IID in the type (`static constexpr IID iid`); objects implement
// them on the bases of object.h.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/winbase/types.h"

using HRESULT = std::int32_t;
using DISPID = std::int32_t;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using OLECHAR = char16_t;
using BSTR = OLECHAR*;

constexpr bool SUCCEEDED(HRESULT hr) {
  return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
  return hr < 0;
}
constexpr HRESULT HResult(std::uint32_t code) {
  return static_cast<HRESULT>(code);
}
constexpr HRESULT HRESULT_FROM_WIN32(DWORD code) {
  return code == 0 ? 0 : HResult((code & 0xFFFFu) | 0x80070000u);
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = HResult(0x80004001);
constexpr HRESULT E_NOINTERFACE = HResult(0x80004002);
constexpr HRESULT E_POINTER = HResult(0x80004003);
constexpr HRESULT E_ABORT = HResult(0x80004004);
constexpr HRESULT E_FAIL = HResult(0x80004005);
constexpr HRESULT E_UNEXPECTED = HResult(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = HResult(0x8007000E);
constexpr HRESULT E_INVALIDARG = HResult(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = HResult(0x80040110);
constexpr HRESULT REGDB_E_CLASSNOTREG = HResult(0x80040154);
constexpr HRESULT CO_E_NOTINITIALIZED = HResult(0x800401F0);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = HResult(0x80020003);
constexpr HRESULT DISP_E_TYPEMISMATCH = HResult(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = HResult(0x80020006);
constexpr HRESULT DISP_E_EXCEPTION = HResult(0x80020009);
constexpr HRESULT DISP_E_BADPARAMCOUNT = HResult(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = HResult(0x8002000F);
constexpr HRESULT CONNECT_E_NOCONNECTION = HResult(0x80040200);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = HResult(0x80040202);

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

struct GUID {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::uint8_t Data4[8] = {};

  friend constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i) {
      if (a.Data4[i] != b.Data4[i]) return false;
    }
    return true;
  }
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

namespace kbx::com::detail {
constexpr int HexDigit(char c) {
  return c >= '0' && c <= '9'   ? c - '0'
         : c >= 'a' && c <= 'f' ? c - 'a' + 10
         : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                : -1;
}
}  // namespace kbx::com::detail

// Parses the registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": braces and dashes where
// they belong, hex digits in any case. Leaves `guid` alone and returns false on anything else.
constexpr bool ParseGuid(std::string_view text, GUID& guid) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  for (size_t dash : {9u, 14u, 19u, 24u}) {
    if (text[dash] != '-') return false;
  }
  bool ok = true;
  auto hex = [&](size_t at, size_t digits) {
    std::uint32_t value = 0;
    for (size_t i = at; i < at + digits; ++i) {
      int d = kbx::com::detail::HexDigit(text[i]);
      ok = ok && d >= 0;
      value = value * 16 + static_cast<std::uint32_t>(d < 0 ? 0 : d);
    }
    return value;
  };
  GUID g;
  g.Data1 = hex(1, 8);
  g.Data2 = static_cast<std::uint16_t>(hex(10, 4));
  g.Data3 = static_cast<std::uint16_t>(hex(15, 4));
  constexpr size_t offsets[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (size_t i = 0; i < 8; ++i) g.Data4[i] = static_cast<std::uint8_t>(hex(offsets[i], 2));
  if (!ok) return false;
  guid = g;
  return true;
}
// A GUID constant from its registry form, read by ParseGuid at compile time: a malformed one
// does not compile.
consteval GUID GuidLiteral(std::string_view text) {
  GUID guid;
  if (!ParseGuid(text, guid)) throw "not a GUID in registry form";
  return guid;
}
// The registry form with upper-case hex digits, braces included.
std::string GuidToString(const GUID& guid);

// Every interface declares its IID as `static constexpr IID iid`; ComPtr and the object bases of
// object.h read it from the type. The IID_ names are the platform's spelling of the same values.
inline constexpr IID IID_NULL{};

struct IUnknown {
  static constexpr IID iid = GuidLiteral("{00000000-0000-0000-C000-000000000046}");

  virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

inline constexpr IID IID_IUnknown = IUnknown::iid;

// --- BSTR: length-prefixed UTF-16; the null BSTR is the empty text. ---
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

// --- VARIANT: the subset the program and the control use. ---
constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_R8 = 5;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_DISPATCH = 9;
constexpr VARTYPE VT_BOOL = 11;
constexpr VARTYPE VT_UNKNOWN = 13;
constexpr VARTYPE VT_I2 = 2;

struct IDispatch;
struct VARIANT {
  VARTYPE vt = VT_EMPTY;
  union {
    LONG lVal;
    SHORT iVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
  };
  VARIANT() : lVal(0) {}
};
void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);
HRESULT VariantCopy(VARIANT* destination, const VARIANT* source);

// --- IDispatch ---
constexpr WORD DISPATCH_METHOD = 1;
constexpr WORD DISPATCH_PROPERTYGET = 2;
constexpr WORD DISPATCH_PROPERTYPUT = 4;
constexpr DISPID DISPID_PROPERTYPUT = -3;

struct DISPPARAMS {
  VARIANT* rgvarg = nullptr;  // arguments in reverse order
  DISPID* rgdispidNamedArgs = nullptr;
  UINT cArgs = 0;
  UINT cNamedArgs = 0;
};

struct EXCEPINFO {
  WORD wCode = 0;
  WORD wReserved = 0;
  BSTR bstrSource = nullptr;
  BSTR bstrDescription = nullptr;
  BSTR bstrHelpFile = nullptr;
  DWORD dwHelpContext = 0;
  void* pvReserved = nullptr;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*) = nullptr;
  HRESULT scode = 0;
};

struct ITypeInfo;
struct IDispatch : IUnknown {
  static constexpr IID iid = GuidLiteral("{00020400-0000-0000-C000-000000000046}");

  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
  virtual HRESULT GetIDsOfNames(REFIID riid, OLECHAR** names, UINT count, LCID lcid,
                                DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                         VARIANT* result, EXCEPINFO* excepInfo, UINT* argError) = 0;

 protected:
  ~IDispatch() = default;
};

inline constexpr IID IID_IDispatch = IDispatch::iid;

// --- Thread error info ---
struct IErrorInfo : IUnknown {
  static constexpr IID iid = GuidLiteral("{1CF2B120-547D-101B-8E65-08002B2BD119}");

  virtual HRESULT GetGUID(GUID* guid) = 0;
  virtual HRESULT GetSource(BSTR* source) = 0;
  virtual HRESULT GetDescription(BSTR* description) = 0;
  virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
  virtual HRESULT GetHelpContext(DWORD* helpContext) = 0;

 protected:
  ~IErrorInfo() = default;
};
inline constexpr IID IID_IErrorInfo = IErrorInfo::iid;

// Sets (or, with null, clears) the calling thread's error info; the thread holds a reference.
HRESULT SetErrorInfo(DWORD reserved, IErrorInfo* info);
// Hands the thread's error info to the caller and clears it; S_FALSE when there is none.
HRESULT GetErrorInfo(DWORD reserved, IErrorInfo** info);
// Builds an error info from texts and sets it for the thread; what a failing object does.
void SetErrorInfoText(std::u16string_view source, std::u16string_view description,
                      REFIID iid = IID_NULL);

// --- Connection points: how a control reaches its event sinks. ---
struct IConnectionPoint : IUnknown {
  static constexpr IID iid = GuidLiteral("{B196B286-BAB4-101A-B69C-00AA00341D07}");

  virtual HRESULT GetConnectionInterface(IID* interfaceId) = 0;
  virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;

 protected:
  ~IConnectionPoint() = default;
};
struct IConnectionPointContainer : IUnknown {
  static constexpr IID iid = GuidLiteral("{B196B284-BAB4-101A-B69C-00AA00341D07}");

  virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) = 0;

 protected:
  ~IConnectionPointContainer() = default;
};

inline constexpr IID IID_IConnectionPoint = IConnectionPoint::iid;
inline constexpr IID IID_IConnectionPointContainer = IConnectionPointContainer::iid;

// --- Apartments, objects and memory ---
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;

// Per-thread count: the first call returns S_OK, further calls S_FALSE; each success is balanced
// by one CoUninitialize.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();
// How many unbalanced CoInitialize calls the calling thread has made.
int CoInitializeCount();

using ClassFactoryFunction = HRESULT (*)(REFIID riid, void** object);
// Registers a creator for a class id (replacing any), or removes it with nullptr.
void CoRegisterClassCreator(REFCLSID clsid, ClassFactoryFunction create);
// Creates an object of a registered class: REGDB_E_CLASSNOTREG when it is not registered,
// CO_E_NOTINITIALIZED outside an apartment, CLASS_E_NOAGGREGATION with an outer unknown,
// E_NOINTERFACE when the object lacks the interface.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid,
                         void** object);

void* CoTaskMemAlloc(SIZE_T size);
void CoTaskMemFree(void* memory);
