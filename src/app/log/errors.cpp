/*
 * Builds the short details that error classes add to the log, and reads facts out of HTTP replies
 * and errno values. describeError reaches the details through the virtual detail(), so they hold
 * codes, offsets and fixed words instead of the exception's message. A platform code or system
 * message has to pass a check before it is added.
 */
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

// With repeated headers the first match wins. An absent header and one with an empty value both
// give an empty result.
QByteArray HttpResponse::header(QByteArrayView name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

// Lower-casing first makes the match ignore case. The second test admits types such as
// "application/problem+json"; parameters after the type do not matter.
bool HttpResponse::isJson() const {
  const QByteArray type = contentType().toLower();
  return type.startsWith("application/json") || type.contains("+json");
}

QString enumName(HttpFailureKind kind) {
  switch (kind) {
    case HttpFailureKind::connectionTimeout: return QStringLiteral("connectionTimeout");
    case HttpFailureKind::sendTimeout: return QStringLiteral("sendTimeout");
    case HttpFailureKind::receiveTimeout: return QStringLiteral("receiveTimeout");
    case HttpFailureKind::certificateRejected: return QStringLiteral("certificateRejected");
    case HttpFailureKind::badResponse: return QStringLiteral("badResponse");
    case HttpFailureKind::cancelled: return QStringLiteral("cancelled");
    case HttpFailureKind::connectionError: return QStringLiteral("connectionError");
    case HttpFailureKind::other: return QStringLiteral("other");
  }
  return {};
}

QString enumName(HttpFailureReason reason) {
  switch (reason) {
    case HttpFailureReason::none: return QStringLiteral("none");
    case HttpFailureReason::scheme: return QStringLiteral("scheme");
    case HttpFailureReason::cleartext: return QStringLiteral("cleartext");
    case HttpFailureReason::tooLarge: return QStringLiteral("tooLarge");
  }
  return {};
}

bool HttpClientException::isTimeout() const {
  return failure_ == HttpFailureKind::connectionTimeout || failure_ == HttpFailureKind::sendTimeout ||
         failure_ == HttpFailureKind::receiveTimeout;
}

std::optional<int> HttpClientException::status() const {
  // Status 0 is the initial value in HttpResponse, so it counts as no status.
  if (!response_ || response_->status == 0) return std::nullopt;
  return response_->status;
}

// A badResponse with status 404 gives "type=badResponse status=404"; a reason such as tooLarge
// would go between the two.
QString HttpClientException::detail() const {
  QString text = QStringLiteral("type=") + enumName(failure_);
  if (reason_ != HttpFailureReason::none) text += QStringLiteral(" reason=") + enumName(reason_);
  if (const auto code = status()) text += QStringLiteral(" status=%1").arg(*code);
  return text;
}

QString osErrorDetail(const std::optional<OsError>& os) {
  if (!os) return {};
  QString text = QStringLiteral("os=%1").arg(os->code);
  const QString message = os->message.trimmed();
  static const QString kRevealing = QStringLiteral("\\/\"'`");
  const bool revealing = std::any_of(message.begin(), message.end(), [](QChar c) { return kRevealing.contains(c); });
  // Code 2 with "No such file or directory" gives "os=2 No such file or directory". A message with
  // a slash, backslash or quote, or of 162 or more UTF-16 units, is dropped and leaves "os=2".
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

// The number arrives by value, so a later change of errno cannot alter the kind or code.
// fromLocal8Bit copies the strerror text, whose buffer a later call may overwrite.
FileSystemException::FileSystemException(QString message, int errnoValue)
    : OsBackedError(kindForErrno(errnoValue), std::move(message),
                    OsError{errnoValue, QString::fromLocal8Bit(std::strerror(errnoValue))}) {}

} // namespace corvane
