/*
 * Reduces a caught exception to what may be logged: a kind, a detail and the length of its text.
 * describeError rethrows the pointer and lets the first matching handler choose the kind; project
 * errors describe themselves, while library ones go through fromStandard and carry no stack trace.
 * errorKind and errorDetail each run the whole classification again to return one field.
 */
#include "app/log/error_kind.h"

#include "app/log/app_error.h"
#include "app/log/errors.h"

#include <nlohmann/json.hpp>

#include <cxxabi.h>

#include <filesystem>
#include <future>
#include <memory>
#include <system_error>
#include <typeinfo>
#include <variant>

namespace corvane {

namespace {

QString demangledTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? QString::fromUtf8(demangled.get()) : QString::fromUtf8(type.name());
}

// The text is built only to be measured: std::out_of_range with the message "abc" gives
// "std::out_of_range: abc", length 22. typeid sees the thrown class behind the base reference
// because std::exception is polymorphic.
ErrorDescription fromStandard(const std::exception& error, const QString& kind, const QString& detail = {}) {
  const QString text = demangledTypeName(typeid(error)) + QStringLiteral(": ") + QString::fromUtf8(error.what());
  return {kind, detail, text.size(), {}};
}

// Draws the same lines as kindForErrno in errors.cpp, so file errors from either source are logged
// under the same kinds.
ErrorKind kindOfFileSystemError(const std::filesystem::filesystem_error& error) {
  const auto code = error.code();
  if (code == std::errc::no_such_file_or_directory || code == std::errc::not_a_directory) return ErrorKind::PathNotFound;
  if (code == std::errc::permission_denied || code == std::errc::operation_not_permitted) return ErrorKind::PathAccess;
  return ErrorKind::FileSystem;
}

} // namespace

// Handlers are tried from top to bottom, so derived classes must stay above their bases:
// nlohmann's parse_error, type_error and out_of_range above its exception, and future_error,
// out_of_range, length_error, invalid_argument and domain_error above logic_error. Placed lower,
// they would be logged under the base's kind.
ErrorDescription describeError(const std::exception_ptr& error) {
  // Rethrowing a null pointer is undefined, so null is answered before the try.
  if (!error) return {QStringLiteral("null"), {}, 0, {}};
  try {
    std::rethrow_exception(error);
  } catch (const AppError& e) {
    const QString kind = e.kind() == ErrorKind::Other ? e.typeName() : errorKindName(e.kind());
    return {kind, e.detail(), e.text().size(), e.stackTrace()};
  } catch (const nlohmann::json::parse_error& e) {
    return fromStandard(e, errorKindName(ErrorKind::Format), QStringLiteral("offset=%1").arg(e.byte));
  } catch (const nlohmann::json::type_error& e) {
    return fromStandard(e, errorKindName(ErrorKind::Type));
  } catch (const nlohmann::json::out_of_range& e) {
    return fromStandard(e, errorKindName(ErrorKind::Range));
  } catch (const nlohmann::json::exception& e) {
    return fromStandard(e, errorKindName(ErrorKind::Format));
  } catch (const std::filesystem::filesystem_error& e) {
    return fromStandard(e, errorKindName(kindOfFileSystemError(e)),
                        osErrorDetail(OsError{e.code().value(), QString::fromStdString(e.code().message())}));
  } catch (const std::future_error& e) {
    return fromStandard(e, errorKindName(ErrorKind::State));
  } catch (const std::out_of_range& e) {
    return fromStandard(e, errorKindName(ErrorKind::Range));
  } catch (const std::length_error& e) {
    return fromStandard(e, errorKindName(ErrorKind::Range));
  } catch (const std::invalid_argument& e) {
    return fromStandard(e, errorKindName(ErrorKind::Argument));
  } catch (const std::domain_error& e) {
    return fromStandard(e, errorKindName(ErrorKind::Argument));
  } catch (const std::logic_error& e) {
    // A broken precondition: the caller used the object in a state it does not allow.
    return fromStandard(e, errorKindName(ErrorKind::State));
  } catch (const std::bad_cast& e) {
    return fromStandard(e, errorKindName(ErrorKind::Type));
  } catch (const std::bad_variant_access& e) {
    return fromStandard(e, errorKindName(ErrorKind::Type));
  } catch (const std::exception& e) {
    return fromStandard(e, demangledTypeName(typeid(e)));
  } catch (...) {
    // Reached by thrown values outside std::exception, such as an int.
    return {QStringLiteral("unknown"), {}, 0, {}};
  }
}

QString errorKind(const std::exception_ptr& error) { return describeError(error).kind; }

QString errorDetail(const std::exception_ptr& error) { return describeError(error).detail; }

} // namespace corvane
