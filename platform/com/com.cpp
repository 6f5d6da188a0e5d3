// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/com/com.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/com/object.h"

namespace {

// BSTR layout: a 32-bit byte count just before the characters, then a terminating NUL.
std::uint32_t* BstrHeader(BSTR text) {
  return reinterpret_cast<std::uint32_t*>(text) - 1;
}

// Calls to CoInitialize not yet balanced on this thread; CoCreateInstance refuses to work while it
// is zero.
thread_local int t_coInitCount = 0;
// Owns one reference when not null. SetErrorInfo replaces it and GetErrorInfo gives it away.
thread_local IErrorInfo* t_errorInfo = nullptr;

// Keeps its own copies of the texts, since the views passed in may not outlive the call that
// reports the error.
class ErrorInfo final : public ComObject<IErrorInfo> {
 public:
  ErrorInfo(std::u16string_view source, std::u16string_view description, REFIID guid)
      : source_(source), description_(description), guid_(guid) {}
  HRESULT GetGUID(GUID* guid) override { return guid ? (*guid = guid_, S_OK) : E_POINTER; }
  HRESULT GetSource(BSTR* text) override { return Copy(source_, text); }
  HRESULT GetDescription(BSTR* text) override { return Copy(description_, text); }
  HRESULT GetHelpFile(BSTR* text) override { return Copy(u"", text); }
  HRESULT GetHelpContext(DWORD* context) override {
    return context ? (*context = 0, S_OK) : E_POINTER;
  }

 private:
  // Each call allocates a new BSTR that the caller must free. Empty text is handed out as the null
  // BSTR, which counts as success.
  static HRESULT Copy(std::u16string_view text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = text.empty() ? nullptr : SysAllocStringLen(text.data(), UINT(text.size()));
    return S_OK;
  }
  std::u16string source_;
  std::u16string description_;
  IID guid_;
};

std::mutex g_registryMutex;
// Built on first use, so a class can be registered during static initialization of another file.
// Callers hold g_registryMutex while they use the map.
std::map<std::string, ClassFactoryFunction>& ClassRegistry() {
  static std::map<std::string, ClassFactoryFunction> registry;
  return registry;
}

}  // namespace

std::string GuidToString(const GUID& g) {
  // The registry form has 38 characters, plus the terminating NUL.
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                unsigned(g.Data1), unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1],
                g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  // Room for the count, the characters and the terminator: a length of 3 takes 4 + 4 * 2 = 12
  // bytes.
  auto* block = static_cast<std::uint32_t*>(
      std::malloc(sizeof(std::uint32_t) + (size_t(length) + 1) * sizeof(OLECHAR)));
  if (!block) return nullptr;
  // Counts bytes and leaves out the terminator: 6 for a length of 3.
  block[0] = length * sizeof(OLECHAR);
  auto* chars = reinterpret_cast<BSTR>(block + 1);
  // With null text the characters are zeroed, giving the caller a buffer of that length to fill
  // in.
  if (text)
    std::memcpy(chars, text, length * sizeof(OLECHAR));
  else
    std::memset(chars, 0, length * sizeof(OLECHAR));
  chars[length] = 0;
  return chars;
}

// Stops at the first NUL; text with embedded NULs needs SysAllocStringLen.
BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  UINT length = 0;
  while (text[length]) ++length;
  return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR text) {
  // The allocation starts at the count, not at the characters, so that is the address to free.
  if (text) std::free(BstrHeader(text));
}

UINT SysStringLen(BSTR text) {
  // Read from the stored count, so embedded NULs are included.
  return text ? *BstrHeader(text) / sizeof(OLECHAR) : 0;
}

// Overwrites without releasing anything, so a variant that owns a string or an object goes through
// VariantClear instead.
void VariantInit(VARIANT* v) {
  v->vt = VT_EMPTY;
  v->lVal = 0;
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  switch (v->vt) {
    case VT_BSTR:
      SysFreeString(v->bstrVal);
      break;
    case VT_UNKNOWN:
      if (v->punkVal) v->punkVal->Release();
      break;
    case VT_DISPATCH:
      if (v->pdispVal) v->pdispVal->Release();
      break;
    default:
      break;
  }
  // Once it is empty, clearing the variant again can't release the same value twice.
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* destination, const VARIANT* source) {
  if (!destination || !source) return E_INVALIDARG;
  // Releases what the destination owned before the assignment overwrites it. That assignment
  // copies pointers only; the switch then gives the destination its own string or its own
  // reference.
  VariantClear(destination);
  *destination = *source;
  switch (source->vt) {
    case VT_BSTR:
      destination->bstrVal = source->bstrVal
                                 ? SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal))
                                 : nullptr;
      break;
    case VT_UNKNOWN:
      if (source->punkVal) source->punkVal->AddRef();
      break;
    case VT_DISPATCH:
      if (source->pdispVal) source->pdispVal->AddRef();
      break;
    default:
      break;
  }
  return S_OK;
}

HRESULT SetErrorInfo(DWORD, IErrorInfo* info) {
  // AddRef comes before Release: if the same object is set again and the thread holds its last
  // reference, the reverse order would destroy it.
  if (info) info->AddRef();
  if (t_errorInfo) t_errorInfo->Release();
  t_errorInfo = info;
  return S_OK;
}

HRESULT GetErrorInfo(DWORD, IErrorInfo** info) {
  if (!info) return E_POINTER;
  *info = t_errorInfo;  // the thread's reference passes to the caller
  t_errorInfo = nullptr;
  // S_FALSE is a success code, so SUCCEEDED alone doesn't tell the caller that an object was
  // returned.
  return *info ? S_OK : S_FALSE;
}

void SetErrorInfoText(std::u16string_view source, std::u16string_view description, REFIID iid) {
  // The new object starts with one reference, which Attach adopts. SetErrorInfo raises the count
  // to 2, and the end of this function drops it to 1, the thread's own.
  auto info = ComPtr<IErrorInfo>::Attach(new ErrorInfo(source, description, iid));
  SetErrorInfo(0, info.Get());
}

HRESULT DispatchException(HRESULT code, EXCEPINFO* excepInfo) {
  if (!excepInfo) return DISP_E_EXCEPTION;
  *excepInfo = EXCEPINFO{};
  excepInfo->scode = code;
  ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.Receive()) == S_OK && info) {
    // The strings pass to whoever supplied `excepInfo`, who must free them.
    info->GetSource(&excepInfo->bstrSource);
    info->GetDescription(&excepInfo->bstrDescription);
    info->GetHelpFile(&excepInfo->bstrHelpFile);
    info->GetHelpContext(&excepInfo->dwHelpContext);
  }
  return DISP_E_EXCEPTION;
}

HRESULT CoInitialize(void*) {
  return t_coInitCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  // Surplus calls leave the count at zero. The call that reaches zero also releases the thread's
  // error info.
  if (t_coInitCount > 0 && --t_coInitCount == 0) SetErrorInfo(0, nullptr);
}

int CoInitializeCount() {
  return t_coInitCount;
}

void CoRegisterClassCreator(REFCLSID clsid, ClassFactoryFunction create) {
  std::lock_guard lock(g_registryMutex);
  // Keyed by text because GUID defines equality but no ordering, which std::map needs.
  if (create)
    ClassRegistry()[GuidToString(clsid)] = create;
  else
    ClassRegistry().erase(GuidToString(clsid));
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid,
                         void** object) {
  // What an earlier failure left on the thread must not describe this call's failure.
  SetErrorInfo(0, nullptr);
  if (!object) return E_POINTER;
  *object = nullptr;
  if (t_coInitCount == 0) return CO_E_NOTINITIALIZED;
  if (outer) return CLASS_E_NOAGGREGATION;
  // Either context is enough; both lead to the same registry.
  if ((context & (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER)) == 0) return E_INVALIDARG;
  ClassFactoryFunction create = nullptr;
  {
    // The lock covers only the lookup. The creator runs after it is released, so it can register
    // or create other classes without deadlocking on this non-recursive mutex.
    std::lock_guard lock(g_registryMutex);
    auto it = ClassRegistry().find(GuidToString(clsid));
    if (it != ClassRegistry().end()) create = it->second;
  }
  if (!create) return REGDB_E_CLASSNOTREG;
  return create(riid, object);
}

void* CoTaskMemAlloc(SIZE_T size) {
  // malloc(0) may return null, so asking for one byte keeps null meaning failure.
  return std::malloc(size ? size : 1);
}
void CoTaskMemFree(void* memory) {
  std::free(memory);
}

namespace kbx::com::detail {
// Raised by the ComObject constructor and lowered by its destructor; atomic, so objects on
// different threads are counted correctly.
std::atomic<long> g_liveObjects{0};
}
long LiveComObjects() {
  return kbx::com::detail::g_liveObjects.load();
}
