#pragma once

#include <QString>

#include <exception>
#include <string>

namespace corvane {

// What a failure means, independent of which class raised it. The log writes this name instead
// of the failure's message, so it must say enough on its own.
enum class ErrorKind {
  HttpClient,
  Socket,
  Handshake,
  Tls,
  Http,
  PathNotFound,
  PathAccess,
  FileSystem,
  Process,
  Timeout,
  Format,
  MissingPlugin,
  Platform,
  Range,
  Argument,
  State,
  Unimplemented,
  Unsupported,
  Type,
  Other,  // the class name is the kind
};

// The name a kind is logged under; empty for ErrorKind::Other.
QString errorKindName(ErrorKind kind);

// Base of every error the project throws. It captures the stack where it is constructed, so a
// handler far away can still log where the failure began. The text form is the class name, a
// colon and the message.
class AppError : public std::exception {
 public:
  AppError(ErrorKind kind, QString message);

  ErrorKind kind() const noexcept { return kind_; }
  const QString& message() const noexcept { return message_; }
  const QString& stackTrace() const noexcept { return stackTrace_; }

  // The class name written in the text form and, for ErrorKind::Other, as the kind.
  virtual QString typeName() const;
  // A short technical detail safe for the log (codes, offsets), or empty.
  virtual QString detail() const { return {}; }

  // Some errors (those of the AI layer, say) are their message alone and override this.
  virtual QString text() const { return typeName() + QStringLiteral(": ") + message_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  ErrorKind kind_;
  QString message_;
  QString stackTrace_;
  std::string what_;
};

// The text form of any failure: an AppError's own, else the standard message.
QString errorText(const std::exception_ptr& error);

} // namespace corvane
