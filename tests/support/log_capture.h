// SPDX-License-Identifier: GPL-3.0-or-later
// Collects the program's log lines of some categories while it lives, under the logging rules
// given (empty: the defaults); other messages go where they went before.
#pragma once
#include <QLoggingCategory>
#include <QString>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

class LogCapture {
 public:
  // `categories`: the start of the category names kept, e.g. "kestrelbox." or "kestrelbox.shell".
  LogCapture(std::string categories, const QString& rules) : categories_(std::move(categories)) {
    current_ = this;
    QLoggingCategory::setFilterRules(rules);
    previous_ = qInstallMessageHandler(&Record);
  }
  ~LogCapture() {
    qInstallMessageHandler(previous_);
    QLoggingCategory::setFilterRules(QString());
    current_ = nullptr;
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // True when a line holds `words`.
  bool Has(const std::string& words) const {
    for (const std::string& line : lines) {
      if (line.find(words) != std::string::npos) return true;
    }
    return false;
  }
  // Every line, one a row, for a failure's message.
  std::string All() const {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
  }

  std::vector<std::string> lines;

 private:
  static void Record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (current_ && context.category &&
        std::strncmp(context.category, current_->categories_.c_str(),
                     current_->categories_.size()) == 0) {
      current_->lines.push_back(text.toStdString());
    } else if (previous_) {
      previous_(type, context, text);
    }
  }
  std::string categories_;
  static inline LogCapture* current_ = nullptr;
  static inline QtMessageHandler previous_ = nullptr;
};
