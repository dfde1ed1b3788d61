#pragma once

#include "app/log/app_error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace corvane {

// The project's own errors for the common failure kinds. Subsystems add their own classes,
// derived from AppError, where a caller must tell them apart.

class StateError : public AppError {
 public:
  explicit StateError(QString message) : AppError(ErrorKind::State, std::move(message)) {}
};

class ArgumentError : public AppError {
 public:
  explicit ArgumentError(QString message) : AppError(ErrorKind::Argument, std::move(message)) {}
};

class RangeError : public AppError {
 public:
  explicit RangeError(QString message) : AppError(ErrorKind::Range, std::move(message)) {}
};

class UnsupportedError : public AppError {
 public:
  explicit UnsupportedError(QString message) : AppError(ErrorKind::Unsupported, std::move(message)) {}
};

class UnimplementedError : public AppError {
 public:
  explicit UnimplementedError(QString message) : AppError(ErrorKind::Unimplemented, std::move(message)) {}
};

class FormatException : public AppError {
 public:
  explicit FormatException(QString message, std::optional<qint64> offset = std::nullopt)
      : AppError(ErrorKind::Format, std::move(message)), offset_(offset) {}
  std::optional<qint64> offset() const { return offset_; }
  QString detail() const override;

 private:
  std::optional<qint64> offset_;
};

class TimeoutException : public AppError {
 public:
  TimeoutException(QString message, qint64 afterMs) : AppError(ErrorKind::Timeout, std::move(message)), afterMs_(afterMs) {}
  qint64 afterMs() const { return afterMs_; }
  QString detail() const override;

 private:
  qint64 afterMs_;
};

class ProcessException : public AppError {
 public:
  ProcessException(QString message, int code) : AppError(ErrorKind::Process, std::move(message)), code_(code) {}
  int code() const { return code_; }
  QString detail() const override;

 private:
  int code_;
};

// The operating system's own report attached to a file-system or socket failure.
struct OsError {
  int code = 0;
  QString message;
};

// "os=" and the code, then the system message only when it is short and can name no path or
// quote anything.
QString osErrorDetail(const std::optional<OsError>& os);

// Failures that carry an operating-system error: file system, sockets and TLS.
class OsBackedError : public AppError {
 public:
  OsBackedError(ErrorKind kind, QString message, std::optional<OsError> os)
      : AppError(kind, std::move(message)), os_(std::move(os)) {}
  const std::optional<OsError>& os() const { return os_; }
  QString detail() const override { return osErrorDetail(os_); }

 private:
  std::optional<OsError> os_;
};

class FileSystemException : public OsBackedError {
 public:
  // ENOENT and ENOTDIR become PathNotFound, EACCES and EPERM PathAccess, the rest FileSystem.
  FileSystemException(QString message, int errnoValue);
  FileSystemException(ErrorKind kind, QString message, std::optional<OsError> os = std::nullopt)
      : OsBackedError(kind, std::move(message), std::move(os)) {}
};

class SocketException : public OsBackedError {
 public:
  explicit SocketException(QString message, std::optional<OsError> os = std::nullopt)
      : OsBackedError(ErrorKind::Socket, std::move(message), std::move(os)) {}
};

class TlsException : public OsBackedError {
 public:
  explicit TlsException(QString message, bool duringHandshake = false, std::optional<OsError> os = std::nullopt)
      : OsBackedError(duringHandshake ? ErrorKind::Handshake : ErrorKind::Tls, std::move(message), std::move(os)) {}
};

class HttpException : public AppError {
 public:
  explicit HttpException(QString message) : AppError(ErrorKind::Http, std::move(message)) {}
};

class MissingPluginException : public AppError {
 public:
  explicit MissingPluginException(QString message) : AppError(ErrorKind::MissingPlugin, std::move(message)) {}
};

class PlatformException : public AppError {
 public:
  PlatformException(QString code, QString message) : AppError(ErrorKind::Platform, std::move(message)), code_(std::move(code)) {}
  const QString& code() const { return code_; }
  QString detail() const override;

 private:
  QString code_;
};

// The body of a streamed reply, pulled piece by piece; defined by the HTTP client, which is the
// only one that makes them. Dropping the last handle aborts the connection.
class HttpBodyStream;

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// What a server answered: status, headers and either the whole body or, for a streamed request,
// the body still to be read.
struct HttpResponse {
  int status = 0;
  QString statusMessage;
  HttpHeaders headers;
  QByteArray body;
  std::shared_ptr<HttpBodyStream> bodyStream;

  // The first header of that name, compared without regard to case; empty when absent.
  QByteArray header(QByteArrayView name) const;
  QByteArray contentType() const { return header("content-type"); }
  bool isJson() const;
};

enum class HttpFailureKind {
  connectionTimeout,
  sendTimeout,
  receiveTimeout,
  certificateRejected,
  badResponse,
  cancelled,
  connectionError,
  other,
};

QString enumName(HttpFailureKind kind);

// Why a request was refused or a reply rejected, where the kind alone does not say it.
enum class HttpFailureReason { none, scheme, cleartext, tooLarge };

QString enumName(HttpFailureReason reason);

// Every failure raised by the HTTP client. The failure kind tells time-outs, refusals, error
// statuses and broken connections apart; the response is present once the headers arrived.
class HttpClientException : public AppError {
 public:
  HttpClientException(HttpFailureKind failure, QString message, std::optional<HttpResponse> response = std::nullopt,
                      std::exception_ptr inner = nullptr, HttpFailureReason reason = HttpFailureReason::none)
      : AppError(ErrorKind::HttpClient, std::move(message)),
        failure_(failure),
        reason_(reason),
        response_(std::move(response)),
        inner_(std::move(inner)) {}
  HttpFailureKind failureKind() const { return failure_; }
  HttpFailureReason reason() const { return reason_; }
  bool isTimeout() const;
  const std::optional<HttpResponse>& response() const { return response_; }
  std::optional<int> status() const;
  // The lower-level failure (socket, TLS) that caused this one, when there was one.
  const std::exception_ptr& inner() const { return inner_; }
  QString detail() const override;

 private:
  HttpFailureKind failure_;
  HttpFailureReason reason_;
  std::optional<HttpResponse> response_;
  std::exception_ptr inner_;
};

} // namespace corvane
