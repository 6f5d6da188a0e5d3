// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/com/olecheck.h"

#include "platform/com/comptr.h"
#include "platform/com/widestring.h"
#include "platform/winbase/errors.h"
#include "platform/winbase/strings.h"

namespace {

// The message when a code has no text of its own.
std::string CodeText(HRESULT hr) {
  std::string text = SysErrorMessage(static_cast<std::uint32_t>(hr));
  // The cast prints the code's bit pattern, so E_FAIL reads "OLE error 80004005".
  if (text.empty()) text = Format("OLE error %08X", static_cast<unsigned>(hr));
  return text;
}

}  // namespace

EOleException::EOleException(std::string message, HRESULT code, std::string source,
                             std::string helpFile, DWORD helpContext)
    : Exception(std::move(message)),
      code_(code),
      source_(std::move(source)),
      helpFile_(std::move(helpFile)),
      helpContext_(helpContext) {}

HRESULT OleCheck(HRESULT hr) {
  // Positive success codes such as S_FALSE pass through unchanged, so the caller can still tell
  // them from S_OK.
  if (SUCCEEDED(hr)) return hr;
  std::string description, source, helpFile;
  DWORD helpContext = 0;
  ComPtr<IErrorInfo> info;
  // GetErrorInfo hands over the thread's error object and clears it, so it can be read only once
  // per failure. It answers S_FALSE when there is none, which SUCCEEDED would accept; hence the
  // comparison with S_OK.
  if (GetErrorInfo(0, info.Receive()) == S_OK && info) {
    WideString text;
    // Receive frees the string of the previous call before it lends the slot out, so one
    // WideString serves all three getters.
    if (SUCCEEDED(info->GetDescription(text.Receive()))) description = text.ToAnsi();
    if (SUCCEEDED(info->GetSource(text.Receive()))) source = text.ToAnsi();
    if (SUCCEEDED(info->GetHelpFile(text.Receive()))) helpFile = text.ToAnsi();
    info->GetHelpContext(&helpContext);
  }
  if (description.empty()) description = CodeText(hr);
  throw EOleException(description, hr, source, helpFile, helpContext);
}

void DispatchCheck(HRESULT status, EXCEPINFO& excepInfo) {
  // Ownership is taken before the first return or throw, so the three strings are freed on every
  // path out.
  WideString source = WideString::Attach(excepInfo.bstrSource);
  WideString description = WideString::Attach(excepInfo.bstrDescription);
  WideString helpFile = WideString::Attach(excepInfo.bstrHelpFile);
  // With the fields nulled, nothing frees the strings twice, and a non-null field after the
  // deferred fill-in is a string that the fill-in supplied.
  excepInfo.bstrSource = excepInfo.bstrDescription = excepInfo.bstrHelpFile = nullptr;
  // Stricter than OleCheck: a positive status such as S_FALSE raises too.
  if (status == S_OK) return;
  if (status != DISP_E_EXCEPTION) throw EOleException(CodeText(status), status, "", "", 0);
  if (excepInfo.pfnDeferredFillIn) {
    excepInfo.pfnDeferredFillIn(&excepInfo);
    // A string is replaced only when the fill-in gave a new one; the assignment frees the old one.
    if (excepInfo.bstrSource) source = WideString::Attach(excepInfo.bstrSource);
    if (excepInfo.bstrDescription) description = WideString::Attach(excepInfo.bstrDescription);
    if (excepInfo.bstrHelpFile) helpFile = WideString::Attach(excepInfo.bstrHelpFile);
  }
  // Read after the fill-in, which may set either field. A server that gives only wCode gets it
  // placed in the 0x8004 range: wCode 1004 (0x3EC) becomes 0x800403EC.
  HRESULT code = excepInfo.scode != 0 ? excepInfo.scode : HResult(0x80040000u + excepInfo.wCode);
  std::string message = description.ToAnsi();
  if (message.empty()) message = CodeText(code);
  throw EOleException(message, code, source.ToAnsi(), helpFile.ToAnsi(), excepInfo.dwHelpContext);
}

void DispatchPropertyPut(IDispatch* dispatch, DISPID id, VARIANT value) {
  // IDispatch requires the new value of a property put to be passed as an argument named
  // DISPID_PROPERTYPUT.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&value, &named, 1, 1};
  EXCEPINFO excepInfo;
  UINT argError = 0;
  HRESULT status = dispatch->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr,
                                    &excepInfo, &argError);
  DispatchCheck(status, excepInfo);
}

VARIANT DispatchPropertyGet(IDispatch* dispatch, DISPID id) {
  DISPPARAMS params{};
  VARIANT result;
  EXCEPINFO excepInfo;
  UINT argError = 0;
  HRESULT status = dispatch->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &params, &result,
                                    &excepInfo, &argError);
  if (status != S_OK) VariantClear(&result);
  // Raises for exactly the statuses tested above, so the return is reached only with S_OK.
  DispatchCheck(status, excepInfo);
  return result;
}
