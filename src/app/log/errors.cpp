#include "app/log/errors.h"

#include "app/log/log_fields.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace corvane {

QString FormatException::detail() const {
  return offset_ ? QStringLiteral("offset=%1").arg(*offset_) : QString();
}

QString TimeoutException::detail() const { return QStringLiteral("after=%1ms").arg(afterMs_); }

QString ProcessException::detail() const { return QStringLiteral("code=%1").arg(code_); }

QString PlatformException::detail() const {
  return hasIdentifierShape(code_) ? QStringLiteral("code=") + code_ : QString();
}

QString HttpClientException::detail() const {
  QString text = QStringLiteral("type=") + failureType_;
  if (status_) text += QStringLiteral(" status=%1").arg(*status_);
  return text;
}

QString osErrorDetail(const std::optional<OsError>& os) {
  if (!os) return {};
  QString text = QStringLiteral("os=%1").arg(os->code);
  const QString message = os->message.trimmed();
  static const QString kRevealing = QStringLiteral("\\/\"'`");
  const bool revealing = std::any_of(message.begin(), message.end(), [](QChar c) { return kRevealing.contains(c); });
  if (!message.isEmpty() && message.size() < 162 && !revealing) text += u' ' + message;
  return text;
}

namespace {

ErrorKind kindForErrno(int value) {
  switch (value) {
    case ENOENT:
    case ENOTDIR: return ErrorKind::PathNotFound;
    case EACCES:
    case EPERM: return ErrorKind::PathAccess;
    default: return ErrorKind::FileSystem;
  }
}

} // namespace

FileSystemException::FileSystemException(QString message, int errnoValue)
    : OsBackedError(kindForErrno(errnoValue), std::move(message),
                    OsError{errnoValue, QString::fromLocal8Bit(std::strerror(errnoValue))}) {}

} // namespace corvane
