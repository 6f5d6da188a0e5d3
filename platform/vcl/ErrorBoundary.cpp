// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/ErrorBoundary.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/com/olecheck.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/QtBridge.h"
#include "platform/winbase/strings.h"

namespace {

// Turns an exception that escapes a callback into a message for the user: CallGuarded catches it,
// ExceptionBoxText picks the text, and ShowErrorBox hands that to the installed function or else
// to a modal Qt box. The installed function is one shared static, empty until SetErrorBox fills
// it.
std::function<void(const std::string&)>& ErrorBox() {
  static std::function<void(const std::string&)> box;
  return box;
}

}  // namespace

std::string ExceptionBoxText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const EOleException& e) {
    // The cast prints a negative code as its bit pattern: -2147467259 reads 0x80004005.
    return Format("%s\n\nError code: 0x%08X", e.Message().c_str(),
                  static_cast<unsigned>(e.ErrorCode()));
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown exception";
  }
}

void SetErrorBox(std::function<void(const std::string& text)> box) {
  ErrorBox() = std::move(box);
}

void ShowErrorBox(const std::string& text) {
  if (ErrorBox()) {
    ErrorBox()(text);
    return;
  }
  // A message box needs the application object; before it exists the text is dropped.
  if (!QApplication::instance()) return;
  QWidget* parent = QApplication::activeWindow();
  QMessageBox::critical(parent, AnsiToQString(Application->Title()), AnsiToQString(text));
}

bool CallGuarded(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (...) {
    ShowErrorBox(ExceptionBoxText(std::current_exception()));
    return false;
  }
}
