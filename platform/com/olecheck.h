// SPDX-License-Identifier: GPL-3.0-or-later
// The two checks that turn a failed COM call into an exception.
#pragma once
#include <string>

#include "platform/com/com.h"
#include "platform/winbase/sysutils.h"

// A failed COM call: its code, and the source, description and help of the error information.
class EOleException : public Exception {
 public:
  EOleException(std::string message, HRESULT code, std::string source, std::string helpFile,
                DWORD helpContext);
  HRESULT ErrorCode() const { return code_; }
  const std::string& Source() const { return source_; }
  const std::string& HelpFile() const { return helpFile_; }
  DWORD HelpContext() const { return helpContext_; }

 private:
  HRESULT code_;
  std::string source_;
  std::string helpFile_;
  DWORD helpContext_;
};

// Raises for a negative HRESULT. The description is the thread's error info, else the system's
// message text for the code. Returns the code when it succeeded.
HRESULT OleCheck(HRESULT hr);

// Raises for a non-zero Invoke status: with the EXCEPINFO's code, source, description and help
// for DISP_E_EXCEPTION (its deferred fill-in called first), else with the status and its text.
// Frees the EXCEPINFO's strings either way.
void DispatchCheck(HRESULT status, EXCEPINFO& excepInfo);

// Invokes a property put of one argument through IDispatch, checked.
void DispatchPropertyPut(IDispatch* dispatch, DISPID id, VARIANT value);
// Invokes a property get through IDispatch, checked; the caller clears the result.
VARIANT DispatchPropertyGet(IDispatch* dispatch, DISPID id);
