/*
 * Turns failures into text. The constructor captures the stack and keeps the message twice, as a
 * QString and as UTF-8 bytes for what(). The default text() asks typeName() for the run-time
 * class, so subclasses get their own name without overriding anything. errorText unpacks a stored
 * exception and prefers that virtual text over what().
 */
#include "app/log/app_error.h"

#include "app/log/stack_trace.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace corvane {

// With no default case, a compiler can warn when a new kind is missing here. For Other,
// describeError asks typeName() instead of using the empty name.
QString errorKindName(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::HttpClient: return QStringLiteral("HttpClientException");
    case ErrorKind::Socket: return QStringLiteral("SocketException");
    case ErrorKind::Handshake: return QStringLiteral("HandshakeException");
    case ErrorKind::Tls: return QStringLiteral("TlsException");
    case ErrorKind::Http: return QStringLiteral("HttpException");
    case ErrorKind::PathNotFound: return QStringLiteral("PathNotFoundException");
    case ErrorKind::PathAccess: return QStringLiteral("PathAccessException");
    case ErrorKind::FileSystem: return QStringLiteral("FileSystemException");
    case ErrorKind::Process: return QStringLiteral("ProcessException");
    case ErrorKind::Timeout: return QStringLiteral("TimeoutException");
    case ErrorKind::Format: return QStringLiteral("FormatException");
    case ErrorKind::MissingPlugin: return QStringLiteral("MissingPluginException");
    case ErrorKind::Platform: return QStringLiteral("PlatformException");
    case ErrorKind::Range: return QStringLiteral("RangeError");
    case ErrorKind::Argument: return QStringLiteral("ArgumentError");
    case ErrorKind::State: return QStringLiteral("StateError");
    case ErrorKind::Unimplemented: return QStringLiteral("UnimplementedError");
    case ErrorKind::Unsupported: return QStringLiteral("UnsupportedError");
    case ErrorKind::Type: return QStringLiteral("TypeError");
    case ErrorKind::Other: return {};
  }
  return {};
}

// message_ is declared before what_, so it already holds the moved text when what_ copies it; the
// order of those fields matters.
AppError::AppError(ErrorKind kind, QString message)
    : kind_(kind), message_(std::move(message)), stackTrace_(captureStackTrace(1)), what_(message_.toStdString()) {}

QString AppError::typeName() const {
  int status = 0;
  // __cxa_demangle allocates with malloc, hence the std::free deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status),
                                                   std::free);
  QString name = status == 0 && demangled ? QString::fromUtf8(demangled.get()) : QString::fromUtf8(typeid(*this).name());
  // The text form names the class, not its namespace.
  const auto colon = name.lastIndexOf(QStringLiteral("::"));
  // "corvane::StateError" becomes "StateError"; a name without "::" is kept whole.
  return colon >= 0 ? name.mid(colon + 2) : name;
}

// The pointer must not be null, since rethrowing a null one is undefined. AppError derives from
// std::exception, so its handler has to come first.
QString errorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const AppError& appError) {
    return appError.text();
  } catch (const std::exception& other) {
    return QString::fromUtf8(other.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

} // namespace corvane
