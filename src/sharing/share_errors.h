#pragma once

#include "app/log/app_error.h"

#include <exception>

namespace corvane {

// The failures of reading a share file that the import turns into its own user messages. Every
// other exception that reaches the import is an unexpected failure.

// Too short for a share file, or the magic is wrong: the user picked some other file.
class ShareNotAShareFile : public AppError {
 public:
  ShareNotAShareFile() : AppError(ErrorKind::Other, {}) {}
  QString typeName() const override { return QStringLiteral("ShareNotAShareFile"); }
  QString text() const override { return typeName(); }
};

// A newer container, an algorithm this build does not implement, or a costlier key derivation.
class ShareUnsupportedFile : public AppError {
 public:
  explicit ShareUnsupportedFile(QString message) : AppError(ErrorKind::Other, std::move(message)) {}
  QString typeName() const override { return QStringLiteral("ShareUnsupportedFile"); }
};

// A broken container, header or payload.
class ShareMalformedFile : public AppError {
 public:
  explicit ShareMalformedFile(QString message) : AppError(ErrorKind::Other, std::move(message)) {}
  QString typeName() const override { return QStringLiteral("ShareMalformedFile"); }
};

// A file, payload or transfer past what this build handles; the dialogs show the message as it is.
class ShareTooLarge : public AppError {
 public:
  explicit ShareTooLarge(QString message) : AppError(ErrorKind::Other, std::move(message)) {}
  QString typeName() const override { return QStringLiteral("ShareTooLarge"); }
};

// The tag does not verify: a wrong password or key file, or bytes changed after sealing.
class ShareWrongCredentials : public AppError {
 public:
  ShareWrongCredentials() : AppError(ErrorKind::Other, {}) {}
  QString typeName() const override { return QStringLiteral("ShareWrongCredentials"); }
  QString text() const override { return typeName(); }
};

// A manifest in a newer format or needing contracts this build does not implement.
class ShareUnsupported : public AppError {
 public:
  explicit ShareUnsupported(QString message) : AppError(ErrorKind::Other, std::move(message)) {}
  QString typeName() const override { return QStringLiteral("ShareUnsupported"); }
};

// A manifest or transfer that contradicts itself.
class ShareMalformed : public AppError {
 public:
  explicit ShareMalformed(QString message) : AppError(ErrorKind::Other, std::move(message)) {}
  QString typeName() const override { return QStringLiteral("ShareMalformed"); }
};

// Whether `failure` is one of the seven share errors above: the failures a reader of share files
// expects and reports; anything else is a fault.
bool isShareError(const std::exception_ptr& failure);

} // namespace corvane
