#pragma once

#include <QString>

#include <exception>

namespace corvane {

// What the log may say of any caught failure: its kind, a short technical detail, the length of
// its full text form (the text itself is withheld) and the stack captured where it was thrown.
struct ErrorDescription {
  QString kind;
  QString detail;
  qsizetype textLength = 0;
  QString stackTrace;
};

ErrorDescription describeError(const std::exception_ptr& error);

QString errorKind(const std::exception_ptr& error);
QString errorDetail(const std::exception_ptr& error);

} // namespace corvane
